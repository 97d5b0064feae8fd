// The engine's life cycle. The Ogg manager's decoder pool follows the
// sources; its per-tick work frees the voices whose streams have ended.
#include "ZZAL/src/Audio_Main.h"
#include "ZZAL/src/AudioAsset.h"
#include "ZZAL/src/AudioClock.h"
#include "ZZAL/src/AudioDeviceSwitch.h"
#include "ZZAL/src/AudioEmitter.h"
#include "ZZAL/src/AudioGroup.h"
#include "ZZAL/src/AudioMixer.h"
#include "ZZAL/src/AudioNoise.h"
#include "ZZAL/src/AudioVoiceEventTracker.h"
#include "ZZAL/src/Audio_Assets.h"
#include "ZZAL/src/Audio_Emitters.h"
#include "ZZAL/src/Audio_Input.h"
#include "ZZAL/src/Audio_Queues.h"
#include "ZZAL/src/Audio_Voices.h"
#include "ZZAL/src/OggAudio.h"
#include "ZZAL/src/ZZALCore.h"
#include "ZZAL/src/ZZALDevices.h"
#include "ZZAL/src/ZZALHost.h"
#include "ZZAL/src/ZZALMix.h"
#include "ZZAL/src/ZZALResult.h"
#include <algorithm>
#include <cmath>

AudioEngineConfig g_AudioConfig;
uint32_t* g_AudioSourceNames = nullptr;

namespace {

// While this is set, ZZAL_Tick returns at once. It does not pause the output device;
// ZZAL_DevicePause does that separately.
bool g_suspended = false;

ALCdevice_struct* CurrentDevice() { return zzalcGetContextsDevice(zzalcGetCurrentContext()); }

void TellMixerAboutDevice(ALCdevice_struct* device) {
    if (g_AudioMixer && device) g_AudioMixer->OnDeviceChange(DeviceFormat{device->frequency, device->channelCount});
}

// The system's default output changed under the device: close it and run
// the device chain again; the new device catches up with the time that
// passed (it starts with its resync request set).
void ReopenOutput() {
    ALCcontext_struct* context = zzalcGetCurrentContext();
    if (!context) return;
    zzalcCloseDevice(zzalcGetContextsDevice(context));
    // Unlinked before the next device is opened, so the context does not point at the closed one
    // in the meantime. Sources and buffers belong to the context and survive the switch. If no
    // device opens, null is stored and the mixer is not told.
    zzalcSetContextsDevice(context, nullptr);
    ALCdevice_struct* device = zzalcOpenDevice(nullptr);
    zzalcSetContextsDevice(context, device);
    TellMixerAboutDevice(device);
}

// The context's destruction leaves its records alone; the shutdown is
// their last owner, so the parked and the listed sources and any buffer
// still there go with it (a restart would otherwise leak them each time).
void FreeContextRecords(ALCcontext_struct* context) {
    if (!context) return;
    AudioMutexLock hold(context->lock);
    // Listed and parked sources form two separate chains. In each, the next pointer is read before
    // its record is deleted.
    for (ZZALSource* lists[] = {context->sourceHead, context->freeSources}; ZZALSource* head : lists) {
        while (head) {
            ZZALSource* next = head->next;
            delete head;
            head = next;
        }
    }
    for (ZZALBuffer* buffer = context->bufferHead; buffer;) {
        ZZALBuffer* next = buffer->next;
        if (buffer->ownsData) ZZAL_Free(const_cast<uint8_t*>(buffer->data));
        delete buffer;
        buffer = next;
    }
    // The context itself outlives this call, so its lists are emptied to leave no pointers to
    // deleted records.
    context->sourceHead = context->sourceTail = context->freeSources = nullptr;
    context->sourcesByName.clear();
    context->bufferHead = context->bufferTail = nullptr;
}

void StampTickTime() {
    int64_t now = AudioClock_Now();
    // Zero stands for a block time not yet set. Starting it at the present makes the first span
    // between block and tick 0 instead of the whole clock value.
    if (zzalGetLastBlockTime() == 0) zzalSetLastBlockTime(now);
    zzalSetTickTime(now);
}

// From the mixing thread: sources that ran out by themselves.
void ReportFinishedSources(const uint32_t* names, int32_t count) {
    if (AudioVoiceEventTracker* tracker = g_AudioVoiceEvents) tracker->ReportFinished(names, count);
}

// Gains are unbounded above; a figure past the int range stays at its top.
int32_t GainFigure(float gain) {
    // Computed in double, because converting a figure beyond the int range is undefined. A gain of
    // 0.5 gives 32767.5 and so 32767; a gain of 40000 would give 2621400000 and is held at
    // 2147483647.
    double figure = static_cast<double>(gain) * 65535.0;
    return figure >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(figure);
}

}  // namespace

