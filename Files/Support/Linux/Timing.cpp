#include "Files/Support/Linux/Timing.h"
#include <ctime>
#include <unistd.h>

static int64_t s_startTime;

static int64_t MonotonicMicroseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>((static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec)) / 1000.0);
}

void Timing_Init() {
    s_startTime = MonotonicMicroseconds();
}

int64_t Timing_StartTime() { return s_startTime; }

int64_t Timing_Time() { return MonotonicMicroseconds() - s_startTime; }

void Timing_Sleep(int64_t microseconds, bool precise) {
    const int64_t longestWait = 3000000;
    if (microseconds <= 0) return;
    if (microseconds > longestWait) microseconds = longestWait;
    if (!precise) {
        usleep(static_cast<useconds_t>(microseconds));
        return;
    }
    int64_t remaining = microseconds;
    int64_t last = Timing_Time();
    while (remaining > 1000) {
        usleep(1000);
        int64_t now = Timing_Time();
        remaining -= now - last;
        last = now;
    }
    const int64_t end = last + remaining;
    while (Timing_Time() < end) {
    }
}
