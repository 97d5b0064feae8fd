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
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Files/Code/JSObject.h"
#include "Files/Code/RValue.h"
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
#include "bench/support/BenchTiming.h"

namespace {

constexpr int kRuns = 7;
constexpr int kWrites = 100000;
constexpr int32_t kGainEffect = 2;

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
    BenchGame_SetGlobal("placed", ObjectValue(placed));
    BenchGame_SetGlobal("unplaced", ObjectValue(unplaced));
    BenchGame_SetGlobal("bus", ObjectValue(main));
    BenchGame_SetGlobal("plain", plain);
    BenchGame_SetGlobal("count", Number(kWrites));

    struct Loop {
        const char* shape;
        const char* script;
    } loops[] = {
        {"effect on two buses", "loop_effect_placed"}, {"effect on no bus", "loop_effect_unplaced"},
        {"main bus struct", "loop_bus"},               {"plain struct", "loop_plain"},
        {"empty built-in call", "loop_empty_call"},
    };
    std::vector<std::function<bool()>> runs;
    for (const Loop& loop : loops) runs.push_back([&loop, self] { return RunScript(loop.script, self); });
    const std::vector<double> least = Bench_LeastOfInterleaved(kRuns, runs);
    if (least.empty()) {
        std::fprintf(stderr, "bench_audio_effect_writes: a loop's script failed\n");
        return 1;
    }
    if (placed->engineIds.size() != 2 || placed->paramValues[1] != kWrites - 1) {
        std::fprintf(stderr, "bench_audio_effect_writes: the writes did not reach the effect\n");
        return 1;
    }
    const double empty = least[4] / kWrites;
    std::printf("CPU ns per script write of .gain, best of %d runs of %d; ratio = write / empty built-in call\n",
                kRuns, kWrites);
    std::printf("%-22s %10s %8s\n", "shape", "ns", "ratio");
    for (size_t i = 0; i < least.size(); ++i)
        std::printf("%-22s %10.1f %8.2f\n", loops[i].shape, least[i] / kWrites, least[i] / kWrites / empty);
    g_AudioMixer = nullptr;
    return 0;
}
