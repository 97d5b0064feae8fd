#pragma once
// A pool of equal cells carved from large pages. Registered pools belong to the
// memory manager: their pages are large blocks entered in the page registry, so
// any release finds its pool by address. Standalone pools (registered = false)
// take zero-filled pages from the manager, unregistered, and check on release that a cell is theirs.
//
// Each page keeps its own free list, and cells are handed out from the oldest
// page that has any, so live cells gather in the old pages and the newer ones
// empty out after a peak. A page left wholly free for a while can be given
// back to the system (Trim): its memory is advised away while the page stays
// registered. When it is needed again its cells are handed out afresh from its
// end, one at a time, so that the system's memory comes back as the cells are
// used instead of all at once (a refilled 2 MB page took milliseconds).
#include "Platform/MemoryManager.h"
#include "Platform/MemorySanitizer.h"
#include "Platform/RWLock.h"
#include <cstdlib>
#include <initializer_list>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

class CBucketBase {
public:
    virtual void CheckFreeList() = 0;
    virtual uint32_t GetCellSize() = 0;
    virtual bool Free(void* cell) = 0;
};

// Every page starts with this header; the bytes behind it hold the cells. All
// but owner are guarded by the pool's lock.
struct CBucketPage {
    void* freeList;        // this page's free cells, poisoned
    CBucketBase* owner;    // read by the page registry
    uint32_t listed;       // free cells: those on freeList and those never carved
    uint32_t carved;       // cells carved from the page's end; the rest were never handed out
    uint32_t index;        // place in the pool's table: the order pages were made in
    uint32_t emptySince;   // the trim clock when the last cell came back
    bool givenBack;        // the cells' memory went back to the system; none is free
};
constexpr size_t kBucketPageHeaderBytes = 64;
static_assert(sizeof(CBucketPage) <= kBucketPageHeaderBytes);

// Hooks of the free-list check (Platform/MemoryInspection.cpp).
void MemoryManager_CountVerifiedCell();
[[noreturn]] void MemoryManager_StopOnCorruption(int pageBytes, int cellSize);
// The page of a registered pool that holds address, or null (the page registry).
CBucketPage* MemoryManager_FindPoolPage(const void* address);

template <uint32_t cellSize, uint32_t pageBytes, bool registered>
class CBucket : public CBucketBase {
    static_assert(cellSize >= sizeof(void*) && (cellSize & (cellSize - 1)) == 0,
                  "cells hold a link and are aligned to their size");
    static_assert(pageBytes / cellSize >= 2, "a page holds at least one cell");

public:
    static constexpr uint32_t kCellsPerPage = pageBytes / cellSize - 1;
    static constexpr size_t kPageBlockBytes = size_t(pageBytes) + cellSize + kBucketPageHeaderBytes;
    // Trim clock ticks (frames: ten seconds at 60 a second) a wholly free
    // page is kept before it may be given back. Demand that comes back within
    // seconds (a collector thread that lags now and then, a room's bursts)
    // keeps its pages: with two seconds they went back and were refilled
    // again and again, each time paying the page faults.
    static constexpr uint32_t kKeepEmptyTicks = 600;

    constexpr CBucket() = default;

    // A cell of cellSize bytes (all zero when clear is set), or null when no
    // page could be made.
    void* Alloc(bool clear) {
        void* cell = nullptr;
        if (TakeCells(&cell, 1) == 0) return nullptr;
        Memory_Unpoison(cell, cellSize);
        if (clear) std::memset(cell, 0, cellSize);
        return cell;
    }

