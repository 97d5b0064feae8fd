// Collector benchmark (not a test): a graph of 1,000,000 live structs with a
// steady churn of short-lived structs and replaced leaves, one automatic
// collector step per frame. First prints the time of one unbudgeted full
// collection of the new graph per marked object. Leaves are replaced in
// turn; the warm-up lasts until each has been replaced once, and 500 frames
// more, by when the graph lies as scattered in memory as it stays (--warmup
// sets another length). Then prints the worst and median step time (wall
// clock, and the main thread's CPU time, which a busy machine does not
// inflate), the live object counts and the resident memory over the
// measured frames, their highest values in the warm-up and in the first and
// the last half of the measured frames: equal figures mean no growth; and
// again the time of a full collection, now of the churned graph. Every
// --report frames (100 by default, 0 for none) a line of the level report
// shows the peaks of that interval (see LevelReport.h). Frames last 1/--fps
// second (30 by default, the rate the collector thread paces itself by; 0
// runs them back to back), as the frame loop waits for the next frame: the
// thread frees what a sweep found dead between frames.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Files/Code/GCCollector.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/RValue.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Support/Linux/Timing.h"
#include "LevelReport.h"
#include "Platform/MemoryManager.h"
#include "Quoxel.h"
#include "bench/support/BenchMemory.h"
#include "bench/support/BenchTiming.h"

namespace {
struct Options {
    int liveCount = 1000000;
    int frames = 1000;
    int warmupFrames = -1;  // one turn of the leaves and 500 frames
    int garbagePerFrame = 2000;
    int leavesPerFrame = 200;
    int reportEvery = 100;  // frames per line of the level report (0: none)
    int framesPerSecond = 30;
};

ZZObjectBase* g_root = nullptr;
void EnumerateRoots(void*) { GC_AddRoot(g_root); }

ZZObjectBase* NewNode(int label) {
    RValue v;
    RValue_NewStruct(&v);
    v.obj->AddInt("label", label);
    return v.obj;
}

int64_t ThreadCpuMicros() { return static_cast<int64_t>(Bench_ThreadCpuNs() / 1000); }

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

double Worst(const std::vector<double>& values) {
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

double Percentile99(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() * 99 / 100];
}

// Once the graph has been churned, its objects lie scattered in memory:
// the same collection reads them more slowly than in the new graph.
void TimeFullCollection(const char* what) {
    GC_FinishCollection();
    const int64_t cpuBefore = ThreadCpuMicros();
    GC_Step(4);
    GCStats stats;
    GC_GetStats(&stats);
    const double ms = double(ThreadCpuMicros() - cpuBefore) / 1000.0;
    std::printf("%s: %.1f ms CPU for %d marked objects (%.0f ns per object)\n", what, ms, stats.objectsTouched,
                stats.objectsTouched > 0 ? ms * 1e6 / stats.objectsTouched : 0.0);
}

Options ParseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        int value = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--live")) o.liveCount = value;
        else if (!std::strcmp(argv[i], "--frames")) o.frames = value;
        else if (!std::strcmp(argv[i], "--warmup")) o.warmupFrames = value;
        else if (!std::strcmp(argv[i], "--garbage")) o.garbagePerFrame = value;
        else if (!std::strcmp(argv[i], "--leaves")) o.leavesPerFrame = value;
        else if (!std::strcmp(argv[i], "--report")) o.reportEvery = value;
        else if (!std::strcmp(argv[i], "--fps")) o.framesPerSecond = value;
    }
    const int leaves = o.liveCount - o.liveCount / 2;
    if (o.warmupFrames < 0) o.warmupFrames = (o.leavesPerFrame > 0 ? leaves / o.leavesPerFrame : 0) + 500;
    return o;
}
}  // namespace

