#include "ZZAL/src/ALCdevice_openal.h"
#include "ZZAL/src/AudioDeviceSwitch.h"
#include "ZZAL/src/ZZALCore.h"
#include "ZZAL/src/ZZALHost.h"
#include "ZZAL/src/ZZALMix.h"
#include "ZZAL/src/ZZALResult.h"
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <cstring>

namespace {

constexpr int kFeedBlocks = 4;
constexpr int32_t kFeedBlockFrames = 800;
constexpr int32_t kFeedBlockBytes = kFeedBlockFrames * 4;  // 16-bit stereo
constexpr int32_t kFeedRate = 48000;

// The system library has one current context per process, so its handles
// are the process's too: one OpenAL output device exists at a time.
ALCdevice* g_systemDevice = nullptr;
ALCcontext* g_systemContext = nullptr;
ALuint g_buffers[kFeedBlocks] = {};
ALuint g_source = 0;
bool g_haveBuffers = false;
bool g_haveSource = false;
int16_t g_blocks[kFeedBlocks][kFeedBlockFrames * 2] = {};

bool ALFailed() { return alGetError() != AL_NO_ERROR; }

// The names of the system buffers not queued on the source: all four at the
// start, then those the source has finished with. A block is queued only
// after its data was accepted, so a failed upload never plays stale audio.
struct FreeBuffers {
    ALuint names[kFeedBlocks];
    int count;
};

void Reclaim(FreeBuffers& free) {
    ALint processed = 0;
    alGetSourcei(g_source, AL_BUFFERS_PROCESSED, &processed);
    if (ALFailed()) processed = 0;
    for (ALint i = 0; i < processed && free.count < kFeedBlocks; ++i) {
        ALuint name = 0;
        alSourceUnqueueBuffers(g_source, 1, &name);
        if (ALFailed()) break;
        free.names[free.count++] = name;
    }
}

void Feed(ALCdevice_openal* device, FreeBuffers& free, int& k) {
    if (free.count == 0) return;
    zzalDeviceResync(device, free.count * kFeedBlockFrames);
    while (free.count > 0) {
        ALuint name = free.names[free.count - 1];
        zzalMixDevice(device, g_blocks[k], kFeedBlockFrames);
        alBufferData(name, AL_FORMAT_STEREO16, g_blocks[k], kFeedBlockBytes, kFeedRate);
        if (ALFailed()) {
            ZZAL_Log(ZZAL_LOG_ERROR, "Error: AL::BufferData failed\n");
            AudioThread_Sleep(1);
            return;
        }
        alSourceQueueBuffers(g_source, 1, &name);
        if (ALFailed()) {
            ZZAL_Log(ZZAL_LOG_ERROR, "Error: AL::SourceQueueBuffers failed\n");
            AudioThread_Sleep(1);
            return;
        }
        --free.count;
        ALint state = AL_STOPPED;
        alGetSourcei(g_source, AL_SOURCE_STATE, &state);
        if (!ALFailed() && state != AL_PLAYING) {
            alSourcePlay(g_source);
            ALFailed();
        }
        k = (k + 1) % kFeedBlocks;
        zzalAdvanceSources(device, kFeedBlockFrames);
    }
    DefaultSinkWatch_Check(device->watch);
}

int FeedThread(void* argument) {
    auto* device = static_cast<ALCdevice_openal*>(argument);
    FreeBuffers free{};
    for (int i = 0; i < kFeedBlocks; ++i) free.names[free.count++] = g_buffers[i];
    int k = 0;
    while (!AudioDeviceThread_ShouldStop(device->feed)) {
        Reclaim(free);
        Feed(device, free, k);
        AudioThread_Sleep(1);
    }
    return 0;
}

void DeleteSourceAndBuffers() {
    if (g_haveSource) {
        alDeleteSources(1, &g_source);
        ALFailed();
        g_haveSource = false;
    }
    if (g_haveBuffers) {
        alDeleteBuffers(kFeedBlocks, g_buffers);
        ALFailed();
        g_haveBuffers = false;
    }
}

}  // namespace

ALCdevice_openal::ALCdevice_openal() {
    resync = !AudioDeviceSwitch_IsFirstDevice();
    format = ZZAL_FORMAT_STEREO16;
    frequency = kFeedRate;
    DefaultSinkWatch_Start(watch);
}

ALCdevice_openal::~ALCdevice_openal() {
    AudioDeviceThread_Stop(feed);
    DefaultSinkWatch_Release(watch);
}

void ALCdevice_openal::OpenPlayback(const char*) {
    g_systemDevice = alcOpenDevice(nullptr);
    if (!g_systemDevice) {
        ZZAL_Log(ZZAL_LOG_ERROR, "Error: AL::OpenDevice returned nullptr!\n");
        zzalSetError(ZZAL_INVALID_OPERATION);
        return;
    }
    g_systemContext = alcCreateContext(g_systemDevice, nullptr);
    if (!g_systemContext) {
        ZZAL_Log(ZZAL_LOG_ERROR, "Error: AL::CreateContext returned nullptr!\n");
        alcCloseDevice(g_systemDevice);
        g_systemDevice = nullptr;
        zzalSetError(ZZAL_INVALID_OPERATION);
        return;
    }
    if (!alcMakeContextCurrent(g_systemContext)) {
        alcDestroyContext(g_systemContext);
        alcCloseDevice(g_systemDevice);
        g_systemContext = nullptr;
        g_systemDevice = nullptr;
        zzalSetError(ZZAL_INVALID_OPERATION);
    }
}

void ALCdevice_openal::ClosePlayback() {
    alcMakeContextCurrent(nullptr);
    if (g_systemContext) alcDestroyContext(g_systemContext);
    if (g_systemDevice) alcCloseDevice(g_systemDevice);
    g_systemContext = nullptr;
    g_systemDevice = nullptr;
}

// Without its buffers or its source the device could never play, so the
// chain is told to move on.
void ALCdevice_openal::StartPlayback() {
    if (!g_systemContext) {
        zzalSetError(ZZAL_INVALID_OPERATION);
        return;
    }
    alGenBuffers(kFeedBlocks, g_buffers);
    g_haveBuffers = !ALFailed();
    if (g_haveBuffers) {
        alGenSources(1, &g_source);
        g_haveSource = !ALFailed();
    }
    if (!g_haveBuffers || !g_haveSource) {
        DeleteSourceAndBuffers();
        zzalSetError(ZZAL_INVALID_OPERATION);
        return;
    }
    // The blocks are already mixed for the speakers: the library is to
    // hand each channel to its speaker, not pan the pair again.
    if (alIsExtensionPresent("AL_SOFT_direct_channels")) {
        alSourcei(g_source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
        ALFailed();
    }
    memset(g_blocks, 0, sizeof g_blocks);
    AudioDeviceThread_Start(feed, FeedThread, this);
}

void ALCdevice_openal::StopPlayback() {
    AudioDeviceThread_Stop(feed);
    if (g_haveSource) {
        alSourceStop(g_source);
        ALFailed();
    }
    DeleteSourceAndBuffers();
}
