// Stand-ins until input and dialogs land: the frame's input tables are plain
// storage, there are no gamepads, gestures or mouse deltas, and a completed
// dialog request is only logged. Delete each line here as its service becomes
// real.
#include "Files/IO/IO.h"

#include "Files/Base/Console.h"
#include "Platform/MemoryManager.h"

InputState g_InputState;
int32_t IO_MouseButton = 0;
int32_t IO_MouseLastButton = 0;
int32_t IO_KeyboardKey = 0;
int32_t IO_KeyboardLastKey = 0;
char IO_KeyboardLastChar = 0;
char IO_KeyboardString[kKeyboardStringSize] = {};
int32_t IO_CursorSprite = -1;

void IO_SkipNextMouseDelta() {}
int IO_GetMouseDeltaX() { return 0; }
int IO_GetMouseDeltaY() { return 0; }

void IO_Init() {}
void IO_Shutdown() {}
void IO_Clear() {}
void LinuxGamepad_Init() {}
void Options_ReadTouchKeys(IniFile*) {}
void Gesture_FreeAll() {}
void InputQuery_Builtins() {}
void Gamepad_RegisterBuiltins() {}

void ErrorForm_Create() {}

void InputQuery_SetResult(int requestId, int status, char* text) {
    g_RunnerConsole->Output("Dialog request %d: status %d, \"%s\"\n", requestId, status, text ? text : "");
    MemoryManager::Free(text);
}

void InputQuery_SetLoginResult(int requestId, int userNameLength, char* text) {
    g_RunnerConsole->Output("Login request %d: user name of %d bytes\n", requestId, userNameLength);
    MemoryManager::Free(text);
}
