#pragma once
// The playback of one sequence instance per frame: the head advances by the
// sequence's speed (per second or per game frame) times the instance's
// speed scale and direction, then the loop mode wraps, reflects or clamps it.
#include <cstdint>

class CSequence;
class CSequenceInstance;
struct Matrix44;
struct SequenceElementView;
struct SequenceWalk;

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
bool SequenceInstance_Update(CSequenceInstance* instance, bool changed, bool drawOnly, double fps,
                             const SequenceElementView* element = nullptr);

// The walk's root matrix, made now if the walk left it for its first read.
const Matrix44& SequenceWalk_RootWorld(SequenceWalk* walk);

// Pausing a paused instance and playing a playing one change nothing.
// Pausing pauses the sounds and takes the driven instances out of the
// sequence (their `in_sequence` is false until the next update after play);
// playing resumes the sounds.
void SequenceInstance_Pause(CSequenceInstance* instance);
void SequenceInstance_Play(CSequenceInstance* instance);
