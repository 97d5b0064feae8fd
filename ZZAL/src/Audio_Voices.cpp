// Voices: play requests, voice choice and stealing, start and stop.
#include "ZZAL/src/Audio_Voices.h"
#include "ZZAL/src/AudioAsset.h"
#include "ZZAL/src/AudioEmitter.h"
#include "ZZAL/src/AudioFiniteValue.h"
#include "ZZAL/src/AudioGroup.h"
#include "ZZAL/src/AudioNoise.h"
#include "ZZAL/src/AudioVoiceIndex.h"
#include "ZZAL/src/Audio_Main.h"
#include "ZZAL/src/Audio_Queues.h"
#include "ZZAL/src/Audio_VoiceControls.h"
#include "ZZAL/src/OggAudio.h"
#include "ZZAL/src/ZZALCore.h"
#include "ZZAL/src/ZZALHost.h"
#include "ZZAL/src/ZZALResult.h"
#include <climits>
#include <cmath>

// Turns play requests into sounding voices and takes them back to idle. A play is made finite,
// resolved against its asset and emitter, given a voice (free, new or stolen), configured, then
// started; each stage relies on the one before it. Stops run either at once or over a few ticks,
// and both paths finish in Audio_SetNoiseInactive, which makes the voice reusable. The tick
// functions notice sources and Ogg streams that ended and advance the deferred stops. The shared
// state is g_AudioVoices, where a voice's position is also its source slot, plus the voice index
// and the tracker of stop events.
int32_t g_AudioNextInstanceId = 400001;

