#pragma once
// An AUDO list (a count, then one offset per data block, each block a
// uint32 byte length and that many bytes) inside a file whose offsets count
// from its start: the game image, or an audio group's file. The engine reads
// the blocks later on its own threads, so each one is checked against the
// file before it is handed over.
#include <cstdint>

#include "Files/Runner/GameImage.h"

struct AudoCheck {
    bool whole = true;       // the list and every block lie inside the file
    uint32_t badIndex = 0;   // the first block that does not (the count when the list itself does not fit)
};

AudoCheck Audio_CheckAudoList(ByteRange file, uint64_t bodyOffset);
// Attaches every block (none for offset 0) of a checked list to the group's sounds.
void Audio_AttachAudoList(ByteRange file, uint64_t bodyOffset, int32_t group);
