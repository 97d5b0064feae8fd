#include "Files/IO/InputStatePending.h"
#include "Files/Base/Console.h"
#include "Platform/MemoryManager.h"

InputState g_InputState;

static int s_keyMap[256];
static bool s_keyMapUsed[256];

int IO_KeyMapGet(int key) {
    if (key < 0 || key > 255 || !s_keyMapUsed[key]) return key;
    return s_keyMap[key];
}

void IO_KeyMapSet(int key, int mapped) {
    if (key < 0 || key > 255) return;
    s_keyMapUsed[key] = key != mapped;
    s_keyMap[key] = mapped;
}

void IO_SkipNextMouseDelta() {}
int IO_GetMouseDeltaX() { return 0; }
int IO_GetMouseDeltaY() { return 0; }

// Until the dialog queue exists a completed request is only logged.
void InputQuery_SetResult(int requestId, int status, char* text) {
    g_RunnerConsole->Output("Dialog request %d: status %d, \"%s\"\n", requestId, status, text ? text : "");
    MemoryManager::Free(text);
}

void InputQuery_SetLoginResult(int requestId, int userNameLength, char* text) {
    g_RunnerConsole->Output("Login request %d: user name of %d bytes\n", requestId, userNameLength);
    MemoryManager::Free(text);
}
