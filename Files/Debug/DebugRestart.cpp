// The debugger's restart: breakpoints stay disarmed from the request until
// the frame loop has carried the restart out, so no breakpoint is met while
// the game is torn down and started again.
#include "Files/Code/VMDebugInfo.h"
#include "Files/Debug/DebugServer.h"
#include "Files/Run/Run.h"
#include "Files/Runner/GameFile.h"

void Debug_Restart() {
    g_Debugger.restartRequested = true;
    VMDebug_UnpatchBreakpoints();
    g_BreakpointTable.suspended = true;
    PendingRoom = PENDING_ROOM_RESTART;
    if (!DebuggingDisabled) Debug_QueueMessage("Game restarted", 2);
    if (g_Debugger.paused) Debug_Pause(false);
}

void Debug_RearmAfterRestart() {
    if (g_DebugServer == nullptr || !g_Debugger.restartRequested) return;
    g_Debugger.restartRequested = false;
    g_BreakpointTable.suspended = false;
    VMDebug_PatchBreakpoints();
}
