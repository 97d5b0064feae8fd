// The per-frame advance of sequence instances and their loop modes.
#include "Files/Sequence/SequencePlayback.h"

#include <cmath>

#include "Files/Sequence/SequenceAsset.h"
#include "Files/Sequence/SequenceEvaluate.h"
#include "Files/Sequence/SequenceInstance.h"

float Sequence_FloatWrap(float value, float length) {
    if (!(length > 0) || (value >= 0 && value < length)) return value;
    const double l = length;
    return static_cast<float>(std::fmod(std::fmod(static_cast<double>(value), l) + l, l));
}

void Sequence_WrapHeadPosition(const CSequence* sequence, float* head, float* direction, bool* finished,
                               bool* wrapped) {
    *finished = false;
    const float length = sequence->length;
    switch (sequence->playbackMode) {
    case 0:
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

bool SequenceInstance_Update(CSequenceInstance* instance, bool changed, bool drawOnly, double fps) {
    if (instance == nullptr) return false;
    if (!changed && (drawOnly || (instance->paused && instance->started) || instance->finished)) return false;
    if (!(fps > 0)) fps = 30;
    instance->wrapped = false;
    instance->started = true;
    CSequence* sequence = SequenceManager_GetSequence(instance->sequenceIndex);
    if (sequence == nullptr) return false;
    instance->previousHeadPosition = instance->headPosition;
    const bool advance = !drawOnly && !instance->paused && !instance->finished;
    if (advance) {
        const float step = sequence->playbackSpeedType == 1
                               ? sequence->playbackSpeed
                               : static_cast<float>(static_cast<double>(sequence->playbackSpeed) / fps);
        instance->headPosition += instance->headDirection * instance->speedScale * step;
    }
    // A head made NaN by a NaN speed or scale would never wrap; it restarts.
    if (std::isnan(instance->headPosition)) instance->headPosition = 0;
    bool finishedNow = false;
    Sequence_WrapHeadPosition(sequence, &instance->headPosition, &instance->headDirection, &finishedNow,
                              &instance->wrapped);
    Sequence_EvaluateTrackTree(sequence, &instance->firstNode, instance,
                               nullptr, sequence->firstTrack, instance->headPosition, false);
    instance->finished = finishedNow;
    return true;
}

void SequenceInstance_Pause(CSequenceInstance* instance) {
    if (instance == nullptr || instance->paused) return;
    instance->paused = true;
}

void SequenceInstance_Play(CSequenceInstance* instance) {
    if (instance == nullptr || !instance->paused) return;
    instance->paused = false;
}
