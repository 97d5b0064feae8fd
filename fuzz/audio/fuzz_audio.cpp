// libFuzzer target: every reader of sound data over the same bytes, each
// sound made then played into an offline stereo device for a few blocks: the WAV reader, the whole-sound Ogg Vorbis decode, the format
// reader, and a stream channel (from memory or from a file through the
// engine's file table) with a loop region, a seek and refills until the
// stream ends. The last byte of the input picks the loop, the seek and
// where the stream reads from.
// Readers must never crash, leak, read outside the input, spin on data that
// yields nothing, or allocate what a damaged header claims.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <unistd.h>

#include "ZZAL/src/ALCdevice.h"
#include "ZZAL/src/AudioClock.h"
#include "ZZAL/src/AudioMixer.h"
#include "ZZAL/src/OggAudio.h"
#include "ZZAL/src/OggChannel.h"
#include "ZZAL/src/OggChannelIO.h"
#include "ZZAL/src/ZZALCore.h"
#include "ZZAL/src/ZZALHost.h"
#include "ZZAL/src/ZZALMix.h"
#include "ZZAL/src/ZZALPanning.h"
#include "Quoxel.h"

namespace {

constexpr int32_t kBlock = 1024;
constexpr int32_t kRate = 8000;
constexpr int64_t kBlockNs = 1000000000LL * kBlock / kRate;
// The device runs at a low rate so that a block plays many of a sound's
// frames: a stream refills one half of up to 8192 frames at a time, and
// this many blocks play several refills; a stream that has not ended by
// then is closed.
constexpr int kStreamBlocks = 24;

int64_t s_nowNs = 1000000000;
int64_t Now() { return s_nowNs; }
void Silent(int32_t, const char*, ...) {}
const ZZAL_LogFunction kSilentLog = Silent;

ALCdevice_struct s_device;
std::vector<float> s_out(kBlock * 2);
std::string s_streamPath;

class FuzzOwner : public OggChannelOwner {
public:
    FuzzOwner() { AudioMutex_Create(lock); }
    ~FuzzOwner() { AudioMutex_Destroy(lock); }
};

void MixBlocks(int count) {
    for (int b = 0; b < count; ++b) {
        s_nowNs += kBlockNs;
        zzalMixDevice(&s_device, s_out.data(), kBlock);
        zzalAdvanceSources(&s_device, kBlock);
    }
}

// Plays the buffer on a source of its own for a few blocks, then deletes
// both; `owned` buffers hold PCM the engine frees with them.
void PlayAndDelete(uint32_t buffer, bool owned) {
    if (buffer == 0) return;
    uint32_t source = 0;
    zzalGenSources(1, &source);
    zzalSourcei(source, ZZAL_DISTANCE_MODEL, 0);
    zzalSourcei(source, ZZAL_BUFFER, static_cast<int32_t>(buffer));
    zzalSourcePlay(source);
    MixBlocks(3);
    zzalDeleteSources(1, &source);
    if (owned) zzalBufferOwnData(buffer);
    zzalDeleteBuffers(1, &buffer);
    zzalGetError();
}

void Stream(OggSound& asset, uint8_t choice) {
    uint32_t source = 0;
    zzalGenSources(1, &source);
    zzalSourcei(source, ZZAL_DISTANCE_MODEL, 0);
    FuzzOwner owner;
    {
        SOggChannel channel;
        channel.owner = &owner;
        channel.Init(source);
        channel.asset = &asset;
        channel.active = true;
        channel.startOffsetMs = (choice >> 5 & 1) * 20;
        ogg_open_stream(channel);
        // Every jump back to a loop's start is a seek, which decodes again
        // from a page boundary: a loop of a few frames, repeated over a
        // refill of thousands, would take seconds an input. The loop is
        // set once the stream's length is known, at half of it or more.
        if ((choice & 1) != 0 && channel.rate > 0 && channel.pcmTotal >= 4096) {
            const double total = static_cast<double>(channel.pcmTotal) / channel.rate;
            const double start = total * (choice >> 1 & 3) / 8.0;
            AudioMutexLock hold(owner.lock);
            channel.SetLoopState(true);
            channel.SetLoopStart(start);
            channel.SetLoopEnd(start + total / 2.0);
        }
        for (int b = 0; b < kStreamBlocks && channel.active && channel.state.load() != OGG_IDLE; ++b) {
            if (b == kStreamBlocks / 2 && (choice & 0x40) != 0) {
                channel.seekMs = 10;
                ogg_seek_stream(channel);
            }
            MixBlocks(1);
            ogg_update_stream(channel);
        }
        owner.TakeErrors([](const char*) {});
    }
    zzalDeleteSources(1, &source);
    zzalGetError();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MarkMainThread();
    ZZAL_SetLoggingFunction(&kSilentLog);
    AudioClock_SetNowFunction(Now);
    s_device.format = ZZAL_FORMAT_STEREO_FLOAT32;
    s_device.frequency = kRate;
    zzalSetUpPanning(&s_device);
    zzalcMakeContextCurrent(zzalcCreateContext(&s_device));
    g_AudioMixer = new AudioMixer();
    char path[] = "/tmp/qx_fuzz_audio.XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return 1;
    close(fd);
    s_streamPath = path;
    std::atexit([] { std::remove(s_streamPath.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 20)) return 0;
    PlayAndDelete(zzalCreateBufferFromWav(data, static_cast<int64_t>(size)), false);

    OggSound asset;
    asset.name = "fuzz";
    asset.oggImage = data;
    asset.oggImageLength = static_cast<int32_t>(size);
    PlayAndDelete(DecompressOgg(&asset), true);
    // Each open reads the whole setup header, the slowest part of an input:
    // the stream and the format reader read the bytes either from memory or,
    // as streamed sounds are played, from a file through the file table.
    const uint8_t choice = data[size - 1];
    if ((choice & 0x80) != 0) {
        FILE* file = std::fopen(s_streamPath.c_str(), "wb");
        if (file == nullptr) return 0;
        const bool written = std::fwrite(data, 1, size, file) == size;
        if (std::fclose(file) != 0 || !written) return 0;
        asset.oggImage = nullptr;
        asset.oggImageLength = 0;
        asset.filePath = s_streamPath;
        asset.streamed = true;
    }
    ogg_read_sound_info(&asset);
    Stream(asset, choice);
    return 0;
}
