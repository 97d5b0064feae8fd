#pragma once
// Reading sequence records: the "SEQN" chunk's sequences and the sequence
// a sprite's frames come from.
#include <cstdint>

struct SeqReader;
class CSequence;
class CSequenceBaseTrack;

// Fills the sequence from the record at the cursor; false when the record
// is damaged (reported). The reader snaps each event keyframe's frame and
// zeroes its length in the file image, inside the checked record.
bool Sequence_LoadRecord(CSequence* sequence, SeqReader& reader);
// One track record (with its sub-tracks and keyframes); null when damaged.
CSequenceBaseTrack* SequenceTrack_LoadRecord(SeqReader& reader, int32_t depth);

// Track records nest at most this deep.
constexpr int32_t kMaxTrackNesting = 64;
