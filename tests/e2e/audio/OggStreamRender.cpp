// Offline render of one Ogg Vorbis file streamed from disk through a stream
// channel: the channel opens the file through the host's file table, and is
// refilled once per 800-frame block (about as often as a decoder thread
// refills it) while the engine mixes into 48 kHz float stereo; the result is
// written as a float WAV for the measurer.
//
//   ogg_stream_render IN.ogg OUT.wav [--seconds S]
#include "tests/e2e/audio/FloatWavFile.h"
#include "ZZAL/src/ALCdevice.h"
#include "ZZAL/src/AudioClock.h"
#include "ZZAL/src/AudioMixer.h"
#include "ZZAL/src/OggChannel.h"
#include "ZZAL/src/ZZALCore.h"
#include "ZZAL/src/ZZALMix.h"
#include "ZZAL/src/ZZALPanning.h"
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int32_t kRate = 48000;
constexpr int32_t kBlock = 800;
constexpr int64_t kBlockNs = 1000000000LL * kBlock / kRate;

int64_t g_nowNs = 1000000000;
int64_t RenderClock() { return g_nowNs; }

class RenderOwner : public OggChannelOwner {
public:
    RenderOwner() { AudioMutex_Create(lock); }
    ~RenderOwner() { AudioMutex_Destroy(lock); }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: ogg_stream_render IN.ogg OUT.wav [--seconds S]\n");
        return 2;
    }
    double seconds = argc >= 5 && std::strcmp(argv[3], "--seconds") == 0 ? std::atof(argv[4]) : 1.5;

    AudioClock_SetNowFunction(RenderClock);
    ALCdevice_struct device;
    device.format = ZZAL_FORMAT_STEREO_FLOAT32;
    device.frequency = kRate;
    zzalSetUpPanning(&device);
    ALCcontext_struct* context = zzalcCreateContext(&device);
    zzalcMakeContextCurrent(context);
    AudioMixer mixer;
    g_AudioMixer = &mixer;

    uint32_t source = 0;
    zzalGenSources(1, &source);
    zzalSourcei(source, ZZAL_DISTANCE_MODEL, 0);

    OggSound asset;
    asset.name = argv[1];
    asset.filePath = argv[1];
    asset.streamed = true;
    RenderOwner owner;
    std::vector<float> rendered;
    {
        SOggChannel channel;
        channel.owner = &owner;
        channel.Init(source);
        channel.asset = &asset;
        channel.active = true;

        int blocks = static_cast<int>(seconds * kRate / kBlock);
        rendered.assign(static_cast<size_t>(blocks) * kBlock * 2, 0.0f);
        for (int b = 0; b < blocks; ++b) {
            if (b == 1) {
                zzalSetTickTime(zzalGetLastBlockTime());
                ogg_open_stream(channel);
            } else if (channel.state.load() != OGG_IDLE) {
                ogg_update_stream(channel);
            }
            g_nowNs += kBlockNs;
            zzalMixDevice(&device, rendered.data() + static_cast<size_t>(b) * kBlock * 2, kBlock);
            zzalAdvanceSources(&device, kBlock);
        }
        if (channel.active) fprintf(stderr, "ogg_stream_render: the stream had not ended\n");
        owner.TakeErrors([](const char* text) { fprintf(stderr, "ogg_stream_render: %s", text); });
    }
    g_AudioMixer = nullptr;
    return audio_render::WriteFloatWav(argv[2], rendered, kRate) ? 0 : 1;
}
