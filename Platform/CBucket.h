#pragma once
// A pool of equal cells carved from large pages. Registered pools belong to the
// memory manager: their pages are large blocks entered in the page registry, so
// any release finds its pool by address. Standalone pools (registered = false)
// take zero-filled pages from the manager, unregistered, and check on release that a cell is theirs.
#include "Platform/MemoryManager.h"
#include "Platform/MemorySanitizer.h"
#include "Platform/RWLock.h"
#include <cstring>

class CBucketBase {
public:
    virtual void CheckFreeList() = 0;
    virtual uint32_t GetCellSize() = 0;
    virtual bool Free(void* cell) = 0;
};

// Every page starts with this header; the bytes behind it hold the cells.
struct CBucketPage {
    CBucketPage* next;
    CBucketBase* owner;
};
constexpr size_t kBucketPageHeaderBytes = 16;
static_assert(sizeof(CBucketPage) == kBucketPageHeaderBytes);

// Hooks of the free-list check (Platform/MemoryInspection.cpp).
void MemoryManager_CountVerifiedCell();
[[noreturn]] void MemoryManager_StopOnCorruption(int pageBytes, int cellSize);

template <uint32_t cellSize, uint32_t pageBytes, bool registered>
class CBucket : public CBucketBase {
    static_assert(cellSize >= sizeof(void*) && (cellSize & (cellSize - 1)) == 0,
                  "cells hold a link and are aligned to their size");
    static_assert(pageBytes / cellSize >= 2, "a page holds at least one cell");

public:
    static constexpr uint32_t kCellsPerPage = pageBytes / cellSize - 1;
    static constexpr size_t kPageBlockBytes = size_t(pageBytes) + cellSize + kBucketPageHeaderBytes;

    constexpr CBucket() = default;

    // A cell of cellSize bytes (all zero when clear is set), or null when no
    // page could be made.
    void* Alloc(bool clear) {
        RWLock_WriteLock(&lock);
        if (freeList == nullptr && !AddPage()) {
            RWLock_Unlock(&lock);
            // Reported without the lock: the report reads every pool's count.
            MemoryManager::ReportAllocationFailure(kPageBlockBytes);
            return nullptr;
        }
        void* cell = freeList;
        freeList = Memory_ReadLink(cell);
        --freeCount;
        ++inUse;
        RWLock_Unlock(&lock);
        Memory_Unpoison(cell, cellSize);
        if (clear) std::memset(cell, 0, cellSize);
        return cell;
    }

    // Detaches up to wanted cells from the head of the free list, in free-list
    // order, as a chain ending in null, for a thread's cell cache; a page is
    // made only when the list is empty. Gives the count, 0 when no page could
    // be made. The cells stay poisoned and count as in use from here on.
    int32_t TakeCells(void** chain, int32_t wanted) {
        RWLock_WriteLock(&lock);
        if (freeList == nullptr && !AddPage()) {
            RWLock_Unlock(&lock);
            MemoryManager::ReportAllocationFailure(kPageBlockBytes);
            return 0;
        }
        void* last = freeList;
        int32_t count = 1;
        for (void* next = Memory_ReadLink(last); count < wanted && next != nullptr; next = Memory_ReadLink(last)) {
            last = next;
            ++count;
        }
        *chain = freeList;
        freeList = Memory_ReadLink(last);
        Memory_WriteLink(last, nullptr);
        freeCount -= count;
        inUse += count;
        RWLock_Unlock(&lock);
        return count;
    }

    // Puts back a chain of count poisoned cells, first to last, from a
    // thread's cell cache.
    void ReturnCells(void* first, void* last, int32_t count) {
        RWLock_WriteLock(&lock);
        Memory_WriteLink(last, freeList);
        freeList = first;
        freeCount += count;
        inUse -= count;
        RWLock_Unlock(&lock);
    }

    void CheckFreeList() override {
        RWLock_WriteLock(&lock);
        if (freeList != nullptr && pages == nullptr) MemoryManager_StopOnCorruption(pageBytes, cellSize);
        for (void* cell = freeList; cell != nullptr; cell = Memory_ReadLink(cell)) {
            if (!InCellArea(cell)) MemoryManager_StopOnCorruption(pageBytes, cellSize);
            MemoryManager_CountVerifiedCell();
        }
        RWLock_Unlock(&lock);
    }

    uint32_t GetCellSize() override { return cellSize; }

    bool Free(void* cell) override {
        RWLock_WriteLock(&lock);
        if (!registered && !InCellArea(cell)) {
            RWLock_Unlock(&lock);
            return false;
        }
        Memory_TouchLiveCell(cell);
        // Poisoned before it is pushed, so that a thread taking it at once
        // cannot have its fresh cell poisoned behind its back.
        Memory_Poison(cell, cellSize);
        Memory_WriteLink(cell, freeList);
        freeList = cell;
        ++freeCount;
        --inUse;
        RWLock_Unlock(&lock);
        return true;
    }

    int64_t GetFreeBytes() {
        RWLock_WriteLock(&lock);
        int64_t bytes = int64_t(freeCount) * cellSize;
        RWLock_Unlock(&lock);
        return bytes;
    }

    int32_t GetInUse() {
        RWLock_WriteLock(&lock);
        int32_t cells = inUse;
        RWLock_Unlock(&lock);
        return cells;
    }

private:
    // Makes one page and puts all its cells on the free list; the pool lock is
    // held. A registered pool's page is a large block entered in the registry;
    // a standalone pool's page is zero-filled like one from operator new.
    bool AddPage() {
        uint8_t* block = static_cast<uint8_t*>(MemoryManager::AllocRaw(kPageBlockBytes, !registered));
        if (block == nullptr) return false;
        CBucketPage* page = reinterpret_cast<CBucketPage*>(block);
        page->owner = this;
        if (registered && !MemoryManager::RegisterPage(block, block + kPageBlockBytes - 1)) {
            MemoryManager::Free(block, true);
            return false;
        }
        std::memset(block + kBucketPageHeaderBytes, 0x78, kPageBlockBytes - kBucketPageHeaderBytes);
        Memory_Poison(block + kBucketPageHeaderBytes, kPageBlockBytes - kBucketPageHeaderBytes);

        // The first cell is the first multiple of cellSize past the header.
        // Each cell links to the one before it, so the page is handed out from
        // its end towards its start.
        uintptr_t first = (reinterpret_cast<uintptr_t>(block) + kBucketPageHeaderBytes + cellSize) & ~uintptr_t(cellSize - 1);
        uint8_t* cell = reinterpret_cast<uint8_t*>(first);
        Memory_WriteLink(cell, freeList);
        for (uint32_t i = 1; i < kCellsPerPage; ++i) {
            Memory_WriteLink(cell + cellSize, cell);
            cell += cellSize;
        }
        freeList = cell;
        freeCount += int32_t(kCellsPerPage);

        page->next = pages;
        pages = page;
        return true;
    }

    bool InCellArea(const void* cell) const {
        const uint8_t* address = static_cast<const uint8_t*>(cell);
        for (const CBucketPage* page = pages; page != nullptr; page = page->next) {
            const uint8_t* start = reinterpret_cast<const uint8_t*>(page) + kBucketPageHeaderBytes;
            if (address >= start && address < start + pageBytes) return true;
        }
        return false;
    }

    CBucketPage* pages = nullptr;
    void* freeList = nullptr;
    int32_t inUse = 0;
    int32_t freeCount = 0;
    RWLock lock = QX_RWLOCK_INITIALIZER;
};
