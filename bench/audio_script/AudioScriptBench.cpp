// Audio script benchmark (not a test): 100,000 calls of audio_play_sound +
// audio_stop_sound, audio_sound_gain and audio_is_playing, each in two
// shapes, beside the same loop calling an empty built-in, on an engine
// started on its silent device; then the same loops again while 100 voices
// of another sound loop. A second reference, a built-in of the bench's own
// taking the three arguments audio_sound_gain takes (a number in a local, a
// real, an integer) and reading them as it does but doing nothing else,
// shows what pushing, reading and releasing the arguments costs every
// built-in; its ratio is printed beside the one to the empty call. As in a game, the calls come in frames: a script
// loop of 1,000 calls, then the audio tick and the async pass (not timed),
// 100 times. Each line gives the best of five runs, ns per call, and the
// ratio to the empty call.
//
// usage: bench_audio_script [DIRECTORY [ROWS]]   (the directory of
// audio_script.game; ROWS: only the programs whose name holds this text,
// beside the two reference calls, for a profiler)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValue.h"
#include "Files/Run/Run.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sound/Sound.h"
#include "Files/Variable/Variable_Global.h"
#include "bench/support/BenchGame.h"
#include "bench/support/BenchWav.h"

namespace {

constexpr int kRuns = 5;
constexpr int kFrames = 100;
constexpr double kCalls = 100000;  // 1,000 a frame

// Where the reference built-in puts what it read, so that the reads stay.
volatile float g_argumentSink = 0;

// The reference taking arguments: reads them with the getters
// audio_sound_gain uses and asks the engine nothing.
void F_BenchThreeArguments(RValue&, CInstance*, CInstance*, int, RValue* args) {
    g_argumentSink = static_cast<float>(Arg_GetInt32(args, 0)) + Arg_GetFloat(args, 1) +
                     static_cast<float>(Arg_GetInt32(args, 2));
}

// A tenth of a second of silence, 16-bit mono at 48000 Hz, beside the source.
bool WriteClick(const std::string& path) { return Bench_WriteMonoWav(path, std::vector<int16_t>(4800, 0)); }

bool RunOnce(const char* script) {
    auto* global = reinterpret_cast<CInstance*>(GlobalObject);
    RValue result;
    RValue_InitUndefined(&result);
    const bool ran = Script_Run(Script_FindIdByName(script), global, global, 0, &result, nullptr);
    RValue_Free(&result);
    Audio_Tick();
    Run_ProcessAsync();
    return ran;
}

double BestOf(const char* script) {
    const int32_t id = Script_FindIdByName(script);
    auto* global = reinterpret_cast<CInstance*>(GlobalObject);
    double best = -1;
    for (int run = 0; run < kRuns; ++run) {
        double seconds = 0;
        for (int frame = 0; frame < kFrames; ++frame) {
            RValue result;
            RValue_InitUndefined(&result);
            const auto start = std::chrono::steady_clock::now();
            const bool ran = Script_Run(id, global, global, 0, &result, nullptr);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            RValue_Free(&result);
            if (!ran) return -1;
            // The frame's audio tick posts the ended voices' events; the
            // async pass delivers them (to no instance) and frees them.
            Audio_Tick();
            Run_ProcessAsync();
        }
        if (best < 0 || seconds < best) best = seconds;
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string directory = argc > 1 ? argv[1] : QX_BENCH_DIR;
    // No sound server: the engine runs on its silent device, which keeps time.
    setenv("PULSE_SERVER", "unix:/nonexistent/quoxel-bench-no-server", 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    const std::string scratch = "/tmp/quoxel-bench-audio";
    std::system(("mkdir -p " + scratch).c_str());
    if (!WriteClick(scratch + "/click.wav") ||
        std::system(("cp " + directory + "/audio_script.game " + scratch + "/").c_str()) != 0) {
        std::fprintf(stderr, "bench_audio_script: cannot stage the game in %s\n", scratch.c_str());
        return 1;
    }
    BenchGame_Start();
    Builtin_Register("bench_take_three", F_BenchThreeArguments, 3);
    if (!BenchGame_Load("bench_audio_script", scratch + "/audio_script.game")) return 1;
    Audio_Init();
    const struct {
        const char* script;
        const char* what;
    } programs[] = {
        {"bench_empty", "audio_system (asks the engine nothing)"},
        {"bench_three_arguments", "empty built-in, gain's three arguments"},
        {"bench_play_stop_literal", "play + stop, literal sound"},
        {"bench_play_stop_local", "play + stop, sound in a local"},
        {"bench_gain_literal", "audio_sound_gain, literal sound"},
        {"bench_gain_local", "audio_sound_gain, instance in a local"},
        {"bench_is_playing_literal", "audio_is_playing, literal sound"},
        {"bench_is_playing_local", "audio_is_playing, instance in a local"},
    };
    std::printf("%-54s %10s %12s %8s %10s\n", "program", "best (s)", "ns per call", "ratio", "to 3 args");
    double empty = 0;
    double threeArguments = 0;
    for (bool manyAlive : {false, true}) {
        if (manyAlive && !RunOnce("bench_many_start")) return 1;
        for (const auto& program : programs) {
            const bool reference = empty == 0 || threeArguments == 0;
            if (argc > 2 && !reference && std::strstr(program.script, argv[2]) == nullptr) continue;
            const std::string what = std::string(program.what) + (manyAlive ? ", 100 alive" : "");
            const double seconds = BestOf(program.script);
            if (seconds < 0) {
                std::printf("%-54s %10s\n", what.c_str(), "(failed)");
                std::fflush(stdout);
                continue;
            }
            if (empty == 0) empty = seconds;
            else if (threeArguments == 0) threeArguments = seconds;
            std::printf("%-54s %10.4f %12.1f %8.2f", what.c_str(), seconds, seconds / kCalls * 1e9, seconds / empty);
            if (threeArguments != 0) std::printf(" %10.2f", seconds / threeArguments);
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    if (!RunOnce("bench_many_stop")) return 1;
    Audio_Shutdown();
    return 0;
}