namespace {

// Narrows the doubles to float and looks up the asset and emitter. Either pointer may come back
// null, so the result has to pass PlayParamsUsable before anything dereferences it.
AudioPlayParams ParamsOfRequest(const AudioPlayRequest& request) {
    AudioPlayParams params;
    params.kind = request.kind;
    params.x = request.x;
    params.y = request.y;
    params.z = request.z;
    params.falloffReference = request.falloffRef;
    params.falloffMaximum = request.falloffMax;
    params.falloffFactor = request.falloffFactor;
    params.assetIndex = request.sound;
    params.asset = Audio_FindAsset(request.sound);
    params.emitterIndex = request.emitter;
    params.emitter = Audio_FindEmitter(request.emitter);
    params.priority = static_cast<float>(request.priority);
    params.loop = request.loop;
    params.gain = static_cast<float>(request.gain);
    params.offset = static_cast<float>(request.offset);
    params.pitch = static_cast<float>(request.pitch);
    params.listenerMask = static_cast<int32_t>(request.listenerMask);
    return params;
}

// Runs before a voice is chosen, so a play refused here has stolen nothing and used up no id.
bool PlayParamsUsable(const AudioPlayParams& params) {
    if (!params.asset) {
        ZZAL_Log(ZZAL_LOG_ERROR, "Error: No sound found for asset index %d\n", params.assetIndex);
        return false;
    }
    if (!g_AudioGroups.IsLoaded(params.asset->groupId)) {
        ZZAL_Log(ZZAL_LOG_ERROR, "Error: Audio group for %s (%d) is not loaded\n", params.asset->name.c_str(),
                 params.asset->groupId);
        return false;
    }
    // Kind 2 is the one kind that cannot do without an emitter: Audio_SetUpNoise calls AddVoice on
    // it without a further test.
    if (params.kind == 2 && !params.emitter) {
        ZZAL_Log(ZZAL_LOG_ERROR, "Error: No emitter found for index %d\n", params.emitterIndex);
        return false;
    }
    // The last id given out is INT32_MAX - 1. Taking it moves the counter to INT32_MAX, and from
    // then on this test stops the increment in Audio_SetUpNoise from overflowing.
    if (g_AudioNextInstanceId == INT32_MAX) {
        ZZAL_Log(ZZAL_LOG_ERROR, "Error: No sound instance ids are left\n");
        return false;
    }
    return true;
}

// The numbers a voice's source takes from the request, made usable: one
// that is not finite would leave the voice silent, or never ending. A NaN
// gain is silence, as the play built-ins make it; a NaN pitch is the plain
// pitch (the core would hold the lowest, which plays for minutes). Each is
// said once. Infinities and positions that are not finite have no such
// stand-in: false, and the play is refused with its line.
bool MakeRequestFinite(AudioPlayRequest& request) {
    if (std::isnan(request.gain)) {
        ZZAL_Log(ZZAL_LOG_WARNING, "Warning: Sound %d is played with gain 0: its gain is not a number\n", request.sound);
        request.gain = 0.0;
    }
    if (std::isnan(request.pitch)) {
        ZZAL_Log(ZZAL_LOG_WARNING, "Warning: Sound %d is played with pitch 1: its pitch is not a number\n", request.sound);
        request.pitch = 1.0;
    }
    // Picks the first offending field, for the log line. Position and falloff are tested for kind
    // 1 alone, because ConfigureSource takes those numbers from the request for that kind only;
    // kind 0 ignores them and kind 2 reads the emitter's.
    const char* field = !Audio_IsFiniteFloat(request.gain)    ? "gain"
                        : !Audio_IsFiniteFloat(request.pitch) ? "pitch"
                        : request.kind != 1                   ? nullptr
                        : !Audio_AreFiniteFloats({request.x, request.y, request.z})
                            ? "position"
                        : !Audio_AreFiniteFloats({request.falloffRef, request.falloffMax, request.falloffFactor})
                            ? "falloff"
                            : nullptr;
    if (!field) return true;
    ZZAL_Log(ZZAL_LOG_ERROR, "Error: Sound %d not played: its %s is not finite\n", request.sound, field);
    return false;
}

// Reads gain, pitch, start offset, loop points and listener mask from the voice, not from the
// params, so Audio_SetUpNoise must have filled those fields first. Sources are reused from play to
// play, hence settings are written even where they equal a default.
void ConfigureSource(AudioNoise* voice, const AudioPlayParams& params) {
    uint32_t source = voice->SourceName();
    const AudioAsset* asset = params.asset;
    // A play queue's source gets its sound from queued buffers, so its buffer, offset and loop
    // state are left alone here.
    if (!asset->isPlayQueue) {
        if (asset->PlayedByOgg()) {
            // An Ogg voice gets no static buffer and no source loop; the source is cleared of what
            // an earlier play left on it, and g_OggAudio supplies the sound.
            zzalSourcei(source, ZZAL_LOOPING, 0);
            ZZAL_CHECK_CORE("Setting source loop state");
            zzalSourcei(source, ZZAL_BUFFER, 0);
            ZZAL_CHECK_CORE("Setting source buffer");
        } else {
            zzalSourcei(source, ZZAL_BUFFER, asset->buffer);
            ZZAL_CHECK_CORE("Setting source buffer");
            zzalSourcef(source, ZZAL_SEC_OFFSET, voice->EffectiveStartOffset());
            ZZAL_CHECK_CORE("Setting source offset");
            zzalSourcei(source, ZZAL_LOOPING, params.loop ? 1 : 0);
            ZZAL_CHECK_CORE("Setting source loop state");
            zzalSourceLoopPointf(source, ZZAL_LOOP_START, static_cast<float>(voice->loopStart));
            ZZAL_CHECK_CORE("Setting source loop start");
            zzalSourceLoopPointf(source, ZZAL_LOOP_END, static_cast<float>(voice->loopEnd));
            ZZAL_CHECK_CORE("Setting source loop end");
        }
    }
    zzalSourcef(source, ZZAL_GAIN, voice->EffectiveGain());
    ZZAL_CHECK_CORE("Setting source gain");
    zzalSourcef(source, ZZAL_PITCH, voice->EffectivePitch());
    ZZAL_CHECK_CORE("Setting source pitch");
    MixerBus* mainBus = g_AudioMixer ? g_AudioMixer->MainBus() : nullptr;
    // The bus of a resolved emitter wins, otherwise the main bus is used, which is null while
    // there is no mixer.
    zzalSourceSetBus(source, params.emitter ? params.emitter->bus : mainBus);
    ZZAL_CHECK_CORE("Setting source bus");
    zzalcSetListenerMask(voice->listenerMask);
    switch (params.kind) {
        case 0:
            zzalSourcef(source, ZZAL_MAX_DISTANCE, g_AudioConfig.defaultMaxDistance);
            ZZAL_CHECK_CORE("Setting source max distance");
            // Relative to the listener at position zero means the sound sits on the listener
            // wherever it moves, so a plain sound has no distance or direction.
            zzalSourcei(source, ZZAL_SOURCE_RELATIVE, 1);
            ZZAL_CHECK_CORE("Setting source relative");
            zzalSource3f(source, ZZAL_POSITION, 0, 0, 0);
            ZZAL_CHECK_CORE("Setting source position");
            zzalSource3f(source, ZZAL_VELOCITY, 0, 0, 0);
            ZZAL_CHECK_CORE("Setting source velocity");
            break;
        case 1:
        case 2: {
            const AudioEmitter* emitter = params.kind == 2 ? params.emitter : nullptr;
            zzalSourcef(source, ZZAL_MAX_DISTANCE, emitter ? emitter->falloffMaximum : params.falloffMaximum);
            ZZAL_CHECK_CORE("Setting source max distance");
            zzalSourcei(source, ZZAL_SOURCE_RELATIVE, 0);
            ZZAL_CHECK_CORE("Setting source relative");
            if (emitter) {
                zzalSource3f(source, ZZAL_POSITION, emitter->position[0], emitter->position[1], emitter->position[2]);
                ZZAL_CHECK_CORE("Setting source position");
                zzalSource3f(source, ZZAL_VELOCITY, emitter->velocity[0], emitter->velocity[1], emitter->velocity[2]);
            } else {
                zzalSource3f(source, ZZAL_POSITION, params.x, params.y, params.z);
                ZZAL_CHECK_CORE("Setting source position");
                // A position in the request carries no velocity. Writing zero removes the one that
                // an emitter may have left on this source.
                zzalSource3f(source, ZZAL_VELOCITY, 0, 0, 0);
            }
            ZZAL_CHECK_CORE("Setting source velocity");
            zzalSourcef(source, ZZAL_REFERENCE_DISTANCE, emitter ? emitter->falloffReference : params.falloffReference);
            ZZAL_CHECK_CORE("Setting source reference distance");
            zzalSourcef(source, ZZAL_ROLLOFF_FACTOR, emitter ? emitter->falloffFactor : params.falloffFactor);
            ZZAL_CHECK_CORE("Setting source rolloff factor");
            zzalSourcei(source, ZZAL_DISTANCE_MODEL, Audio_FalloffCoreModel(Audio_CurrentFalloffModel()));
            ZZAL_CHECK_CORE("Setting source distance model");
            break;
        }
        default: break;
    }
}

// The comparison is strict, so a voice of equal priority is kept, and a NaN on either side steals
// nothing. A buffer sound may not take a voice on the Ogg manager, because stopping such a voice
// does not free it at once; an Ogg request may take either sort.
bool StealableFor(const AudioNoise& voice, bool requestByOgg, float threshold) {
    if (voice.stopping || !(voice.priority < threshold)) return false;
    return requestByOgg || !voice.onOggManager;
}

}  // namespace

