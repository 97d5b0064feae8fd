// Offline render of one Ogg Vorbis file streamed from disk through a stream
// channel: the channel opens the file through the host's file table, and is
// refilled once per 800-frame block (about as often as a decoder thread
// refills it) while the engine mixes into 48 kHz float stereo; the result is
// written as a float WAV for the measurer.
//
//   ogg_stream_render IN.ogg OUT.wav [--seconds S]
#include "tests/e2e/audio/FloatWavFile.h"
#include "tests/e2e/audio/OfflineDevice.h"
#include "ZZAL/src/AudioMixer.h"
#include "ZZAL/src/OggChannel.h"
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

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

    audio_render::OfflineDevice output(seconds);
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
    {
        SOggChannel channel;
        channel.owner = &owner;
        channel.Init(source);
        channel.asset = &asset;
        channel.active = true;

        for (int b = 0; b < output.blocks; ++b) {
            if (b == 1) {
                zzalSetTickTime(zzalGetLastBlockTime());
                ogg_open_stream(channel);
            } else if (channel.state.load() != OGG_IDLE) {
                ogg_update_stream(channel);
            }
            output.MixBlock(b);
        }
        if (channel.active) fprintf(stderr, "ogg_stream_render: the stream had not ended\n");
        owner.TakeErrors([](const char* text) { fprintf(stderr, "ogg_stream_render: %s", text); });
    }
    g_AudioMixer = nullptr;
    return audio_render::WriteFloatWav(argv[2], output.rendered, audio_render::kRate) ? 0 : 1;
}
