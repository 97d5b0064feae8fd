#pragma once
// The start-up sequence of one pass of the restart loop, its shutdown, the
// built-in registration driver and the main-thread marker.
#include <cstdint>

#include "Platform/MainThread.h"

// Process-wide start-up state.
extern char* g_CommandLine;        // the command-line text of the current pass
extern bool g_RestartRequested;    // another pass follows the current one
extern char* g_NextGameFile;       // the game file the next pass runs
extern char* g_ReturnGameFile;     // the game to come back to after it
extern bool g_SplashActive;        // the splash frames are being shown
extern bool g_FatalAbort;          // a fatal error ended the game
extern bool g_GameLoadFailed;      // this pass could not start its game
extern bool g_RestartRefused;      // a restart command line did not fit
extern uint8_t g_ReleaseMode;

bool Runner_EarlyInit();
void InitRunner();
bool LoadGame();
void StartSplash();
void DrawSplash(int frame);
void Runner_EndIOAndDebugger();
void Runner_Shutdown();
// Moves the -exit game into the next-game slot (the hand-over after shutdown).
void Runner_HandOverExitGame();
void Runner_PrepareRestart();
// Loads the high scores and registers every built-in function of the game
// file's start (the camera's are registered before, at early start-up).
void InitQXNFunctions();
// The registration alone, group by group in the order that fixes the ids;
// the builder's table of built-ins is generated from it.
void RegisterQXNBuiltins();
void SetReleaseMode(uint8_t mode);