// Tries the cheapest choice first: a queue's own voice, an idle voice, a new voice below the
// limit, then stealing. Null means the play is dropped.
AudioNoise* Audio_GetSoundSourceToPlay(int32_t assetIndex, float priority) {
    AudioAsset* asset = Audio_FindAsset(assetIndex);
    if (!asset) return nullptr;
    if (asset->isPlayQueue) {
        for (const auto& voice : g_AudioVoices) {
            // A queue's voice may already hold its buffers while inactive, so that same voice has
            // to be the one started. One in a deferred stop is passed over, as it is about to be
            // cleaned up.
            if (voice->assetIndex != assetIndex || voice->InDeferredStop()) continue;
            if (Audio_NoiseIsPlaying(voice.get())) {
                ZZAL_Log(ZZAL_LOG_WARNING, "Warning: Can only play one instance of each audio queue.\n");
                return nullptr;
            }
            return voice.get();
        }
    }
    for (const auto& voice : g_AudioVoices) {
        // An inactive voice keeps its asset index. If that names a queue and buffers are still
        // queued on the source, the voice is waiting for that queue to be played and must not be
        // given away.
        if (Audio_IsQueueIndex(voice->assetIndex)) {
            int32_t queued = 0;
            zzalGetSourcei(voice->SourceName(), ZZAL_BUFFERS_QUEUED, &queued);
            ZZAL_CHECK_CORE("Getting source buffers queued");
            if (queued > 0) continue;
        }
        if (!voice->active && !voice->InDeferredStop()) return voice.get();
    }
    if (static_cast<int32_t>(g_AudioVoices.size()) < g_AudioConfig.voiceLimit) {
        auto voice = std::make_unique<AudioNoise>();
        // The slot equals the voice's position in g_AudioVoices, which Audio_UpdateOggVoices
        // relies on to turn a channel back into a voice. Removing or reordering single entries
        // would break that; growth is harmless to AudioNoise pointers, since the vector holds
        // unique_ptrs.
        voice->sourceSlot = static_cast<int32_t>(g_AudioVoices.size());
        g_AudioVoices.push_back(std::move(voice));
        return g_AudioVoices.back().get();
    }
    AudioNoise* best = nullptr;
    // The threshold drops with each candidate, so the lowest priority wins and the earliest voice
    // wins a tie. For a request at 5 and stealable voices at 4, 2, 2 and 3, the choice goes from 4
    // to the first 2 and stays there.
    float threshold = priority;
    for (const auto& voice : g_AudioVoices) {
        if (!StealableFor(*voice, asset->PlayedByOgg(), threshold)) continue;
        best = voice.get();
        threshold = voice->priority;
    }
    if (!best) return nullptr;
    // The stop comes before Audio_SetUpNoise replaces the instance id, so it still applies to the
    // old sound.
    Audio_StopSoundNoise(best, true);
    return best;
}

