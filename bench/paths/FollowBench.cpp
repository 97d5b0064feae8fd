// Path following: 10,000 instances on the game's 100-point closed path
// (smooth at precision 4 and 8, and straight), relative and with the
// continue end action, at speeds spread from 1 to 8 pixels per step, each
// advanced once per frame by the instance's path step. The peer advances the same positions with a bare loop over the
// computed list: the point speed where it stands, the new fraction, and the
// interpolated point there, kept in plain arrays.
#include <cstdio>
#include <vector>

#include "Files/Instance/CInstance.h"
#include "Files/Object/Object_Class.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "bench/paths/PathsBench.h"

namespace {

constexpr int kInstances = 10000;
constexpr int kFrames = 40;
constexpr int kRuns = 7;
constexpr int kEndContinue = 2;

float SpeedOf(int i) { return 1.0f + static_cast<float>(i % 8); }
// The followers start spread along the whole path.
float StartOf(int i) { return static_cast<float>(i) / kInstances; }

// The bare peer: the first step whose next entry lies beyond d, then the
// interpolation, as a game would write it over the list.
struct BarePeer {
    const PathComputedPoint* list;
    int count;
    float length;

    const PathComputedPoint* Segment(float d) const {
        int i = 0;
        while (i < count - 2 && !(d < list[i + 1].length)) ++i;
        return list + i;
    }
    float SpeedAt(float t) const {
        const float d = t * length;
        const PathComputedPoint* s = Segment(d);
        const float span = s[1].length - s[0].length;
        return span == 0 ? s[0].speed : s[0].speed + (s[1].speed - s[0].speed) * (d - s[0].length) / span;
    }
    void PointAt(float t, float* x, float* y) const {
        const float d = t * length;
        const PathComputedPoint* s = Segment(d);
        const float span = s[1].length - s[0].length;
        const float f = span == 0 ? 0 : (d - s[0].length) / span;
        *x = s[0].x + (s[1].x - s[0].x) * f;
        *y = s[0].y + (s[1].y - s[0].y) * f;
    }
};

// Microseconds per frame over kFrames frames.
template <typename Frame>
double FrameTime(Frame& frame) {
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < kFrames; ++f) frame();
    return PathsBench_Micros(start) / kFrames;
}

// The peer's state: the same followers as plain arrays.
struct PeerFollowers {
    BarePeer peer;
    std::vector<float> position, x, y;

    explicit PeerFollowers(const CPath& path)
        : peer{path.GetComputed(), path.GetComputedCount(), path.GetLength()},
          position(kInstances), x(kInstances), y(kInstances) {
        for (int i = 0; i < kInstances; ++i) position[i] = StartOf(i);
    }
    void operator()() {
        for (int i = 0; i < kInstances; ++i) {
            float t = position[i] + peer.SpeedAt(position[i]) / 100.0f * SpeedOf(i) / peer.length;
            if (t >= 1) t -= 1;  // a closed path: the end is the start
            position[i] = t;
            peer.PointAt(t, &x[i], &y[i]);
        }
    }
};

// One shape: both sides start from the same spread positions and run the
// same frames from there.
void RunShape(int32_t pathIndex, int32_t object, const char* shape) {
    const CPath* path = Path_Get(pathIndex);
    std::vector<CInstance*> instances;
    for (int i = 0; i < kInstances; ++i) {
        CInstance* instance = Run_Room->AddInstance(object, 0, 0);
        instance->StartPath(pathIndex, true, kEndContinue, SpeedOf(i), 1, 0);
        instance->SetPathPosition(StartOf(i));
        instances.push_back(instance);
    }
    // Runs alternate between the two sides, so that both see the same load
    // of the shared machine; the best run of each is compared.
    auto ours = [&] {
        for (CInstance* instance : instances) instance->StepPath();
    };
    PeerFollowers peer(*path);
    double bestOurs = 0, bestPeer = 0;
    for (int run = 0; run < kRuns; ++run) {
        const double o = FrameTime(ours), p = FrameTime(peer);
        if (run == 0 || o < bestOurs) bestOurs = o;
        if (run == 0 || p < bestPeer) bestPeer = p;
    }
    char work[96];
    std::snprintf(work, sizeof work, "follow %s (%d entries)", shape, path->GetComputedCount());
    PathsBench_Row(work, kInstances, bestOurs, bestPeer);
    for (CInstance* instance : instances) Instance_Destroy(instance, false, false);
    Run_Room->RemoveMarkedInstances(true);
}

// The game's ring as it is (smooth, precision 4), four times as large at
// precision 8 (longer sides are split further), and as straight segments.
void RunFollowing() {
    const int32_t ring = Path_Find("pth_ring");
    const int32_t object = Object_FindByName("obj_follower");
    if (!Path_Get(ring) || object < 0) {
        std::fprintf(stderr, "bench_paths: paths.game lacks pth_ring or obj_follower\n");
        return;
    }
    const int32_t fine = Path_Duplicate(ring);
    Path_Get(fine)->Scale(4, 4);
    Path_Get(fine)->SetPrecision(8);
    const int32_t straight = Path_Duplicate(ring);
    Path_Get(straight)->SetKind(PATH_KIND_STRAIGHT);
    RunShape(ring, object, "a 100-point smooth ring");
    RunShape(fine, object, "the ring x4 at precision 8");
    RunShape(straight, object, "the ring as straight segments");
}

PathsBenchPart s_following("path following", RunFollowing);

}  // namespace