    // Detaches up to wanted free cells, the oldest pages' first, as a chain
    // ending in null, for a thread's cell cache; a page is made only when no
    // page has a free cell. Gives the count, 0 when no page could be made. The
    // cells stay poisoned and count as in use from here on.
    int32_t TakeCells(void** chain, int32_t wanted) {
        RWLock_WriteLock(&lock);
        void* head = nullptr;
        void* tail = nullptr;
        int32_t count = 0;
        while (count < wanted) {
            CBucketPage* page = OldestPageWithCells();
            if (page == nullptr) {
                if (count > 0) break;
                if (!AddPage()) {
                    RWLock_Unlock(&lock);
                    // Reported without the lock: the report reads every pool's count.
                    MemoryManager::ReportAllocationFailure(kPageBlockBytes);
                    return 0;
                }
                continue;
            }
            if (page->givenBack) TakeBack(page);
            if (page->listed == kCellsPerPage) ClearBit(wholeFree, page->index);
            const int32_t taken = wanted - count < int32_t(page->listed) ? wanted - count : int32_t(page->listed);
            for (int32_t i = 0; i < taken; ++i) {
                void* cell = page->freeList;
                if (cell != nullptr) page->freeList = Memory_ReadLink(cell);
                else cell = FirstCell(page) + size_t(kCellsPerPage - 1 - page->carved++) * cellSize;
                if (tail != nullptr) Memory_WriteLink(tail, cell);
                else head = cell;
                tail = cell;
            }
            page->listed -= uint32_t(taken);
            if (page->listed == 0) ClearBit(withCells, page->index);
            count += taken;
        }
        Memory_WriteLink(tail, nullptr);
        freeCount -= count;
        inUse += count;
        RWLock_Unlock(&lock);
        *chain = head;
        return count;
    }

    // Puts back a chain of count poisoned cells, from a thread's cell cache:
    // each to its own page.
    void ReturnCells(void* first, int32_t count) {
        RWLock_WriteLock(&lock);
        CBucketPage* page = nullptr;
        void* cell = first;
        for (int32_t i = 0; i < count; ++i) {
            void* next = Memory_ReadLink(cell);
            if (page == nullptr || !InPageBlock(page, cell)) page = PageOf(cell);
            if (page == nullptr) MemoryManager_StopOnCorruption(pageBytes, cellSize);
            ListCell(page, cell);
            cell = next;
        }
        freeCount += count;
        inUse -= count;
        RWLock_Unlock(&lock);
    }

    void CheckFreeList() override {
        RWLock_WriteLock(&lock);
        int64_t listedCells = 0;
        for (uint32_t i = 0; i < pageCount; ++i) {
            const CBucketPage* page = table[i];
            if (page->givenBack && (page->freeList != nullptr || page->listed != 0))
                MemoryManager_StopOnCorruption(pageBytes, cellSize);
            if (page->carved > kCellsPerPage) MemoryManager_StopOnCorruption(pageBytes, cellSize);
            uint32_t seen = kCellsPerPage - page->carved;
            if (page->givenBack) seen = 0;
            for (void* cell = page->freeList; cell != nullptr; cell = Memory_ReadLink(cell)) {
                if (!IsCellOf(page, cell) || ++seen > page->listed) MemoryManager_StopOnCorruption(pageBytes, cellSize);
                MemoryManager_CountVerifiedCell();
            }
            if (seen != page->listed) MemoryManager_StopOnCorruption(pageBytes, cellSize);
            listedCells += seen;
        }
        if (listedCells != freeCount) MemoryManager_StopOnCorruption(pageBytes, cellSize);
        RWLock_Unlock(&lock);
    }

    uint32_t GetCellSize() override { return cellSize; }

    bool Free(void* cell) override {
        CBucketPage* page = registered ? MemoryManager_FindPoolPage(cell) : nullptr;
        RWLock_WriteLock(&lock);
        if (!registered) page = FindOwnPage(cell);
        if (page == nullptr || !IsCellOf(page, cell)) {
            RWLock_Unlock(&lock);
            return false;
        }
        Memory_TouchLiveCell(cell);
        // Poisoned before it is listed, so that a thread taking it at once
        // cannot have its fresh cell poisoned behind its back.
        Memory_Poison(cell, cellSize);
        ListCell(page, cell);
        ++freeCount;
        --inUse;
        RWLock_Unlock(&lock);
        return true;
    }

