// Stand-in stepping state of the debugger.
#include "Files/Debug/DebugStepPending.h"

#include "Files/Debug/DebugPending.h"

DebugStepState g_DebugStepState;
void (*g_DebuggerStopHandler)(VMExecFrame*, uint32_t) = nullptr;

bool Debug_LoopActive() { return g_DebugServer != nullptr; }
