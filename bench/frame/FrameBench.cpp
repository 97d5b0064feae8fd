// Frame benchmark (not a test): the update pass of a room holding N
// instances of obj_unit (frame.game: a step event with a little arithmetic
// on the instance's own variables, and an alarm that rings every 30 frames),
// run for 600 frames back to back with no pacing; the mean and the worst
// update pass for 10,000 and for 1,000 instances, and the step pass over
// 10,000 instances of obj_empty, whose handler does nothing, which is the
// event entry per instance alone. The last column is the mean against the
// target of 1 ms per update pass of 10,000 instances (scaled by N).
//
// Then the boundary pass over 10,000 instances of obj_edges_box (a 32 x 32
// box) or obj_edges_dot (a point), half of them inside the room and half
// beyond its right edge, with one view shown and with eight, the cameras
// plain or turned, beside the empty step pass over the same instances. Its
// ratio is the pass's mean per event list walked (Outside Room, Intersect
// Boundary, and Outside and Boundary View for each view shown) against that
// step pass; the target is 1.5.
//
// usage: bench_frame [DIRECTORY]   (the directory of frame.game)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>

#include "bench/support/BenchGame.h"
#include "Files/Graphics/Camera.h"
#include "Files/Instance/CInstance.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Object/EventType.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"

namespace {

constexpr int kFrames = 600;
constexpr double kTargetMicrosPer10k = 1000.0;

struct Timing {
    double meanMicros = 0;
    double worstMicros = 0;
};

void Populate(int32_t object, int count) {
    for (int i = 0; i < count; ++i) {
        CInstance* instance = Run_Room->AddInstance(object, static_cast<float>(i % 640), static_cast<float>(i / 640));
        Perform_Event(instance, instance, EVENT_CREATE, 0);
    }
}

void Clear() {
    for (CInstance* i = Run_Room->m_Active.m_pFirst; i != nullptr; i = i->i_next) {
        i->m_Instflags |= INSTFLAG_MARKED;
        Room_NoteMarked();
    }
    Run_Room->RemoveMarkedInstances(true);
}

template <typename Pass>
Timing Time(Pass pass) {
    Timing t;
    double total = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        auto start = std::chrono::steady_clock::now();
        pass();
        double micros = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        total += micros;
        t.worstMicros = std::max(t.worstMicros, micros);
    }
    t.meanMicros = total / kFrames;
    return t;
}

void Print(const char* what, int count, const Timing& t) {
    double target = kTargetMicrosPer10k * count / 10000.0;
    std::printf("%-38s %8d %12.1f %12.1f %10.1f %8.2f\n", what, count, t.meanMicros, t.worstMicros,
                t.meanMicros * 1000.0 / count, t.meanMicros / target);
}

// Half inside the room, half beyond its right edge, spread over its height.
void PopulateEdges(int32_t object, int count) {
    for (int i = 0; i < count; ++i) {
        const float x = static_cast<float>((i / 2) % 640) + (i % 2 == 0 ? 0.0f : 700.0f);
        const float y = static_cast<float>((i * 7) % 480);
        CInstance* instance = Run_Room->AddInstance(object, x, y);
        Perform_Event(instance, instance, EVENT_CREATE, 0);
    }
}

void ShowViews(int shown, float angle) {
    for (int i = 0; i < kRoomViewCount; ++i) {
        Run_Room->m_views[i].visible = i < shown;
        if (CCamera* camera = g_CameraManager.GetCamera(Run_Room->m_views[i].cameraId)) {
            camera->SetAngle(angle);
            camera->SetDirty(true);
        }
    }
}

void BoundaryRows(int32_t object, const char* shape) {
    PopulateEdges(object, 10000);
    const Timing step = Time([] { Run_PerformStep(EVENT_STEP_NORMAL); });
    char what[64];
    std::snprintf(what, sizeof what, "step pass, empty handler, %s", shape);
    std::printf("%-38s %8d %12.1f %12.1f %10.1f\n", what, 10000, step.meanMicros, step.worstMicros,
                step.meanMicros * 1000.0 / 10000);
    for (const auto& [views, angle] : {std::pair{1, 0.0f}, std::pair{8, 0.0f}, std::pair{8, 30.0f}}) {
        ShowViews(views, angle);
        const Timing pass = Time([] { Run_PerformBoundaryEvents(); });
        const int lists = 2 + 2 * views;
        std::snprintf(what, sizeof what, "boundary, %s, %d view%s%s", shape, views, views > 1 ? "s" : "",
                      angle != 0 ? ", turned" : "");
        std::printf("%-38s %8d %12.1f %12.1f %10.1f %8.2f\n", what, 10000, pass.meanMicros, pass.worstMicros,
                    pass.meanMicros * 1000.0 / 10000 / lists, pass.meanMicros / lists / step.meanMicros / 1.5);
    }
    Clear();
}

} // namespace

int main(int argc, char** argv) {
    std::string directory = argc > 1 ? argv[1] : QX_BENCH_DIR;
    BenchGame_Start();
    if (!BenchGame_Load("bench_frame", directory + "/frame.game")) {
        std::fprintf(stderr, "bench_frame: cannot load %s/frame.game\n", directory.c_str());
        return 1;
    }
    const int32_t unit = Object_FindByName("obj_unit");
    const int32_t empty = Object_FindByName("obj_empty");
    GameRunning = true;
    Run_StartGame();
    if (Run_Room == nullptr || unit < 0 || empty < 0) {
        std::fprintf(stderr, "bench_frame: the benchmark room did not start\n");
        return 1;
    }
    std::printf("%d frames each, no pacing\n", kFrames);
    std::printf("%-38s %8s %12s %12s %10s %8s\n", "pass", "count", "mean (us)", "worst (us)", "ns/inst", "ratio");
    for (int count : {10000, 1000}) {
        Populate(unit, count);
        Print("update pass, step + alarm", count, Time([] { Run_Update(); }));
        Clear();
    }
    Populate(empty, 10000);
    Print("step pass, empty handler (entry)", 10000, Time([] { Run_PerformStep(EVENT_STEP_NORMAL); }));
    Clear();

    const int32_t edges = Room_Find("rm_edges");
    const int32_t box = Object_FindByName("obj_edges_box");
    const int32_t dot = Object_FindByName("obj_edges_dot");
    Run_SwitchRoom(edges);
    if (Run_Room == nullptr || edges < 0 || box < 0 || dot < 0) {
        std::fprintf(stderr, "bench_frame: the boundary room did not start\n");
        return 1;
    }
    std::printf("\nboundary pass (ns/inst per list walked; ratio against 1.5 x the empty step pass)\n");
    BoundaryRows(box, "box");
    BoundaryRows(dot, "point");
    return 0;
}
