// Audio tracks: one emitter per audio key path made at the first update;
// the sound of the active keyframe plays on it from the offset the head
// gives, follows the track's gain, pitch, falloff and position, and stops
// when its keyframe stops being active.
#include <cmath>

#include "Files/Sequence/Keyframe.h"
#include "Files/Sequence/SequenceAsset.h"
#include "Files/Sequence/SequenceEvalPath.h"
#include "Files/Sequence/SequenceInstance.h"
#include "Files/Sequence/SequenceNestedKeys.h"
#include "Files/Sequence/SequencePlayers.h"
#include "Files/Sequence/SequenceTrack.h"
#include "Files/Sequence/TrackEvalNode.h"
#include "Files/Sequence/TrackKeys.h"
#include "Files/Sound/Audio_BusWrappers.h"
#include "Files/Sound/Audio_Interface.h"

SequencePlayerHooks g_SequencePlayerHooks;

namespace {

// Declared ahead because the walk is mutually recursive: a sequence track leads through
// SeqAudioNested to the nested sequence's tracks, which come back here.
void SeqAudioEmittersOf(CSequenceInstance* instance, CSequenceBaseTrack* first, int32_t depth);

// The keys of a nested sequence track: each keyframe's sequences walked.
void SeqAudioNested(CSequenceInstance* instance, CSequenceBaseTrack* track, int32_t depth) {
    Sequence_WalkNestedKeys(
        track, depth, [](const CIndexTrackKey*) {},
        [instance](CSequence* nested, int32_t below) { SeqAudioEmittersOf(instance, nested->firstTrack, below); });
}

// Files one state per audio key under the current evaluation path, which has to match the path
// Sequence_UpdateAudioTrack builds from keyframe and key. A path already present is skipped, so
// repeated visits make no second emitter. If no emitter could be made, no state is stored and the
// update passes over that key.
void SeqAudioKeys(CSequenceInstance* instance, CSequenceBaseTrack* track) {
    const CKeyFrameStore* store = CSequenceBaseTrack_GetFinalKeyframeStore(track);
    Sequence_ForEachStoreKey(store, [instance](int32_t, const CTrackKeyBase* base) {
        if (base->keyKind != KEY_AUDIO || static_cast<const CAudioTrackKey*>(base)->soundIndex == -1) return;
        if (instance->audioStates.find(SequenceEvalPath()) != instance->audioStates.end()) return;
        const int32_t emitter = Audio_EmitterCreate();
        if (Audio_EmitterExists(emitter)) instance->audioStates[SequenceEvalPath()] = {-1, 1, emitter};
    });
}

CSequenceBaseTrack* SeqAudioFirstChildOfType(CSequenceBaseTrack* track, int32_t type) {
    for (CSequenceBaseTrack* child = track->firstChild; child != nullptr; child = child->nextSibling)
        if (child->type == type) return child;
    return nullptr;
}

// Each track is pushed for as long as its keys and children are visited, then popped, so paths
// stay balanced. The children of a clip mask are reached again by the general descent below; their
// paths are the same, so SeqAudioKeys ignores the repeat.
void SeqAudioEmittersOf(CSequenceInstance* instance, CSequenceBaseTrack* first, int32_t depth) {
    for (CSequenceBaseTrack* track = first; track != nullptr; track = track->nextSibling) {
        SequenceEvalPath_Push(track);
        if (track->type == TRACK_CLIPMASK) {
            SeqAudioEmittersOf(instance, SeqAudioFirstChildOfType(track, TRACK_CLIPMASK_MASK), depth);
            SeqAudioEmittersOf(instance, SeqAudioFirstChildOfType(track, TRACK_CLIPMASK_SUBJECT), depth);
        } else if (track->type == TRACK_SEQUENCE) {
            SeqAudioNested(instance, track, depth);
        } else if (track->type == TRACK_AUDIO) {
            SeqAudioKeys(instance, track);
        }
        SeqAudioEmittersOf(instance, track->firstChild, depth);
        SequenceEvalPath_Pop();
    }
}

// Ends the sound but keeps the emitter, so the same key can play on it again later.
void SeqAudioStop(AudioTrackState& state, AudioBusStruct* bus) {
    if (state.sound != -1) Audio_StopSound(state.sound);
    state.sound = -1;
    if (bus != nullptr) Audio_BusClearEmitters(bus);
}

}  // namespace

void Sequence_CreateAudioEmitters(CSequenceInstance* instance, CSequenceBaseTrack* firstTrack) {
    if (instance == nullptr) return;
    SeqAudioEmittersOf(instance, firstTrack, 0);
}