void Audio_CreateSources(int32_t count) {
    g_AudioConfig.sourceCount = count;
    g_AudioConfig.voiceLimit = count - 1;
    g_AudioSourceNames = static_cast<uint32_t*>(ZZAL_Alloc(sizeof(uint32_t) * static_cast<uint64_t>(count)));
    if (!g_AudioSourceNames) {
        // With the count at 0, ZZAL_EngineSetNumVoices, which never arrives at 0 itself, does not
        // take its early return and tries the allocation again.
        g_AudioConfig.sourceCount = 0;
        return;
    }
    zzalGenSources(count, g_AudioSourceNames);
    ZZAL_CHECK_CORE("Generating sources");
    g_OggAudio.Initialise(4, count);
    g_AudioConfig.voiceLimit = count;
}

// The decoder threads stream into the sources, so they stop first.
void Audio_DeleteSources() {
    g_OggAudio.Shutdown();
    // The names are null after an earlier release or a failed allocation; only the Ogg shutdown
    // above runs then.
    if (!g_AudioSourceNames) return;
    zzalDeleteSources(g_AudioConfig.sourceCount, g_AudioSourceNames);
    ZZAL_CHECK_CORE("Deleting sources");
    ZZAL_Free(g_AudioSourceNames);
    g_AudioSourceNames = nullptr;
}

// A second start without a shutdown keeps the context and its output
// device: a second device would mix and advance the same sources again.
// The sources are made afresh, the old ones parked first. The mixer exists
// before the device whose thread reads it.
int32_t ZZAL_Init() {
    if (!g_AudioMixer) g_AudioMixer = new AudioMixer;
    if (!zzalcGetCurrentContext()) {
        ALCdevice_struct* device = zzalcOpenDevice(nullptr);
        zzalcMakeContextCurrent(zzalcCreateContext(device));
    }
    if (!g_AudioListener) g_AudioListener = new AudioListener;
    Audio_DeleteSources();
    Audio_CreateSources(g_AudioConfig.voiceLimit + 1);
    zzalDistanceModel(ZZAL_INVERSE_DISTANCE);
    ZZAL_CHECK_CORE("Setting distance model");
    // The same at-vector (0, 0, 1) and up-vector (0, 1, 0) that a newly made AudioListener holds,
    // so the core and the record begin alike.
    const float orientation[6] = {0, 0, 1, 0, 1, 0};
    zzalListener3f(ZZAL_POSITION, 0, 0, 0);
    zzalListenerfv(ZZAL_ORIENTATION, orientation);
    Audio_PrepareGroupAssets(0);
    if (!g_AudioVoiceEvents) {
        g_AudioVoiceEvents = new AudioVoiceEventTracker;
        zzalSetStoppedSourcesHandler(ReportFinishedSources);
    }
    return ZZAL_OK;
}

int32_t ZZAL_Tick() {
    // While suspended, a request for another device is not even asked about until the first tick
    // after ZZAL_EngineResume. It is handled ahead of the other steps, so they work with the new
    // device.
    if (g_suspended) return ZZAL_OK;
    if (AudioDeviceSwitch_Requested()) ReopenOutput();
    if (g_AudioVoiceEvents) g_AudioVoiceEvents->Tick();
    Audio_ReclaimStoppedVoices();
    StampTickTime();
    g_AudioGroups.Update();
    if (g_AudioListener) g_AudioListener->Update();
    Audio_UpdateOggVoices();
    AudioFader_AdvanceAll();
    Audio_UpdateVoiceGains();
    Audio_UpdateEmitterVoices();
    Audio_UnqueuePlayedQueueBuffers();
    return ZZAL_OK;
}