    // Gives back to the system up to most pages that have been wholly free
    // for kKeepEmptyTicks ticks of clock, the newest first; the pages stay
    // the pool's. Gives the count of pages the system took. The system calls
    // run without the lock, the pages meanwhile out of reach: nothing of
    // theirs is in use or listed. A page the system refuses (locked memory)
    // stays free and counted as held, and is tried again after its wait.
    int32_t Trim(uint32_t clock, int32_t most) {
        CBucketPage* chosen[8];
        if (most > 8) most = 8;
        int32_t count = 0;
        RWLock_WriteLock(&lock);
        trimClock = clock;
        for (uint32_t word = WordCount(); word-- > 0 && count < most;) {
            for (uint64_t bits = wholeFree[word]; bits != 0 && count < most;) {
                const int bit = 63 - __builtin_clzll(bits);
                bits &= ~(uint64_t(1) << bit);
                CBucketPage* page = table[word * 64 + bit];
                if (clock - page->emptySince < kKeepEmptyTicks) continue;
                ClearBit(wholeFree, page->index);
                ClearBit(withCells, page->index);
                page->givenBack = true;
                page->freeList = nullptr;
                page->listed = 0;
                page->carved = 0;
                freeCount -= int32_t(kCellsPerPage);
                ++givenBackPages;
                chosen[count++] = page;
            }
        }
        RWLock_Unlock(&lock);
        if (count == 0) return 0;
        bool advised[8];
        for (int32_t i = 0; i < count; ++i) advised[i] = AdviseAway(chosen[i]);
        int32_t givenBack = 0;
        RWLock_WriteLock(&lock);
        for (int32_t i = 0; i < count; ++i) {
            if (advised[i]) ++givenBack;
            else TakeBack(chosen[i]);
            SetBit(withCells, chosen[i]->index);
        }
        RWLock_Unlock(&lock);
        return givenBack;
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

    // Pages made, and those of them whose memory is given back at present.
    void GetPageCounts(int64_t* pages, int64_t* givenBack) {
        RWLock_WriteLock(&lock);
        *pages = pageCount;
        *givenBack = givenBackPages;
        RWLock_Unlock(&lock);
    }

private:
    // The first cell is the first multiple of cellSize past the header.
    static uint8_t* FirstCell(const CBucketPage* page) {
        uintptr_t start = reinterpret_cast<uintptr_t>(page) + kBucketPageHeaderBytes + cellSize;
        return reinterpret_cast<uint8_t*>(start & ~uintptr_t(cellSize - 1));
    }

    static bool InPageBlock(const CBucketPage* page, const void* cell) {
        return uintptr_t(cell) - uintptr_t(page) < kPageBlockBytes;
    }

    static bool IsCellOf(const CBucketPage* page, const void* cell) {
        const uintptr_t offset = uintptr_t(cell) - uintptr_t(FirstCell(page));
        return offset < uintptr_t(kCellsPerPage) * cellSize && offset % cellSize == 0;
    }

    // Links every cell of the page, each to the one before it, so that the
    // page is handed out from its end towards its start.
    static void LinkCells(CBucketPage* page) {
        uint8_t* cell = FirstCell(page);
        Memory_WriteLink(cell, nullptr);
        for (uint32_t i = 1; i < kCellsPerPage; ++i) {
            Memory_WriteLink(cell + cellSize, cell);
            cell += cellSize;
        }
        page->freeList = cell;
        page->listed = kCellsPerPage;
        page->carved = kCellsPerPage;
    }

    // Fills the bytes behind the header with the fill pattern and poisons them.
    static void FillCellArea(CBucketPage* page) {
        uint8_t* area = reinterpret_cast<uint8_t*>(page) + kBucketPageHeaderBytes;
        const size_t bytes = kPageBlockBytes - kBucketPageHeaderBytes;
        Memory_Unpoison(area, bytes);
        std::memset(area, 0x78, bytes);
        Memory_Poison(area, bytes);
    }

    // The whole system pages inside the cell area go back to the system; they
    // read as zero until written again. False when the system refused.
    static bool AdviseAway(CBucketPage* page) {
        static const uintptr_t systemPage = uintptr_t(sysconf(_SC_PAGESIZE));
        const uintptr_t start = (reinterpret_cast<uintptr_t>(page) + kBucketPageHeaderBytes + systemPage - 1) &
                                ~(systemPage - 1);
        const uintptr_t end = (reinterpret_cast<uintptr_t>(page) + kPageBlockBytes) & ~(systemPage - 1);
        return end > start && madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED) == 0;
    }

