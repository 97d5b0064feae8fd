// The eight cell pools of the manager, the choice of pool by request size,
// and the threads' cell caches in front of the pools.
#include "Platform/CBucket.h"
#include "Platform/MemoryCellCache.h"
#include "Platform/MemoryInternals.h"
#include "Platform/MemoryManager.h"
#include <cstring>

namespace {

constinit CBucket<8u, 131072u, true> s_pool8;
constinit CBucket<16u, 262144u, true> s_pool16;
constinit CBucket<32u, 262144u, true> s_pool32;
constinit CBucket<64u, 524288u, true> s_pool64;
constinit CBucket<128u, 524288u, true> s_pool128;
constinit CBucket<256u, 1048576u, true> s_pool256;
constinit CBucket<512u, 2097152u, true> s_pool512;
constinit CBucket<16384u, 262144u, true> s_pool16384;

// Plain data with a constant initialiser: reached without a guard.
thread_local ThreadCellCaches t_caches;

// The calling thread's caches, or null once the thread has begun to end.
inline ThreadCellCaches* ThreadCaches() {
    if (t_caches.listed) [[likely]]
        return t_caches.retired ? nullptr : &t_caches;
    return MemoryManager_ListThreadCaches(&t_caches);
}

constexpr uint32_t kCellSizes[kCachedPoolCount] = {8, 16, 32, 64, 128, 256, 512, 16384};

// Cells a thread keeps per pool: up to 64 KB, at least 4, at most 128. An
// empty cache takes half of that from its pool at once, and a full one gives
// half back.
constexpr int32_t CacheLimit(uint32_t cellSize) {
    int32_t cells = int32_t(65536 / cellSize);
    return cells < 4 ? 4 : cells > 128 ? 128 : cells;
}

template <uint32_t cellSize, uint32_t pageBytes>
void* TakeCell(CBucket<cellSize, pageBytes, true>& pool, int index, uint64_t size, bool clear) {
    uint8_t* cell;
    ThreadCellCaches* caches = ThreadCaches();
    if (caches == nullptr) {
        cell = static_cast<uint8_t*>(pool.Alloc(clear));
        if (cell == nullptr) return nullptr;
    } else {
        CellCache& cache = caches->caches[index];
        int32_t count = cache.count.load(std::memory_order_relaxed);
        if (cache.head == nullptr) {
            count = pool.TakeCells(&cache.head, CacheLimit(cellSize) / 2);
            if (count == 0) return nullptr;
        }
        cell = static_cast<uint8_t*>(cache.head);
        cache.head = Memory_ReadLink(cell);
        cache.count.store(count - 1, std::memory_order_relaxed);
        Memory_Unpoison(cell, cellSize);
        if (clear) std::memset(cell, 0, cellSize);
    }
    // Only the requested bytes are open to the caller; the rest of the cell
    // stays poisoned until a resize hands it over.
    if (size < cellSize) {
        uint64_t open = size == 0 ? 1 : size;
        Memory_Poison(cell + open, cellSize - open);
    }
    return cell;
}

template <uint32_t cellSize, uint32_t pageBytes>
void ReleaseCell(CBucket<cellSize, pageBytes, true>& pool, int index, void* cell) {
    ThreadCellCaches* caches = ThreadCaches();
    if (caches == nullptr) {
        pool.Free(cell);
        return;
    }
    Memory_TouchLiveCell(cell);
    Memory_Poison(cell, cellSize);
    CellCache& cache = caches->caches[index];
    Memory_WriteLink(cell, cache.head);
    cache.head = cell;
    int32_t count = cache.count.load(std::memory_order_relaxed) + 1;
    constexpr int32_t kKept = CacheLimit(cellSize) / 2;
    if (count > CacheLimit(cellSize)) {
        // The newest cells stay; the older ones go back to the pool.
        void* lastKept = cell;
        for (int32_t i = 1; i < kKept; ++i) lastKept = Memory_ReadLink(lastKept);
        void* first = Memory_ReadLink(lastKept);
        Memory_WriteLink(lastKept, nullptr);
        pool.ReturnCells(first, count - kKept);
        count = kKept;
    }
    cache.count.store(count, std::memory_order_relaxed);
}

template <uint32_t cellSize, uint32_t pageBytes>
void ReturnCache(CBucket<cellSize, pageBytes, true>& pool, CellCache& cache) {
    if (cache.head == nullptr) return;
    pool.ReturnCells(cache.head, cache.count.load(std::memory_order_relaxed));
    cache.head = nullptr;
    cache.count.store(0, std::memory_order_relaxed);
}

}  // namespace

void* MemoryManager::AllocFromPool(uint64_t size, bool clear) {
    if (!MemoryManager_PoolsEnabled()) return nullptr;
    if (size <= 8) return TakeCell(s_pool8, 0, size, clear);
    if (size <= 16) return TakeCell(s_pool16, 1, size, clear);
    if (size <= 32) return TakeCell(s_pool32, 2, size, clear);
    if (size <= 64) return TakeCell(s_pool64, 3, size, clear);
    if (size <= 128) return TakeCell(s_pool128, 4, size, clear);
    if (size <= 256) return TakeCell(s_pool256, 5, size, clear);
    if (size <= 512) return TakeCell(s_pool512, 6, size, clear);
    if (size == 16384) return TakeCell(s_pool16384, 7, size, clear);
    return nullptr;
}

