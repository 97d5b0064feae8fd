// The eight cell pools of the manager and the choice of pool by request size.
#include "Platform/CBucket.h"
#include "Platform/MemoryInternals.h"
#include "Platform/MemoryManager.h"

namespace {

constinit CBucket<8u, 131072u, true> s_pool8;
constinit CBucket<16u, 262144u, true> s_pool16;
constinit CBucket<32u, 262144u, true> s_pool32;
constinit CBucket<64u, 524288u, true> s_pool64;
constinit CBucket<128u, 524288u, true> s_pool128;
constinit CBucket<256u, 1048576u, true> s_pool256;
constinit CBucket<512u, 2097152u, true> s_pool512;
constinit CBucket<16384u, 262144u, true> s_pool16384;

template <uint32_t cellSize, uint32_t pageBytes>
void* TakeCell(CBucket<cellSize, pageBytes, true>& pool, uint64_t size, bool clear) {
    uint8_t* cell = static_cast<uint8_t*>(pool.Alloc(clear));
    // Only the requested bytes are open to the caller; the rest of the cell
    // stays poisoned until a resize hands it over.
    if (cell != nullptr && size < cellSize) {
        uint64_t open = size == 0 ? 1 : size;
        Memory_Poison(cell + open, cellSize - open);
    }
    return cell;
}

}  // namespace

void* MemoryManager::AllocFromPool(uint64_t size, bool clear) {
    if (!MemoryManager_EnsurePageRegistry()) return nullptr;
    if (size <= 8) return TakeCell(s_pool8, size, clear);
    if (size <= 16) return TakeCell(s_pool16, size, clear);
    if (size <= 32) return TakeCell(s_pool32, size, clear);
    if (size <= 64) return TakeCell(s_pool64, size, clear);
    if (size <= 128) return TakeCell(s_pool128, size, clear);
    if (size <= 256) return TakeCell(s_pool256, size, clear);
    if (size <= 512) return TakeCell(s_pool512, size, clear);
    if (size == 16384) return TakeCell(s_pool16384, size, clear);
    return nullptr;
}

bool MemoryManager_PoolServes(uint64_t size) {
    return (size <= 512 || size == 16384) && MemoryManager_EnsurePageRegistry();
}

int64_t MemoryManager_GetPoolFreeBytes() {
    return s_pool8.GetFreeBytes() + s_pool16.GetFreeBytes() + s_pool32.GetFreeBytes() + s_pool64.GetFreeBytes() +
           s_pool128.GetFreeBytes() + s_pool256.GetFreeBytes() + s_pool512.GetFreeBytes() +
           s_pool16384.GetFreeBytes();
}

void MemoryManager_CheckAllFreeLists(const char* tag) {
    MemoryManager_BeginFreeListCheck(tag);
    CBucketBase* pools[] = {&s_pool8, &s_pool16, &s_pool32, &s_pool64, &s_pool128, &s_pool256, &s_pool512, &s_pool16384};
    for (CBucketBase* pool : pools) {
        MemoryManager_SetCheckedCellSize(pool->GetCellSize());
        pool->CheckFreeList();
    }
}
