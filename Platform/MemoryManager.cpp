// Large blocks, releases and resizes. Small requests are handed to the pools
// (Platform/MemoryPools.cpp); the rest are system blocks with a guarded header.
#include "Platform/MemoryManager.h"
#include "Files/Base/Console.h"
#include "Platform/CBucket.h"
#include "Platform/MemoryInternals.h"
#include <cstdlib>
#include <cstring>

// The locks are constant-initialised so that they exist before the first
// static initialiser allocates and before any second thread starts.
RWLock g_MemoryBlockLock = QX_RWLOCK_INITIALIZER;
MemoryStats g_MemoryStats;
std::atomic<bool> g_MemoryPoolsEnabled{false};

namespace {

constexpr int kStripeCount = 32;
RWLock s_stripeLocks[kStripeCount] = {
    QX_RWLOCK_INITIALIZER, QX_RWLOCK_INITIALIZER, QX_RWLOCK_INITIALIZER, QX_RWLOCK_INITIALIZER,
    QX_RWLOCK_INITIALIZER, QX_RWLOCK_INITIALIZER, QX_RWLOCK_INITIALIZER, QX_RWLOCK_INITIALIZER,
    QX_RWLOCK_INITIALIZER, QX_RWLOCK_INITIALIZER, QX_RWLOCK_INITIALIZER, QX_RWLOCK_INITIALIZER,
    QX_RWLOCK_INITIALIZER, QX_RWLOCK_INITIALIZER, QX_RWLOCK_INITIALIZER, QX_RWLOCK_INITIALIZER,
    QX_RWLOCK_INITIALIZER, QX_RWLOCK_INITIALIZER, QX_RWLOCK_INITIALIZER, QX_RWLOCK_INITIALIZER,
    QX_RWLOCK_INITIALIZER, QX_RWLOCK_INITIALIZER, QX_RWLOCK_INITIALIZER, QX_RWLOCK_INITIALIZER,
    QX_RWLOCK_INITIALIZER, QX_RWLOCK_INITIALIZER, QX_RWLOCK_INITIALIZER, QX_RWLOCK_INITIALIZER,
    QX_RWLOCK_INITIALIZER, QX_RWLOCK_INITIALIZER, QX_RWLOCK_INITIALIZER, QX_RWLOCK_INITIALIZER,
};

// Releases of nearby or equal addresses share a stripe and never overlap.
RWLock* StripeLockFor(const void* p) {
    uint32_t a = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
    return &s_stripeLocks[((a ^ (a >> 8)) * 7u) & (kStripeCount - 1)];
}

// Both counters move exactly with totalUsed; the 32-bit one wraps like the
// word the debug overlay reads.
void AddToStats(int64_t bytes, int32_t blocks) {
    g_MemoryStats.totalUsed += bytes;
    if (g_MemoryStats.totalUsed > g_MemoryStats.peakUsage) g_MemoryStats.peakUsage = g_MemoryStats.totalUsed;
    g_MemoryStats.allocatedBytes += bytes;
    g_MemoryStats.allocatedBytes32 =
        static_cast<int32_t>(static_cast<uint32_t>(g_MemoryStats.allocatedBytes32) + static_cast<uint32_t>(bytes));
    g_MemoryStats.blockCount += blocks;
}

void* AllocLargeBlock(uint64_t size, bool clear) {
    if (size > kLargeBlockMaxSize) return nullptr;
    RWLock_WriteLock(&g_MemoryBlockLock);
    uint8_t* block = static_cast<uint8_t*>(std::malloc(size + kLargeBlockHeaderBytes));
    if (block == nullptr) {
        RWLock_Unlock(&g_MemoryBlockLock);
        return nullptr;
    }
    LargeBlockHeader header{0, static_cast<uint32_t>(size), kLargeBlockGuard1, kLargeBlockGuard2, 0, 0, 0};
    std::memcpy(block, &header, sizeof header);
    AddToStats(static_cast<int64_t>(size), 1);
    RWLock_Unlock(&g_MemoryBlockLock);
    Memory_Poison(block, kLargeBlockHeaderBytes);
    uint8_t* user = block + kLargeBlockHeaderBytes;
    if (clear) std::memset(user, 0, size);
    return user;
}

// Gives a large block (user pointer p with valid guards) back to the system;
// the block lock is held.
void ReleaseLargeBlock(uint8_t* p) {
    AddToStats(-static_cast<int64_t>(static_cast<int32_t>(Memory_LargeBlockSize(p))), -1);
    std::free(p - kLargeBlockHeaderBytes);
}

// Everything that is not a pool cell: moved aligned blocks, large blocks and
// foreign blocks, which go straight to the system allocator.
void ReleaseNonPoolBlock(void* p) {
    RWLock_WriteLock(&g_MemoryBlockLock);
    if (void* base = Memory_MovedBlockBase(p)) {
        if (Memory_HasLargeBlockGuards(base)) ReleaseLargeBlock(static_cast<uint8_t*>(base));
        else std::free(p);
    } else if (Memory_HasLargeBlockGuards(p)) {
        ReleaseLargeBlock(static_cast<uint8_t*>(p));
    } else {
        std::free(p);
    }
    RWLock_Unlock(&g_MemoryBlockLock);
}

// The size a resize may copy from p, or -1 when the manager does not know p.
int64_t KnownBlockSize(void* p) {
    if (CBucketBase* pool = MemoryManager::FindPageOwner(p)) return pool->GetCellSize();
    RWLock_WriteLock(&g_MemoryBlockLock);
    int64_t size = -1;
    if (Memory_HasLargeBlockGuards(p)) {
        size = Memory_LargeBlockSize(p);
    } else if (void* base = Memory_MovedBlockBase(p); base != nullptr && Memory_HasLargeBlockGuards(base)) {
        size = int64_t(Memory_LargeBlockSize(base)) - (static_cast<uint8_t*>(p) - static_cast<uint8_t*>(base));
    }
    RWLock_Unlock(&g_MemoryBlockLock);
    return size;
}

}  // namespace

