/*
 * Opens the debugger's TCP port, pumps it once per frame and holds the game while the debugger
 * wants it held. DbgServer binds the port; from then on Debug_ServiceFrame carries the traffic,
 * while Debug_StartupWait and Debug_WaitWhilePaused loop with a short sleep between pumps.
 * Requests handled inside Process change g_Debugger and g_DebugStepState, which those loops read
 * to decide whether to go on. Debug_ServiceFrame can delete the server, so code running after it
 * must test g_DebugServer again.
 */
#include "Files/Debug/DebugServer.h"

#include <arpa/inet.h>

#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Base/Profiler.h"
#include "Files/Code/VMDebugInfo.h"
#include "Files/Networking/Sockets/zzSocket.h"
#include "Files/Networking/zzServer.h"
#include "Files/Option/Options.h"
#include "Files/Runner/GameFile.h"
#include "Files/Support/Linux/Timing.h"

DebugServer* g_DebugServer = nullptr;
DebuggerState g_Debugger;
bool DebuggerConnected = false;
bool DebuggerWaiting = false;

namespace {
constexpr int kPortAttempts = 5;
int64_t s_lastServiceTime = 0;
}  // namespace

DebugServer::DebugServer() { m_Port = static_cast<int32_t>(DebuggerPort); }

DebugServer::~DebugServer() { DebugServer_Stop(this); }

// The null test and the cleared pointer let the destructor run after an explicit stop without
// closing twice.
void DebugServer_Stop(DebugServer* server) {
    if (server->m_pServer == nullptr) return;
    server->m_pServer->Close();
    delete server->m_pServer;
    server->m_pServer = nullptr;
}

bool DbgServer(DebugServer* server) {
    if (server == nullptr || server->m_pServer != nullptr) {
        g_RunnerConsole->Output("m_Debugger already set\n");
        return false;
    }
    server->m_pServer = new zzServer(false);
    server->m_pServer->m_Debug = true;
    for (int attempt = 0; attempt < kPortAttempts; ++attempt) {
        // The port moves on only after a failed try, so m_Port ends as the bound one: from 6502
        // with two ports busy it ends at 6504.
        if (attempt > 0) ++server->m_Port;
        g_RunnerConsole->Output("Creating Debugger server port:%d\n", server->m_Port);
        if (server->m_pServer->Start(eSocketType_tcp, server->m_Port, 1) == 0) {
            g_RunnerConsole->Output("[DbgServer]%d\n", server->m_Port);
            return true;
        }
    }
    return false;
}

// The announcement to a listening editor is not sent: without a debugger
// host there is nothing to announce to.
void Debug_InitRemoteInterface() {}
void VMDebug_Shutdown() {}

bool Debug_IsClientConnected() { return DebuggerConnected; }

bool Debug_PeerAllowed(const char* ip) {
    if (ip == nullptr) return false;
    // An accepted IPv4 peer on a dual-stack socket reads as ::ffff:a.b.c.d.
    const char* bare = std::strncmp(ip, "::ffff:", 7) == 0 ? ip + 7 : ip;
    if (std::strcmp(bare, "::1") == 0) return true;
    in_addr v4{};
    // In host order the first octet is the top byte, so every IPv4 address starting with 127
    // passes as loopback.
    if (inet_pton(AF_INET, bare, &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127) return true;
    // Compared as text, so the configured host must be written in the numeric form the socket
    // reports.
    return Options_DebugIP != nullptr && std::strcmp(bare, Options_DebugIP) == 0;
}

void Debug_SetConnected(bool connected) {
    DebuggerConnected = connected;
    g_RunnerConsole->Output(connected ? "Debugger connected\n" : "Debugger disconnected\n");
    if (!connected) {
        g_Debugger.frameWait = true;
        // Profiling lasts only as long as the debugger asks for it; a dump
        // asked for on the command line keeps its own.
        if (!Profiler::DumpRequested()) Profiler::SetEnabled(false);
    }
}

void Debug_ClientLoggedIn() {
    // This alone does not end Debug_StartupWait, whose loop watches startupHold and
    // breakpointsReceived.
    DebuggerWaiting = false;
    DebuggerDestroyIPSocket();
    Debug_SetConnected(true);
}

void Debug_ClientGone() {
    VMDebug_ResetBreakpoints();
    // Without this a game held in Debug_WaitWhilePaused would wait for a resume its lost debugger
    // can no longer send.
    Debug_Pause(false);
    Debug_SetConnected(false);
}

// Debug_Step writes the paused flag directly; going through here would wipe the line and source it
// has just stored.
void Debug_Pause(bool paused) {
    g_Debugger.paused = paused;
    g_DebugStepState.lastLine = -1;
    g_DebugStepState.lastSource = nullptr;
}

bool Debug_IsPaused() { return g_DebugServer != nullptr && g_Debugger.paused; }

void Debug_ServiceFrame(float fpsReal, int32_t fps) {
    if (g_DebugServer == nullptr) return;
    s_lastServiceTime = Timing_Time();
    g_Debugger.fps = fps;
    VMDebug_UnpatchBreakpoints();
    if (g_DebugServer->m_pServer != nullptr) g_DebugServer->m_pServer->Process();
    VMDebug_PatchBreakpoints();
    if (g_Debugger.startupHold && !g_Debugger.paused) g_Debugger.startupHold = false;
    Debug_PingIP();
    // Paused frames are not sampled, and a full list keeps its oldest 128 entries until it is
    // emptied.
    if (!g_Debugger.paused && static_cast<int32_t>(g_Debugger.frameSamples.size()) < DEBUG_MAX_FRAME_SAMPLES)
        g_Debugger.frameSamples.push_back(fpsReal);
    // A quit waits for the client to disconnect; deleting the server then closes its socket
    // through the destructor.
    if (!DebuggerConnected && g_Debugger.quitRequested) {
        g_RunnerConsole->Output("Killing debug server\n");
        g_Debugger.quitRequested = false;
        delete g_DebugServer;
        g_DebugServer = nullptr;
    }
}

void Debug_StartupWait() {
    if (g_DebugServer == nullptr || !DebuggerWaiting) return;
    g_Debugger.startupHold = true;
    g_RunnerConsole->Output("Waiting for debugger to connect...\n");
    // Polled with a short sleep rather than spinning a core while no
    // debugger is there.
    while (g_DebugServer != nullptr && (g_Debugger.startupHold || !g_Debugger.breakpointsReceived)) {
        Debug_ServiceFrame(0.0f, 0);
        Timing_Sleep(1000, false);
    }
}

void Debug_WaitWhilePaused() {
    g_Debugger.paused = true;
    while (g_DebugServer != nullptr && g_Debugger.paused) {
        s_lastServiceTime = Timing_Time();
        if (g_DebugServer->m_pServer != nullptr) g_DebugServer->m_pServer->Process();
        // A step chosen by the request just handled ends the hold at once, without another sleep.
        if (g_DebugStepState.mode >= 0) return;
        Timing_Sleep(1000, false);
    }
}
