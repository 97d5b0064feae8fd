// Pause, gain, pitch, listener mask, loops, position and the queries of
// voices and assets.
#include "ZZAL/src/Audio_VoiceControls.h"
#include "ZZAL/src/AudioAsset.h"
#include "ZZAL/src/AudioNoise.h"
#include "ZZAL/src/AudioVoiceIndex.h"
#include "ZZAL/src/Audio_Assets.h"
#include "ZZAL/src/OggAudio.h"
#include "ZZAL/src/ZZALCore.h"
#include "ZZAL/src/ZZALResult.h"
#include <algorithm>
#include <cmath>
#include <deque>

namespace {

// Controls and queries sounds through a single index that names either one instance, meaning one
// voice, or an asset. For gain, pitch and loop points an asset index changes the value stored in
// the asset and then passes it to the asset's active voices, while an instance index touches that
// voice alone. Sounds played by the Ogg manager are reached through g_OggAudio by source slot for
// pausing, looping and seeking; the others are driven directly on their core source. Out-of-range
// values are mostly clamped, and those that cannot be are refused with the old value kept.
int32_t NoAsset() { return ZZAL_SetError(ZZAL_NO_SUCH_OBJECT, "Index did not map to an existing audio asset\n"); }
int32_t NoInstance() { return ZZAL_SetError(ZZAL_NO_SUCH_INSTANCE, "Index did not map to an existing sound instance\n"); }
int32_t InstanceWithoutAsset() { return ZZAL_SetError(ZZAL_FAILED, "Sound instance did not map to a valid audio asset\n"); }
int32_t QueueNoLoops() { return ZZAL_SetError(ZZAL_NO_SUCH_OBJECT, "Audio queues do not support looping operations\n"); }
// Below 0 (NaN too) is silence; a gain without bound is refused, the old one kept.
int32_t InfiniteGain() { return ZZAL_SetError(ZZAL_OUT_OF_RANGE, "Audio gain must be finite\n"); }
int32_t NullOut() { return ZZAL_SetError(ZZAL_NULL_PARAMETER, "A given parameter was nullptr\n"); }

// The queries run on every call a script makes: no lock to take.
int32_t SourceState(const AudioNoise* voice) {
    int32_t state = zzalGetSourceStateUnlocked(voice->SourceName());
    ZZAL_CHECK_CORE("Getting source state");
    return state;
}

// Every control and query of an asset's voices passes over the inactive
// ones, so only the active voices are visited, in slot order. No action may
// start or end a voice.
template <typename Action>
void ForEachVoiceOfAsset(int32_t assetIndex, Action action) {
    for (AudioNoise* voice : AudioVoiceIndex_ActiveOfAsset(assetIndex)) action(voice);
}

// Sends the effective gain and not the voice's own, so the caller must store the new gain before
// calling. A voice that cannot be controlled is skipped without an error.
void PushGain(AudioNoise* voice) {
    if (!voice->Controllable()) return;
    zzalSourceGainUnlocked(voice->SourceName(), voice->EffectiveGain());
    ZZAL_CHECK_CORE("Setting source gain");
}

// Like the gain, the pitch sent is the effective one, worked out at the time of the call, so the
// new value has to be stored first.
void PushPitch(AudioNoise* voice) {
    zzalSourcef(voice->SourceName(), ZZAL_PITCH, voice->EffectivePitch());
    ZZAL_CHECK_CORE("Setting source pitch");
}

// The duration a voice's loop points are bounded by; 0 when unknown.
double VoiceAssetDuration(const AudioNoise* voice) {
    const AudioAsset* asset = voice->Asset();
    return asset ? static_cast<double>(asset->duration) : 0.0;
}

// The flag is kept on the voice as well, because ZZAL_AudioGetLoop answers from there and asks
// neither the manager nor the source.
void SetVoiceLoopState(AudioNoise* voice, bool loop) {
    if (!voice->Controllable()) return;
    voice->loop = loop;
    if (voice->onOggManager) return g_OggAudio.SetLoopState(voice->sourceSlot, loop);
    zzalSourcei(voice->SourceName(), ZZAL_LOOPING, loop ? 1 : 0);
    ZZAL_CHECK_CORE("Setting source loop state");
}

void SetVoiceLoopStart(AudioNoise* voice, double seconds) {
    if (!voice->Controllable()) return;
    // A loop end of 0 means none is set, and the whole duration is the limit instead. In a 10
    // second sound with its end at 4, a start of 6 becomes 4; with the end at 0 it stays 6.
    double upper = voice->loopEnd > 0.0 ? voice->loopEnd : VoiceAssetDuration(voice);
    voice->loopStart = std::min(std::max(seconds, 0.0), upper);
    if (voice->onOggManager) return g_OggAudio.SetLoopStart(voice->sourceSlot, voice->loopStart);
    zzalSourceLoopPointf(voice->SourceName(), ZZAL_LOOP_START, static_cast<float>(voice->loopStart));
    ZZAL_CHECK_CORE("Setting source loop start");
}

void SetVoiceLoopEnd(AudioNoise* voice, double seconds) {
    if (!voice->Controllable()) return;
    // Zero or less clears the end, so the start must not act as the lower limit then. In a 10
    // second sound with its start at 3, an end of 2 becomes 3, 12 becomes 10 and 0 stays 0.
    double lower = seconds <= 0.0 ? 0.0 : voice->loopStart;
    voice->loopEnd = std::min(std::max(seconds, lower), VoiceAssetDuration(voice));
    if (voice->onOggManager) return g_OggAudio.SetLoopEnd(voice->sourceSlot, voice->loopEnd);
    zzalSourceLoopPointf(voice->SourceName(), ZZAL_LOOP_END, static_cast<float>(voice->loopEnd));
    ZZAL_CHECK_CORE("Setting source loop end");
}

// The checks an instance's loop setter makes before it reaches the voice.
int32_t LoopableInstance(int32_t index, AudioNoise*& voice) {
    voice = Audio_FindInstance(index);
    if (!voice) return NoInstance();
    if (!voice->Asset()) return InstanceWithoutAsset();
    if (Audio_IsQueueIndex(voice->assetIndex)) return QueueNoLoops();
    return ZZAL_OK;
}

// The checks an asset's loop-point setter makes; 0 with the asset.
int32_t LoopableAsset(int32_t index, AudioAsset*& asset) {
    asset = Audio_FindAsset(index);
    if (!asset) return NoAsset();
    if (asset->isPlayQueue) return QueueNoLoops();
    // With no duration the upper limit would be 0 and would press each loop point to 0, so the
    // call fails instead.
    if (asset->duration <= 0.0f) return ZZAL_SetError(ZZAL_FAILED, "Audio asset did not have a valid duration\n");
    return ZZAL_OK;
}

// Where a stream plays: the markers of the buffer the source is in say
// which stream frame its data starts with, across loop jumps.
float OggStreamPosition(const AudioNoise* voice, AudioAsset* asset) {
    // The rate may not have been read yet for a stream. If it is still unknown after this, the
    // position is answered as 0, which also avoids the division by it.
    if (asset->sampleRate <= 0) g_OggAudio.ReadSoundInfo(asset);
    int32_t slot = 0;
    COggThread* thread = g_OggAudio.GetSlot(voice->sourceSlot, &slot);
    if (!thread) return 0.0f;
    std::deque<OggMarkerList> lists;
    int32_t offset = 0, processed = 0;
    {
        // The markers, the offset and the processed count must belong to the same moment, so they
        // are read under the thread's lock. The markers are copied, which lets the search below
        // run without holding up the thread.
        AudioMutexLock hold(thread->lock);
        lists = thread->Channel(slot)->markers;
        uint32_t source = voice->SourceName();
        zzalGetSourcei(source, ZZAL_SAMPLE_OFFSET, &offset);
        ZZAL_CHECK_CORE("Getting source offset");
        zzalGetSourcei(source, ZZAL_BUFFERS_PROCESSED, &processed);
        ZZAL_CHECK_CORE("Getting source buffers processed");
    }
    if (lists.empty() || asset->sampleRate <= 0) return 0.0f;
    // Processed buffers still stand at the front of the list, so their count is the index of the
    // one now playing: with 2 processed, list 2. If all are processed, the last list is used.
    size_t list = std::min(static_cast<size_t>(std::max(processed, 0)), lists.size() - 1);
    OggMarker at{0, 0};
    // The last marker at or before the offset wins, so the markers must be in rising frame order.
    // Say frame 0 holds position 88200 and frame 1000, after a loop jump, holds position 0: at
    // offset 1500 the result is 0 + 1500 - 1000 = 500 frames, about 0.011 seconds at 44100 Hz.
    for (const OggMarker& marker : lists[list])
        if (marker.frame <= offset) at = marker;
    return static_cast<float>(static_cast<double>(at.position + offset - at.frame) / asset->sampleRate);
}

}  // namespace

