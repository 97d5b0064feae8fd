// Large blocks, releases and resizes. Small requests are handed to the pools
// (Platform/MemoryPools.cpp); the rest are system blocks with a guarded header.
#include "Platform/MemoryManager.h"
#include "Files/Base/Console.h"
#include "Platform/CBucket.h"
#include "Platform/MemoryInternals.h"
#include <malloc.h>
#include <cstdlib>
#include <cstring>

// The lock is constant-initialised so that it exists before the first
// static initialiser allocates and before any second thread starts.
RWLock g_MemoryBlockLock = QX_RWLOCK_INITIALIZER;
MemoryStats g_MemoryStats;
std::atomic<bool> g_MemoryPoolsEnabled{false};
uint64_t g_MemoryLargeBlockLimit = kLargeBlockMaxSize;

namespace {

// Both counters move exactly with totalUsed; the 32-bit one wraps like the
// word the debug overlay reads.
void AddToStats(int64_t bytes, int32_t blocks) {
    RWLock_WriteLock(&g_MemoryBlockLock);
    g_MemoryStats.totalUsed += bytes;
    if (g_MemoryStats.totalUsed > g_MemoryStats.peakUsage) g_MemoryStats.peakUsage = g_MemoryStats.totalUsed;
    g_MemoryStats.allocatedBytes += bytes;
    g_MemoryStats.allocatedBytes32 =
        static_cast<int32_t>(static_cast<uint32_t>(g_MemoryStats.allocatedBytes32) + static_cast<uint32_t>(bytes));
    g_MemoryStats.blockCount += blocks;
    RWLock_Unlock(&g_MemoryBlockLock);
}

void WriteLargeBlockHeader(uint8_t* block, uint64_t size, uint64_t capacity) {
    LargeBlockHeader header{0, uint32_t(size), kLargeBlockGuard1, kLargeBlockGuard2, 0, 0, uint32_t(capacity)};
    std::memcpy(block, &header, sizeof header);
}

// The bytes of a large block behind its size are spare room: poisoned, like
// the header, until a resize hands them out.
void PoisonLargeBlock(uint8_t* user, uint64_t size, uint64_t capacity) {
    Memory_Poison(user - kLargeBlockHeaderBytes, kLargeBlockHeaderBytes);
    if (capacity > size) Memory_Poison(user + size, capacity - size);
}

// A system block with a guarded header, holding capacity bytes of which the
// caller asked for size. Statistics count the capacity.
void* AllocLargeBlock(uint64_t size, uint64_t capacity, bool clear) {
    if (capacity > g_MemoryLargeBlockLimit) return nullptr;
    uint8_t* block = static_cast<uint8_t*>(std::malloc(capacity + kLargeBlockHeaderBytes));
    if (block == nullptr) return nullptr;
    WriteLargeBlockHeader(block, size, capacity);
    AddToStats(static_cast<int64_t>(capacity), 1);
    uint8_t* user = block + kLargeBlockHeaderBytes;
    if (clear) std::memset(user, 0, size);
    PoisonLargeBlock(user, size, capacity);
    return user;
}

// Spare room for a block that grows: half its size again, so that growing one
// step at a time moves the block only a logarithmic number of times.
uint64_t GrowthCapacity(uint64_t size, uint64_t oldSize) {
    uint64_t roomy = oldSize + oldSize / 2;
    if (roomy > g_MemoryLargeBlockLimit) roomy = g_MemoryLargeBlockLimit;
    return size > roomy ? size : roomy;
}

// Gives a large block (user pointer p with valid guards) back to the system.
void ReleaseLargeBlock(uint8_t* p) {
    AddToStats(-static_cast<int64_t>(Memory_LargeBlockCapacity(p)), -1);
    std::free(p - kLargeBlockHeaderBytes);
}

// Everything that is not a pool cell: moved aligned blocks, large blocks and
// foreign blocks, which go straight to the system allocator.
void ReleaseNonPoolBlock(void* p) {
    if (void* base = Memory_MovedBlockBase(p)) {
        if (Memory_HasLargeBlockGuards(base)) ReleaseLargeBlock(static_cast<uint8_t*>(base));
        else std::free(p);
    } else if (Memory_HasLargeBlockGuards(p)) {
        ReleaseLargeBlock(static_cast<uint8_t*>(p));
    } else {
        std::free(p);
    }
}

[[noreturn]] void StopOnForeignResize() {
    g_RunnerConsole->Output("Why are we reallocing a block that we didn't alloc?!\n");
    __builtin_trap();
}

// Resizes a large block within the room it already holds.
void* ResizeInPlace(uint8_t* p, uint64_t size, uint64_t oldSize) {
    if (size > oldSize) {
        Memory_Unpoison(p + oldSize, size - oldSize);
        std::memset(p + oldSize, 0, size - oldSize);
    } else {
        Memory_Poison(p + size, oldSize - size);
    }
    Memory_WriteWord(p - 24, uint32_t(size));
    return p;
}

// Moves a large block to one of another capacity through the system
// allocator, which can often extend or remap it without copying. On failure
// the block stays valid and unchanged and the result is null.
void* ResizeBySystem(uint8_t* p, uint64_t size, uint64_t oldSize, uint64_t oldCapacity) {
    uint64_t capacity = size > oldSize ? GrowthCapacity(size, oldSize) : size;
    uint8_t* base = p - kLargeBlockHeaderBytes;
    // The system allocator copies the header and the spare room too.
    Memory_Unpoison(base, kLargeBlockHeaderBytes + oldCapacity);
    uint8_t* block = static_cast<uint8_t*>(std::realloc(base, capacity + kLargeBlockHeaderBytes));
    if (block == nullptr && capacity > size) {
        capacity = size;
        block = static_cast<uint8_t*>(std::realloc(base, capacity + kLargeBlockHeaderBytes));
    }
    if (block == nullptr) {
        PoisonLargeBlock(p, oldSize, oldCapacity);
        return nullptr;
    }
    WriteLargeBlockHeader(block, size, capacity);
    AddToStats(int64_t(capacity) - int64_t(oldCapacity), 0);
    uint8_t* user = block + kLargeBlockHeaderBytes;
    if (size > oldSize) std::memset(user + oldSize, 0, size - oldSize);
    PoisonLargeBlock(user, size, capacity);
    return user;
}

// Moves any block to a new one: a pool cell when the new size has a pool,
// else a large block with room to grow when the block grows. Copies
// min(size, oldSize) bytes (compared on their low 32 bits) and zero-fills the
// rest; the old block is released only when the new one is there.
void* MoveBlock(void* p, uint64_t size, uint64_t oldSize) {
    void* block = MemoryManager::AllocFromPool(size, true);
    if (block == nullptr && size > oldSize) block = AllocLargeBlock(size, GrowthCapacity(size, oldSize), true);
    if (block == nullptr) block = AllocLargeBlock(size, size, true);
    if (block == nullptr) return nullptr;
    uint32_t copy = static_cast<uint32_t>(size) < static_cast<uint32_t>(oldSize) ? static_cast<uint32_t>(size)
                                                                                   : static_cast<uint32_t>(oldSize);
    Memory_Unpoison(p, copy);
    std::memcpy(block, p, copy);
    MemoryManager::Free(p, true);
    return block;
}

// A large block's resize: a size that has a pool moves into a cell; else the
// block stays where it is when the new size fits its room and still uses at
// least half of it, and goes through the system allocator otherwise.
void* ResizeLargeBlock(uint8_t* p, uint64_t size) {
    uint64_t oldSize = Memory_LargeBlockSize(p);
    uint64_t capacity = Memory_LargeBlockCapacity(p);
    if (MemoryManager_PoolServes(size)) return MoveBlock(p, size, oldSize);
    if (size <= capacity && size * 2 >= capacity) return ResizeInPlace(p, size, oldSize);
    if (size > g_MemoryLargeBlockLimit) return nullptr;
    return ResizeBySystem(p, size, oldSize, capacity);
}

}  // namespace

