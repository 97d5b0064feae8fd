// Stand-ins until the rest of the debugger lands: no profiler and no debug
// text to draw on the overlay. Delete each line here as its service becomes
// real.
#include "Files/Debug/Debug.h"

DebugStepState g_DebugStepState;
void Debug_SetSteppingState(int) {}

void Profiler::DumpOnExit() {}
Profiler* g_Profiler = nullptr;
void Profiler_Free() {}

int DebugFlags = 0;
int DebugOverlayShown = 0;
