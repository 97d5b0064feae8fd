#pragma once
// Least of the debugger's stepping state and of its handling of the stop and
// breakpoint words, read by the debugging loop until the debugger lands.
#include <cstdint>

struct VMExecFrame;

struct DebugStepState {
    int32_t mode = -1;                 // -1 none, 0 step into, 1 step over, 2 step out
    const char* lastSource = nullptr;  // source text and line of the last stop
    int32_t lastLine = -1;
    int32_t depth = 0;                 // summed call depth at the last stop
    bool stopRequest = false;          // the debugger asks the game to pause
};
extern DebugStepState g_DebugStepState;

// Whether the debugging loop runs the VM (the debug server exists).
bool Debug_LoopActive();
// The debugger's handling of a stop word or a breakpoint word met at the
// frame's executing position; none until a debugger is attached.
extern void (*g_DebuggerStopHandler)(VMExecFrame* frame, uint32_t word);
