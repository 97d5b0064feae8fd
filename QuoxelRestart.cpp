// What follows a pass: the hand-over of the -exit game and the command line
// of the next pass.
#include "Quoxel.h"
#include "Files/Base/Console.h"
#include "Platform/MemoryManager.h"
#include "QuoxelCommandLine.h"
#include <cstdio>

void Runner_HandOverExitGame() {
    if (!g_ExitGameName) return;
    MemoryManager::Free(g_NextGameFile);
    g_NextGameFile = g_ExitGameName;
    g_ExitGameName = nullptr;
}

// Replaces the command line by format filled with the two names. A line that
// does not fit its 4,096-byte block would name the wrong game, so the
// restart is refused instead.
static bool ReplaceCommandLine(const char* format, const char* first, const char* second) {
    char* block = static_cast<char*>(MemoryManager::Alloc(kRestartCommandLineBlockSize, __FILE__, __LINE__, true));
    if (!block) return false;
    int length = second ? snprintf(block, kRestartCommandLineBlockSize, format, first, second)
                        : snprintf(block, kRestartCommandLineBlockSize, format, first);
    if (length < 0 || static_cast<size_t>(length) >= kRestartCommandLineBlockSize) {
        g_RunnerConsole->Output("The command line of the next game is longer than %zu bytes; not restarting\n",
                                kRestartCommandLineBlockSize - 1);
        MemoryManager::Free(block);
        g_RestartRefused = true;
        return false;
    }
    MemoryManager::Free(g_CommandLine);
    g_CommandLine = block;
    return true;
}

void Runner_PrepareRestart() {
    if (g_NextGameFile) {
        bool built;
        if (g_ReturnGameFile) {
            built = ReplaceCommandLine("-game \"%s\" -exit \"%s\"", g_NextGameFile, g_ReturnGameFile);
            if (built) {
                fputs(g_CommandLine, stdout);
                fflush(stdout);
            }
        } else {
            built = ReplaceCommandLine("-game \"%s\"", g_NextGameFile, nullptr);
        }
        g_RestartRequested = built;
        MemoryManager::Free(g_NextGameFile);
        MemoryManager::Free(g_ReturnGameFile);
        g_NextGameFile = nullptr;
        g_ReturnGameFile = nullptr;
    } else if (g_ExitGameName) {
        g_FatalAbort = false;
        g_RestartRequested = ReplaceCommandLine("-game \"%s\"", g_ExitGameName, nullptr);
        MemoryManager::Free(g_ExitGameName);
        g_ExitGameName = nullptr;
    }
}