void Audio_SetUpNoise(AudioNoise* voice, const AudioPlayParams& params) {
    voice->stopCounter = 0;
    AudioVoiceIndex_SetInstanceId(voice, g_AudioNextInstanceId++);
    // The asset changes while the active state is carried over; the voice is marked active later,
    // once Audio_StartSoundNoise succeeds. Going through the index keeps the list of active voices
    // per asset in step, which ZZAL_AudioStop depends on.
    AudioVoiceIndex_SetPlaying(voice, params.assetIndex, voice->active);
    voice->priority = params.priority;
    voice->loop = params.loop && !params.asset->isPlayQueue;
    voice->gain.Set(0, params.gain);
    voice->startOffset = params.offset;
    voice->pitch = params.pitch;
    voice->listenerMask = params.listenerMask;
    voice->emitter = params.emitter;
    voice->loopStart = params.asset->loopStart;
    voice->loopEnd = params.asset->loopEnd;
    if (params.kind == 2) params.emitter->AddVoice(voice);
    // Comes last because it reads back the fields set above.
    ConfigureSource(voice, params);
}

// Returns false if the Ogg manager turns the sound down or a buffer sound has no buffer. A queue
// without a buffer is not refused, since its data is queued separately. The state flags change
// only after the start went through.
bool Audio_StartSoundNoise(AudioNoise* voice) {
    AudioAsset* asset = voice->Asset();
    if (!asset) return false;
    uint32_t source = voice->SourceName();
    bool refused = asset->PlayedByOgg() ? g_OggAudio.PlaySound(asset, voice, -1) < 0
                                        : !asset->isPlayQueue && asset->buffer <= 0;
    if (refused) {
        // Undoes the AddVoice of Audio_SetUpNoise, so the emitter does not keep a voice that never
        // started.
        if (voice->emitter) voice->emitter->RemoveVoice(voice);
        return false;
    }
    if (!asset->PlayedByOgg()) {
        if (asset->isPlayQueue) zzalcSetListenerMask(voice->listenerMask);
        else zzalBufferSetLabel(static_cast<uint32_t>(asset->buffer), asset->name.c_str());
        zzalSourcePlay(source);
        ZZAL_CHECK_CORE("Playing source");
    }
    voice->stopping = false;
    voice->onOggManager = asset->PlayedByOgg();
    AudioVoiceIndex_SetPlaying(voice, voice->assetIndex, true);
    return true;
}

