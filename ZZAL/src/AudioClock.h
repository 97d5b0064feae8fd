#pragma once
// The engine's steady clock and the pacing clock of its render threads: a
// block's start time, and a wait until enough frames of real time have
// passed since it.
#include <cstdint>

// Nanoseconds of the steady clock, or of the clock a test put in its place.
int64_t AudioClock_Now();
// Replaces the steady clock (null restores it); an offline render steps its
// own time through this.
void AudioClock_SetNowFunction(int64_t (*now)());

// start := time + (frames / rate in whole seconds, integer division).
void AudioClock_SetStart(int64_t timeNs, int32_t frames, int32_t rate);
// Sleeps in 1 ms steps until `frames` frames at `rate` are due since the
// start; returns how many more than that are already due.
int32_t AudioClock_WaitFrames(int32_t frames, int32_t rate);
