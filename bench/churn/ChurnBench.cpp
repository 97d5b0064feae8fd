// Churn benchmark (not a test): a spawner makes COUNT instances a frame and
// they are destroyed again (churn.game: in their own step, by the spawner
// with `with (obj_mote) instance_destroy()`, in their own step while
// holding a struct and an array, or in their own step holding no
// variables), for FRAMES frames back to back with no pacing, with the
// collector on and its thread running, as a game's frame body runs them
// (update half, draw half with nothing drawn, collector step).
// Prints resident memory at even intervals, its level after the warm-up
// (the first tenth of the frames): the highest sample against the first one
// (target: at most 1.10), and the collector's worst and mean step (target:
// worst at most 1 ms at 10,000 a frame), with the worst step's share of the
// main thread's CPU time beside it (what the step cost, without the time
// other processes of a busy machine took the core meanwhile) and the step
// CPU time that 99 in 100 steps stay within (on a busy machine a single
// step can be slowed several times by what shares its core and caches).
// With --live N instead, it holds N instances with the fields dx and dy and
// prints the resident bytes each adds (bench/churn/run.sh sets that beside a
// Lua table of the same fields).
// Beneath the summary a line gives the collector's object table at the first
// sample and at the end, and the widest span of slots the young objects took
// after the warm-up: a table or span that grows with the run is the young
// objects spreading over the table, which every collection then walks.
// Beneath that a line gives the typical step: the median of its main-thread
// CPU time and of each part of the collector's account of it, and the
// median time the sweep took a freed object (on a machine that shares its
// cores, the worst of thousands of steps says more about the machine than
// about the collector, and the median shows the change a change makes),
// and how many steps began with the collector thread still freeing the
// batch of the step before (its garbage then waits a step longer, and the
// memory it holds shows in the resident level).
// Then it shows where the longest steps (by CPU time) spent
// it: the collector's own account of each part of the step, in microseconds
// of its clock and in work units, beside the step's wall time, the main
// thread's context switches and page faults meanwhile, and whether the
// collector thread was still busy with its last batch as the step began;
// and (above the table's line) what the longest step by wall clock
// did besides running: the main thread's voluntary context switches (it
// slept: a lock, a wait for the collector thread), involuntary ones (another
// thread or process took its core), page faults, and the CPU time the
// process's other threads (the collector thread) had during the step: on one
// core, a wall time made up of the main thread's and theirs is the thread
// preempting the main thread, not other processes.
// With --steps FILE it also writes each measured frame's step, one line
// each: the frame, the step's main-thread CPU milliseconds and its wall
// clock milliseconds. On a virtual machine a thread's CPU time also counts
// the time the host took its processor away, so that one step in thousands
// reads many times its cost however little it does; the same game run
// again does the same work at each frame, and bench/churn/least_steps.py
// takes each frame's least step over such runs.
// With --hold N/M the collector thread is held back from freeing for N of
// every M frames, as on a machine whose other work takes the thread's core
// now and then: the garbage it leaves raises the heap's peak, and the level
// shows whether that memory comes back.
//
// usage: bench_churn [--shape own|with|holder|bare] [--count N] [--frames N] [--samples N] [--live N]
//                    [--steps FILE] [--hold N/M] [DIRECTORY]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/resource.h>
#include <string>
#include <vector>

#include "bench/support/BenchGame.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/GCCollector.h"
#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/GCSweep.h"
#include "Files/Instance/CInstance.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Object/EventType.h"
#include "Files/Object/Object_Class.h"
#include "Files/Option/Options.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Variable/Variable_Global.h"
#include "Platform/MemoryManager.h"
#include "Platform/MemoryStats.h"
#include "bench/support/BenchMemory.h"
#include "bench/support/BenchTiming.h"

namespace {

struct Options {
    std::string directory = QX_BENCH_DIR;
    std::string shape = "own";
    int count = 10000;
    int frames = 36000;
    int samples = 12;
    int live = 0;
    std::string steps;
    int heldFrames = 0;  // of every holdPeriod frames, the collector thread held back
    int holdPeriod = 0;
};

const char* const kShapes[] = {"own", "with", "holder", "bare"};

Options ParseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const bool valued = i + 1 < argc;
        if (valued && !std::strcmp(argv[i], "--shape")) o.shape = argv[++i];
        else if (valued && !std::strcmp(argv[i], "--count")) o.count = std::atoi(argv[++i]);
        else if (valued && !std::strcmp(argv[i], "--frames")) o.frames = std::atoi(argv[++i]);
        else if (valued && !std::strcmp(argv[i], "--samples")) o.samples = std::atoi(argv[++i]);
        else if (valued && !std::strcmp(argv[i], "--live")) o.live = std::atoi(argv[++i]);
        else if (valued && !std::strcmp(argv[i], "--steps")) o.steps = argv[++i];
        else if (valued && !std::strcmp(argv[i], "--hold")) std::sscanf(argv[++i], "%d/%d", &o.heldFrames, &o.holdPeriod);
        else o.directory = argv[i];
    }
    return o;
}