// An immediate stop ends the source now. A deferred one silences it, and Audio_UpdateVoiceGains
// does the immediate stop two calls later. Null is accepted and ignored.
void Audio_StopSoundNoise(AudioNoise* voice, bool immediate) {
    if (!voice) return;
    bool queue = Audio_IsQueueIndex(voice->assetIndex);
    // A queue's voice goes on even when inactive, because buffers may be waiting on it that the
    // clean-up has to unqueue.
    if (!voice->active && !queue) return;
    uint32_t source = voice->SourceName();
    if (immediate) {
        // A deferred stop has already marked its source below, so the immediate stop that
        // completes it must not mark it a second time.
        if (!queue && !voice->InDeferredStop() && g_AudioVoiceEvents) g_AudioVoiceEvents->MarkStopped(source);
        voice->stopping = true;
        AudioAsset* asset = voice->Asset();
        if (!asset) return;
        // The Ogg manager makes the voice inactive once its channel has stopped.
        if (asset->PlayedByOgg()) return g_OggAudio.StopSound(voice->sourceSlot);
        zzalSourceStop(source);
        ZZAL_CHECK_CORE("Stopping source");
        Audio_SetNoiseInactive(voice);
        return;
    }
    // A repeated request leaves the running countdown alone; restarting it would put off the end.
    if (voice->InDeferredStop()) return;
    voice->stopCounter = 1;
    voice->gain.Set(0, 0.0f);
    // From here the stealing pass weighs the voice by this value instead of the priority it was
    // played with.
    voice->priority = kAudioStoppingPriority;
    zzalSourceGainUnlocked(source, voice->EffectiveGain());
    ZZAL_CHECK_CORE("Setting source gain");
    if (!queue && g_AudioVoiceEvents) g_AudioVoiceEvents->MarkStopped(source);
}

// Clears the emitter link only after using it to unregister, and unqueues buffers before detaching
// the source's buffer. The asset index stays on the voice. No stop event is reported here; callers
// that need one do so beforehand.
void Audio_SetNoiseInactive(AudioNoise* voice) {
    AudioVoiceIndex_SetPlaying(voice, voice->assetIndex, false);
    voice->stopCounter = 0;
    voice->stopping = false;
    if (voice->emitter) voice->emitter->RemoveVoice(voice);
    voice->emitter = nullptr;
    Audio_Unqueue_Processed_Buffers(voice, voice->assetIndex, true);
    zzalSourcei(voice->SourceName(), ZZAL_BUFFER, 0);
    ZZAL_CHECK_CORE("Detaching source buffer");
}

void Audio_StopInstance(int32_t instanceId) { Audio_StopSoundNoise(Audio_FindInstance(instanceId), false); }

// A null pointer is the only case with an error code. A refused play returns ZZAL_OK and leaves -1
// in the output, so callers must test the id.
int32_t ZZAL_AudioPlay(const AudioPlayRequest* request, int32_t* outInstanceId) {
    if (!request || !outInstanceId) return ZZAL_SetError(ZZAL_NULL_PARAMETER, "A given parameter was nullptr\n");
    *outInstanceId = -1;
    // Works on a copy, as MakeRequestFinite may replace NaN values and the caller's request is
    // const.
    AudioPlayRequest finite = *request;
    if (!MakeRequestFinite(finite)) return ZZAL_OK;
    AudioPlayParams params = ParamsOfRequest(finite);
    if (!PlayParamsUsable(params)) return ZZAL_OK;
    AudioNoise* voice = Audio_GetSoundSourceToPlay(params.assetIndex, params.priority);
    if (!voice) return ZZAL_OK;
    Audio_SetUpNoise(voice, params);
    if (!Audio_StartSoundNoise(voice)) return ZZAL_OK;
    // Registered after a successful start, so a refused play leaves no start record. Queues are
    // left out here just as they are when stops are marked.
    if (!Audio_IsQueueIndex(params.assetIndex) && g_AudioVoiceEvents)
        g_AudioVoiceEvents->AddStart(voice->SourceName(), voice->instanceId, params.assetIndex);
    *outInstanceId = voice->instanceId;
    return ZZAL_OK;
}

