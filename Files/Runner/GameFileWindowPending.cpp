/*
 * Answers the window's queries with constants; flags 2 sets bit 1 alone, vertical sync.
 */
#include "Files/Runner/GameFileWindowPending.h"

uint32_t GameFile_GetInfoFlags() { return 2; }
const char* GameFile_GetDisplayName() { return "Made with Quoxel"; }
const char* Options_GetDisplayName() { return nullptr; }
bool Options_GetShowCursor() { return true; }
