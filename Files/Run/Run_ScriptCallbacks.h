#pragma once
// The script-callback queue: calls that code outside any script (the debug
// overlay's buttons, pressed while the GUI draws) asks for are held here and
// made at the start of the next async pass, with the global object as self
// and other, so no script runs in the middle of drawing.
struct RValue;

// Appends a call of the callable, which is copied (its references held, and
// kept alive for the collector until the call is made). The call gets one
// argument, the number 0.
void Run_QueueScriptCallback(const RValue* callable);
// Makes every queued call in order of arrival and empties the queue; a call
// queued meanwhile waits for the next pass. A script exception leaves the
// pass with the remaining entries released, not run.
void Run_RunQueuedScriptCallbacks();
// Releases every queued call without making it (the game is ending: its
// values go with it).
void Run_ClearScriptCallbacks();
int Run_QueuedScriptCallbackCount();
