#pragma once
// Neighbouring services that error reporting calls: input reset, the
// platform's error dialog and the debugger (stand-ins until their owners land
// them), and the raising of a script exception (the object model's).
#include <cstdint>

struct ErrorFrameInfo;

void IO_Clear();
// True to abort.
bool Platform_ShowErrorDialog(const char* text, bool allowIgnore);
bool Debug_IsClientConnected();
void Debug_SetErrorText(const char* text);
void Debug_SetSteppingState(int state);
void Debug_WaitWhilePaused();

// Raises the error as a script exception (the composer calls it once the code
// is loaded); false when it was not raised, and the error is then shown.
bool Error_RaiseScriptException(const char* message, const char* longMessage, const char* scriptName, int line,
                                const char* const* stackLines, int stackCount);
