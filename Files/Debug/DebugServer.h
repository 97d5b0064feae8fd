#pragma once
// The debug server: one TCP server for the remote debugger on the game's
// debug port (or one of the next four when those are busy), with at most
// one client, and the state the debugger drives (pause, the start-up hold,
// quit). Requests are framed as 0xBE11C0DE, 44, total size, command, body;
// replies as 0xBE11C0DE, total size, command, body.
//
// Everything here runs on the main thread: the server is pumped once per
// frame by Debug_ServiceFrame and repeatedly while the game is held.
#include <cstdint>
#include <string>
#include <vector>

#include "Files/Debug/Debug.h"

class zzServer;
class zzSocket;

class DebugServer {
public:
    DebugServer();
    ~DebugServer();
    DebugServer(const DebugServer&) = delete;
    DebugServer& operator=(const DebugServer&) = delete;

    zzServer* m_pServer = nullptr;  // owned; made by DbgServer
    int32_t m_Port = 6502;          // the last port tried
    std::vector<uint8_t> m_Reply;   // the one reply being built
};

// Closes and destroys the server's socket side.
void DebugServer_Stop(DebugServer* server);

// What the debugger controls, read by the frame loop.
struct DebuggerState {
    bool paused = false;
    bool startupHold = false;
    bool breakpointsReceived = false;
    bool quitRequested = false;
    bool restartRequested = false;
    bool frameWait = true;
    int32_t fps = 0;  // the frames of the last whole second, as last served
    std::vector<float> frameSamples;
};
extern DebuggerState g_Debugger;

constexpr int32_t DEBUG_MAX_FRAME_SAMPLES = 128;

// The server's hooks for its one debug client.
void Debug_ClientLoggedIn();
void Debug_ClientGone();
// Whether a peer may connect: loopback, or the configured debugger host.
bool Debug_PeerAllowed(const char* ip);
// One complete request (header included) from the debug client.
void ProcessDebugPacket(zzSocket* client, const uint8_t* packet, int32_t length);

// Command 6: the step kind (0 into, 1 over, 2 out) from the stopped frame.
void Debug_Step(const uint8_t* packet, int32_t length);

// The announcement: a ping at most every half second while its socket
// lives; the socket goes when a debugger logs in.
void Debug_PingIP();
void DebuggerDestroyIPSocket();
// The status reply's body: pause state, the echo, the frame samples, the
// memory figures, the messages, the console text and the profile block.
class DebugReply;
class DebugRequest;
void Debug_WriteStatus(DebugReply& reply, DebugRequest& request);
// Sends a whole reply, in pieces when the socket takes less at once.
void Debug_SendBytes(zzSocket* client, const uint8_t* bytes, size_t length);
// Used memory (the debugger's own buffers taken out) as u32, free as u64.
void Debug_WriteMemoryFigures(DebugReply& reply);
// The runtime error text being shown to the debugger, forgotten once read.
std::string Debug_TakeErrorText();

// Command 14: breakpoints disarmed and held so, and a game restart asked
// for (a paused game resumes); the frame loop rearms them through
// Debug_RearmAfterRestart once the restart is done.
void Debug_Restart();
void Debug_RearmAfterRestart();

void Debug_SetConnected(bool connected);
void Debug_Pause(bool paused);
bool Debug_IsPaused();
// The per-frame service: pumps the server, records the frame's rate and
// retires the server after a quit once the debugger has gone.
void Debug_ServiceFrame(float fpsReal, int32_t fps);
// Holds the start-up until the debugger has sent its breakpoints and the
// game is not paused; nothing without a server.
void Debug_StartupWait();
