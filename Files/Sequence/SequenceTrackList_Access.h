#pragma once
// The "tracks" properties of sequences and tracks: the list read as an
// array, and the whole-array replacement's checks.
#include <cstdint>

#include "Files/Code/RValue.h"

class CSequenceBaseTrack;

// The tracks of the list from `first` along their next siblings.
void TrackList_Read(RValue* result, const RValue* indexValue, CSequenceBaseTrack* first);
// The array's tracks for a replacement, checked with the messages; false
// (reported where the rules say) when nothing is to change.
bool TrackList_CheckedItems(const RValue* value, const RValue* indexValue, RValue** items, int32_t* length);
