// No debugger exists yet: no client ever connects and the server never
// starts, so the start-up reports "[DbgServer]Failed" and runs without it.
#include "Files/Debug/DebugPending.h"

bool DebuggerConnected = false;
int DebugFlags = 0;
int DebugOverlayShown = 0;
bool DebuggerWaiting = false;

DebugServer::DebugServer() = default;
DebugServer* g_DebugServer = nullptr;
bool DbgServer(DebugServer*) { return false; }
void DebuggerCreateIPSocket() {}

void Debug_InitRemoteInterface() {}
void VMDebug_Shutdown() {}

void Profiler::DumpOnExit() {}
Profiler* g_Profiler = nullptr;
void Profiler_Free() {}
