// Effect member writes benchmark (not a test). A script loop writes the
// "gain" member of a struct 100,000 times, in four shapes written as games
// write them: a GainEffect struct placed on two buses (the value is clamped,
// kept and pushed to both engine effects), the same struct kind placed on no
// bus (clamped and kept only), the main bus struct (kept and pushed to the
// engine bus), and a plain struct (the member store alone). Beside them, in
// the same run, a loop passing the counter to a built-in that does nothing.
// Times are the thread's CPU time, the best of seven runs, in ns per write;
// the ratio is a write over the empty call.
//
// usage: bench_audio_effect_writes [DIRECTORY]   (the directory of audio_effect_writes.game)
#include <time.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Files/Code/Builtin.h"
#include "Files/Code/BuiltinCall.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/RValue.h"
#include "Files/Code/SharedString.h"
#include "Files/Instance/CInstance.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sound/AudioBusStruct.h"
#include "Files/Sound/AudioEffectStruct.h"
#include "Files/Sound/Audio_BusWrappers.h"
#include "Files/Sound/Sound.h"
#include "ZZAL/src/AudioMixer.h"
#include "bench/support/BenchGame.h"

namespace {

constexpr int kRuns = 7;
constexpr int kWrites = 100000;
constexpr int32_t kGainEffect = 2;

double CpuNs() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

RValue ObjectValue(ZZObjectBase* object) {
    RValue v;
    v.obj = object;
    v.flags = 0;
    v.kind = KIND_OBJECT;
    return v;
}

RValue Number(double d) {
    RValue v;
    RValue_InitReal(&v, d);
    return v;
}

void SetGlobal(const char* name, RValue value) {
    RValue args[2];
    RValue_InitString(&args[0], name);
    args[1] = value;
    RValue ignored;
    RValue_InitUndefined(&ignored);
    Builtin_Call(Builtin_Entry(Builtin_FindId("variable_global_set")), ignored, nullptr, nullptr, 2, args);
    RValue_Free(&ignored);
    RValue_Free(&args[0]);
}

bool RunScript(const char* name, CInstance* self) {
    RValue result;
    RValue_InitUndefined(&result);
    const bool ran = Script_Run(Script_FindIdByName(name), self, self, 0, &result, nullptr);
    RValue_Free(&result);
    return ran;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string directory = argc > 1 ? argv[1] : QX_BENCH_DIR;
    BenchGame_Start();
    if (!BenchGame_Load("bench_audio_effect_writes", directory + "/audio_effect_writes.game")) return 1;
    GameRunning = true;
    Run_StartGame();
    const int32_t runnerObject = Object_FindByName("obj_runner");
    if (Run_Room == nullptr || runnerObject < 0) {
        std::fprintf(stderr, "bench_audio_effect_writes: the benchmark room did not start\n");
        return 1;
    }
    CInstance* self = Run_Room->AddInstance(runnerObject, 0, 0);

    // The engine's mixer alone: the writes reach its buses and effect
    // registry, and no device is needed for that.
    AudioMixer mixer;
    g_AudioMixer = &mixer;
    Audio_CreateMainBusStruct();
    AudioBusStruct* main = Audio_GetMainBusStruct();
    AudioBusStruct* other = Audio_BusCreate();
    AudioEffectStruct* placed = Audio_EffectCreate(kGainEffect, nullptr);
    AudioEffectStruct* unplaced = Audio_EffectCreate(kGainEffect, nullptr);
    if (!main || !other || !placed || !unplaced) {
        std::fprintf(stderr, "bench_audio_effect_writes: no buses or effects\n");
        return 1;
    }
    main->SetEffect(0, placed);
    other->SetEffect(0, placed);
    RValue plain;
    JS_NewObject(&plain);
    RValue one = Number(1);
    JS_Object_Put(plain.obj, &one, "gain", false);
    SetGlobal("placed", ObjectValue(placed));
    SetGlobal("unplaced", ObjectValue(unplaced));
    SetGlobal("bus", ObjectValue(main));
    SetGlobal("plain", plain);
    SetGlobal("count", Number(kWrites));

    struct Loop {
        const char* shape;
        const char* script;
        double best = -1;
    } loops[] = {
        {"effect on two buses", "loop_effect_placed"}, {"effect on no bus", "loop_effect_unplaced"},
        {"main bus struct", "loop_bus"},               {"plain struct", "loop_plain"},
        {"empty built-in call", "loop_empty_call"},
    };
    // The loops run in turn, one run each at a time, so that a busy spell of
    // the shared machine touches them alike; each keeps its best run.
    for (int run = 0; run < kRuns; ++run) {
        for (Loop& loop : loops) {
            const double start = CpuNs();
            if (!RunScript(loop.script, self)) {
                std::fprintf(stderr, "bench_audio_effect_writes: %s failed\n", loop.script);
                return 1;
            }
            const double ns = (CpuNs() - start) / kWrites;
            if (loop.best < 0 || ns < loop.best) loop.best = ns;
        }
    }
    if (placed->engineIds.size() != 2 || placed->paramValues[1] != kWrites - 1) {
        std::fprintf(stderr, "bench_audio_effect_writes: the writes did not reach the effect\n");
        return 1;
    }
    const double empty = loops[4].best;
    std::printf("CPU ns per script write of .gain, best of %d runs of %d; ratio = write / empty built-in call\n",
                kRuns, kWrites);
    std::printf("%-22s %10s %8s\n", "shape", "ns", "ratio");
    for (const Loop& loop : loops) std::printf("%-22s %10.1f %8.2f\n", loop.shape, loop.best, loop.best / empty);
    g_AudioMixer = nullptr;
    return 0;
}
