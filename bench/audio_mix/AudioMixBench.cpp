// Audio mixing benchmark (not a test). Renders 16, 64 and 128 looping
// sources of 16-bit mono or stereo samples at 22050 or 44100 Hz, pitch 1.3,
// spread on a circle around the listener, into 48 kHz float stereo in blocks
// of 800 frames: through the runner's audio engine (main bus only, and four
// buses each running a compressor and a bitcrusher) and, in the same run,
// through OpenAL Soft's loopback device with its linear resampler and HRTF
// off. Each figure is the best of a few runs of 2 s of sound; "ratio" is the
// engine's time over OpenAL Soft's (1.0 = as fast, higher = the engine is
// slower), "of block" the engine's time for one block over the block's own
// 16.7 ms.
//
//
// Last, play call to first sound: the engine on its PulseAudio device and
// OpenAL Soft on its own pulse back end, both on one null sink of a
// pulseaudio daemon the bench starts; the median of 15 plays each, taken
// turn by turn ("ratio" as above).
//
// usage: bench_audio_mix
#include "bench/audio_mix/FirstSample.h"
#include "bench/audio_mix/MixShape.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

constexpr int kBlocks = 2 * kMixRate / kMixBlock;

double Best(const std::function<double()>& run) {
    double best = -1;
    for (int i = 0; i < 3; ++i) {
        double seconds = run();
        if (seconds >= 0 && (best < 0 || seconds < best)) best = seconds;
    }
    return best;
}

}  // namespace

int main() {
    // OpenAL Soft's output devices (not its loopback) go through its pulse
    // back end, to the daemon of the first-sample row. That row runs first:
    // the library looks for a sound server once, when it is first called.
    setenv("ALSOFT_DRIVERS", "pulse", 1);
    FirstSampleTimes first;
    bool firstMeasured = MeasureFirstSample(first);

    std::printf("%-8s %-7s %-6s %-10s %11s %11s %7s %9s\n", "sources", "layout", "rate", "graph", "engine ms",
                "openal ms", "ratio", "of block");
    const double blockSeconds = static_cast<double>(kMixBlock) / kMixRate;
    for (bool fourBuses : {false, true}) {
        for (int sources : {16, 64, 128}) {
            for (int channels : {1, 2}) {
                for (int rate : {22050, 44100}) {
                    MixShape shape{sources, channels, rate, fourBuses};
                    double engine = Best([&] { return RenderWithEngine(shape, kBlocks); });
                    double openal = Best([&] { return RenderWithOpenAL(shape, kBlocks); });
                    std::printf("%-8d %-7s %-6d %-10s %11.2f %11.2f %7.2f %9.4f\n", sources,
                                channels == 1 ? "mono" : "stereo", rate, fourBuses ? "4 buses" : "main bus",
                                engine * 1e3, openal * 1e3, openal > 0 ? engine / openal : 0.0,
                                engine / kBlocks / blockSeconds);
                }
            }
        }
    }
    std::printf("(OpenAL Soft mixes every shape on its one output; the 4-bus rows compare the engine's bus\n"
                " graph with that plain mix.)\n");

    if (firstMeasured)
        std::printf("\n%-36s %11.2f %11.2f %7.2f   (%d plays each)\n", "play to first sample on the null sink",
                    first.engineSeconds * 1e3, first.openalSeconds * 1e3,
                    first.openalSeconds > 0 ? first.engineSeconds / first.openalSeconds : 0.0, first.turns);
    else
        std::printf("\nplay to first sample: skipped (no pulseaudio daemon, or a player did not start)\n");
    return 0;
}
