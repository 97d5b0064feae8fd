// Counters kept for inspection (the free-list check), and the frame hook.
#include "Platform/CBucket.h"
#include "Platform/MemoryInternals.h"
#include <atomic>

namespace {
std::atomic<int32_t> s_heapCorrupt{0};
std::atomic<int32_t> s_freeCellsVerified{0};
std::atomic<int64_t> s_frameCount{0};
std::atomic<const char*> s_checkTag{nullptr};
std::atomic<uint32_t> s_checkCellSize{0};
}  // namespace

void MemoryManager_BeginFreeListCheck(const char* tag) {
    s_freeCellsVerified.store(0);
    s_checkTag.store(tag);
}

void MemoryManager_SetCheckedCellSize(uint32_t cellSize) { s_checkCellSize.store(cellSize); }

void MemoryManager_CountVerifiedCell() { s_freeCellsVerified.fetch_add(1, std::memory_order_relaxed); }

void MemoryManager_FlagCorruption(int, int) { s_heapCorrupt.store(1); }

void MemoryManager_StopOnCorruption(int pageBytes, int cellSize) {
    MemoryManager_FlagCorruption(pageBytes, cellSize);
    __builtin_trap();
}

void MemoryManager_MainLoopHook() {}

void MemoryManager_FrameHook() {
    const int64_t frame = s_frameCount.fetch_add(1, std::memory_order_relaxed) + 1;
    MemoryManager_TrimPools(uint32_t(frame));
}

MemoryInspection MemoryManager_GetInspection() {
    return {s_heapCorrupt.load(), s_freeCellsVerified.load(), s_frameCount.load(), s_checkTag.load(),
            s_checkCellSize.load()};
}