// The system allocator's fast bins are turned off. The runner's own small
// requests never reach them (the pools serve those); the libraries' do, and a
// library that builds and frees trees of a million small records (json-c for
// every JSON text) left them full: the next large request then merged them
// all at once, which made writing a deep tree take four times as long as
// building it. The thread caches in front of the bins stay.
void MemoryManager::Init() {
    mallopt(M_MXFAST, 0);
    g_MemoryPoolsEnabled.store(true);
}

void MemoryManager_EnablePools() { g_MemoryPoolsEnabled.store(true); }

void* MemoryManager::AllocRaw(uint64_t size, bool clear) {
    if (void* cell = AllocFromPool(size, clear)) return cell;
    return AllocLargeBlock(size, size, clear);
}

void* MemoryManager::Alloc(uint64_t size, const char*, int, bool clear) {
    if (size == 0) return nullptr;
    void* block = AllocRaw(size, clear);
    if (block == nullptr) ReportAllocationFailure(size);
    return block;
}

void* MemoryManager::AllocAligned(uint64_t size, int alignment, const char*, int) {
    if (size == 0 || alignment <= 0 || (alignment & (alignment - 1)) != 0) return nullptr;
    if (size > g_MemoryLargeBlockLimit) return nullptr;
    uint8_t* p = static_cast<uint8_t*>(AllocRaw(size + uint64_t(alignment) - 1, false));
    if (p == nullptr) return nullptr;
    uintptr_t mask = uintptr_t(alignment) - 1;
    uint8_t* q = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + mask) & ~mask);
    if (q != p) {
        // Only large blocks move (a pool cell is aligned to its own size), and
        // a large block's user pointer is 16-aligned, so a move is at least 16
        // bytes: room for the marker.
        uint32_t words[2] = {kAlignedMarker, static_cast<uint32_t>(q - p) | kAlignedOffsetFlag};
        std::memcpy(q - 8, words, sizeof words);
        Memory_Poison(p, q - p);
    }
    return q;
}