// Accepts null, so callers can pass the result of a lookup straight in. Except for Ogg sounds,
// only a source that is playing is paused.
void Audio_PauseSoundNoise(AudioNoise* voice) {
    if (!voice || !voice->active || !voice->Asset()) return;
    if (voice->Asset()->PlayedByOgg()) return g_OggAudio.Pause_Sound(voice->sourceSlot);
    if (SourceState(voice) != ZZAL_PLAYING) return;
    zzalSourcePause(voice->SourceName());
    ZZAL_CHECK_CORE("Pausing source");
}

void Audio_ResumeSoundNoise(AudioNoise* voice) {
    if (!voice || !voice->active || !voice->Asset()) return;
    if (voice->Asset()->PlayedByOgg()) return g_OggAudio.Resume_Sound(voice->sourceSlot, voice);
    // Playing a source that is not paused would start it from the beginning, so only the paused
    // state is let through.
    if (SourceState(voice) != ZZAL_PAUSED) return;
    // This call names no source, so the voice's mask has to be set right before the play it is
    // meant for.
    zzalcSetListenerMask(voice->listenerMask);
    zzalSourcePlay(voice->SourceName());
    ZZAL_CHECK_CORE("Playing source");
}

// Paused counts as playing here: the question answered is whether the sound is still going on. An
// active Ogg voice passes without a look at its source, which may run dry while the stream goes
// on.
bool Audio_NoiseIsPlaying(const AudioNoise* voice) {
    if (!voice || !voice->active) return false;
    const AudioAsset* asset = voice->Asset();
    if (!asset) return false;
    if (asset->PlayedByOgg()) return true;
    int32_t state = SourceState(voice);
    return state == ZZAL_PLAYING || state == ZZAL_PAUSED;
}