// Runs after a fatal error as well as at the end, so every step finds its
// part possibly gone already.
int32_t ZZAL_Shutdown() {
    for (const auto& voice : g_AudioVoices) Audio_StopSoundNoise(voice.get(), true);
    ALCcontext_struct* context = zzalcGetCurrentContext();
    // The output goes before the sources, assets and mixer, so that its thread no longer reads
    // them while they are freed. The voices above are stopped while their sources still exist.
    if (ALCdevice_struct* device = zzalcGetContextsDevice(context)) {
        zzalcCloseDevice(device);
        zzalcSetContextsDevice(context, nullptr);
    }
    Audio_InputShutdown();
    Audio_DeleteSources();
    delete g_AudioListener;
    g_AudioListener = nullptr;
    g_AudioGroups.Clear();
    Audio_FreeEmitters();
    Audio_FreeAllAssets();
    Audio_FreeVoices();
    Audio_DropQueueEvents();
    // The context stays current up to this point because deleting the sources acts on the current
    // context. The local pointer taken earlier is what still reaches its records and the context
    // itself afterwards.
    zzalcMakeContextCurrent(nullptr);
    FreeContextRecords(context);
    zzalcDestroyContext(context);
    delete g_AudioMixer;
    g_AudioMixer = nullptr;
    // The handler is removed before the tracker it reports to is deleted.
    zzalSetStoppedSourcesHandler(nullptr);
    delete g_AudioVoiceEvents;
    g_AudioVoiceEvents = nullptr;
    return ZZAL_OK;
}

int32_t ZZAL_EngineSuspend() {
    ZZAL_Log(ZZAL_LOG_INFO, "Suspending Audio...\n");
    g_suspended = true;
    g_OggAudio.Suspend();
    ZZAL_Log(ZZAL_LOG_INFO, "Audio Suspended\n");
    return ZZAL_OK;
}

int32_t ZZAL_EngineResume() {
    // The Ogg side is resumed only if a suspend came first, so a resume without one changes
    // nothing.
    if (g_suspended) g_OggAudio.Resume();
    g_suspended = false;
    return ZZAL_OK;
}

bool ZZAL_EngineIsSuspended() { return g_suspended; }

int32_t ZZAL_DevicePause() {
    zzalcDevicePause();
    return ZZAL_OK;
}

int32_t ZZAL_DeviceResume() {
    zzalcDeviceResume();
    return ZZAL_OK;
}

int32_t ZZAL_EngineIsAvailable(bool* out) {
    if (!out) return ZZAL_SetError(ZZAL_NULL_PARAMETER, "A given parameter was nullptr\n");
    *out = true;
    return ZZAL_OK;
}

int32_t ZZAL_EngineSetNumVoices(int32_t requested) {
    // Clamping first keeps the sum in range. The remainder is then added: 5 gives 6, 6 gives 8, 7
    // gives 10 and 8 stays 8, while 0 or 1 is raised to 2 and gives 4. A request of 1023 would
    // give 1026 and is held at 1024.
    int32_t n = std::clamp(requested, 2, kAudioMaxSources);
    int32_t count = std::min(n + n % 4, kAudioMaxSources);
    if (requested > kAudioMaxSources)
        ZZAL_Log(ZZAL_LOG_WARNING, "Warning: Audio channel count %d is above the limit of %d; %d channels are used\n",
                 requested, kAudioMaxSources, count);
    // With an unchanged count the running voices play on. Past this point every voice is stopped
    // and freed.
    if (count == g_AudioConfig.sourceCount) return ZZAL_OK;
    ZZAL_Log(ZZAL_LOG_INFO, "Audio setting channel count to %d\n", count);
    for (const auto& voice : g_AudioVoices) Audio_StopSoundNoise(voice.get(), true);
    if (g_AudioSourceNames) {
        for (int32_t i = 0; i < g_AudioConfig.sourceCount; ++i) {
            zzalSourcei(g_AudioSourceNames[i], ZZAL_BUFFER, 0);
            ZZAL_CHECK_CORE("Detaching source buffer");
        }
        Audio_DeleteSources();
    }
    // Voices hold slots into the old name array and the tracker receives reports by source name,
    // so both are emptied before new sources are made.
    Audio_FreeVoices();
    if (g_AudioVoiceEvents) g_AudioVoiceEvents->Clear();
    Audio_CreateSources(count);
    return ZZAL_OK;
}

int32_t ZZAL_EngineGetSampleRate(int32_t* out) {
    if (!out) return ZZAL_SetError(ZZAL_NULL_PARAMETER, "A given parameter was nullptr\n");
    ALCdevice_struct* device = CurrentDevice();
    if (!device) return ZZAL_SetError(ZZAL_NOT_INITIALISED, "Audio output device has not been initialised\n");
    *out = device->frequency;
    return ZZAL_OK;
}

