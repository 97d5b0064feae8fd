#pragma once
// Figures of the large blocks (pool pages included, single pool cells not). A
// block that a resize has grown counts with its spare room.
#include <cstdint>

struct MemoryStats {
    int64_t totalUsed;
    int64_t peakUsage;
    int64_t allocatedBytes;
    int32_t allocatedBytes32;
    int32_t blockCount;
};

// A consistent copy, taken under the block lock.
MemoryStats MemoryManager_GetStats();
// Bytes in use in large blocks (totalUsed).
int64_t MemoryManager_GetTotalUsed();
// Raises peakUsage to used when used is higher (the debugger's own figure).
void MemoryManager_RaisePeak(int64_t used);

// Inspection counters: set by the free-list check and the frame hook.
struct MemoryInspection {
    int32_t heapCorrupt;
    int32_t freeCellsVerified;
    int64_t frameCount;
    const char* checkTag;
    uint32_t checkCellSize;
};
MemoryInspection MemoryManager_GetInspection();