void MemoryManager::Init() { g_MemoryPoolsEnabled.store(true); }

void MemoryManager_EnablePools() { g_MemoryPoolsEnabled.store(true); }

void* MemoryManager::AllocRaw(uint64_t size, bool clear) {
    if (void* cell = AllocFromPool(size, clear)) return cell;
    return AllocLargeBlock(size, clear);
}

void* MemoryManager::Alloc(uint64_t size, const char*, int, bool clear) {
    if (size == 0) return nullptr;
    void* block = AllocRaw(size, clear);
    if (block == nullptr) ReportAllocationFailure(size);
    return block;
}

void* MemoryManager::AllocAligned(uint64_t size, int alignment, const char*, int) {
    if (size == 0 || alignment <= 0 || (alignment & (alignment - 1)) != 0) return nullptr;
    if (size > kLargeBlockMaxSize) return nullptr;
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

void* MemoryManager::ReAlloc(void* p, uint64_t size, const char*, int) {
    if (p == nullptr) {
        if (size == 0) return nullptr;
        void* block = AllocRaw(size, true);
        if (block == nullptr) ReportAllocationFailure(size);
        return block;
    }
    int64_t oldSize = KnownBlockSize(p);
    if (oldSize < 0) {
        g_RunnerConsole->Output("Why are we reallocing a block that we didn't alloc?!\n");
        __builtin_trap();
    }
    if (size == uint64_t(oldSize)) {
        // A pool cell resized to its cell size now owns the whole cell.
        Memory_Unpoison(p, size);
        return p;
    }
    if (size == 0) {
        Free(p, true);
        return nullptr;
    }
    void* block = AllocRaw(size, true);
    if (block == nullptr) {
        ReportAllocationFailure(size);
        return nullptr;
    }
    uint32_t copy = static_cast<uint32_t>(size) < static_cast<uint32_t>(oldSize) ? static_cast<uint32_t>(size)
                                                                                   : static_cast<uint32_t>(oldSize);
    Memory_Unpoison(p, copy);
    std::memcpy(block, p, copy);
    Free(p, true);
    return block;
}

void* MemoryManager::ReAllocInPlace(void** slot, uint64_t size, const char* file, int line) {
    *slot = ReAlloc(*slot, size, file, line);
    return *slot;
}

void MemoryManager::Free(void* p, bool skipLock) {
    if (p == nullptr) return;
    RWLock* stripe = skipLock ? nullptr : StripeLockFor(p);
    if (stripe != nullptr) RWLock_WriteLock(stripe);
    CBucketBase* pool = FindPageOwner(p);
    if (pool == nullptr || !pool->Free(p)) ReleaseNonPoolBlock(p);
    if (stripe != nullptr) RWLock_Unlock(stripe);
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
