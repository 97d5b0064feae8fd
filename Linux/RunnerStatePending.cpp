/*
 * Answers false to both state queries, whatever the runner is doing.
 */
#include "Linux/RunnerStatePending.h"

bool Runner_IsSplashActive() { return false; }
bool Runner_IsFatalAbort() { return false; }
