// Offline render of one sound played as a voice through the engine's entry
// points: the WAV is registered as a game sound, prepared and played by a
// play request after the first tick; the engine ticks at 60 Hz, each tick
// after one 800-frame block of 48 kHz float stereo is mixed, as a device's
// thread and the runner's frame would. The result is written as a float WAV.
//
//   sound_render IN.wav OUT.wav [--seconds S] [--pitch P] [--fade-ms T]
//                [--at X Y Z]
#include "tests/e2e/audio/FloatWavFile.h"
#include "tests/e2e/audio/OfflineDevice.h"
#include "ZZAL/src/Audio_Assets.h"
#include "ZZAL/src/Audio_Groups.h"
#include "ZZAL/src/Audio_Main.h"
#include "ZZAL/src/Audio_VoiceControls.h"
#include "ZZAL/src/Audio_Voices.h"
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The engine ticks at 60 Hz, a block apart.
constexpr int64_t kTickNs = 16666667;

struct Options {
    std::string in, out;
    double seconds = 1.0;
    double pitch = 1.0;
    int32_t fadeMs = 0;
    bool placed = false;
    float at[3] = {0, 0, 0};
};

bool ParseOptions(int argc, char** argv, Options& options) {
    if (argc < 3) return false;
    options.in = argv[1];
    options.out = argv[2];
    for (int i = 3; i < argc; ++i) {
        std::string arg = argv[i];
        auto next = [&] { return i + 1 < argc ? std::atof(argv[++i]) : 0.0; };
        if (arg == "--seconds") options.seconds = next();
        else if (arg == "--pitch") options.pitch = next();
        else if (arg == "--fade-ms") options.fadeMs = static_cast<int32_t>(next());
        else if (arg == "--at") {
            options.placed = true;
            for (float& p : options.at) p = static_cast<float>(next());
        } else return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        fprintf(stderr, "usage: sound_render IN.wav OUT.wav [--seconds S] [--pitch P] [--fade-ms T] [--at X Y Z]\n");
        return 2;
    }
    std::ifstream file(options.in, std::ios::binary);
    std::vector<char> image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The data block as the runner attaches it: the length, then the image.
    std::vector<uint8_t> block(4 + image.size());
    uint32_t length = static_cast<uint32_t>(image.size());
    std::memcpy(block.data(), &length, 4);
    std::memcpy(block.data() + 4, image.data(), image.size());

    audio_render::OfflineDevice output(options.seconds, kTickNs);
    ZZAL_Init();

    int32_t group = -1, sound = -1;
    ZZAL_GroupCreate("audiogroup_default", &group);
    AudioAssetDesc desc{"sound", nullptr, 101, 1.0f, 0, 0, 1.0f};
    ZZAL_AudioRegisterAsset(&desc, &sound);
    ZZAL_AudioAttachData(0, 0, block.data());
    Audio_PrepareGroupAssets(0);

    AudioPlayRequest request;
    request.sound = sound;
    request.pitch = options.pitch;
    if (options.placed) {
        request.kind = 1;
        request.x = options.at[0];
        request.y = options.at[1];
        request.z = options.at[2];
        request.falloffRef = 1.0f;
        request.falloffMax = 100000.0f;
    }

    for (int b = 0; b < output.blocks; ++b) {
        output.MixBlock(b);
        ZZAL_Tick();
        if (b != 0) continue;
        int32_t instance = -1;
        ZZAL_AudioPlay(&request, &instance);
        if (instance < 0) {
            fprintf(stderr, "sound_render: the engine did not play %s\n", options.in.c_str());
            return 1;
        }
        if (options.fadeMs > 0) ZZAL_AudioSetGain(instance, options.fadeMs, 0.0f);
    }
    zzalcSetContextsDevice(zzalcGetCurrentContext(), nullptr);
    ZZAL_Shutdown();
    return audio_render::WriteFloatWav(options.out, output.rendered, audio_render::kRate) ? 0 : 1;
}
