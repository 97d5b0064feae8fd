/*
 * Collects bus and effect handles from any thread under one mutex, then empties both queues in a
 * single drain on the main thread.
 */
#include "Files/Sound/Audio_EngineReleases.h"
#include "Files/Sound/Audio_Interface.h"
#include "ZZAL/src/Audio_Buses.h"
#include <mutex>
#include <utility>
#include <vector>

namespace {

std::mutex g_pendingLock;
std::vector<int32_t> g_pendingBuses;
std::vector<int32_t> g_pendingEffects;

}  // namespace

void Audio_DeferBusFree(int32_t busHandle) {
    std::lock_guard<std::mutex> hold(g_pendingLock);
    g_pendingBuses.push_back(busHandle);
}

void Audio_DeferEffectFree(int32_t effectId) {
    std::lock_guard<std::mutex> hold(g_pendingLock);
    g_pendingEffects.push_back(effectId);
}

void Audio_RunDeferredReleases() {
    std::vector<int32_t> buses, effects;
    {
        // The swap keeps the lock short: no engine call runs under it, and a handle queued
        // meanwhile waits for the next drain.
        std::lock_guard<std::mutex> hold(g_pendingLock);
        buses.swap(g_pendingBuses);
        effects.swap(g_pendingEffects);
    }
    // Checked after the swap, so with audio off the handles are dropped.
    if (Audio_IsDisabled()) return;
    for (int32_t handle : buses) Audio_ReportResult(ZZAL_BusFree(handle));
    for (int32_t id : effects) ZZAL_EffectFree(id);
}
