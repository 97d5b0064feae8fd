// Stand-ins until the debugger lands: no client ever connects and the server
// never starts, so the start-up reports "[DbgServer]Failed" and runs without
// it; there is no profiler and no debug text to draw on the overlay. Delete
// each line here as its service becomes real.
#include "Files/Debug/Debug.h"

bool DebuggerConnected = false;
bool DebuggerWaiting = false;
DebugServer::DebugServer() = default;
DebugServer* g_DebugServer = nullptr;
bool DbgServer(DebugServer*) { return false; }
void DebuggerCreateIPSocket() {}
void Debug_InitRemoteInterface() {}
void VMDebug_Shutdown() {}

DebugStepState g_DebugStepState;
bool Debug_LoopActive() { return g_DebugServer != nullptr; }
void (*g_DebuggerStopHandler)(VMExecFrame*, uint32_t) = nullptr;
bool Debug_IsClientConnected() { return false; }
void Debug_SetErrorText(const char*) {}
void Debug_SetSteppingState(int) {}
void Debug_WaitWhilePaused() {}
void Debug_QueueMessage(const char*, int) {}

void Profiler::DumpOnExit() {}
Profiler* g_Profiler = nullptr;
void Profiler_Free() {}

int DebugFlags = 0;
int DebugOverlayShown = 0;
void DebugOverlay_PrintOutlined(uint32_t, uint32_t, float, float, const char*, ...) {}
void DebugOverlay_FillRect(uint32_t, float, float, float, float) {}
float DebugOverlay_LineHeight() { return 0.0f; }
