#pragma once
// Stand-in for the start-up state that the modal pump reads until the
// start-up sequence lands.

bool Runner_IsSplashActive();
bool Runner_IsFatalAbort();
