#pragma once
// The debug overlay's sync-group page: the group's counts, a bar per queued
// buffer with the play mark on the first, and a line per track coloured by
// the source's state. Drawn once per frame while the overlay's mode word
// asks for it.
#include "ZZAL/src/SyncGroupDebugInfo.h"
#include <cstdint>
#include <string>
#include <vector>

// One thing the page draws: a filled rectangle, or outlined text at its
// top left corner.
struct DebugPageItem {
    bool filled;
    uint32_t colour;  // red in the low byte, full alpha in the high one
    float x, y, width, height;
    std::string text;
};

// The page for the engine's result and record, with the overlay's line height.
std::vector<DebugPageItem> SyncGroupDebugPage(int32_t result, const SyncGroupDebugInfo& info, float lineHeight);

// Asks the engine for the debugged group and draws its page (nothing with
// -noaudio).
void Audio_DrawSyncGroupDebug();
