#pragma once
// Stand-in for the game-file values the window reads until the loader lands.
#include <cstdint>

// Header information flags: bit 0 full screen, bit 1 vertical sync,
// bit 6 resizable window, bit 7 F11 toggles full screen.
uint32_t GameFile_GetInfoFlags();
// The header's display name ("Made with Quoxel" before a header is read).
const char* GameFile_GetDisplayName();
// "DisplayName" of the options file's "Linux" section, or null.
const char* Options_GetDisplayName();
// The show-cursor game option.
bool Options_GetShowCursor();