// The main thread's own CPU time in milliseconds.
double ThreadCpuMillis() { return Bench_ThreadCpuNs() / 1e6; }

// The CPU time of the process's threads besides the main one, in milliseconds.
double OtherThreadsCpuMillis() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return (static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec) - Bench_ThreadCpuNs()) / 1e6;
}

double MillisSince(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

// The main thread's context switches and page faults so far.
struct ThreadEvents {
    long voluntary = 0;
    long involuntary = 0;
    long faults = 0;
};

ThreadEvents ReadThreadEvents() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return {usage.ru_nvcsw, usage.ru_nivcsw, usage.ru_minflt + usage.ru_majflt};
}

// The longest step by wall clock, with what happened to the main thread meanwhile.
struct WallStep {
    int frame = 0;
    double wall = 0;
    double cpu = 0;
    double othersCpu = 0;
    ThreadEvents events;
};

// A step kept for the closing report of the longest ones, with the wall
// time it took, what happened to the main thread meanwhile, and whether the
// collector thread was still busy with its last batch when it began.
struct LongStep {
    int frame;
    double cpu;
    double wall;
    ThreadEvents events;
    bool threadBusy;
    GCStepProfile profile;
};
constexpr size_t kLongStepsKept = 5;

void KeepIfLong(std::vector<LongStep>& longest, int frame, double cpu, double wall, const ThreadEvents& events,
                bool threadBusy) {
    if (longest.size() == kLongStepsKept && cpu <= longest.back().cpu) return;
    LongStep step{frame, cpu, wall, events, threadBusy, {}};
    GC_GetStepProfile(&step.profile);
    if (longest.size() == kLongStepsKept) longest.pop_back();
    longest.insert(std::upper_bound(longest.begin(), longest.end(), step,
                                    [](const LongStep& a, const LongStep& b) { return a.cpu > b.cpu; }),
                   step);
}

// The parts of a step's profile, as GCStepProfile orders them.
const char* const kParts[GC_STEP_PROFILE_PARTS] = {"take-back", "mark", "dispose", "sweep", "join", "compact"};

double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// The medians of the measured steps: their CPU time, each part of their
// profile, and the sweep's time per object it freed (of the steps that freed).
// Room for count values, written once now: the pages of the bench's own
// records are then resident before the first sample, instead of filling in
// frame after frame and counting as the game's growth (80 bytes a frame, 3 MB
// over 36,000 frames).
template <class T>
void ReserveResident(std::vector<T>& records, size_t count) {
    records.resize(count);
    records.clear();
}

struct TypicalStep {
    std::vector<double> cpu;
    std::vector<double> micros[GC_STEP_PROFILE_PARTS];
    std::vector<double> sweepNanosPerFreed;
    int threadBusy = 0;  // steps that began with the collector thread still freeing its last batch

    explicit TypicalStep(size_t steps) {
        ReserveResident(cpu, steps);
        for (std::vector<double>& part : micros) ReserveResident(part, steps);
        ReserveResident(sweepNanosPerFreed, steps);
    }

    void Add(double stepCpu, bool busy) {
        cpu.push_back(stepCpu);
        threadBusy += busy ? 1 : 0;
        GCStepProfile profile;
        GC_GetStepProfile(&profile);
        for (int32_t p = 0; p < GC_STEP_PROFILE_PARTS; ++p) micros[p].push_back(double(profile.micros[p]));
        // A freed object costs the sweep one visit and its listing or freeing
        // (the visits of empty and surviving slots are counted in too).
        const int64_t freed = profile.units[3] / GCSweep_FreeUnits();
        if (freed > 0) sweepNanosPerFreed.push_back(double(profile.micros[3]) * 1000.0 / double(freed));
    }
};

