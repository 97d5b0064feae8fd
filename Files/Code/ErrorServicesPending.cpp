#include "Files/Code/ErrorServicesPending.h"

namespace {
int32_t g_pendingRoom = -1;
}

bool Option_ErrorDialogEnabled() { return true; }
bool Option_AbortOnEveryError() { return false; }
bool Option_Headless() { return false; }
void IO_Clear() {}
void Command_SetPendingRoom(int32_t room) { g_pendingRoom = room; }
int32_t Command_PendingRoom() { return g_pendingRoom; }
void Platform_FatalAbort() {}
bool Platform_ShowErrorDialog(const char*, bool allowIgnore) { return !allowIgnore; }
bool Debug_IsClientConnected() { return false; }
void Debug_SetErrorText(const char*) {}
void Debug_SetSteppingState(int) {}
void Debug_WaitWhilePaused() {}
void VM_StopRunningCode(VMExecFrame*) {}

bool Error_RaiseScriptException(const char*, const char*, const char*, int, const char* const*, int) { return false; }