// The source is asked first, then the manager, which keeps a paused state of its own for the
// sounds it plays.
bool Audio_NoiseIsPaused(const AudioNoise* voice) {
    if (!voice || !voice->active) return false;
    if (SourceState(voice) == ZZAL_PAUSED) return true;
    return voice->onOggManager && g_OggAudio.GetState(voice->sourceSlot) == OGG_REPORTED_PAUSED;
}

// An id that maps to no voice is still a success, as the pause function ignores null.
int32_t ZZAL_AudioPause(int32_t index) {
    if (Audio_IsInstanceId(index)) Audio_PauseSoundNoise(Audio_FindInstance(index));
    else ForEachVoiceOfAsset(index, Audio_PauseSoundNoise);
    return ZZAL_OK;
}

int32_t ZZAL_AudioResume(int32_t index) {
    if (Audio_IsInstanceId(index)) Audio_ResumeSoundNoise(Audio_FindInstance(index));
    else ForEachVoiceOfAsset(index, Audio_ResumeSoundNoise);
    return ZZAL_OK;
}

int32_t ZZAL_EnginePauseAll() {
    for (const auto& voice : g_AudioVoices)
        if (voice->active) Audio_PauseSoundNoise(voice.get());
    return ZZAL_OK;
}

// Nothing records which voices ZZAL_EnginePauseAll paused, so a sound that was paused on its own
// before is resumed with the rest.
int32_t ZZAL_EngineResumeAll() {
    for (const auto& voice : g_AudioVoices)
        if (voice->active) Audio_ResumeSoundNoise(voice.get());
    return ZZAL_OK;
}

int32_t ZZAL_AudioSetGain(int32_t index, int32_t timeMs, float gain) {
    // Written as a negation so that NaN, which fails every comparison, ends up as 0 as well.
    if (!(gain >= 0.0f)) gain = 0.0f;
    if (!Audio_IsInstanceId(index)) {
        AudioAsset* asset = Audio_FindAsset(index);
        if (!asset) return NoAsset();
        // Tested after the lookup, so an unknown index is reported as such even when the gain is
        // infinite.
        if (std::isinf(gain)) return InfiniteGain();
        asset->gain.Set(timeMs, gain);
        // Only an immediate change is sent to the sources at once. With a time given, this call
        // just starts the change in the stored gain.
        if (timeMs == 0) ForEachVoiceOfAsset(index, PushGain);
        return ZZAL_OK;
    }
    AudioNoise* voice = Audio_FindInstance(index);
    if (!voice) return NoInstance();
    if (std::isinf(gain)) return InfiniteGain();
    voice->gain.Set(timeMs, gain);
    if (timeMs == 0) PushGain(voice);
    return ZZAL_OK;
}

