// Sync-group mixing speed: 32 Ogg Vorbis tracks streamed from disk, decoded
// and mixed into one 16-bit buffer at a time by a sync group, and played out
// by the engine's mixer on a device driven as fast as it goes; beside it,
// `sox -m` of the same 32 files to `-n` (its users' way of mixing files).
// Shapes: mono 48 kHz, stereo 44.1 kHz (resampled by the engine's mixer to
// its 48 kHz device), and stereo 48 kHz at a high quality. The group's own
// thread stays parked (the engine is suspended first) and its passes run
// back to back here, so the figure is the work, not the 16 ms pacing.
//
//   bench_audio_sync [--seconds S]   (length of each track, 10 by default)
#include "ZZAL/src/ALCdevice.h"
#include "ZZAL/src/Audio_Assets.h"
#include "ZZAL/src/Audio_Main.h"
#include "ZZAL/src/Audio_SyncGroups.h"
#include "ZZAL/src/OggAudio.h"
#include "ZZAL/src/ZZALCore.h"
#include "ZZAL/src/ZZALHost.h"
#include "ZZAL/src/ZZALMix.h"
#include "ZZAL/src/ZZALPanning.h"
#include "ZZAL/src/ZZALResult.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct Shape {
    const char* label;
    int rate;
    int channels;
    int quality;
};

constexpr int kTracks = 32;
constexpr int32_t kDeviceRate = 48000;
constexpr int32_t kBlock = 4096;

std::vector<std::string> MakeTracks(const std::string& dir, const Shape& shape, int seconds) {
    std::vector<std::string> paths;
    for (int i = 0; i < kTracks; ++i) {
        std::string base = dir + "/" + shape.label + "_" + std::to_string(i);
        std::string tone = "sine " + std::to_string(220 + 37 * i);
        std::string effects = "synth " + std::to_string(seconds) + " pinknoise " + tone;
        if (shape.channels == 2) effects += " " + tone;
        std::string command = "sox -n -b 16 -r " + std::to_string(shape.rate) + " -c " + std::to_string(shape.channels) +
                              " '" + base + ".wav' " + effects + " gain -20 && oggenc -Q -q " +
                              std::to_string(shape.quality) + " -o '" + base + ".ogg' '" + base + ".wav' && rm '" + base +
                              ".wav'";
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "could not make %s\n", base.c_str());
            std::exit(1);
        }
        paths.push_back(base + ".ogg");
    }
    return paths;
}

void QuietLog(int32_t, const char*, ...) {}

// One group of every track, started and run until it has played out;
// seconds taken.
double RunGroup(const std::vector<std::string>& paths) {
    ALCdevice_struct device;
    device.format = ZZAL_FORMAT_STEREO_FLOAT32;
    device.frequency = kDeviceRate;
    zzalSetUpPanning(&device);
    zzalcMakeContextCurrent(zzalcCreateContext(&device));
    g_AudioConfig = AudioEngineConfig{};
    ZZAL_Init();
    ZZAL_EngineSuspend();
    int32_t group = -1;
    ZZAL_SyncGroupCreate(false, &group);
    for (const std::string& path : paths) {
        int32_t stream = -1, track = -1;
        ZZAL_StreamCreate(path.c_str(), &stream);
        if (ZZAL_SyncGroupAddAudio(group, stream, &track) != 0) {
            std::fprintf(stderr, "could not add %s: %s", path.c_str(), ZZAL_GetLastError());
            std::exit(1);
        }
    }
    COggSyncThread* record = g_OggAudio.SyncGroup(group);
    std::vector<float> block(static_cast<size_t>(kBlock) * 2);
    bool playing = true;
    ZZAL_SyncGroupStart(group);
    auto start = Clock::now();
    while (playing) {
        record->RunPass();
        zzalMixDevice(&device, block.data(), kBlock);
        zzalAdvanceSources(&device, kBlock);
        ZZAL_SyncGroupIsPlaying(group, &playing);
    }
    double seconds = Since(start);
    ZZAL_EngineResume();
    ZZAL_SyncGroupDestroy(group);
    zzalcSetContextsDevice(zzalcGetCurrentContext(), nullptr);
    ZZAL_Shutdown();
    return seconds;
}

double RunSox(const std::vector<std::string>& paths) {
    std::string command = "sox -m";
    for (const std::string& path : paths) command += " '" + path + "'";
    command += " -n";
    auto start = Clock::now();
    if (std::system(command.c_str()) != 0) return 0.0;
    return Since(start);
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = argc >= 3 && std::strcmp(argv[1], "--seconds") == 0 ? std::atoi(argv[2]) : 10;
    char pattern[] = "/tmp/bench-audio-sync-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string dir = pattern;
    static const ZZAL_LogFunction quiet = QuietLog;
    ZZAL_SetLoggingFunction(&quiet);

    const Shape shapes[] = {{"mono48k_q3", 48000, 1, 3}, {"stereo44k_q3", 44100, 2, 3}, {"stereo48k_q8", 48000, 2, 8}};
    std::printf("32 tracks of %d s each, one sync group against sox -m (best of 3; ratio = group / sox, target <= 1.5)\n",
                seconds);
    std::printf("%-14s %10s %10s %8s\n", "shape", "group s", "sox s", "ratio");
    bool met = true;
    for (const Shape& shape : shapes) {
        std::vector<std::string> paths = MakeTracks(dir, shape, seconds);
        double group = 1e30, sox = 1e30;
        for (int run = 0; run < 3; ++run) {
            group = std::min(group, RunGroup(paths));
            sox = std::min(sox, RunSox(paths));
        }
        double ratio = sox > 0.0 ? group / sox : 0.0;
        met = met && ratio <= 1.5;
        std::printf("%-14s %10.3f %10.3f %8.2f\n", shape.label, group, sox, ratio);
    }
    std::printf("%s\n", met ? "target met" : "TARGET MISSED");
    ZZAL_SetLoggingFunction(nullptr);
    std::system(("rm -rf '" + dir + "'").c_str());
    return 0;
}