int32_t ZZAL_AudioStop(int32_t index) {
    if (Audio_IsInstanceId(index)) {
        Audio_StopInstance(index);
        return ZZAL_OK;
    }
    // Only a queue's voice takes a stop while inactive; a deferred stop
    // leaves every voice active, so the list stays as it is.
    if (!Audio_IsQueueIndex(index)) {
        for (AudioNoise* voice : AudioVoiceIndex_ActiveOfAsset(index))
            if (!voice->stopping) Audio_StopSoundNoise(voice, false);
        return ZZAL_OK;
    }
    for (const auto& voice : g_AudioVoices)
        if (voice->assetIndex == index && !voice->stopping) Audio_StopSoundNoise(voice.get(), false);
    return ZZAL_OK;
}

int32_t ZZAL_EngineStopAll(bool immediate) {
    for (const auto& voice : g_AudioVoices) Audio_StopSoundNoise(voice.get(), immediate);
    return ZZAL_OK;
}

// Hands out one event per call; a caller drains them by repeating until ZZAL_NOTHING_TO_REPORT,
// which is also the answer when there is no tracker.
int32_t ZZAL_PopStoppedEvent(AudioStoppedEvent* out) {
    if (!out) return ZZAL_SetError(ZZAL_NULL_PARAMETER, "A given parameter was nullptr\n");
    if (!g_AudioVoiceEvents || !g_AudioVoiceEvents->Pop(*out)) return ZZAL_NOTHING_TO_REPORT;
    return ZZAL_OK;
}

void Audio_ReclaimStoppedVoices() {
    for (const auto& voice : g_AudioVoices) {
        // Ogg voices are released by Audio_UpdateOggVoices and deferred stops by
        // Audio_UpdateVoiceGains, so a stopped source is taken as the end of the sound for the
        // remaining voices only.
        if (!voice->active || voice->onOggManager || voice->InDeferredStop()) continue;
        int32_t state = 0;
        zzalGetSourcei(voice->SourceName(), ZZAL_SOURCE_STATE, &state);
        ZZAL_CHECK_CORE("Getting source state");
        if (state == ZZAL_STOPPED) Audio_SetNoiseInactive(voice.get());
    }
}

void Audio_UpdateVoiceGains() {
    for (const auto& voice : g_AudioVoices) {
        if (voice->InDeferredStop()) {
            int32_t before = voice->stopCounter;
            // A deferred stop starts at 1. The next call makes it 2, the one after makes it 3 and
            // stops the voice. An Ogg voice can still be at 3 on the following call, as its
            // manager frees it later; the counter then returns to 0 instead of stopping it again.
            voice->stopCounter = before >= 3 ? 0 : before + 1;
            if (voice->stopCounter == 3) Audio_StopSoundNoise(voice.get(), true);
        } else if (voice->active && voice->sourceSlot >= 0) {
            zzalSourceGainUnlocked(voice->SourceName(), voice->EffectiveGain());
            ZZAL_CHECK_CORE("Setting source gain");
        }
    }
}

void Audio_FreeVoices() {
    // Queues hold plain pointers to their voices, so these are cleared before the voices are
    // destroyed.
    for (const auto& queue : g_AudioAssets.queues)
        if (queue) queue->queueVoice = nullptr;
    g_AudioVoices.clear();
    AudioVoiceIndex_Clear();
}

void Audio_UpdateOggVoices() {
    // A channel number is a position in g_AudioVoices. There is no bounds check, so the count
    // passed to Update has to be the current size.
    auto voiceAt = [](int32_t channel) { return g_AudioVoices[static_cast<size_t>(channel)].get(); };
    g_OggAudio.Update(
        static_cast<int32_t>(g_AudioVoices.size()),
        [&voiceAt](int32_t channel) { return voiceAt(channel)->active && voiceAt(channel)->onOggManager; },
        [&voiceAt](int32_t channel) {
            // A stream that could not be opened or decoded never played its
            // source, so the mixer reported nothing: the play finishes here.
            // One that the mixer (or a stop) already finished is not
            // finished twice.
            AudioNoise* voice = voiceAt(channel);
            uint32_t source = voice->SourceName();
            if (g_AudioVoiceEvents) g_AudioVoiceEvents->ReportFinished(&source, 1);
            Audio_SetNoiseInactive(voice);
        });
    g_OggAudio.UpdateSyncGroups();
}
