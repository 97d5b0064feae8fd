// Game built-ins benchmark (not a test). Among 1,000 and 10,000 solid
// 16 x 16 instances, spread evenly over a square or gathered in ten tight
// clusters, a moving instance makes the same queries two ways:
//  - from a script loop, through the built-in (place_meeting,
//    move_contact_solid, collision_rectangle_list, instance_nearest);
//  - from C++, straight on the collision core the built-in ends in.
// Each script loop has a twin that pushes the same arguments to a built-in
// that does nothing; its time per call is the call's own cost, set apart.
// The ratio is (built-in loop - empty loop) / direct, per query; the target
// is 1.3 or less. Times are the thread's CPU time, the best of seven runs,
// in ns per query.
//
// usage: bench_gamefns [DIRECTORY]   (the directory of gamefns.game)
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "Files/Code/ArrayGrow.h"
#include "Files/Code/BuiltinCall.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Code/RefKind.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/CollisionIndex.h"
#include "Files/Instance/CollisionQueries.h"
#include "Files/Instance/MovementCommands.h"
#include "Files/Instance/PlacementQueries.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/Support/Support_DSList.h"
#include "Files/Support/Support_DSTables.h"
#include "bench/support/BenchGame.h"
#include "bench/support/BenchTiming.h"

namespace {

constexpr int kRuns = 7;
constexpr float kSize = 16;

struct Points {
    std::vector<float> x, y;
};

// `points` positions for a layout of `count` instances, even over a square
// of side sqrt(count) x 40, or in ten clusters 120 across (the same ten for
// every seed): the instances' positions, or query points drawn likewise.
Points Layout(int count, int points, bool clustered, uint32_t seed) {
    const float area = std::sqrt(static_cast<float>(count)) * 40;
    std::uniform_real_distribution<float> anywhere(0, area), near(-60, 60);
    std::mt19937 centreRandom(7);
    float centres[10][2];
    for (auto& c : centres) {
        c[0] = anywhere(centreRandom);
        c[1] = anywhere(centreRandom);
    }
    std::mt19937 random(seed);
    Points p;
    for (int i = 0; i < points; ++i) {
        if (clustered) {
            const float* c = centres[i % 10];
            p.x.push_back(c[0] + near(random));
            p.y.push_back(c[1] + near(random));
        } else {
            p.x.push_back(anywhere(random));
            p.y.push_back(anywhere(random));
        }
    }
    return p;
}

RValue NumberArray(const std::vector<float>& values) {
    RValue v;
    RValue_NewArray(&v);
    Array_GrowTo(v.arr, static_cast<int64_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) RValue_InitReal(&v.arr->items[i], values[i]);
    return v;
}

// The three loops of one query, each keeping its best of the interleaved
// runs. Times in ns per query; -1 when a script failed.
struct Timing {
    double direct = -1, builtin = -1, empty = -1;
};

template <typename Direct, typename Builtin, typename Empty>
Timing Time(int queries, Direct direct, Builtin builtin, Empty empty) {
    auto directRun = [&] {
        direct();
        return true;
    };
    const std::vector<double> least = Bench_LeastOfInterleaved(kRuns, {directRun, builtin, empty});
    if (least.empty()) return Timing{};
    return Timing{least[0] / queries, least[1] / queries, least[2] / queries};
}

// The same, with `apart`, run in turn with the others, taken off the direct
// side: a part of the direct loop that the empty-call loop also does.
template <typename Direct, typename Apart, typename Builtin, typename Empty>
Timing TimeSettingApart(int queries, Direct direct, Apart apart, Builtin builtin, Empty empty) {
    auto run = [](auto& loop) {
        return [&loop] {
            loop();
            return true;
        };
    };
    const std::vector<double> least = Bench_LeastOfInterleaved(kRuns, {run(direct), builtin, empty, run(apart)});
    if (least.empty()) return Timing{};
    return Timing{(least[0] - least[3]) / queries, least[1] / queries, least[2] / queries};
}

struct Setting {
    CInstance* mover;
    int32_t object;
    int32_t list;
    const Points* queries;
};

RValue Number(double d) {
    RValue v;
    RValue_InitReal(&v, d);
    return v;
}

// Runs the script over `count` of the query points.
bool RunScript(const char* name, Setting& s, int count) {
    BenchGame_SetGlobal("count", Number(count));
    RValue result;
    RValue_InitUndefined(&result);
    const bool ran = Script_Run(Script_FindIdByName(name), s.mover, s.mover, 0, &result, nullptr);
    RValue_Free(&result);
    return ran;
}

void Row(const char* shape, int count, const char* query, const Timing& t) {
    if (t.direct < 0) {
        std::printf("%-9s %6d %-24s %s\n", shape, count, query, "(failed)");
        return;
    }
    const double net = t.builtin - t.empty;
    std::printf("%-9s %6d %-24s %10.1f %10.1f %10.1f %8.2f\n", shape, count, query, t.direct, net, t.empty,
                net / t.direct);
}

void Measure(const char* shape, int count, Setting& s) {
    const Points& q = *s.queries;
    CInstance* mover = s.mover;
    const int32_t object = s.object;
    const int32_t treeClass = Collision_GetTreeClass(mover);
    const int many = static_cast<int>(q.x.size());
    // instance_nearest walks every instance; it gets fewer queries.
    const int few = count >= 10000 ? 100 : 1000;
    auto script = [&s](const char* name, int queries) { return [&s, name, queries] { return RunScript(name, s, queries); }; };
    CollisionHitList hits;
    int found = 0;

    Row(shape, count, "place_meeting",
        Time(
            many,
            [&] {
                for (int i = 0; i < many; ++i) found += Command_PlaceMeeting(mover, object, q.x[i], q.y[i]) ? 1 : 0;
            },
            script("loop_place_meeting", many), script("loop_place_meeting_empty", many)));
    Row(shape, count, "move_contact_solid",
        Time(
            many,
            [&] {
                for (int i = 0; i < many; ++i) {
                    mover->SetPosition(q.x[i], q.y[i]);
                    Command_MoveContact(mover, false, 0, 16);
                }
            },
            script("loop_move_contact", many), script("loop_move_contact_empty", many)));
    // The built-in appends its hits to the ds list as refs and the script
    // clears the list after each call; the direct side does the same work,
    // so that only the argument reading and dispatch are left between them.
    // The empty-call loop clears the empty list, which sets the clear's own
    // cost (the lock, wiping the list's room) apart from the built-in side;
    // the direct side has the same clearing of the empty list taken off.
    CDS_List* list = DS_GetList(s.list);
    Row(shape, count, "collision_rectangle_list",
        TimeSettingApart(
            many,
            [&] {
                for (int i = 0; i < many; ++i) {
                    hits.clear();
                    Command_CollisionRectangle(mover, treeClass, object, false, false, &hits, q.x[i], q.y[i],
                                               q.x[i] + 8, q.y[i] + 8);
                    for (CInstance* hit : hits) {
                        RValue ref;
                        RValue_InitRef(&ref, REFKIND_INSTANCE, hit->i_id);
                        list->Add(&ref);
                    }
                    found += list->Size();
                    list->Clear();
                }
            },
            [&] {
                for (int i = 0; i < many; ++i) list->Clear();
            },
            script("loop_rectangle_list", many), script("loop_rectangle_list_empty", many)));
    Row(shape, count, "instance_nearest",
        Time(
            few,
            [&] {
                for (int i = 0; i < few; ++i)
                    found += Command_InstanceNearest(object, q.x[i], q.y[i]) != nullptr ? 1 : 0;
            },
            script("loop_nearest", few), script("loop_nearest_empty", few)));
    if (found < 0) std::printf("(never)\n");  // keeps the direct loops' results alive
}

int32_t NewList() {
    RValue list;
    RValue_InitUndefined(&list);
    Builtin_Call(Builtin_Entry(Builtin_FindId("ds_list_create")), list, nullptr, nullptr, 0, nullptr);
    const int32_t index = static_cast<int32_t>(RValue_ToReal(&list));
    RValue_Free(&list);
    return index;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string directory = argc > 1 ? argv[1] : QX_BENCH_DIR;
    BenchGame_Start();
    if (!BenchGame_Load("bench_gamefns", directory + "/gamefns.game")) return 1;
    GameRunning = true;
    Run_StartGame();
    const int32_t solid = Object_FindByName("obj_solid");
    const int32_t moverObject = Object_FindByName("obj_mover");
    if (Run_Room == nullptr || solid < 0 || moverObject < 0) {
        std::fprintf(stderr, "bench_gamefns: the benchmark room did not start\n");
        return 1;
    }
    CSprite* sprite = Sprite_Get(Sprite_New());
    sprite->width = sprite->height = 16;
    sprite->bbox = {0, 0, kSize - 1, kSize - 1};
    sprite->frameCount = 1;
    sprite->collisionKind = COLLISION_BBOX;
    CInstance* mover = Run_Room->AddInstance(moverObject, -1000, -1000);
    const int32_t list = NewList();
    BenchGame_SetGlobal("list", Number(list));
    BenchGame_SetGlobal("target", Number(solid));
    std::printf("CPU ns per query, best of %d runs; built-in = script loop - empty-call loop\n", kRuns);
    std::printf("%-9s %6s %-24s %10s %10s %10s %8s\n", "shape", "count", "query", "direct", "built-in", "empty call",
                "ratio");
    for (int count : {1000, 10000}) {
        for (bool clustered : {false, true}) {
            const Points at = Layout(count, count, clustered, 3);
            std::vector<CInstance*> made;
            for (int i = 0; i < count; ++i) made.push_back(Run_Room->AddInstance(solid, at.x[i], at.y[i]));
            const Points queries = Layout(count, 20000, clustered, 11);
            Setting s{mover, solid, list, &queries};
            BenchGame_SetGlobal("qx", NumberArray(queries.x));
            BenchGame_SetGlobal("qy", NumberArray(queries.y));
            Measure(clustered ? "clustered" : "spread", count, s);
            for (CInstance* instance : made) Instance_Destroy(instance, false, false);
            Run_Room->RemoveMarkedInstances(true);
        }
    }
    return 0;
}
