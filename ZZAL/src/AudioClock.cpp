/*
 * Paces a render loop by comparing the frames due since a stored start with the frames asked for,
 * sleeping while too few are due.
 */
#include "ZZAL/src/AudioClock.h"
#include "ZZAL/src/AudioThread.h"
#include <atomic>
#include <chrono>

namespace {

int64_t SteadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::atomic<int64_t (*)()> g_now{SteadyNow};
// Set and read by whichever device thread renders; a device switch hands
// them from one thread to the next, hence atomic.
std::atomic<int64_t> g_startNs{0};
std::atomic<double> g_carriedFraction{0.0};

}  // namespace

int64_t AudioClock_Now() { return g_now.load()(); }

void AudioClock_SetNowFunction(int64_t (*now)()) { g_now.store(now ? now : SteadyNow); }

void AudioClock_SetStart(int64_t timeNs, int32_t frames, int32_t rate) {
    // Integer division drops part seconds: 480 frames at 48000 add nothing, 96000 add 2 s.
    int64_t wholeSeconds = rate != 0 ? frames / rate : 0;
    g_startNs.store(timeNs + wholeSeconds * 1000000000LL);
}

int32_t AudioClock_WaitFrames(int32_t frames, int32_t rate) {
    for (;;) {
        double due = static_cast<double>(AudioClock_Now() - g_startNs.load()) / 1e9 * rate + g_carriedFraction.load();
        auto whole = static_cast<int64_t>(due);
        if (whole >= frames) {
            // The part frame goes to the next wait: 480.48 due with 480 asked returns 0 and
            // carries 0.48, so the rounding does not add up to drift.
            g_carriedFraction.store(due - static_cast<double>(whole));
            return static_cast<int32_t>(whole - frames);
        }
        AudioThread_Sleep(1);
    }
}
