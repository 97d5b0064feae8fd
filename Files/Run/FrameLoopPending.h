#pragma once
// Stand-in for the frame-loop services of the game loop until it lands.
#include <cstdint>

// One whole frame (timing, update, draw, pending room).
void Run_Frame();
// The game-running flag: the frame loop runs while it is set.
bool Run_IsGameRunning();
void Run_SetGameRunning(bool running);
// Frames run so far.
int64_t Run_GetFrameCounter();
// Pause logic: set when the focus moves to another window.
extern bool g_FocusLost;
