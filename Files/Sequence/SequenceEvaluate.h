#pragma once
// The evaluation of a sequence's track tree into evaluation nodes at a head
// position: the values of each track's parameter tracks, its matrix, and
// what a node inherits from its parent's node.
#include <cstdint>

class CSequence;
class CSequenceBaseTrack;
class CSequenceParameterTrack;
class CSequenceInstance;
class TrackEvalNode;
class ZZObjectBase;
struct SequenceWalk;
struct TrackEvalValues;

// The value of a parameter track's channel at the head (colour tracks give a
// packed colour, red in the low byte, as a float of its bits through
// `colourOut`); false, nothing written, when the track is disabled, has no
// keyframes or the channel no points.
bool ParameterTrack_GetValue(CSequenceParameterTrack* track, int32_t channel, float* out, float head, float length);
// The integral of a parameter track's channel from `start` to `head` (see
// ChannelPoints_Integrate); false, nothing written, as for a value.
bool ParameterTrack_IntegrateChannel(CSequenceParameterTrack* track, int32_t channel, float* out, float start,
                                     float head, float length);
bool ParameterTrack_GetColour(CSequenceParameterTrack* track, uint32_t* out, float head, float length);

// Every enabled parameter child of the track evaluated into the values;
// `incomingMask` says which parameters the parent lets through.
// Walks a plan of the children's lookups when the track has one (see
// TrackParameterPlan.h); the plain form evaluates child by child and is
// what the plan must always agree with.
void Sequence_EvaluateTrackParameters(CSequenceBaseTrack* track, TrackEvalValues* values, uint32_t incomingMask,
                                      float head, float length);
void Sequence_EvaluateTrackParametersPlain(CSequenceBaseTrack* track, TrackEvalValues* values, uint32_t incomingMask,
                                           float head, float length);

// Walks one list of sibling tracks, reusing or creating the node in `slot`
// for each visible one by position (`owner` holds the first node: the
// instance at the top, the parent node below) and re-evaluating it when the
// head moved or `force` is set. With a walk, the world matrix follows the
// tracks and the audio and instance tracks' players run; without one (a
// bare evaluation) only the nodes are brought up to date.
void Sequence_EvaluateTrackTree(CSequence* sequence, TrackEvalNode** slot, ZZObjectBase* owner,
                                CSequenceBaseTrack* parentTrack, CSequenceBaseTrack* firstTrack, float head,
                                bool force, SequenceWalk* walk = nullptr);
// The top-level tracks of the sequence walked from `slot` (as the tree walk
// above with no parent track and nothing forced), down the sequence's walk
// plan when it has one (see SequenceWalkPlan.h); the tree walk is what the
// plan must always agree with.
void Sequence_EvaluateSequenceTracks(CSequence* sequence, TrackEvalNode** slot, ZZObjectBase* owner, float head,
                                     SequenceWalk* walk);
