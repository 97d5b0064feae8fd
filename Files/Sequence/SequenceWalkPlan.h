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

// A graphic key cache the flat walk found trusted by its own counters is
// marked with the plan's key generation, a number no other plan and no
// earlier making of this one had. While the plan is current and no keyframe
// time was edited since the generation was given, none of the counters the
// cache holds can have moved, so a marked cache is trusted on its track and
// the head's span alone. A keyframe time edit gives the plan a new
// generation; a general track's step that edits keyframe times ends the
// marks' trust for the rest of that walk.
constexpr uint64_t kGraphicKeyUnmarked = ~0ull;  // a generation no plan is given: full test

struct SequenceWalkPlan {
    std::vector<SequenceWalkEntry> entries;  // the visible top-level tracks in walk order
    SequencePlanStamps stamps;
    uint64_t keyGeneration = 0;
    uint32_t keyTimeEdits = 0;  // the keyframe time edits when the generation was given
};