// Returns the gain of the asset or of the instance by itself, not the effective gain that is sent
// to the source.
int32_t ZZAL_AudioGetGain(int32_t index, float* out) {
    if (!out) return NullOut();
    if (!Audio_IsInstanceId(index)) {
        AudioAsset* asset = Audio_FindAsset(index);
        if (!asset) return NoAsset();
        *out = asset->gain.Get();
        return ZZAL_OK;
    }
    AudioNoise* voice = Audio_FindInstance(index);
    if (!voice) return NoInstance();
    *out = voice->gain.Get();
    return ZZAL_OK;
}

int32_t ZZAL_AudioSetPitch(int32_t index, float pitch) {
    // Keeps the pitch between 0.0039 and 256, about eight octaves down and up. Zero, negative
    // values and NaN all become 0.0039, so a sound cannot be brought to a standstill.
    if (!(pitch >= 0.0039f)) pitch = 0.0039f;
    if (pitch > 256.0f) pitch = 256.0f;
    if (!Audio_IsInstanceId(index)) {
        AudioAsset* asset = Audio_FindAsset(index);
        if (!asset) return NoAsset();
        asset->pitch = pitch;
        // Voices in their deferred stop keep the pitch they had; the new one is stored in the
        // asset in any case.
        ForEachVoiceOfAsset(index, [](AudioNoise* voice) {
            if (voice->active && !voice->InDeferredStop()) PushPitch(voice);
        });
        return ZZAL_OK;
    }
    AudioNoise* voice = Audio_FindInstance(index);
    if (!voice) return NoInstance();
    voice->pitch = pitch;
    PushPitch(voice);
    return ZZAL_OK;
}

int32_t ZZAL_AudioGetPitch(int32_t index, float* out) {
    if (!out) return NullOut();
    if (!Audio_IsInstanceId(index)) {
        AudioAsset* asset = Audio_FindAsset(index);
        if (!asset) return NoAsset();
        *out = asset->pitch;
        return ZZAL_OK;
    }
    AudioNoise* voice = Audio_FindInstance(index);
    if (!voice) return NoInstance();
    *out = voice->pitch;
    return ZZAL_OK;
}

// Works on instances only; an asset index is answered as no such instance.
int32_t ZZAL_AudioSetListenerMask(int32_t index, int32_t mask) {
    AudioNoise* voice = Audio_IsInstanceId(index) ? Audio_FindInstance(index) : nullptr;
    if (!voice) return NoInstance();
    voice->listenerMask = mask;
    zzalSourceSetListenerMask(voice->SourceName(), mask);
    ZZAL_CHECK_CORE("Setting source listener mask");
    return ZZAL_OK;
}

int32_t ZZAL_AudioGetListenerMask(int32_t index, int32_t* out) {
    if (!out) return NullOut();
    // For an asset index this succeeds without writing out, so the caller should give the variable
    // a value beforehand.
    if (!Audio_IsInstanceId(index)) return ZZAL_OK;
    AudioNoise* voice = Audio_FindInstance(index);
    if (!voice) return NoInstance();
    *out = voice->listenerMask;
    return ZZAL_OK;
}

// A voice that can no longer be controlled answers false, whatever its stored flag says.
int32_t ZZAL_AudioGetLoop(int32_t index, bool* out) {
    if (!out) return NullOut();
    AudioNoise* voice = Audio_IsInstanceId(index) ? Audio_FindInstance(index) : nullptr;
    if (!voice) return NoInstance();
    *out = voice->Controllable() && voice->loop;
    return ZZAL_OK;
}

int32_t ZZAL_AudioSetLoop(int32_t index, bool loop) {
    AudioNoise* voice = nullptr;
    if (!Audio_IsInstanceId(index)) return NoInstance();
    if (int32_t result = LoopableInstance(index, voice)) return result;
    SetVoiceLoopState(voice, loop);
    return ZZAL_OK;
}

