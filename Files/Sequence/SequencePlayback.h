#pragma once
// The playback of one sequence instance per frame: the head advances by the
// sequence's speed (per second or per game frame) times the instance's
// speed scale and direction, then the loop mode wraps, reflects or clamps it.
#include <cstdint>

#include "Files/Sequence/SequenceAsset.h"
#include "Files/Sequence/SequenceEvalPath.h"
#include "Files/Sequence/SequenceEvaluate.h"
#include "Files/Sequence/SequenceInstance.h"
#include "Files/Sequence/SequencePlayers.h"

struct Matrix44;

// The loop mode's rule applied to a head: play once clamps to [0, length]
// and finishes at the end it travels to; loop wraps into [0, length);
// ping-pong reflects and turns the direction. Sets `*wrapped` (never clears
// it) when the rule moved the head; `*finished` is true only for a play-once
// head that reached its end.
void Sequence_WrapHeadPosition(const CSequence* sequence, float* head, float* direction, bool* finished,
                               bool* wrapped);
// `value` into [0, length) for a length above 0; unchanged otherwise.
float Sequence_FloatWrap(float value, float length);

// One update of an instance. `changed` says the element's placement or head
// was set since the last update (a paused or finished instance is then
// re-evaluated without advancing); `drawOnly` never advances. `fps` is the
// frame rate the per-second speed divides (30 when it is not above 0).
// `element` places the root of the track tree and tells the players what
// changed (null: untransformed, nothing changed). The first update creates
// the instances and emitters of the instance and audio tracks; the update
// that finishes the instance stops its sounds and lets its instances go.
// Returns false when nothing was updated.
inline bool SequenceInstance_Update(CSequenceInstance* instance, bool changed, bool drawOnly, double fps,
                                    const SequenceElementView* element = nullptr);
// Every update as above; the inline form takes the common one itself.
bool SequenceInstance_UpdateGeneral(CSequenceInstance* instance, bool changed, bool drawOnly, double fps,
                                    const SequenceElementView* element);

// The walk's root matrix, made now if the walk left it for its first read.
const Matrix44& SequenceWalk_RootWorld(SequenceWalk* walk);

// Pausing a paused instance and playing a playing one change nothing.
// Pausing pauses the sounds and takes the driven instances out of the
// sequence (their `in_sequence` is false until the next update after play);
// playing resumes the sounds.
void SequenceInstance_Pause(CSequenceInstance* instance);
void SequenceInstance_Play(CSequenceInstance* instance);

// The common update, made in the callers' loops over their instances: an
// instance playing since an earlier update, nothing set since, its sequence
// there and its advanced head strictly inside the sequence (no loop mode's
// rule, no finish). Its head, flags and walk are the general update's; the
// test reads and writes nothing until it holds, so any other update starts
// from the state it found.
inline bool SequenceInstance_Update(CSequenceInstance* instance, bool changed, bool drawOnly, double fps,
                                    const SequenceElementView* element) {
    if (instance != nullptr && !changed && !drawOnly && instance->started && !instance->paused &&
        !instance->finished) [[likely]] {
        CSequence* sequence = SequenceManager_GetSequence(instance->sequenceIndex);
        if (sequence != nullptr) [[likely]] {
            const float head = instance->headPosition;
            const float step = sequence->playbackSpeedType == 1
                                   ? sequence->playbackSpeed
                                   : static_cast<float>(static_cast<double>(sequence->playbackSpeed) /
                                                        (fps > 0 ? fps : 30));
            const float moved = head + instance->headDirection * instance->speedScale * step;
            if (moved > 0 && moved < sequence->length) [[likely]] {
                instance->wrapped = false;
                SequenceEvalPath_Push(sequence);
                instance->previousHeadPosition = head;
                instance->headPosition = moved;
                SequenceWalk walk;
                walk.instance = instance;
                walk.element = element;
                walk.previousHead = head;
                walk.direction = instance->headDirection;
                walk.worldOf = sequence;
                Sequence_EvaluateSequenceTracks(sequence, &instance->firstNode, instance, moved, &walk);
                instance->finished = false;
                SequenceEvalPath_Pop();
                return true;
            }
        }
    }
    return SequenceInstance_UpdateGeneral(instance, changed, drawOnly, fps, element);
}