    // A given-back page made ready again: every cell free, none carved yet.
    // Its bytes read as zero (or as they were, where the system kept them)
    // and are still poisoned.
    void TakeBack(CBucketPage* page) {
        page->listed = kCellsPerPage;
        page->givenBack = false;
        page->emptySince = trimClock;
        SetBit(wholeFree, page->index);
        freeCount += int32_t(kCellsPerPage);
        --givenBackPages;
    }

    void ListCell(CBucketPage* page, void* cell) {
        Memory_WriteLink(cell, page->freeList);
        page->freeList = cell;
        if (page->listed++ == 0) SetBit(withCells, page->index);
        if (page->listed == kCellsPerPage) {
            page->emptySince = trimClock;
            SetBit(wholeFree, page->index);
        }
    }

    CBucketPage* PageOf(const void* cell) const {
        if constexpr (registered) return MemoryManager_FindPoolPage(cell);
        else return FindOwnPage(cell);
    }

    CBucketPage* FindOwnPage(const void* cell) const {
        for (uint32_t i = 0; i < pageCount; ++i)
            if (InPageBlock(table[i], cell)) return table[i];
        return nullptr;
    }

    CBucketPage* OldestPageWithCells() const {
        for (uint32_t word = 0; word < WordCount(); ++word)
            if (withCells[word] != 0) return table[word * 64 + uint32_t(__builtin_ctzll(withCells[word]))];
        return nullptr;
    }

    uint32_t WordCount() const { return (pageCount + 63) / 64; }
    static void SetBit(uint64_t* bits, uint32_t index) { bits[index / 64] |= uint64_t(1) << (index % 64); }
    static void ClearBit(uint64_t* bits, uint32_t index) { bits[index / 64] &= ~(uint64_t(1) << (index % 64)); }

    // Room in the table and its bit sets for one page more. They live in
    // system memory, so that growing them never re-enters the pools.
    bool MakeTableRoom() {
        if (pageCount < tableCapacity) return true;
        const uint32_t capacity = tableCapacity == 0 ? 64 : tableCapacity * 2;
        auto* pages = static_cast<CBucketPage**>(std::realloc(table, capacity * sizeof(CBucketPage*)));
        if (pages == nullptr) return false;
        table = pages;
        for (uint64_t** bits : {&withCells, &wholeFree}) {
            auto* grown = static_cast<uint64_t*>(std::realloc(*bits, capacity / 64 * sizeof(uint64_t)));
            if (grown == nullptr) return false;
            std::memset(grown + tableCapacity / 64, 0, (capacity - tableCapacity) / 64 * sizeof(uint64_t));
            *bits = grown;
        }
        tableCapacity = capacity;
        return true;
    }

    // Makes one page with every cell free; the pool lock is held. A
    // registered pool's page is a large block entered in the registry; a
    // standalone pool's page is zero-filled like one from operator new.
    bool AddPage() {
        if (!MakeTableRoom()) return false;
        uint8_t* block = static_cast<uint8_t*>(MemoryManager::AllocRaw(kPageBlockBytes, !registered));
        if (block == nullptr) return false;
        CBucketPage* page = reinterpret_cast<CBucketPage*>(block);
        *page = CBucketPage{nullptr, this, 0, 0, pageCount, trimClock, false};
        if (registered && !MemoryManager::RegisterPage(block, block + kPageBlockBytes - 1)) {
            MemoryManager::Free(block, true);
            return false;
        }
        FillCellArea(page);
        LinkCells(page);
        table[pageCount++] = page;
        SetBit(withCells, page->index);
        SetBit(wholeFree, page->index);
        freeCount += int32_t(kCellsPerPage);
        return true;
    }

    CBucketPage** table = nullptr;
    uint64_t* withCells = nullptr;  // pages with a listed cell or given back
    uint64_t* wholeFree = nullptr;  // pages in memory with every cell listed
    uint32_t pageCount = 0;
    uint32_t tableCapacity = 0;
    uint32_t trimClock = 0;
    int32_t givenBackPages = 0;
    int32_t inUse = 0;
    int32_t freeCount = 0;
    RWLock lock = QX_RWLOCK_INITIALIZER;
};