// For an instance past control the answer is 0, while an asset gives its stored loop start.
int32_t ZZAL_AudioGetLoopStart(int32_t index, double* out) {
    if (!out) return NullOut();
    if (!Audio_IsInstanceId(index)) {
        AudioAsset* asset = Audio_FindAsset(index);
        if (!asset) return NoAsset();
        *out = asset->loopStart;
        return ZZAL_OK;
    }
    AudioNoise* voice = Audio_FindInstance(index);
    if (!voice) return NoInstance();
    *out = voice->Controllable() ? voice->loopStart : 0.0;
    return ZZAL_OK;
}

int32_t ZZAL_AudioGetLoopEnd(int32_t index, double* out) {
    if (!out) return NullOut();
    if (!Audio_IsInstanceId(index)) {
        AudioAsset* asset = Audio_FindAsset(index);
        if (!asset) return NoAsset();
        *out = asset->loopEnd;
        return ZZAL_OK;
    }
    AudioNoise* voice = Audio_FindInstance(index);
    if (!voice) return NoInstance();
    *out = voice->Controllable() ? voice->loopEnd : 0.0;
    return ZZAL_OK;
}

int32_t ZZAL_AudioSetLoopStart(int32_t index, double seconds) {
    if (!Audio_IsInstanceId(index)) {
        AudioAsset* asset = nullptr;
        if (int32_t result = LoopableAsset(index, asset)) return result;
        // The asset is clamped against its own end, and each voice then clamps the result again
        // against its own. With no end on a 10 second asset, a start of 6 is stored, but a voice
        // whose own end is 4 gets 4.
        double upper = asset->loopEnd > 0.0 ? asset->loopEnd : static_cast<double>(asset->duration);
        asset->loopStart = std::min(std::max(seconds, 0.0), upper);
        double value = asset->loopStart;
        ForEachVoiceOfAsset(index, [value](AudioNoise* voice) { SetVoiceLoopStart(voice, value); });
        return ZZAL_OK;
    }
    AudioNoise* voice = nullptr;
    if (int32_t result = LoopableInstance(index, voice)) return result;
    SetVoiceLoopStart(voice, seconds);
    return ZZAL_OK;
}

int32_t ZZAL_AudioSetLoopEnd(int32_t index, double seconds) {
    if (!Audio_IsInstanceId(index)) {
        AudioAsset* asset = nullptr;
        if (int32_t result = LoopableAsset(index, asset)) return result;
        // Order matters when a loop is moved. To go from 1-2 to 5-6, set the end first, as a start
        // of 5 would be cut to the old end of 2. To go back from 5-6 to 1-2, set the start first,
        // as an end of 2 would be lifted to 5.
        double lower = seconds <= 0.0 ? 0.0 : asset->loopStart;
        asset->loopEnd = std::min(std::max(seconds, lower), static_cast<double>(asset->duration));
        double value = asset->loopEnd;
        ForEachVoiceOfAsset(index, [value](AudioNoise* voice) { SetVoiceLoopEnd(voice, value); });
        return ZZAL_OK;
    }
    AudioNoise* voice = nullptr;
    if (int32_t result = LoopableInstance(index, voice)) return result;
    SetVoiceLoopEnd(voice, seconds);
    return ZZAL_OK;
}

int32_t ZZAL_AudioSetPlaybackPosition(int32_t index, float seconds) {
    if (!(seconds >= 0.0f)) seconds = 0.0f;
    if (!Audio_IsInstanceId(index)) {
        if (Audio_IsQueueIndex(index))
            return ZZAL_SetError(ZZAL_NO_SUCH_OBJECT, "Audio queues do not support seek operations\n");
        AudioAsset* asset = Audio_FindAsset(index);
        if (!asset) return NoAsset();
        // If the length cannot be read it is -1, and as the position is at least 0 by now, the
        // test below then refuses it.
        float length = -1.0f;
        if (ZZAL_AudioGetLength(index, &length) != ZZAL_OK) length = -1.0f;
        // The end itself is out of range: for a length of 3.0 seconds, 2.9 is taken and 3.0 is
        // refused.
        if (!(seconds < length))
            return ZZAL_SetError(ZZAL_OUT_OF_RANGE, "Audio playback position cannot be greater than its duration\n");
        // Only the stored start position changes; voices of the asset that are already playing are
        // not moved.
        asset->startPosition = seconds;
        return ZZAL_OK;
    }
    AudioNoise* voice = Audio_FindInstance(index);
    if (!voice) return NoInstance();
    AudioAsset* asset = voice->Asset();
    if (!asset) return ZZAL_OK;
    if (asset->PlayedByOgg()) {
        g_OggAudio.SetPosition(voice->sourceSlot, seconds);
        return ZZAL_OK;
    }
    // A voice that has ended ignores the seek and still returns success. A paused one counts as
    // playing, so it can be moved.
    if (!Audio_NoiseIsPlaying(voice)) return ZZAL_OK;
    zzalSourcef(voice->SourceName(), ZZAL_SEC_OFFSET, seconds);
    ZZAL_CHECK_CORE("Setting source offset");
    return ZZAL_OK;
}

