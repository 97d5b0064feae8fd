#include "Files/Base/ProfilerClock.h"

#include <cmath>

bool g_ProfilerClockUsesCounter = false;

namespace {

int64_t s_profilerClockStartTicks = 0;
int64_t s_profilerClockStartNs = 0;

int64_t ProfilerClockMonotonicNs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// An invariant time-stamp counter (CPUID leaf 0x80000007, EDX bit 8).
bool ProfilerClockCounterInvariant() {
#if defined(__x86_64__) || defined(__i386__)
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
    __asm__ volatile("cpuid" : "=a"(eax), "=b"(ebx), "=c"(ecx), "=d"(edx) : "a"(0x80000000u), "c"(0u));
    if (eax < 0x80000007u) return false;
    __asm__ volatile("cpuid" : "=a"(eax), "=b"(ebx), "=c"(ecx), "=d"(edx) : "a"(0x80000007u), "c"(0u));
    return (edx & (1u << 8)) != 0;
#else
    return false;
#endif
}

// The shortest span the rate is measured over: shorter ones would carry the
// reads' own spread into every figure.
constexpr int64_t kProfilerClockShortestSpanNs = 200000;

// The counter and the system clock read together: the system clock between
// two counter reads, the tightest pair of a few tries taken (a thread
// preempted between the reads would skew the rate), the counter's middle.
void ProfilerClockReadPair(int64_t* ticks, int64_t* ns) {
    int64_t best = -1;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const int64_t before = ProfilerClock_Now();
        const int64_t now = ProfilerClockMonotonicNs();
        const int64_t after = ProfilerClock_Now();
        if (best >= 0 && after - before >= best) continue;
        best = after - before;
        *ticks = before + best / 2;
        *ns = now;
    }
}

}  // namespace

void ProfilerClock_Start() {
    g_ProfilerClockUsesCounter = ProfilerClockCounterInvariant();
    if (g_ProfilerClockUsesCounter) ProfilerClockReadPair(&s_profilerClockStartTicks, &s_profilerClockStartNs);
}

double ProfilerClock_Rate() {
    if (!g_ProfilerClockUsesCounter) return 1000.0;
    // Over everything measured since the start; a figure asked for in the
    // first moments waits until the span is long enough (most runs never
    // ask at all, so the start itself does not wait).
    int64_t ticks = 0, ns = 0;
    do {
        ProfilerClockReadPair(&ticks, &ns);
    } while (ns - s_profilerClockStartNs < kProfilerClockShortestSpanNs);
    return static_cast<double>(ticks - s_profilerClockStartTicks) * 1000.0 /
           static_cast<double>(ns - s_profilerClockStartNs);
}

uint64_t ProfilerClock_Microseconds(int64_t ticks, double rate) {
    if (ticks <= 0 || !(rate > 0.0)) return 0;
    const double microseconds = std::floor(static_cast<double>(ticks) / rate);
    return microseconds < 1.8e19 ? static_cast<uint64_t>(microseconds) : UINT64_MAX;
}

uint64_t ProfilerClock_Microseconds(int64_t ticks) { return ProfilerClock_Microseconds(ticks, ProfilerClock_Rate()); }
