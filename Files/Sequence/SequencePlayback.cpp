// The per-frame advance of sequence instances and their loop modes.
#include "Files/Sequence/SequencePlayback.h"

#include <cmath>

#include "Files/Sequence/SequenceAsset.h"
#include "Files/Sequence/SequenceEvaluate.h"
#include "Files/Sequence/SequenceEvalPath.h"
#include "Files/Sequence/SequenceInstance.h"
#include "Files/Sequence/SequencePlayers.h"
#include "Files/Sequence/TrackEvalNode.h"
#include "Files/Sound/Audio_Interface.h"

namespace {
// Used in place of a null element: zero offsets and unit scale leave only the sequence's own
// origin to affect the root matrix.
const SequenceElementView kUntransformedElement;
}  // namespace

// A length that is zero, negative or NaN fails the first test and returns the value as it came.
float Sequence_FloatWrap(float value, float length) {
    if (!(length > 0) || (value >= 0 && value < length)) return value;
    const double l = length;
    // fmod keeps the sign of its first argument, so the length is added and a second fmod taken.
    // With length 10, -3 gives -3, then 7, then 7; 23 gives 3, then 13, then 3.
    return static_cast<float>(std::fmod(std::fmod(static_cast<double>(value), l) + l, l));
}

// `finished` is reset on every call while `wrapped` is only ever set, so a caller that wants this
// step's answer clears `wrapped` first.
void Sequence_WrapHeadPosition(const CSequence* sequence, float* head, float* direction, bool* finished,
                               bool* wrapped) {
    *finished = false;
    const float length = sequence->length;
    switch (sequence->playbackMode) {
    case 0:
        // Reaching an end finishes only when the direction points out through it. A head resting
        // at 0 with direction 1 is clamped but not finished, so a forward sequence can start
        // there.
        if (*head <= 0) {
            *head = 0;
            if (*direction < 0) *finished = *wrapped = true;
        } else if (*head >= length) {
            *head = length;
            if (*direction > 0) *finished = *wrapped = true;
        }
        break;
    case 1:
        if (*head < 0 || *head >= length) {
            *head = Sequence_FloatWrap(*head, length);
            *wrapped = true;
        }
        break;
    case 2:
        if (*head < 0 || *head >= length) {
            // A head below 0 is mirrored, then the whole lengths it covers are counted as bounces;
            // an odd count means it is travelling back. With length 10, head 12 has one bounce and
            // wraps to 2, giving head 8 and direction -1. Head 25 has two bounces, giving 5 and
            // direction 1. Head -3 becomes 3 with no bounce and direction 1.
            if (*head < 0) *head = -*head;
            // A zero length gives no bounce count; the head then stays.
            const int64_t bounces = length > 0 ? static_cast<int64_t>(*head / length) : 0;
            float wrappedHead = Sequence_FloatWrap(*head, length);
            if (bounces % 2 != 0) wrappedHead = length - wrappedHead;
            *head = wrappedHead;
            *direction = bounces % 2 != 0 ? -1.0f : 1.0f;
            *wrapped = true;
        }
        break;
    default: break;
    }
}

namespace {

// The element's placement as a matrix: T(-origin) S R T(position + layer
// offset); the identity in the common case of an untransformed element.
void SeqPlaybackRootMatrix(const CSequence* sequence, const SequenceElementView* e, Matrix44* w) {
    Matrix_Identity(w);
    if (e == nullptr) e = &kUntransformedElement;
    if (sequence->xOrigin == 0 && sequence->yOrigin == 0 && e->x == 0 && e->y == 0 && e->angle == 0 &&
        e->xscale == 1 && e->yscale == 1 && e->layerX == 0 && e->layerY == 0)
        return;
    Matrix_ApplyTransform2D(w, e->x + e->layerX, e->y + e->layerY, e->xscale, e->yscale, e->angle,
                            sequence->xOrigin, sequence->yOrigin);
}

}  // namespace

// Clearing `worldOf` marks the matrix as made, so later reads in the same walk return it without
// building it again. Reading `world` directly while `worldOf` is set would give a matrix that has
// not been placed yet.
const Matrix44& SequenceWalk_RootWorld(SequenceWalk* walk) {
    if (walk->worldOf != nullptr) {
        SeqPlaybackRootMatrix(walk->worldOf, walk->element, &walk->world);
        walk->worldOf = nullptr;
    }
    return walk->world;
}