void PrintTypicalStep(const Options& o, const TypicalStep& typical) {
    std::printf("quoxel %s %d median step: %.3f ms CPU;", o.shape.c_str(), o.count, Median(typical.cpu));
    for (int32_t p = 0; p < GC_STEP_PROFILE_PARTS; ++p) std::printf(" %s %.0f us", kParts[p], Median(typical.micros[p]));
    std::printf("; the sweep %.1f ns a freed object; %d of %zu steps began with the collector thread busy\n",
                Median(typical.sweepNanosPerFreed), typical.threadBusy, typical.cpu.size());
}

void PrintLongSteps(const Options& o, const std::vector<LongStep>& longest) {
    for (const LongStep& step : longest) {
        std::printf("quoxel %s %d long step at frame %d: %.3f ms CPU (%.3f ms wall; %ld voluntary and %ld involuntary "
                    "context switches, %ld page faults; the collector thread %s at its start);",
                    o.shape.c_str(), o.count, step.frame, step.cpu, step.wall, step.events.voluntary,
                    step.events.involuntary, step.events.faults, step.threadBusy ? "busy" : "idle");
        for (int32_t p = 0; p < GC_STEP_PROFILE_PARTS; ++p)
            if (step.profile.micros[p] > 0 || step.profile.units[p] > 0)
                std::printf(" %s %lld us %lld units", kParts[p], static_cast<long long>(step.profile.micros[p]),
                            static_cast<long long>(step.profile.units[p]));
        std::printf("\n");
    }
}

// What N live instances with the fields dx and dy add to resident memory.
void MeasureLive(int count) {
    const int32_t mote = Object_FindByName("obj_mote");
    GC_Collect();
    const long before = Bench_ResidentKilobytes();
    const int64_t usedBefore = MemoryManager_GetTotalUsed();
    for (int i = 0; i < count; ++i) {
        CInstance* instance = Run_Room->AddInstance(mote, static_cast<float>(i % 640), static_cast<float>(i / 640));
        Perform_Event(instance, instance, EVENT_CREATE, 0);
    }
    const long after = Bench_ResidentKilobytes();
    std::printf("quoxel live: %d instances with dx, dy: %.0f resident bytes each (%.0f in the memory manager's blocks)\n",
                count, double(after - before) * 1024.0 / count,
                double(MemoryManager_GetTotalUsed() - usedBefore) / count);
}

// A measured frame's step, for --steps.
struct FrameStep {
    int frame;
    double cpu;
    double wall;
};

bool WriteSteps(const std::string& path, const std::vector<FrameStep>& steps) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file) return false;
    for (const FrameStep& step : steps) std::fprintf(file, "%d %.4f %.4f\n", step.frame, step.cpu, step.wall);
    return std::fclose(file) == 0;
}

// The pools' pages at the end, and how many of them hold no memory: those
// given back after staying empty.
void PrintPoolPages(const Options& o) {
    MemoryPoolFigures pools[kMemoryPoolCount];
    MemoryManager_GetPoolFigures(pools);
    std::printf("quoxel %s %d pool pages (given back):", o.shape.c_str(), o.count);
    for (const MemoryPoolFigures& pool : pools)
        if (pool.pages > 0) std::printf(" %u-byte %lld (%lld)", pool.cellSize, (long long)pool.pages, (long long)pool.pagesGivenBack);
    std::printf("\n");
}

