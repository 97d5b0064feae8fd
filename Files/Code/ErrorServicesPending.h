#pragma once
// Least of the neighbouring services that error reporting calls, until their
// owners land them: options, input reset, the pending room, the platform's
// fatal-abort hook and error dialog, the debugger, and the raising of a
// script exception.
#include <cstdint>

struct ErrorFrameInfo;

bool Option_ErrorDialogEnabled();
bool Option_AbortOnEveryError();
bool Option_Headless();
void IO_Clear();
// The pending-room value the end of the frame acts on (-400 aborts the game).
void Command_SetPendingRoom(int32_t room);
int32_t Command_PendingRoom();
void Platform_FatalAbort();
// True to abort.
bool Platform_ShowErrorDialog(const char* text, bool allowIgnore);
bool Debug_IsClientConnected();
void Debug_SetErrorText(const char* text);
void Debug_SetSteppingState(int state);
void Debug_WaitWhilePaused();
// Stops the running code of a VM context (errors suppressed in VM_Error).
struct VMExecFrame;
void VM_StopRunningCode(VMExecFrame* context);

// Raises the error as a script exception; false while script exceptions do
// not exist yet, in which case the error is shown as before the code loaded.
bool Error_RaiseScriptException(const char* message, const char* longMessage, const char* scriptName, int line,
                                const char* const* stackLines, int stackCount);
