/*
 * Empty debugger and input services; errors therefore reach the platform dialog.
 */
#include "Files/Code/ErrorServicesPending.h"

void IO_Clear() {}
bool Debug_IsClientConnected() { return false; }
void Debug_SetErrorText(const char*) {}
void Debug_SetSteppingState(int) {}
void Debug_WaitWhilePaused() {}