// A pool cell counts as its whole cell and is never resized in place: any
// size but the cell size moves it. A large block grows within its spare room
// and otherwise takes room to grow further, so that growing a block one step
// at a time costs amortised constant time.
void* MemoryManager::ReAlloc(void* p, uint64_t size, const char*, int) {
    if (p == nullptr) {
        if (size == 0) return nullptr;
        void* block = AllocRaw(size, true);
        if (block == nullptr) ReportAllocationFailure(size);
        return block;
    }
    int64_t oldSize = -1;
    bool large = false;
    if (CBucketBase* pool = FindPageOwner(p)) {
        oldSize = pool->GetCellSize();
    } else if (Memory_HasLargeBlockGuards(p)) {
        oldSize = Memory_LargeBlockSize(p);
        large = true;
    } else if (void* base = Memory_MovedBlockBase(p); base != nullptr && Memory_HasLargeBlockGuards(base)) {
        oldSize = int64_t(Memory_LargeBlockSize(base)) - (static_cast<uint8_t*>(p) - static_cast<uint8_t*>(base));
    }
    if (oldSize < 0) StopOnForeignResize();
    if (size == uint64_t(oldSize)) {
        // A pool cell resized to its cell size now owns the whole cell.
        Memory_Unpoison(p, size);
        return p;
    }
    if (size == 0) {
        Free(p, true);
        return nullptr;
    }
    void* block = large ? ResizeLargeBlock(static_cast<uint8_t*>(p), size) : MoveBlock(p, size, uint64_t(oldSize));
    if (block == nullptr) ReportAllocationFailure(size);
    return block;
}

void* MemoryManager::ReAllocInPlace(void** slot, uint64_t size, const char* file, int line) {
    *slot = ReAlloc(*slot, size, file, line);
    return *slot;
}

// Owner lookup takes no lock, a cell goes to the thread's cache or its pool,
// which serialises its own free list, and the block lock covers the
// statistics, so a release needs no lock of its own.
void MemoryManager::Free(void* p, bool) {
    if (p == nullptr) return;
    CBucketBase* pool = FindPageOwner(p);
    if (pool == nullptr || !MemoryManager_ReleaseCell(pool, p)) ReleaseNonPoolBlock(p);
}

bool MemoryManager::IsAllocated(void* p) {
    if (p == nullptr) return false;
    RWLock_WriteLock(&g_MemoryBlockLock);
    bool allocated = Memory_HasLargeBlockGuards(p);
    if (!allocated) {
        void* base = Memory_MovedBlockBase(p);
        allocated = base != nullptr && Memory_HasLargeBlockGuards(base);
    }
    RWLock_Unlock(&g_MemoryBlockLock);
    return allocated;
}

MemoryStats MemoryManager_GetStats() {
    RWLock_WriteLock(&g_MemoryBlockLock);
    MemoryStats stats = g_MemoryStats;
    RWLock_Unlock(&g_MemoryBlockLock);
    return stats;
}

int64_t MemoryManager_GetTotalUsed() { return MemoryManager_GetStats().totalUsed; }

void MemoryManager_RaisePeak(int64_t used) {
    RWLock_WriteLock(&g_MemoryBlockLock);
    if (used > g_MemoryStats.peakUsage) g_MemoryStats.peakUsage = used;
    RWLock_Unlock(&g_MemoryBlockLock);
}
