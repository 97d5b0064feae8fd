// No rooms, objects or instances exist yet. The game therefore starts with
// nothing to run and ends at its first frame.
#include "Files/Run/RunPending.h"
#include "Files/Base/Console.h"
#include "Files/Code/GCCollector.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Code/GCCollector.h"
#include "Files/Code/ZZQXNException.h"
#include "QuoxelCommandLine.h"

bool GameRunning = false;
int PendingRoom = -1;

void Run_InitFrameGlobals() {
    GameRunning = false;
    PendingRoom = -1;
}
void Run_ClearDeferredLists() {}

void Run_Start() {
    GameRunning = true;
    g_RunnerConsole->Output("Entering main loop.\n");
}

void Run_GarbageCollect() {
    if (PendingRoom == -1) GC_Step(-1);
}

void Run_Frame() {
    Run_GarbageCollect();
    GameRunning = false;
}

void Run_EndGame() {
    GC_Step(4);
    GameRunning = false;
}
void Run_FreeDeferredLists() {}

void Run_FreeFrameGlobals() {
    CommandLine_ReleaseGameName();
    GC_Collect();
}

void Function_Game_Register() {}
void Highscore_Reset() {}
void Highscore_Load() {}
void Highscore_Save() {}
void Object_FreeEventLists() {}
void Object_FreeAll() {}
void Object_Shutdown() {}
void Instance_DeleteAll() {}
