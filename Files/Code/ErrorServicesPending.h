#pragma once
// Least of the neighbouring services that error reporting calls, until their
// owners land them: input reset, the platform's error dialog, the debugger and the
// raising of a script exception.
#include <cstdint>

struct ErrorFrameInfo;

void IO_Clear();
// True to abort.
bool Platform_ShowErrorDialog(const char* text, bool allowIgnore);
bool Debug_IsClientConnected();
void Debug_SetErrorText(const char* text);
void Debug_SetSteppingState(int state);
void Debug_WaitWhilePaused();

// Raises the error as a script exception; false while script exceptions do
// not exist yet, in which case the error is shown as before the code loaded.
bool Error_RaiseScriptException(const char* message, const char* longMessage, const char* scriptName, int line,
                                const char* const* stackLines, int stackCount);