// False when the steps asked for could not be written.
bool Churn(const Options& o) {
    const int shape = int(std::find(std::begin(kShapes), std::end(kShapes), o.shape) - std::begin(kShapes));
    BenchGame_SetGlobal("shape", shape);
    BenchGame_SetGlobal("count", o.count);
    CInstance* spawner = Run_Room->AddInstance(Object_FindByName("obj_spawner"), 0, 0);
    Perform_Event(spawner, spawner, EVENT_CREATE, 0);
    const int warmup = o.frames / 10;
    const int every = std::max(1, (o.frames - warmup) / std::max(1, o.samples));
    std::vector<long> samples;
    double worstStep = 0, totalStep = 0, worstCpu = 0;
    std::vector<double> stepCpu;
    std::vector<FrameStep> frameSteps;
    ReserveResident(stepCpu, o.frames);
    if (!o.steps.empty()) ReserveResident(frameSteps, o.frames);
    TypicalStep typical(o.frames);
    std::vector<LongStep> longest;
    WallStep worstWall;
    int32_t firstCapacity = 0, widestYoung = 0;
    const auto start = std::chrono::steady_clock::now();
    std::printf("quoxel %s %d a frame, %d frames (warm-up %d): resident MB", o.shape.c_str(), o.count, o.frames,
                warmup);
    for (int frame = 1; frame <= o.frames; ++frame) {
        if (o.holdPeriod > 0) GCThread_Hold(frame % o.holdPeriod < o.heldFrames);
        Run_Update();
        Run_Draw();
        const ThreadEvents eventsStart = ReadThreadEvents();
        const bool threadBusy = !GCThread_Idle();
        const double othersStart = OtherThreadsCpuMillis();
        const auto stepStart = std::chrono::steady_clock::now();
        const double cpuStart = ThreadCpuMillis();
        GC_Step(-1);
        MemoryManager_FrameHook();
        const double step = MillisSince(stepStart);
        const double cpu = ThreadCpuMillis() - cpuStart;
        const double othersCpu = OtherThreadsCpuMillis() - othersStart;
        const ThreadEvents eventsEnd = ReadThreadEvents();
        if (frame <= warmup) continue;
        const ThreadEvents events{eventsEnd.voluntary - eventsStart.voluntary,
                                  eventsEnd.involuntary - eventsStart.involuntary, eventsEnd.faults - eventsStart.faults};
        if (step > worstWall.wall) worstWall = {frame, step, cpu, othersCpu, events};
        worstStep = std::max(worstStep, step);
        worstCpu = std::max(worstCpu, cpu);
        stepCpu.push_back(cpu);
        if (!o.steps.empty()) frameSteps.push_back({frame, cpu, step});
        typical.Add(cpu, threadBusy);
        KeepIfLong(longest, frame, cpu, step, events, threadBusy);
        if (const GCGeneration* young = GC_Generation(0); young->highestSlot >= young->lowestSlot)
            widestYoung = std::max(widestYoung, young->highestSlot - young->lowestSlot + 1);
        totalStep += step;
        if ((frame - warmup) % every == 0 || frame == warmup + 1) {
            samples.push_back(Bench_ResidentKilobytes());
            if (samples.size() == 1) firstCapacity = g_GCTable.capacity;
            std::printf(" %.1f", samples.back() / 1024.0);
            std::fflush(stdout);
        }
    }
    const double seconds = MillisSince(start) / 1000.0;
    const long first = samples.front();
    const long highest = *std::max_element(samples.begin(), samples.end());
    const int measured = o.frames - warmup;
    std::sort(stepCpu.begin(), stepCpu.end());
    const double cpu99 = stepCpu.empty() ? 0.0 : stepCpu[stepCpu.size() * 99 / 100];
    std::printf("\nquoxel %s %d: level %.3f (highest / first after warm-up, target <= 1.10); collector step worst "
                "%.3f ms, mean %.3f ms (worst / 1 ms: %.2f), at most %.3f ms of the main thread's CPU time "
                "(99th percentile %.3f ms); %.1f frames a second\n",
                o.shape.c_str(), o.count, double(highest) / double(first), worstStep, totalStep / measured,
                worstStep, worstCpu, cpu99, o.frames / seconds);
    std::printf("quoxel %s %d longest step by wall clock at frame %d: %.3f ms, %.3f ms CPU, the other threads %.3f ms "
                "CPU; main thread meanwhile: %ld voluntary and %ld involuntary context switches, %ld page faults\n",
                o.shape.c_str(), o.count, worstWall.frame, worstWall.wall, worstWall.cpu, worstWall.othersCpu,
                worstWall.events.voluntary, worstWall.events.involuntary, worstWall.events.faults);
    std::printf("quoxel %s %d collector table: %d slots at the first sample, %d at the end; the young objects "
                "spanned up to %d slots\n",
                o.shape.c_str(), o.count, firstCapacity, g_GCTable.capacity, widestYoung);
    PrintPoolPages(o);
    PrintTypicalStep(o, typical);
    PrintLongSteps(o, longest);
    if (o.steps.empty() || WriteSteps(o.steps, frameSteps)) return true;
    std::fprintf(stderr, "bench_churn: could not write the steps to %s\n", o.steps.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = ParseOptions(argc, argv);
    BenchGame_Start();
    // Collected as in a game with a window: the collector and its thread run.
    g_Headless = false;
    if (!BenchGame_Load("bench_churn", o.directory + "/churn.game")) return 1;
    GameRunning = true;
    Run_StartGame();
    Run_DrawEnabled = false;
    if (Run_Room == nullptr || Object_FindByName("obj_spawner") < 0) {
        std::fprintf(stderr, "bench_churn: the churn room did not start\n");
        return 1;
    }
    if (o.live > 0) {
        MeasureLive(o.live);
        return 0;
    }
    return Churn(o) ? 0 : 1;
}
