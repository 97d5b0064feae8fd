// Member cells: a free list in front of a bucket that carves 16-byte cells
// out of 1 MB pages. Only the main thread takes and returns cells; the
// collector's thread chains its freed cells on its deferred list instead.
// The main thread reserves the bucket's cells a run at a time, so that the
// bucket's lock is taken once per run rather than once per cell.
#include "Files/Instance/RValueCell.h"

#include "Files/Code/DeferredFreeList.h"
#include "Files/Code/RValue.h"
#include "Platform/MemoryManager.h"
#include "Platform/Mutex.h"

namespace {
constexpr uint32_t PAGE_BYTES = 1048576;
constexpr uint32_t CELLS_PER_PAGE = PAGE_BYTES / sizeof(RValue);
constexpr uint32_t CELLS_PER_RUN = 64;
static_assert(CELLS_PER_PAGE % CELLS_PER_RUN == 0, "runs never cross a page");

struct CellBucket {
    uint8_t** pages = nullptr;
    uint32_t pageCount = 0;
    uint32_t pageCapacity = 0;
    uint32_t nextInPage = CELLS_PER_PAGE;  // no page yet
    uint64_t handedOut = 0;  // reserved runs included
};

CellBucket g_bucket;
RValue* g_freeList = nullptr;
uint32_t g_freeCount = 0;
// The run of reserved cells not handed out yet.
RValue* g_runNext = nullptr;
RValue* g_runEnd = nullptr;

Mutex& BucketMutex() {
    static Mutex* mutex = new Mutex("RValueCellBucket");
    return *mutex;
}

// Reserves the next run of the bucket's cells; false when no page could be made.
bool ReserveRun() {
    BucketMutex().Lock();
    CellBucket& b = g_bucket;
    if (b.nextInPage == CELLS_PER_PAGE) {
        if (b.pageCount == b.pageCapacity) {
            uint32_t capacity = b.pageCapacity ? b.pageCapacity * 2 : 4;
            auto** pages = static_cast<uint8_t**>(
                MemoryManager::ReAlloc(b.pages, sizeof(uint8_t*) * capacity, __FILE__, __LINE__));
            if (!pages) {
                BucketMutex().Unlock();
                return false;
            }
            b.pages = pages;
            b.pageCapacity = capacity;
        }
        uint8_t* page = static_cast<uint8_t*>(MemoryManager::Alloc(PAGE_BYTES, __FILE__, __LINE__, false));
        if (!page) {
            BucketMutex().Unlock();
            return false;
        }
        b.pages[b.pageCount++] = page;
        b.nextInPage = 0;
    }
    g_runNext = reinterpret_cast<RValue*>(b.pages[b.pageCount - 1]) + b.nextInPage;
    g_runEnd = g_runNext + CELLS_PER_RUN;
    b.nextInPage += CELLS_PER_RUN;
    b.handedOut += CELLS_PER_RUN;
    BucketMutex().Unlock();
    return true;
}

RValue* BucketTake() {
    if (g_runNext == g_runEnd && !ReserveRun()) return nullptr;
    return g_runNext++;
}
}  // namespace

RValue* RValueCell_Alloc() {
    if (g_freeList) {
        RValue* cell = g_freeList;
        g_freeList = static_cast<RValue*>(cell->ptr);
        --g_freeCount;
        return cell;
    }
    return BucketTake();
}

void RValueCell_Free(RValue* cell, DeferredFreeList* list) {
    if (list) {
        list->PushFreeCell(cell);
        return;
    }
    cell->ptr = g_freeList;
    g_freeList = cell;
    ++g_freeCount;
}

void RValueCell_SpliceFreeChain(RValue* head, RValue* tail, uint32_t count) {
    if (!head) return;
    tail->ptr = g_freeList;
    g_freeList = head;
    g_freeCount += count;
}

uint32_t RValueCell_FreeCount() { return g_freeCount; }

uint64_t RValueCell_BytesInUse() {
    BucketMutex().Lock();
    uint64_t inBucket = g_bucket.handedOut;
    BucketMutex().Unlock();
    return (inBucket + g_freeCount) * sizeof(RValue);
}
