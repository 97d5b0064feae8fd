// Finds and reads the game file, but cannot read its chunks yet: loading
// the game data always fails, so the start-up reports "Failed to load the
// game" for a game file that exists.
#include "Files/Runner/GameFilePending.h"
#include "Files/Base/Console.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Linux/LinuxWindow.h"
#include "Platform/MemoryManager.h"
#include "Quoxel.h"
#include "QuoxelCommandLine.h"
#include <cstdio>
#include <cstdlib>

uint8_t* GameImage = nullptr;
uint32_t GameImageSize = 0;
bool DebuggingDisabled = false;
int GameHeaderWindowWidth = 0;
int GameHeaderWindowHeight = 0;

int RunnerLoadGame() {
    g_TraceConsole->Output("RunnerLoadGame: %s\n", g_GameName ? g_GameName : "");
    if (!g_GameName || !*g_GameName) exit(1);
    const bool inBundle = LoadSave_BundleFileExists(g_GameName);
    if (!inBundle) g_TraceConsole->Output("not in bundle\n");
    g_TraceConsole->Output("RunnerLoadGame() - %s\n", g_GameName);
    GameImageSize = 0;
    g_TraceConsole->Output("Reading File %s\n", g_GameName);
    GameImage = static_cast<uint8_t*>(inBundle ? LoadSave_ReadBundleFile(g_GameName, &GameImageSize)
                                               : LoadSave_ReadSaveFile(g_GameName, &GameImageSize));
    if (!GameImage) {
        g_RunnerConsole->Output("FAILED to load File %s\n", g_GameName);
        char message[1024];
        snprintf(message, sizeof message, "Unable to find game!!: %s", g_GameName);
        ShowMessage(message);
        exit(1);
    }
    g_TraceConsole->Output("Loaded File %s(%d)\n", g_GameName, static_cast<int>(GameImageSize));
    return 0;
}

void GameFile_Prepass(uint8_t*, uint32_t) { InitQXNFunctions(); }

// Nothing is drawn yet, so there is nothing that could fail to start.
bool Runner_InitGraphics() { return true; }

bool LoadGameData() {
    g_TraceConsole->Output("LoadGameData()\n");
    return false;
}

bool PrepareGame() { return true; }

void FreeGameData() {
    MemoryManager::Free(GameImage);
    GameImage = nullptr;
    GameImageSize = 0;
}
