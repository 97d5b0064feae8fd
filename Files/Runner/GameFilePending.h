#pragma once
// Temporary stand-ins for the game-file services the start-up uses; the
// game-file units replace them.
#include <cstdint>

// Loader state read by the start-up.
extern uint8_t* GameImage;          // the whole game file, null before it is read
extern uint32_t GameImageSize;
extern bool DebuggingDisabled;      // header byte 0
extern int GameHeaderWindowWidth;   // header window size
extern int GameHeaderWindowHeight;

// Finds and reads the game file; ends the process with status 1 when there is none.
int RunnerLoadGame();
void GameFile_Prepass(uint8_t* image, uint32_t size);
bool Runner_InitGraphics();
bool LoadGameData();
bool PrepareGame();
void FreeGameData();
