#pragma once
// The profiler's clock: read on every section's open and close, so it has
// to be cheap. Where the processor's time-stamp counter runs at one rate
// whatever the core's speed and sleep state (an invariant counter), that is
// read directly, a few nanoseconds against the system clock's tens; its
// ticks are turned into microseconds only when figures are reported, at
// the rate measured against the monotonic clock since the profiler began.
// Elsewhere the ticks are the monotonic clock's nanoseconds.
#include <cstdint>
#include <ctime>
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

// Whether the ticks are the time-stamp counter's (set by ProfilerClock_Start).
extern bool g_ProfilerClockUsesCounter;

inline int64_t ProfilerClock_Now() {
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_expect(g_ProfilerClockUsesCounter, 1)) return static_cast<int64_t>(__rdtsc());
#endif
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Chooses the tick source and marks the start the rate is measured from.
void ProfilerClock_Start();
// Ticks per microsecond, measured from the start to now.
double ProfilerClock_Rate();
// Ticks as microseconds at a rate ProfilerClock_Rate gave (rounded down; 0
// for a negative count).
uint64_t ProfilerClock_Microseconds(int64_t ticks, double rate);
// The same at the rate of now.
uint64_t ProfilerClock_Microseconds(int64_t ticks);
