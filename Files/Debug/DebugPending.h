#pragma once
// Temporary stand-ins for the debugger, profiler and debug overlay services
// the start-up and the consoles use; the debugger subsystem replaces them.
#include <cstdint>

// True while a remote debugger client is connected; the debugger then sets
// the console's DebuggerLogSink so that every console line is sent to it.
extern bool DebuggerConnected;

// The overlay's flag word and shown state (-debug, -audiodebug).
extern int DebugFlags;
extern int DebugOverlayShown;

// Set when the start-up has started the debug server, cleared on connection.
extern bool DebuggerWaiting;

class DebugServer {
public:
    DebugServer();
};
// The server of this pass; null when none was started.
extern DebugServer* g_DebugServer;
bool DbgServer(DebugServer* server);
void DebuggerCreateIPSocket();

void Debug_InitRemoteInterface();
void VMDebug_Shutdown();

class Profiler {
public:
    void DumpOnExit();
};
extern Profiler* g_Profiler;
void Profiler_Free();
