#pragma once
// The game's translated texts from the LANG chunk: entry names and, per
// language, a name, a region and one text per entry. Texts point into the
// game image (null for an offset of 0).
#include <cstdint>

struct LanguageEntry {
    const char* name;
    const char* region;
    const char** texts;     // one per entry
};

extern int Language_Count;
extern int Language_EntryCount;
extern const char** Language_EntryNames;
extern LanguageEntry* Language_Table;
extern int Language_Current;   // -1 while the table is empty

// The LANG reader: builds the table and makes the first language current.
bool Language_Load(uint8_t* data, uint32_t size, uint8_t* image);
void Language_Free();