int main(int argc, char** argv) {
    const Options o = ParseOptions(argc, argv);
    MemoryManager::Init();
    MarkMainThread();
    Timing_Init();
    GC_StartThread();
    GC_RegisterRootEnumerator(EnumerateRoots, nullptr);

    // A binary tree: node i refers to nodes 2i + 1 and 2i + 2.
    std::vector<ZZObjectBase*> nodes(static_cast<size_t>(o.liveCount));
    for (int i = 0; i < o.liveCount; ++i) nodes[size_t(i)] = NewNode(i);
    for (int i = 0; 2 * i + 1 < o.liveCount; ++i) {
        nodes[size_t(i)]->AddObject("a", nodes[size_t(2 * i + 1)]);
        if (2 * i + 2 < o.liveCount) nodes[size_t(i)]->AddObject("b", nodes[size_t(2 * i + 2)]);
    }
    g_root = nodes[0];
    std::printf("graph built at %.1f s\n", double(Timing_Time()) / 1e6);
    // One unbudgeted collection of the whole graph gives the collector's
    // throughput per object, which the step figures below hide.
    TimeFullCollection("full collection of the new graph");
    const int firstLeaf = o.liveCount / 2;
    int nextLeaf = firstLeaf;

    std::vector<double> steps, cpuSteps;
    long startKb = 0, peakKb = 0, endKb = 0;
    int32_t startLive = 0, peakLive = 0;
    long halfPeakKb[2] = {0, 0}, warmupPeakKb = 0;
    int32_t halfPeakLive[2] = {0, 0}, warmupPeakLive = 0;
    int collections = 0;
    LevelReport levels(o.reportEvery);
    const int64_t frameMicros = o.framesPerSecond > 0 ? 1000000 / o.framesPerSecond : 0;
    int64_t frameEnd = Timing_Time();
    for (int frame = 0; frame < o.warmupFrames + o.frames; ++frame) {
        frameEnd += frameMicros;
        const int64_t wait = frameEnd - Timing_Time();
        if (wait > 0) Timing_Sleep(wait, false);
        const bool measured = frame >= o.warmupFrames;
        if (frame == o.warmupFrames) {
            startKb = peakKb = Bench_ResidentKilobytes();
            startLive = peakLive = GC_LiveObjectCount();
        }
        // The frame's script work: short-lived structs and replaced leaves.
        for (int i = 0; i < o.garbagePerFrame; ++i) NewNode(-i);
        for (int i = 0; i < o.leavesPerFrame; ++i) {
            const int leaf = nextLeaf;
            nextLeaf = nextLeaf + 1 < o.liveCount ? nextLeaf + 1 : firstLeaf;
            const int parent = (leaf - 1) / 2;
            ZZObjectBase* replacement = NewNode(leaf);
            nodes[size_t(parent)]->AddObject(leaf % 2 ? "a" : "b", replacement);
            nodes[size_t(leaf)] = replacement;
        }
        const int64_t cpuBefore = ThreadCpuMicros();
        const int64_t before = Timing_Time();
        GC_Step(-1);
        const int64_t spent = Timing_Time() - before;
        const int64_t cpuSpent = ThreadCpuMicros() - cpuBefore;
        const long kb = Bench_ResidentKilobytes();
        const int32_t live = GC_LiveObjectCount();
        if (!measured) {
            warmupPeakKb = std::max(warmupPeakKb, kb);
            warmupPeakLive = std::max(warmupPeakLive, live);
            continue;
        }
        collections += GC_CollectedThisStep();
        steps.push_back(double(spent) / 1000.0);
        cpuSteps.push_back(double(cpuSpent) / 1000.0);
        const int half = (frame - o.warmupFrames) * 2 >= o.frames ? 1 : 0;
        peakKb = std::max(peakKb, kb);
        peakLive = std::max(peakLive, live);
        halfPeakKb[half] = std::max(halfPeakKb[half], kb);
        halfPeakLive[half] = std::max(halfPeakLive[half], live);
        levels.Frame(frame - o.warmupFrames, GC_CollectedThisStep(), live, kb);
    }
    endKb = Bench_ResidentKilobytes();
    const int32_t endLive = GC_LiveObjectCount();

    std::printf("gc bench: %d live structs, %d short-lived and %d replaced leaves per frame\n", o.liveCount,
                o.garbagePerFrame, o.leavesPerFrame);
    std::printf("frames measured: %d (after %d warm-up frames), collections completed: %d\n", o.frames,
                o.warmupFrames, collections);
    std::printf("step time: median %.3f ms, worst %.3f ms, 99th percentile %.3f ms\n", Median(steps), Worst(steps),
                Percentile99(steps));
    std::printf("step CPU time: median %.3f ms, worst %.3f ms, 99th percentile %.3f ms\n", Median(cpuSteps),
                Worst(cpuSteps), Percentile99(cpuSteps));
    std::printf("live objects: start %d, peak %d, end %d; peak in the warm-up %d, in first half %d, in last half %d\n",
                startLive, peakLive, endLive, warmupPeakLive, halfPeakLive[0], halfPeakLive[1]);
    std::printf("resident memory: start %.1f MB, peak %.1f MB, end %.1f MB; peak in the warm-up %.1f MB, in first half "
                "%.1f MB, in last half %.1f MB\n",
                startKb / 1024.0, peakKb / 1024.0, endKb / 1024.0, warmupPeakKb / 1024.0, halfPeakKb[0] / 1024.0,
                halfPeakKb[1] / 1024.0);
    LevelReport::PrintPools(endLive);
    TimeFullCollection("full collection after the churn");
    return 0;
}
