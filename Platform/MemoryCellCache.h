#pragma once
// Per-thread caches of free pool cells. A thread takes cells from a pool and
// gives them back in batches, so that most small allocations and releases
// take no lock and touch nothing that other threads write. A cache holds a
// few dozen kilobytes per pool at most; its cells go back to their pools when
// the thread ends.
#include <atomic>
#include <cstdint>

constexpr int kCachedPoolCount = 8;

struct CellCache {
    void* head;                  // chain of free, poisoned cells, newest first
    std::atomic<int32_t> count;  // cells on the chain; the memory report reads it
};

struct ThreadCellCaches {
    CellCache caches[kCachedPoolCount];  // one per pool, in pool order
    ThreadCellCaches* next;              // the list of every thread's caches
    ThreadCellCaches* previous;
    bool listed;
    bool retired;  // the thread is ending: its releases go straight to the pools
};

// Enters a thread's caches in the list on their first use, so that the report
// counts them and they are returned when the thread ends; gives them back.
ThreadCellCaches* MemoryManager_ListThreadCaches(ThreadCellCaches* caches);
// Bytes of the free cells held in every thread's caches.
int64_t MemoryManager_CachedFreeBytes(const uint32_t (&cellSizes)[kCachedPoolCount]);
// Gives every cell of the caches back to its pool (defined with the pools).
void MemoryManager_ReturnCachedCells(ThreadCellCaches* caches);
