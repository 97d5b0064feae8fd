#include "Files/Code/ErrorServicesPending.h"

void IO_Clear() {}
bool Debug_IsClientConnected() { return false; }
void Debug_SetErrorText(const char*) {}
void Debug_SetSteppingState(int) {}
void Debug_WaitWhilePaused() {}
void VM_StopRunningCode(VMExecFrame*) {}

bool Error_RaiseScriptException(const char*, const char*, const char*, int, const char* const*, int) { return false; }
