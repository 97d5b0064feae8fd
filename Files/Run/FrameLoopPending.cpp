/*
 * Keeps the running flag and a frame count that each Run_Frame call raises by one.
 */
#include "Files/Run/FrameLoopPending.h"

static bool s_gameRunning;
static int64_t s_frameCounter;
bool g_FocusLost;

void Run_Frame() { ++s_frameCounter; }
bool Run_IsGameRunning() { return s_gameRunning; }
void Run_SetGameRunning(bool running) { s_gameRunning = running; }
int64_t Run_GetFrameCounter() { return s_frameCounter; }
