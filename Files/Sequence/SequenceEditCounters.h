#pragma once
// The process-wide counters that every answer the sequence code keeps (a
// track's or a sequence's plan, a channel's point list, a graphic key) is
// checked against, side by side in one record so that a plan's stamp of
// all four is compared in one go. The code reads and raises them by their
// own names, which name the record's members.
#include <cstdint>
#include <cstring>

struct SequenceEditCounters {
    int32_t change = 1;
    uint32_t curveTable = 0;
    uint32_t trackShape = 0;
    uint32_t pointRebuilds = 0;
};
extern SequenceEditCounters g_SequenceEdits;

// Starts at 1. Reading it gives the value; taking a stamp gives the value and
// then advances it.
inline constexpr int32_t& SequenceChangeCounter = g_SequenceEdits.change;
// Counts the curves entered into and taken out of the table: a key naming
// its curve by index sees another curve (or none) after either, which no
// object's stamp records.
inline constexpr uint32_t& AnimCurveTableEdits = g_SequenceEdits.curveTable;
// Raised by every edit of a track list, a track's tags, name or
// interpolation, whether or not it takes a stamp.
inline constexpr uint32_t& SequenceTrackShapeEdits = g_SequenceEdits.trackShape;
// Raised each time a channel's point list is laid out again.
inline constexpr uint32_t& ChannelPointRebuilds = g_SequenceEdits.pointRebuilds;

// The counters are all what `seen` holds.
inline bool SequenceEditCounters_Unchanged(const SequenceEditCounters& seen) {
    return std::memcmp(&seen, &g_SequenceEdits, sizeof seen) == 0;
}