uint64_t ZZAL_EngineGetDeviceFormat() {
    ALCdevice_struct* device = CurrentDevice();
    if (!device) return 0;
    // At 48000 Hz and 2 channels this is 2 x 4294967296 + 48000 = 8589982592. The channel count is
    // widened to 64 bits before the shift, since shifting a 32-bit value by 32 is undefined.
    return static_cast<uint32_t>(device->frequency) | static_cast<uint64_t>(static_cast<uint32_t>(device->channelCount)) << 32;
}

int32_t ZZAL_EngineGetOutputChannels() {
    ALCdevice_struct* device = CurrentDevice();
    return device ? device->channelCount : 0;
}

const char* ZZAL_EngineGetOutputDeviceName() { return zzalcGetString(CurrentDevice(), ZZALC_DEVICE_SPECIFIER); }

// Treats the value as an amplitude ratio: 0.5 gives about -6.02, 1 gives 0 and 10 gives 20. Zero
// yields minus infinity and a negative value NaN, both with ZZAL_OK.
int32_t ZZAL_LinearToDecibels(double* out, double linear) {
    if (!out) return ZZAL_SetError(ZZAL_NULL_PARAMETER, "A given parameter was nullptr\n");
    *out = 20.0 * std::log10(linear);
    return ZZAL_OK;
}

// The inverse of ZZAL_LinearToDecibels: 20 gives 10, -20 gives 0.1 and minus infinity gives 0.
int32_t ZZAL_DecibelsToLinear(double* out, double decibels) {
    if (!out) return ZZAL_SetError(ZZAL_NULL_PARAMETER, "A given parameter was nullptr\n");
    *out = std::pow(10.0, decibels / 20.0);
    return ZZAL_OK;
}

// Does no work of its own; the Ogg voices are updated from ZZAL_Tick.
int32_t ZZAL_PumpStreams() { return ZZAL_OK; }

int32_t ZZAL_EngineGetNumSources(int32_t* out) {
    if (!out) return ZZAL_SetError(ZZAL_NULL_PARAMETER, "A given parameter was nullptr\n");
    ALCcontext_struct* context = zzalcGetCurrentContext();
    if (!context) return ZZAL_SetError(ZZAL_NOT_INITIALISED, "Audio context has not been initialised\n");
    AudioMutexLock hold(context->lock);
    int32_t count = 0;
    // Sources parked on freeSources are not counted. ZZAL_EngineGetSourceInfo walks this same
    // list, so the count fits its array.
    for (ZZALSource* source = context->sourceHead; source; source = source->next) ++count;
    *out = count;
    return ZZAL_OK;
}

int32_t ZZAL_EngineGetSourceInfo(ZZALSourceInfo* out) {
    if (!out) return ZZAL_SetError(ZZAL_NULL_PARAMETER, "A given parameter was nullptr\n");
    ALCcontext_struct* context = zzalcGetCurrentContext();
    if (!context) return ZZAL_SetError(ZZAL_NOT_INITIALISED, "The audio context has not been initialised\n");
    AudioMutexLock hold(context->lock);
    // out moves on by one record per source and carries no length, so no source may be created
    // between the count that sized the array and this call.
    for (ZZALSource* source = context->sourceHead; source; source = source->next, ++out) {
        const ZZALBuffer* buffer = source->currentBuffer;
        out->name = static_cast<int32_t>(source->name);
        out->bufferName = buffer ? static_cast<int32_t>(buffer->name) : -1;
        // The label is not copied but points into the buffer's own string, so it must not be used
        // once that buffer is gone.
        out->bufferLabel = buffer && !buffer->label.empty() ? buffer->label.c_str() : "none";
        out->processed = source->processed;
        out->queued = source->queued;
        out->gain = GainFigure(source->gain);
        out->cursorFrames = static_cast<int32_t>(source->offset);
        // A cursor at 24000 of 48000 frames gives 0.5. Testing the frame count keeps an empty
        // buffer from causing a division by zero.
        out->fractionPlayed = buffer && buffer->frames > 0 ? static_cast<float>(source->offset) / buffer->frames : 0.0f;
        out->state = source->state - ZZAL_INITIAL;
    }
    return ZZAL_OK;
}