// Brings every audio key of the track in line with the head: sounds of inactive keyframes stop,
// and those of the active one start, restart or follow the current values.
void Sequence_UpdateAudioTrack(CSequence* sequence, const SequenceWalk& walk, TrackEvalValues* values,
                               CSequenceBaseTrack* track, float head) {
    // Set before the early return, so a track that plays nothing reports -1 for both.
    values->emitterIndex = values->soundIndex = -1;
    CSequenceInstance* instance = walk.instance;
    CKeyFrameStore* store = CSequenceBaseTrack_GetFinalKeyframeStore(track);
    if (store == nullptr || instance == nullptr) return;
    auto* audioTrack = static_cast<CSequenceAudioTrack*>(track);
    AudioBusStruct* bus = audioTrack->bus;
    // The three volumes multiply: a track gain of 0.5, an instance volume of 0.8 and a sequence
    // volume of 1 give 0.4.
    const float gain = values->gain * instance->volume * sequence->volume;
    const float* W = walk.world.m;
    int32_t active = store->FindKeyIndex(head, sequence->length);
    // No keyframe has index -1, so the loop below takes each one as inactive and stops its sound.
    if (instance->finished || instance->paused || track->HasTag(TAG_INVISIBLE)) active = -1;
    // A head the script set anew starts the sound again at the new place.
    const bool seeked = walk.element != nullptr && (walk.element->changed & (1ull << 48)) != 0;
    // Compared in sign with the direction the sound began in. A sound started forwards, with the
    // head going from 10 to 8, gives 1 * -2, below 0, and is restarted; a still head gives 0 and
    // is left alone.
    const float moved = head - walk.previousHead;
    // Visits all keyframes, not just the active one, because a keyframe just left may still have a
    // sound to stop.
    for (int32_t k = 0; k < store->count; ++k) {
        Keyframe* keyframe = store->keys[k];
        SequenceEvalPath_Push(keyframe);
        const KeyChannelMap* map = keyframe->channels;
        for (int32_t i = 0; map != nullptr && i < map->capacity; ++i) {
            if (map->entries[i].hash == 0 || map->entries[i].value == nullptr) continue;
            const CTrackKeyBase* base = map->entries[i].value;
            if (base->keyKind != KEY_AUDIO) continue;
            const auto* key = static_cast<const CAudioTrackKey*>(base);
            SequenceEvalPath_Push(key);
            auto found = instance->audioStates.find(SequenceEvalPath());
            // Popped right after the look-up, before any continue, so no way through the loop
            // leaves the key on the path.
            SequenceEvalPath_Pop();
            if (found == instance->audioStates.end()) continue;
            AudioTrackState& state = found->second;
            if (k != active) {
                if (state.sound != -1) SeqAudioStop(state, bus);
                continue;
            }
            // A head standing still keeps its sound: restarting it every
            // update would only stutter.
            if (state.sound != -1 && (seeked || !(state.startDirection * walk.direction > 0) ||
                                      state.startDirection * moved < 0))
                SeqAudioStop(state, bus);
            if (state.sound == -1) {
                state.startDirection = walk.direction < 0 ? -1 : 1;
                if (bus != nullptr) Audio_EmitterSetBus(state.emitter, bus);
                AudioPlayRequest request;
                AudioPlayRequest_Init(request);
                request.kind = 2;
                request.emitter = state.emitter;
                request.sound = key->soundIndex;
                request.priority = 1.0;
                request.loop = key->playbackMode == 1;
                state.sound = Audio_PlaySound(request);
                // Frames already played. For a keyframe at 10 with length 30 and the head at 25,
                // forwards gives 25 - 10 = 15 and backwards gives 10 + 30 - 1 - 25 = 14.
                float offset = state.startDirection > 0 ? head - keyframe->frame
                                                        : keyframe->frame + keyframe->length - 1 - head;
                if (!(offset > 0)) offset = 0;
                const float rate = sequence->playbackSpeed * instance->speedScale;
                // Divides frames by the playback rate: 15 frames at a rate of 30 give 0.5. A rate
                // of 0 or below skips the division.
                if (rate > 0) offset /= rate;
                if (state.sound != -1) Audio_SetTrackPosition(state.sound, offset);
            }
            // If the sound could not be started it is still -1, and the next update tries again
            // while the keyframe is active.
            if (state.sound != -1) {
                if (Audio_EmitterExists(state.emitter)) {
                    Audio_EmitterSetGain(state.emitter, gain);
                    Audio_EmitterSetPitch(state.emitter, values->pitch);
                    Audio_EmitterSetFalloff(state.emitter, values->falloffRef, values->falloffMax,
                                            values->falloffFactor);
                    Audio_EmitterSetPosition(state.emitter, W[12], W[13], 0);
                }
                audioTrack->AssignEffects();
                if (bus != nullptr && Audio_EmitterGetBus(state.emitter) != bus) Audio_EmitterSetBus(state.emitter, bus);
            }
            // With several audio keys in the active keyframe, the last one visited is the one
            // reported.
            values->emitterIndex = state.emitter;
            values->soundIndex = state.sound;
        }
        SequenceEvalPath_Pop();
    }
}

// Silences the instance but keeps its states and emitters, so a later update can start the sounds
// again.
void SequenceInstance_StopAudio(CSequenceInstance* instance) {
    if (instance == nullptr) return;
    for (auto& [path, state] : instance->audioStates) {
        if (state.sound == -1) continue;
        Audio_StopSound(state.sound);
        state.sound = -1;
        if (!Audio_EmitterExists(state.emitter)) continue;
        if (AudioBusStruct* bus = Audio_EmitterGetBus(state.emitter)) Audio_BusClearEmitters(bus);
    }
}

void SequenceInstance_FreeAudioEmitters(CSequenceInstance* instance) {
    if (instance == nullptr) return;
    for (auto& [path, state] : instance->audioStates) {
        // After the engine shut down no emitter exists, and nothing is asked of it.
        if (!Audio_EmitterExists(state.emitter)) continue;
        // The sound is stopped before the emitter it plays on is freed. Both ids then become -1,
        // and the entry itself stays in the map.
        if (state.sound != -1) Audio_StopSound(state.sound);
        Audio_EmitterFree(state.emitter);
        state.emitter = state.sound = -1;
    }
}
