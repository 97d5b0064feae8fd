// Offline render of one sound through the audio engine: the WAV given is
// played as a source and mixed block by block into 48 kHz float stereo, as
// a device's thread would, with a steady clock that moves by exactly one
// block each time; the result is written as a float WAV for the measurer.
//
//   audio_render IN.wav OUT.wav [--pitch P] [--delay-ms D] [--seconds S]
//                [--position X Y Z] [--listener-along-z] [--non-spatial]
#include "tests/e2e/audio/FloatWavFile.h"
#include "tests/e2e/audio/OfflineDevice.h"
#include "ZZAL/src/AudioMixer.h"
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Options {
    std::string in, out;
    float pitch = 1.0f;
    double delayMs = 0.0;
    double seconds = 1.0;
    float position[3] = {0, 0, 0};
    bool listenerAlongZ = false;
    bool nonSpatial = false;
};

bool ParseOptions(int argc, char** argv, Options& options) {
    if (argc < 3) return false;
    options.in = argv[1];
    options.out = argv[2];
    for (int i = 3; i < argc; ++i) {
        std::string arg = argv[i];
        auto next = [&] { return i + 1 < argc ? std::atof(argv[++i]) : 0.0; };
        if (arg == "--pitch") options.pitch = static_cast<float>(next());
        else if (arg == "--delay-ms") options.delayMs = next();
        else if (arg == "--seconds") options.seconds = next();
        else if (arg == "--position") for (float& p : options.position) p = static_cast<float>(next());
        else if (arg == "--listener-along-z") options.listenerAlongZ = true;
        else if (arg == "--non-spatial") options.nonSpatial = true;
        else return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        fprintf(stderr, "usage: audio_render IN.wav OUT.wav [--pitch P] [--delay-ms D] [--seconds S] "
                        "[--position X Y Z] [--listener-along-z] [--non-spatial]\n");
        return 2;
    }
    std::ifstream file(options.in, std::ios::binary);
    std::vector<char> image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());

    audio_render::OfflineDevice output(options.seconds);
    AudioMixer mixer;
    g_AudioMixer = &mixer;

    uint32_t buffer = zzalCreateBufferFromWav(image.data(), static_cast<int64_t>(image.size()));
    if (buffer == 0) {
        fprintf(stderr, "audio_render: %s is not a WAV the engine reads\n", options.in.c_str());
        return 1;
    }
    if (options.listenerAlongZ) {
        const float orientation[] = {0, 0, 1, 0, 1, 0};
        zzalListenerfv(ZZAL_ORIENTATION, orientation);
    }
    uint32_t source = 0;
    zzalGenSources(1, &source);
    zzalSourcei(source, ZZAL_BUFFER, static_cast<int32_t>(buffer));
    zzalSourcei(source, ZZAL_DISTANCE_MODEL, 0);
    zzalSourcei(source, ZZAL_NON_SPATIAL, options.nonSpatial ? 1 : 0);
    zzalSourcef(source, ZZAL_PITCH, options.pitch);
    zzalSource3f(source, ZZAL_POSITION, options.position[0], options.position[1], options.position[2]);

    for (int b = 0; b < output.blocks; ++b) {
        if (b == 1) {
            // The play comes from a tick that fell `delay` after the first block.
            zzalSetTickTime(zzalGetLastBlockTime() + static_cast<int64_t>(options.delayMs * 1e6));
            zzalSourcePlay(source);
        }
        output.MixBlock(b);
    }
    g_AudioMixer = nullptr;
    return audio_render::WriteFloatWav(options.out, output.rendered, audio_render::kRate) ? 0 : 1;
}
