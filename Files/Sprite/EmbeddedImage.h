#pragma once
// Embedded images: names the game file gives to a few of its texture-page
// entries (the particle shapes, the fallback texture). The table lives until
// shutdown; names and entries stay in the game file's memory.
#include <cstdint>

struct TPE;

struct EmbeddedImage {
    const char* name;  // null when the record names none
    const TPE* entry;  // null when the record has none
};

// The EMBI chunk: u32 version (only 1 is read), u32 count, then count pairs
// of offsets (name, entry) from the start of the game file, 0 for none.
// False, with the table left empty, for another version or a reference that
// leaves the file.
bool EmbeddedImages_Load(const uint8_t* data, uint32_t size);
// The first record whose name contains the text (bySubstring) or equals it.
const EmbeddedImage* EmbeddedImage_Find(const char* name, bool bySubstring);
// The record remembered by EmbeddedImages_FindFallback, null for none.
const EmbeddedImage* EmbeddedImages_Fallback();
void EmbeddedImages_Free();
