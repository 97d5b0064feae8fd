#pragma once
// The monotonic clock of the runner and its sleep.
#include <cstdint>

// Starts the clock (every pass of the restart loop starts it again).
void Timing_Init();
// The monotonic clock in microseconds when Timing_Init ran (what randomize
// seeds from).
int64_t Timing_StartTime();
// Microseconds since Timing_Init.
int64_t Timing_Time();
// Waits up to 3 seconds; precise waits sleep in 1 ms steps and spin the rest.
void Timing_Sleep(int64_t microseconds, bool precise);
