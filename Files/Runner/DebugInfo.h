#pragma once
// The debug-information file beside the game file (the game file's name with
// ".zzdebug"): per-code debug records (DBGI), instance names (INST) and code
// sources (SCPT). Every lookup checks its offsets against the debug image.
#include <cstdint>

extern uint8_t* DebugImage;
extern uint32_t DebugImageSize;

// Takes a debug image that was read whole (ownership passes to this unit):
// when its container is sound, reads its DBGI, INST and SCPT chunks.
void DebugInfo_Load(uint8_t* image, uint32_t size);
// The debug record of a code index: a u32 word count followed by that many
// words, inside the debug image; null when there is none.
const uint32_t* DebugInfo_GetForCode(int codeIndex);
uint32_t DebugInfo_GetInstanceCount();
// Name of instance record i, or null.
const char* DebugInfo_GetInstanceName(int index);
// Source text of a code index, or null.
const char* DebugInfo_GetSource(int codeIndex);
// Frees the debug image and forgets its tables.
void DebugInfo_Free();
