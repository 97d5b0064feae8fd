// Stand-ins until the rest of the debugger lands: no error text or message
// queue for the client, no profiler and no debug text to draw on the
// overlay. Delete each line here as its service becomes real.
#include "Files/Debug/Debug.h"

DebugStepState g_DebugStepState;
void Debug_SetErrorText(const char*) {}
void Debug_SetSteppingState(int) {}
void Debug_QueueMessage(const char*, int) {}

void Profiler::DumpOnExit() {}
Profiler* g_Profiler = nullptr;
void Profiler_Free() {}

int DebugFlags = 0;
int DebugOverlayShown = 0;
