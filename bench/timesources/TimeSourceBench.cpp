// Time-source benchmark (not a test): 10,000 frame sources of period 1 under
// the game root, flat and as a tree 4 deep (10, 90, 900 and 9,000 sources a
// level), each calling an empty script every update, and 10,000 looping
// call_later entries; beside a plain loop over 10,000 counters that calls
// the same script through the same call entry (Method_CallValue) when its
// counter reaches the period (each counter with its own callback value, as
// each source has). Both ways a game names a callback are run: the
// script's function id, and a method made from it (as `method(undefined,
// on_tick)` or a function literal gives), each against a plain loop calling
// the same kind of value. Each row gives the best of several runs in
// microseconds per update and its ratio to the plain loop (targets: 1.3 or
// less flat, 1.6 or less as a tree), and the memory cells the updates kept
// once the sources were built (target: none; the walk's lists keep their
// room from update to update).
//
// usage: bench_timesources [DIRECTORY]   (the directory of timesources.game)
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "Files/Code/Code_Method.h"
#include "Files/Code/RValue.h"
#include "Files/Instance/TimeSource.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/Variable_Global.h"
#include "Platform/MemoryManager.h"
#include "bench/support/BenchGame.h"

namespace {

constexpr int kSources = 10000;
constexpr int kUpdates = 50;
constexpr int kRuns = 7;

// Memory cells handed out by the manager's pools, where every C++ object
// and script value lives.
int64_t CellsInUse() {
    MemoryPoolFigures figures[kMemoryPoolCount];
    MemoryManager_GetPoolFigures(figures);
    int64_t cells = 0;
    for (const MemoryPoolFigures& pool : figures) cells += pool.cellsInUse;
    return cells;
}

// The callback every source and the plain loop call: the script's function
// id, or a method value made from it.
enum class Callee { FunctionId, Method };
Callee g_callee = Callee::FunctionId;

RValue Callback() {
    RValue v;
    const int32_t id = Script_FindIdByName("on_tick");
    if (g_callee == Callee::Method)
        Method_FromFunctionId(&v, id);
    else
        RValue_InitReal(&v, id);
    return v;
}

struct Timing {
    double micros;      // best microseconds per update
    int64_t cells;      // memory cells the timed updates of the best run kept
};

template <typename Update>
Timing Best(Update&& update) {
    Timing best{-1, 0};
    update();  // a first update settles every list's room
    for (int run = 0; run < kRuns; ++run) {
        const int64_t before = CellsInUse();
        const auto start = std::chrono::steady_clock::now();
        for (int u = 0; u < kUpdates; ++u) update();
        const double micros =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / kUpdates;
        if (best.micros < 0 || micros < best.micros) best = {micros, CellsInUse() - before};
    }
    return best;
}

// Each counter has its callback of its own, as each source has: a game that
// makes a method per source makes one per entry of its own loop too.
Timing PlainLoop() {
    struct Entry {
        int64_t counter = 0;
        RValue callee;
    };
    std::vector<Entry> entries(kSources);
    for (Entry& entry : entries) entry.callee = Callback();
    CInstance* global = AsInstance(GlobalObject);
    return Best([&] {
        for (Entry& entry : entries) {
            if (++entry.counter < 1) continue;
            entry.counter = 0;
            RValue result;
            RValue_InitReal(&result, 0);
            Method_CallValue(global, global, &result, 0, &entry.callee, nullptr);
            RValue_Free(&result);
        }
    });
}

void StartFrameSource(int32_t parent, std::vector<int32_t>* made) {
    RValue callee = Callback();
    const int32_t index = TimeSource_Create(parent, TIMESOURCE_FRAMES, &callee, nullptr, -1, 1, 1);
    TimeSource_Start(index);
    if (made != nullptr) made->push_back(index);
}

Timing Sources() {
    return Best([] { TimeSource_Update(16667); });
}

void Row(const char* shape, const Timing& t, const Timing& plain, const char* target) {
    std::printf("%-34s %12.1f %8.2f %8s %12lld\n", shape, t.micros, t.micros / plain.micros, target,
                static_cast<long long>(t.cells));
}

void Shapes(Callee callee, const char* heading) {
    g_callee = callee;
    std::printf("%s\n", heading);
    const Timing plain = PlainLoop();
    Row("plain loop over counters", plain, plain, "");

    for (int i = 0; i < kSources; ++i) StartFrameSource(TIMESOURCE_GAME, nullptr);
    Row("flat under the game root", Sources(), plain, "1.3");
    TimeSource_DestroyTree(TIMESOURCE_GAME);

    std::vector<int32_t> level[4];
    for (int i = 0; i < 10; ++i) StartFrameSource(TIMESOURCE_GAME, &level[0]);
    const int fanOut[] = {9, 10, 10};
    for (int depth = 1; depth < 4; ++depth)
        for (const int32_t parent : level[depth - 1])
            for (int i = 0; i < fanOut[depth - 1]; ++i) StartFrameSource(parent, &level[depth]);
    Row("a tree 4 deep under the game root", Sources(), plain, "1.6");
    TimeSource_DestroyTree(TIMESOURCE_GAME);

    std::vector<int32_t> later;
    for (int i = 0; i < kSources; ++i) {
        RValue value = Callback();
        later.push_back(TimeSource_CallLater(TIMESOURCE_FRAMES, &value, true, 1));
    }
    Row("looping call_later", Sources(), plain, "");
    for (const int32_t index : later) TimeSource_CallCancel(index);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string directory = argc > 1 ? argv[1] : QX_BENCH_DIR;
    BenchGame_Start();
    if (!BenchGame_Load("bench_timesources", directory + "/timesources.game")) return 1;
    std::printf("%-34s %12s %8s %8s %12s\n", "shape (10,000 callbacks an update)", "us/update", "ratio", "target",
                "cells kept");
    Shapes(Callee::FunctionId, "callback: the script's function id");
    Shapes(Callee::Method, "callback: a method of the script");
    return 0;
}
