#pragma once
// State and block layout shared by the units of the memory manager.
#include "Platform/MemorySanitizer.h"
#include "Platform/MemoryStats.h"
#include "Platform/RWLock.h"
#include <atomic>
#include <cstdint>

// The 32 bytes in front of every large block's user pointer. A block that a
// resize has grown keeps spare room behind its size, so that the next growths
// need no move; capacity counts the bytes the block really holds.
struct LargeBlockHeader {
    uint64_t reserved0;
    uint32_t size;
    uint32_t guard1;
    uint32_t guard2;
    uint32_t reserved1;
    uint32_t reserved2;
    uint32_t capacity;
};
static_assert(sizeof(LargeBlockHeader) == 32);

constexpr uint32_t kLargeBlockGuard1 = 0xDEADC0DE;
constexpr uint32_t kLargeBlockGuard2 = 0xBAADB00B;
constexpr uint64_t kLargeBlockHeaderBytes = sizeof(LargeBlockHeader);
// The size field is read back as a signed 32-bit value.
constexpr uint64_t kLargeBlockMaxSize = 0x7FFFFFFF;
constexpr uint32_t kAlignedMarker = 0x1234ABCD;
constexpr uint32_t kAlignedOffsetFlag = 0x80000000u;

extern RWLock g_MemoryBlockLock;  // guards the large blocks and g_MemoryStats
extern MemoryStats g_MemoryStats;
extern std::atomic<bool> g_MemoryPoolsEnabled;

// Until Init switches the pools on, every request is a large block.
inline bool MemoryManager_PoolsEnabled() { return g_MemoryPoolsEnabled.load(std::memory_order_relaxed); }

// Record what the free-list check is looking at.
void MemoryManager_BeginFreeListCheck(const char* tag);
void MemoryManager_SetCheckedCellSize(uint32_t cellSize);

inline bool Memory_HasLargeBlockGuards(const void* p) {
    const uint8_t* bytes = static_cast<const uint8_t*>(p);
    return Memory_ReadWord(bytes - 20) == kLargeBlockGuard1 && Memory_ReadWord(bytes - 16) == kLargeBlockGuard2;
}

inline uint32_t Memory_LargeBlockSize(const void* p) {
    return Memory_ReadWord(static_cast<const uint8_t*>(p) - 24);
}

inline uint32_t Memory_LargeBlockCapacity(const void* p) {
    return Memory_ReadWord(static_cast<const uint8_t*>(p) - 4);
}

// True when a request of size bytes is served by a pool cell.
bool MemoryManager_PoolServes(uint64_t size);

class CBucketBase;
// Releases a cell of the pool that owns it (through the calling thread's cell
// cache for the manager's own pools); false when the pool refuses it.
bool MemoryManager_ReleaseCell(CBucketBase* owner, void* cell);

// The user pointer of the large block behind a moved aligned block, or null
// when q carries no marker. The guards of that block are not checked here.
inline void* Memory_MovedBlockBase(const void* q) {
    const uint8_t* bytes = static_cast<const uint8_t*>(q);
    uint32_t offset = Memory_ReadWord(bytes - 4);
    if ((offset & kAlignedOffsetFlag) == 0 || Memory_ReadWord(bytes - 8) != kAlignedMarker) return nullptr;
    return const_cast<uint8_t*>(bytes - (offset & ~kAlignedOffsetFlag));
}