bool SequenceInstance_UpdateGeneral(CSequenceInstance* instance, bool changed, bool drawOnly, double fps,
                                    const SequenceElementView* element) {
    if (instance == nullptr) return false;
    // A paused instance that has not started still passes, so its track instances and emitters are
    // made and its tracks evaluated once at the current head. After that it needs `changed` to get
    // through.
    if (!changed && (drawOnly || (instance->paused && instance->started) || instance->finished)) return false;
    // The negated test also replaces a NaN rate, which `fps <= 0` would let through.
    if (!(fps > 0)) fps = 30;
    instance->wrapped = false;
    CSequence* sequence = SequenceManager_GetSequence(instance->sequenceIndex);
    if (!instance->started && sequence != nullptr) {
        // The sequence is on the path during creation just as it is during the evaluation below,
        // so both walk the tracks under the same root. Every push needs its pop before the
        // function returns.
        SequenceEvalPath_Push(sequence);
        if (g_SequencePlayerHooks.createTrackInstances != nullptr)
            g_SequencePlayerHooks.createTrackInstances(instance, sequence->firstTrack, -1, -1,
                                                       element != nullptr ? element->layerId : -1);
        Sequence_CreateAudioEmitters(instance, sequence->firstTrack);
        SequenceEvalPath_Pop();
    }
    instance->started = true;
    if (sequence == nullptr) return false;
    SequenceEvalPath_Push(sequence);
    // Taken before the head moves, so the walk carries both ends of this step; when nothing
    // advances, the two are equal.
    instance->previousHeadPosition = instance->headPosition;
    const bool advance = !drawOnly && !instance->paused && !instance->finished;
    if (advance) {
        // Speed type 1 is a distance per update and ignores the frame rate. Otherwise the speed is
        // per second: 30 at 60 fps moves the head 0.5, before the speed scale and direction are
        // applied.
        const float step = sequence->playbackSpeedType == 1
                               ? sequence->playbackSpeed
                               : static_cast<float>(static_cast<double>(sequence->playbackSpeed) / fps);
        instance->headPosition += instance->headDirection * instance->speedScale * step;
    }
    // A head made NaN by a NaN speed or scale would never wrap; it restarts.
    if (std::isnan(instance->headPosition)) instance->headPosition = 0;
    bool finishedNow = false;
    // A head strictly inside the sequence is left as it is by every loop
    // mode, which is nearly every step: only a head at or past an end (or a
    // length that is not a positive number) is taken to the rules.
    const float moved = instance->headPosition;
    if (!(moved > 0 && moved < sequence->length))
        Sequence_WrapHeadPosition(sequence, &instance->headPosition, &instance->headDirection, &finishedNow,
                                  &instance->wrapped);
    SequenceWalk walk;
    walk.instance = instance;
    walk.element = element;
    walk.previousHead = instance->previousHeadPosition;
    walk.direction = instance->headDirection;
    walk.worldOf = sequence;
    Sequence_EvaluateSequenceTracks(sequence, &instance->firstNode, instance, instance->headPosition, &walk);
    // This follows the evaluation so that the tracks are first applied at the final head; sounds
    // that evaluation started are then stopped as well.
    if (finishedNow) {
        if (g_SequencePlayerHooks.setTrackInstancesInSequence != nullptr)
            g_SequencePlayerHooks.setTrackInstancesInSequence(instance, false);
        SequenceInstance_StopAudio(instance);
    }
    // Assigned rather than only set: a finished instance whose head was moved back inside the
    // sequence is evaluated through `changed`, loses the flag here and advances again on the next
    // update.
    instance->finished = finishedNow;
    SequenceEvalPath_Pop();
    return true;
}

void SequenceInstance_Pause(CSequenceInstance* instance) {
    if (instance == nullptr || instance->paused) return;
    instance->paused = true;
    // A sound of -1 means the state has no sound playing, so it is passed over.
    for (auto& [path, state] : instance->audioStates)
        if (state.sound != -1 && !Audio_IsPaused(state.sound)) Audio_PauseSound(state.sound);
    if (g_SequencePlayerHooks.setTrackInstancesInSequence != nullptr)
        g_SequencePlayerHooks.setTrackInstancesInSequence(instance, false);
}

void SequenceInstance_Play(CSequenceInstance* instance) {
    if (instance == nullptr || !instance->paused) return;
    instance->paused = false;
    for (auto& [path, state] : instance->audioStates)
        if (state.sound != -1 && Audio_IsPaused(state.sound)) Audio_ResumeSound(state.sound);
}
