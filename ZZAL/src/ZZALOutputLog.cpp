/*
 * Keeps a growing array of output block records behind a spin lock, so one thread can append or
 * clear while another copies them out. Clearing resets the count but keeps the array, which later
 * blocks reuse. The records hold sample pointers, and the samples themselves are not copied.
 */
#include "ZZAL/src/ZZALOutputLog.h"
#include "ZZAL/src/ZZALHost.h"
#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

struct OutputLog {
    ZZALOutputBlock* records = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    int32_t highWater = 0;
};

OutputLog g_outputLog;
// Held for a handful of instructions by either thread.
std::atomic_flag g_outputLogBusy = ATOMIC_FLAG_INIT;

class OutputLogLock {
public:
    OutputLogLock() {
        while (g_outputLogBusy.test_and_set(std::memory_order_acquire)) {
        }
    }
    ~OutputLogLock() { g_outputLogBusy.clear(std::memory_order_release); }
};

}  // namespace

void zzalOutputLogAppend(const ZZALOutputBlock& block) {
    OutputLogLock hold;
    OutputLog& log = g_outputLog;
    if (log.count == log.capacity) {
        // Capacity grows 0, 2, 3, 4, 6, 9; the floor of 2 gets it off zero. If the allocation
        // fails, the block is not logged and the old records stay.
        int32_t grown = std::max(2, log.capacity * 3 / 2);
        auto* records = static_cast<ZZALOutputBlock*>(ZZAL_Alloc(sizeof(ZZALOutputBlock) * grown));
        if (!records) return;
        if (log.count > 0) memcpy(records, log.records, sizeof(ZZALOutputBlock) * log.count);
        ZZAL_Free(log.records);
        log.records = records;
        log.capacity = grown;
    }
    log.records[log.count++] = block;
    log.highWater = std::max(log.highWater, log.count);
}

void zzalOutputLogClear() {
    OutputLogLock hold;
    g_outputLog.count = 0;
}

int32_t zzalCopyOutputBlocks(ZZALOutputBlock* out, int32_t capacity, int32_t* highWater) {
    OutputLogLock hold;
    const OutputLog& log = g_outputLog;
    if (out)
        for (int32_t i = 0; i < std::min(capacity, log.count); ++i) out[i] = log.records[i];
    if (highWater) *highWater = log.highWater;
    return log.count;
}