// A cell of one of the eight pools goes to the calling thread's cache; any
// other pool releases it itself.
bool MemoryManager_ReleaseCell(CBucketBase* owner, void* cell) {
    if (owner == &s_pool8) ReleaseCell(s_pool8, 0, cell);
    else if (owner == &s_pool16) ReleaseCell(s_pool16, 1, cell);
    else if (owner == &s_pool32) ReleaseCell(s_pool32, 2, cell);
    else if (owner == &s_pool64) ReleaseCell(s_pool64, 3, cell);
    else if (owner == &s_pool128) ReleaseCell(s_pool128, 4, cell);
    else if (owner == &s_pool256) ReleaseCell(s_pool256, 5, cell);
    else if (owner == &s_pool512) ReleaseCell(s_pool512, 6, cell);
    else if (owner == &s_pool16384) ReleaseCell(s_pool16384, 7, cell);
    else return owner->Free(cell);
    return true;
}

void MemoryManager_ReturnCachedCells(ThreadCellCaches* caches) {
    ReturnCache(s_pool8, caches->caches[0]);
    ReturnCache(s_pool16, caches->caches[1]);
    ReturnCache(s_pool32, caches->caches[2]);
    ReturnCache(s_pool64, caches->caches[3]);
    ReturnCache(s_pool128, caches->caches[4]);
    ReturnCache(s_pool256, caches->caches[5]);
    ReturnCache(s_pool512, caches->caches[6]);
    ReturnCache(s_pool16384, caches->caches[7]);
}

bool MemoryManager_PoolServes(uint64_t size) {
    return (size <= 512 || size == 16384) && MemoryManager_PoolsEnabled();
}

// Free cells of the pools' free lists and of every thread's cache.
int64_t MemoryManager_GetPoolFreeBytes() {
    return s_pool8.GetFreeBytes() + s_pool16.GetFreeBytes() + s_pool32.GetFreeBytes() + s_pool64.GetFreeBytes() +
           s_pool128.GetFreeBytes() + s_pool256.GetFreeBytes() + s_pool512.GetFreeBytes() +
           s_pool16384.GetFreeBytes() + MemoryManager_CachedFreeBytes(kCellSizes);
}

namespace {
template <uint32_t cellSize, uint32_t pageBytes>
MemoryPoolFigures FiguresOf(CBucket<cellSize, pageBytes, true>& pool) {
    MemoryPoolFigures figures{cellSize, pool.GetInUse(), pool.GetFreeBytes() / cellSize, 0, 0};
    pool.GetPageCounts(&figures.pages, &figures.pagesGivenBack);
    return figures;
}

template <uint32_t cellSize, uint32_t pageBytes>
int64_t GivenBackBytes(CBucket<cellSize, pageBytes, true>& pool) {
    int64_t pages = 0, givenBack = 0;
    pool.GetPageCounts(&pages, &givenBack);
    return givenBack * int64_t(CBucket<cellSize, pageBytes, true>::kPageBlockBytes);
}

// Gives back the pages of one pool that stayed empty, within what is left of
// the frame's bytes.
template <uint32_t cellSize, uint32_t pageBytes>
void TrimPool(CBucket<cellSize, pageBytes, true>& pool, uint32_t clock, int64_t* budget) {
    constexpr int64_t kPage = int64_t(CBucket<cellSize, pageBytes, true>::kPageBlockBytes);
    if (*budget < kPage) return;
    *budget -= pool.Trim(clock, int32_t(*budget / kPage)) * kPage;
}
}  // namespace

void MemoryManager_GetPoolFigures(MemoryPoolFigures (&out)[kMemoryPoolCount]) {
    out[0] = FiguresOf(s_pool8);
    out[1] = FiguresOf(s_pool16);
    out[2] = FiguresOf(s_pool32);
    out[3] = FiguresOf(s_pool64);
    out[4] = FiguresOf(s_pool128);
    out[5] = FiguresOf(s_pool256);
    out[6] = FiguresOf(s_pool512);
    out[7] = FiguresOf(s_pool16384);
}

void MemoryManager_CheckAllFreeLists(const char* tag) {
    MemoryManager_BeginFreeListCheck(tag);
    CBucketBase* pools[] = {&s_pool8, &s_pool16, &s_pool32, &s_pool64, &s_pool128, &s_pool256, &s_pool512, &s_pool16384};
    for (CBucketBase* pool : pools) {
        MemoryManager_SetCheckedCellSize(pool->GetCellSize());
        pool->CheckFreeList();
    }
}

int64_t MemoryManager_GetPoolGivenBackBytes() {
    return GivenBackBytes(s_pool8) + GivenBackBytes(s_pool16) + GivenBackBytes(s_pool32) + GivenBackBytes(s_pool64) +
           GivenBackBytes(s_pool128) + GivenBackBytes(s_pool256) + GivenBackBytes(s_pool512) +
           GivenBackBytes(s_pool16384);
}

// A page of the largest pool a call at most (2 MB): advising memory away
// costs the system about 0.6 us a system page (1.3 ms for 8 MB, measured),
// and a frame must stay short.
void MemoryManager_TrimPools(uint32_t clock) {
    int64_t budget = int64_t(decltype(s_pool512)::kPageBlockBytes);
    TrimPool(s_pool512, clock, &budget);
    TrimPool(s_pool256, clock, &budget);
    TrimPool(s_pool128, clock, &budget);
    TrimPool(s_pool64, clock, &budget);
    TrimPool(s_pool32, clock, &budget);
    TrimPool(s_pool16, clock, &budget);
    TrimPool(s_pool8, clock, &budget);
    TrimPool(s_pool16384, clock, &budget);
}
