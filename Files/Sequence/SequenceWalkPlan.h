#pragma once
// A sequence's top-level tracks laid out once for the playback walk, so a
// step of an instance goes down a list instead of asking every track what
// it is. A track the list holds flat has no tags and only parameter tracks
// with a plan of lookups as children, and is a graphic track (the common
// element: a sprite moved, scaled and turned by its parameter tracks) or a
// kind the walk does nothing more for (a group, say); it is stepped with a
// copy of the plan it had when the list was made. Every other visible
// track (nested sequences, players, texts, tracks with tracks below or
// with tags) is walked by the general code in its place. The list is good
// while nothing its plans were made from can have changed: no stamp, curve
// table edit, track list, tag, name or interpolation edit, no point list
// laid out again, the same length. When
// a track walked by the general code changes any of that (a player's
// script editing the tracks), the rest of the walk is the general code's.
#include <cstdint>
#include <vector>

#include "Files/Sequence/TrackParameterPlan.h"

class CSequenceBaseTrack;

struct SequenceWalkEntry {
    CSequenceBaseTrack* track = nullptr;
    bool flat = false;     // false: the general code walks it
    bool graphic = false;  // a flat graphic track, whose sprite is looked up
    // A copy of the track's plan as it was when the list was made, so the
    // track's own plan may be made again (at another length, say) without
    // the list's changing under it.
    TrackParameterPlan parameters;
};

struct SequenceWalkPlan {
    std::vector<SequenceWalkEntry> entries;  // the visible top-level tracks in walk order
    SequencePlanStamps stamps;
};
