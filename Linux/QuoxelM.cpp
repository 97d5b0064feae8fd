#include "Linux/QuoxelM.h"
#include "Files/Base/Console.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Run/Run.h"
#include "Files/Sound/Sound.h"
#include "Files/Support/Linux/PlatformBackends.h"
#include "Files/Support/Support_Path.h"
#include "Files/Video/Video.h"
#include "Linux/LinuxWindow.h"
#include "Platform/MemoryManager.h"
#include "Platform/MemoryStats.h"
#include "Quoxel.h"
#include "QuoxelCommandLine.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

static bool ChangeToExecutableDirectory() {
    char* directory = File_GetPath(File_GetExecutablePath(), false);
    const char* shown = directory && *directory ? directory : "/";
    bool changed = directory && chdir(shown) == 0;
    if (!changed)
        fprintf(stderr, "Unable to change to the executable's directory %s: %s\n", shown, strerror(errno));
    MemoryManager::Free(directory);
    return changed;
}

static void RunPass() {
    MemoryManager::Init();
    g_RunnerConsole->Output("MemoryManager allocated: %d\n", static_cast<int>(MemoryManager_GetTotalUsed()));
    ParseCommandLine(g_CommandLine);
    g_RestartRequested = false;
    g_GameLoadFailed = false;
    Runner_EarlyInit();
    InitRunner();
    RunSplash();
    RunFrameLoop();
    Run_EndGame();
    Runner_EndIOAndDebugger();
    Video_Shutdown();  // the movie's voice and play queue go before the audio engine
    Audio_Shutdown();
    Runner_Shutdown();
    Window_Release();
    Runner_HandOverExitGame();
    Runner_PrepareRestart();
    Run_FreeFrameGlobals();
}

int Quoxel_Main(int argc, char** argv) {
    g_RunnerConsole->Output("\n***************************************\n*     Ziziworks Linux Runner V1.3    *\n***************************************\t \n");
    g_CommandLine = static_cast<char*>(MemoryManager::Alloc(kCommandLineBlockSize, __FILE__, __LINE__, true));
    if (!g_CommandLine) return 1;
    if (!CommandLine_Join(argc, argv, g_CommandLine, kCommandLineBlockSize)) {
        fprintf(stderr, "The command line is longer than %zu bytes\n", kCommandLineBlockSize - 1);
        return 1;
    }
    g_RunnerConsole->Output("CommandLine: %s\n", g_CommandLine);
    // Without this the option would quietly take the appended "-game" as its
    // value, and the runner would end with no game named and nothing said.
    const MissingOptionValue missing = CommandLine_FindMissingValue(g_CommandLine);
    if (missing.option) {
        fprintf(stderr, "Command line: %s needs %s after it\n", missing.option, missing.values);
        return 1;
    }
    Platform_InstallFatalAbort(Audio_Shutdown);
    if (!ChangeToExecutableDirectory()) return 1;
    g_RestartRequested = true;
    while (g_RestartRequested) RunPass();
    // A game that could not be loaded, or a next game that could not be
    // named, is a failure even though the loop ended in order.
    return g_GameLoadFailed || g_RestartRefused ? 1 : 0;
}
