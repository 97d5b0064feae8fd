/*
 * Merges requests made between two ticks into one, as the exchange reads and re-arms the flag
 * together.
 */
#include "ZZAL/src/AudioDeviceSwitch.h"
#include <atomic>

namespace {
std::atomic<bool> g_currentDevice{true};
std::atomic<bool> g_firstDevice{true};
}  // namespace

bool AudioDeviceSwitch_Requested() { return !g_currentDevice.exchange(true); }

void AudioDeviceSwitch_Request() {
    // Cleared first, so whoever sees the request also sees that the first device is past.
    g_firstDevice.exchange(false);
    g_currentDevice.store(false);
}

bool AudioDeviceSwitch_IsFirstDevice() { return g_firstDevice.load(); }