// An asset index gives the stored start position, while an instance or a queue gives the live
// position of its voice. A negative index matches none of these, leaves the voice null and ends as
// no such instance.
int32_t ZZAL_AudioGetPlaybackPosition(int32_t index, float* out) {
    if (!out) return NullOut();
    AudioNoise* voice = nullptr;
    if (Audio_IsInstanceId(index)) {
        voice = Audio_FindInstance(index);
    } else if (Audio_IsQueueIndex(index)) {
        for (const auto& candidate : g_AudioVoices) {
            if (candidate->assetIndex == index && !candidate->InDeferredStop()) {
                voice = candidate.get();
                break;
            }
        }
    } else if (index >= 0) {
        AudioAsset* asset = Audio_FindAsset(index);
        if (!asset) return NoAsset();
        *out = asset->startPosition;
        return ZZAL_OK;
    }
    // Covers a failed lookup, a queue without a live voice and a voice that is already stopping.
    if (!voice || voice->stopping) return NoInstance();
    AudioAsset* asset = voice->Asset();
    if (!asset) return InstanceWithoutAsset();
    if (asset->PlayedByOgg()) {
        *out = OggStreamPosition(voice, asset);
        return ZZAL_OK;
    }
    zzalGetSourcef(voice->SourceName(), ZZAL_SEC_OFFSET, out);
    ZZAL_CHECK_CORE("Getting source offset");
    return ZZAL_OK;
}

int32_t ZZAL_AudioIsPlaying(int32_t index, bool* out) {
    if (!out) return NullOut();
    if (Audio_IsInstanceId(index)) {
        *out = Audio_NoiseIsPlaying(Audio_FindInstance(index));
        return ZZAL_OK;
    }
    *out = false;
    // The visits only turn the answer to true, so one playing voice is enough and an asset without
    // active voices stays false.
    ForEachVoiceOfAsset(index, [out](AudioNoise* voice) {
        if (!voice->InDeferredStop() && Audio_NoiseIsPlaying(voice)) *out = true;
    });
    return ZZAL_OK;
}

int32_t ZZAL_AudioIsPaused(int32_t index, bool* out) {
    if (!out) return NullOut();
    if (!Audio_IsInstanceId(index)) {
        *out = false;
        ForEachVoiceOfAsset(index, [out](AudioNoise* voice) {
            if (!voice->InDeferredStop() && Audio_NoiseIsPaused(voice)) *out = true;
        });
        return ZZAL_OK;
    }
    // An unknown instance is an error here, whereas ZZAL_AudioIsPlaying answers false with success
    // for the same id.
    AudioNoise* voice = Audio_FindInstance(index);
    if (!voice) return NoInstance();
    *out = Audio_NoiseIsPaused(voice);
    return ZZAL_OK;
}

// The meaning depends on the index: an instance exists while it plays or is paused, an asset as
// long as its index can be found, playing or not.
int32_t ZZAL_AudioExists(int32_t index, bool* out) {
    if (!out) return NullOut();
    *out = Audio_IsInstanceId(index) ? Audio_NoiseIsPlaying(Audio_FindInstance(index)) : Audio_FindAsset(index) != nullptr;
    return ZZAL_OK;
}

// For a voice that serves a play queue, the index handed back is that of the queue and not of the
// buffer sound being played.
int32_t ZZAL_AudioGetAsset(int32_t instanceId, int32_t* out) {
    if (!out) return NullOut();
    AudioNoise* voice = Audio_FindInstance(instanceId);
    if (!voice) return NoInstance();
    *out = voice->assetIndex;
    return ZZAL_OK;
}
