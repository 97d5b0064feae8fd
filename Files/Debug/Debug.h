#pragma once
// The debugger, profiler and debug overlay services that the start-up, the
// shutdown, the VM's debugging loop, the error report and the platform layer
// call. The remote debugger is DebugServer.cpp and DebugPacket.cpp; what
// has not landed yet has stand-in bodies in Debug_StandIns.cpp. The
// console's receivers for the debugger and the overlay are hooks the console
// owns (Files/Base/Console.h).
#include <cstdint>

struct VMExecFrame;

// ---- Remote debugger ----
// True while a remote debugger client is connected; the debugger then sets
// the console's DebuggerLogSink so that every console line is sent to it.
extern bool DebuggerConnected;
// Set when the start-up has started the debug server, cleared on connection.
extern bool DebuggerWaiting;
class DebugServer;  // Files/Debug/DebugServer.h
// The server of this pass; null when none was started.
extern DebugServer* g_DebugServer;
bool DbgServer(DebugServer* server);
void DebuggerCreateIPSocket();
void Debug_InitRemoteInterface();
void VMDebug_Shutdown();

// ---- Stepping, as the VM's debugging loop and the error report see it ----
struct DebugStepState {
    int32_t mode = -1;                 // -1 none, 0 step into, 1 step over, 2 step out
    const char* lastSource = nullptr;  // source text and line of the last stop
    int32_t lastLine = -1;
    int32_t depth = 0;                 // summed call depth at the last stop
    bool stopRequest = false;          // the debugger asks the game to pause
};
extern DebugStepState g_DebugStepState;
// Whether the VM runs its checking loop: a debug server exists and a step
// or a stop is asked for. (Breakpoints need no checking loop: the
// instructions under them hand themselves to it.) Asked on every entry.
inline bool Debug_LoopActive() {
    return g_DebugServer != nullptr && (g_DebugStepState.mode >= 0 || g_DebugStepState.stopRequest);
}
// While the debugger runs game code of its own for a reply (a watch, a
// breakpoint's condition, a getter read to show a member), the breakpoints
// that code meets are passed over: holding there would hold the game
// inside the debugger's own request. DebugEvaluation (DebugEvaluate.h)
// counts it and holds steps and stop requests back meanwhile.
extern int32_t g_DebuggerEvaluating;
inline bool Debug_Evaluating() { return g_DebuggerEvaluating > 0; }
// The debugger's handling of a stop word or a breakpoint word met at the
// frame's executing position; none until a debugger is attached.
extern void (*g_DebuggerStopHandler)(VMExecFrame* frame, uint32_t word);
bool Debug_IsClientConnected();
// Bracket a blocking message, question or input dialog shown while a
// debugger is connected: a thread serves the debug server every 16 ms until
// the dialog is gone. Requests then run on that thread while the main
// thread waits in the dialog.
void Debug_StartServiceThread();
void Debug_StopServiceThread();
void Debug_SetErrorText(const char* text);
void Debug_SetSteppingState(int state);
void Debug_WaitWhilePaused();
// Queues a text of a kind for the debugger client (none until it lands).
void Debug_QueueMessage(const char* text, int kind);

// ---- Debug overlay ----
// The overlay's flag word and shown state (-debug, -audiodebug).
extern int DebugFlags;
extern int DebugOverlayShown;
// A typed character while the overlay takes text input.
void DebugOverlay_TypeText(int codePoint);
// Drawing on the overlay's pages: outlined text in its debug font, a filled
// rectangle, and the font's line height. Colours have red in the low byte.
// The outlined text's width + 2 (2 for an empty text).
int DebugOverlay_PrintOutlined(uint32_t outline, uint32_t colour, float x, float y, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
void DebugOverlay_FillRect(uint32_t colour, float x, float y, float width, float height);
float DebugOverlay_LineHeight();
