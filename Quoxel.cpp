// The start-up of one pass: early initialisation, the runner initialisation
// that brings every subsystem up in a fixed order, and the game load.
#include "Quoxel.h"
#include "Files/Base/Console.h"
#include "Files/Base/Profiler.h"
#include "Files/Code/MemoryManagerMutex.h"
#include "Files/IO/IO.h"
#include "Files/Code/ZZQXNException.h"
#include "Files/Code/VMDebugInfo.h"
#include "Files/Debug/DebugServer.h"
#include "Files/Extension/Extension.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/View.h"
#include "Files/IO/Linux/LoadSaveDirectories.h"
#include "Files/IO/Linux/LoadSaveStaleTemporaries.h"
#include "Files/Particle/Particle.h"
#include "Files/Run/Highscore.h"
#include "Files/Run/Run.h"
#include "Files/Runner/GameFile.h"
#include "Files/Sound/Sound.h"
#include "Files/Graphics/TextureLoadManager.h"
#include "Files/Option/Options.h"
#include "Files/Support/Linux/Timing.h"
#include "Files/Support/Support_EmbeddedImages.h"
#include "Files/Support/Support_CRC32.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Global.h"
#include "Linux/LinuxWindow.h"
#include "Platform/JobManager.h"
#include "Platform/MemoryManager.h"
#include "QuoxelCommandLine.h"
#include <clocale>
#include <cstdlib>
#include <ctime>

char* g_CommandLine = nullptr;
bool g_RestartRequested = false;
char* g_NextGameFile = nullptr;
char* g_ReturnGameFile = nullptr;
bool g_SplashActive = false;
bool g_FatalAbort = false;
bool g_GameLoadFailed = false;
bool g_RestartRefused = false;
uint8_t g_ReleaseMode = 0;

bool Runner_EarlyInit() {
    try {
        EmbeddedImages_Init(EmbeddedImages_Archive());
        Timing_Init();
        CRC32_BuildTable();
        File_CreateTempDirectory();
        GR_InitCircleTable();
        setlocale(LC_CTYPE, ".UTF8");
        setlocale(LC_NUMERIC, "C");
        setlocale(LC_TIME, "");
        GR_View_ResetAll();
        ParticleType_FreeAll();
        Run_InitFrameGlobals();
        Run_SetNextGameQuery([] { return g_NextGameFile != nullptr; });
        Variable_BuiltIn_Init();
        Path_ClearTable();
        Highscore_Reset();
        Run_ResetPendingLists();
        Camera_RegisterBuiltins();
        ProcessMessages();
    } catch (const ZZQXNException& exception) {
        VM_ReportUnhandledException(exception);
    }
    return true;
}

static void StartDebugServer() {
    if (DebuggingDisabled || g_DebugServer) return;
    g_RunnerConsole->Output("Start debug server2\n");
    g_DebugServer = new DebugServer();
    if (g_DebugServer && DbgServer(g_DebugServer)) {
        DebuggerConnected = false;
        DebuggerCreateIPSocket();
        DebuggerWaiting = true;
    } else {
        g_RunnerConsole->Output("[DbgServer]Failed\n");
        delete g_DebugServer;
        g_DebugServer = nullptr;
    }
}

// The managers of an earlier pass are released before their successors are
// made, so that a restart does not leave them behind.
static void CreatePassManagers() {
    delete g_JobManager;
    g_JobManager = new JobManager();
    if (g_JobManager) {
        g_JobManager->Init();
        g_JobManager->Start();
    }
    delete g_TextureLoadManager;
    g_TextureLoadManager = new TextureLoadManager();
    if (g_TextureLoadManager) g_TextureLoadManager->Init();
    MemoryManager_EnablePools();
}

void InitRunner() {
    try {
        MarkMainThread();
        g_TraceConsole->Output("Create Error Form\n");
        ErrorForm_Create();
        CreatePassManagers();
        g_TraceConsole->Output("\n***************************************\n*     Ziziworks Runner v%d.%d(%d)[r%d]    *\n***************************************\t \n",
                               1, 0, 999, 32908);
        MemoryManagerMutex_Init();
        RunnerLoadGame();
        g_TraceConsole->Output("Get Resolution\n");
        GameFile_Prepass(GameImage, GameImageSize);
        // The header has named the save area; this runner has saved nothing yet.
        LoadSave_RemoveStaleTemporaries();
        g_TraceConsole->Output("Create Window\n");
        CreateDesktopWindow(GameHeaderWindowWidth, GameHeaderWindowHeight);
        g_TraceConsole->Output("Init Graphics\n");
        if (!Runner_InitGraphics()) {
            g_GameLoadFailed = true;
            return;
        }
        g_TraceConsole->Output("IO Init\n");
        IO_Init();
        g_TraceConsole->Output("Process Messages\n");
        ProcessMessages();
        g_TraceConsole->Output("Splash!\n");
        StartSplash();
        g_TraceConsole->Output("Start Frame\n");
        GR_BeginScene();
        g_TraceConsole->Output("Part Create Textures\n");
        Particle_CreateShapeTextures();
        g_TraceConsole->Output("Debug Init Remote Interface\n");
        Debug_InitRemoteInterface();
        g_TraceConsole->Output("VM Init\n");
        VMDebug_ResetBreakpoints();
        if (g_Wallpaper) {
            g_TraceConsole->Output("Wallpaper Network\n");
            Wallpaper_Connect();
        }
        StartDebugServer();
        g_TraceConsole->Output("Create Load Form\n");
        g_TraceConsole->Output("Do The Work\n");
        if (!LoadGame()) g_GameLoadFailed = true;
    } catch (const ZZQXNException& exception) {
        VM_ReportUnhandledException(exception);
    }
}

bool LoadGame() {
    srand(static_cast<unsigned>(time(nullptr)));
    CRC32_BuildTable();
    if (!LoadGameData()) {
        g_RunnerConsole->Output("Failed to load the game\n");
        return false;
    }
    g_RunnerConsole->Output("Variable_Global_Init()\n");
    Variable_Global_Init();
    g_RunnerConsole->Output("PrepareGame()\n");
    if (!PrepareGame()) return false;
    Debug_StartupWait();
    g_RunnerConsole->Output("Run_Start\n");
    Run_Start();
    if (!DebuggingDisabled) Profiler::Init(g_ProfileDumpFile, g_ProfileDumpFrames);
    Audio_PostSystemStatus();
    return true;
}

// Linux has no platform start-up splash, so this never draws.
void StartSplash() {}
