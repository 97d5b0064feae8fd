// Stand-ins until the rest of the debugger lands: no stepping state of its own and none of the overlay's flags. Delete each line here as
// its service becomes real.
#include "Files/Debug/Debug.h"

DebugStepState g_DebugStepState;
void Debug_SetSteppingState(int) {}

int DebugFlags = 0;
int DebugOverlayShown = 0;
