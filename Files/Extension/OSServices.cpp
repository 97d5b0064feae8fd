// The platform services the frame loop and shutdown reach: the one-frame
// pause that follows a focus loss, and the platform's code. The services
// other platforms have behind their built-ins (cloud saves, analytics,
// store ratings, power saving, orientation locks) have nothing behind them
// here, so there is nothing to step or to release.
#include "Files/Extension/Extension.h"

#include "Files/Base/Console.h"

bool FocusLost = false;

namespace {
bool g_PausedThisFrame = false;
}  // namespace

void PauseEvent_Update() {
    if (FocusLost) {
        g_RunnerConsole->Output("Pause event has been registered for this frame\n");
        g_PausedThisFrame = true;
        FocusLost = false;
    } else if (g_PausedThisFrame) {
        g_RunnerConsole->Output("Pause event has been unregistered\n");
        g_PausedThisFrame = false;
    }
}

bool PauseEvent_IsPaused() { return g_PausedThisFrame; }

double Platform_GetOSType() { return 6; }

void OSServices_Shutdown() {}
