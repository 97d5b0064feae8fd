#pragma once
// Text tracks while a sequence plays: the layout and text-effect parameters
// their parameter tracks write into the node, and the player that decides
// from what was set which of the effects are on.
#include <cstdint>

class CSequenceBaseTrack;
class CSequenceParameterTrack;
struct TrackEvalValues;

// Parameter ids 20 (frame size) to 33 (shadow colour) of a parameter child
// of type `childType`, read from `source` (the end of its link chain): true
// when the id's row took the child, false when the child's type is not the
// one the row needs or `id` is outside the rows.
bool Sequence_EvaluateTextParameter(int32_t id, int32_t childType, CSequenceParameterTrack* source,
                                    TrackEvalValues* values, float head, float length);

// The node's effect switches for the text track at the head: all off unless
// the track has a keyframe there and an effect parameter was set; then an
// effect is on when what was set makes it show.
void Sequence_UpdateTextTrack(TrackEvalValues* values, CSequenceBaseTrack* track, float head, float length);
