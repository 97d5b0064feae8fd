// After a peak the pools must shrink back: cells come from the oldest page
// that has any, so the pages the peak added empty out, and a page left empty
// for a while goes back to the system (the kernel no longer counts it
// resident) until it is needed again.
#include "MemoryTestSupport.h"
#include "Platform/CBucket.h"
#include "Platform/MemoryStats.h"
#include <sys/mman.h>
#include <cstdio>
#include <vector>

namespace {

using GiveBackTest = MemoryTest;
using Pool = CBucket<64u, 65536u, false>;
constexpr uint32_t kCells = Pool::kCellsPerPage;

// The system pages inside [start, start + bytes) that the kernel holds in
// memory.
size_t ResidentPages(const void* start, size_t bytes) {
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t first = (uintptr_t(start) + page - 1) & ~(page - 1);
    const uintptr_t end = (uintptr_t(start) + bytes) & ~(page - 1);
    std::vector<unsigned char> resident((end - first) / page);
    EXPECT_EQ(mincore(reinterpret_cast<void*>(first), end - first, resident.data()), 0);
    size_t count = 0;
    for (unsigned char flags : resident) count += flags & 1;
    return count;
}

long ResidentKilobytes() {
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr || std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) ADD_FAILURE() << "no statm";
    if (statm != nullptr) std::fclose(statm);
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Cells made page after page: the cells of page p are [p * kCells, (p + 1) * kCells).
struct Pages {
    std::vector<void*> cells;

    Pages(Pool& pool, int count) {
        for (uint32_t i = 0; i < count * kCells; ++i) cells.push_back(pool.Alloc(false));
    }
    // The lowest and highest cell address of page p, and the page of a cell
    // (-1 for none of them).
    const uint8_t* Lowest(int p) const { return static_cast<const uint8_t*>(cells[(p + 1) * kCells - 1]); }
    const uint8_t* Highest(int p) const { return static_cast<const uint8_t*>(cells[p * kCells]); }
    int PageOf(const void* cell) const {
        for (int p = 0; p * kCells < cells.size(); ++p)
            if (cell >= Lowest(p) && cell <= Highest(p)) return p;
        return -1;
    }
};

TEST_F(GiveBackTest, AfterAPeakCellsComeFromTheOldestPageWithFreeCells) {
    static Pool pool;
    Pages peak(pool, 3);
    ASSERT_EQ(peak.PageOf(peak.cells.back()), 2);
    // Everything is released but ten cells of the first page, the three pages'
    // cells taking turns, as the releases of a real heap mix their pages.
    for (uint32_t i = 0; i < kCells; ++i) {
        for (int p = 2; p >= 0; --p) {
            if (p != 0 || i >= 10) {
                EXPECT_TRUE(pool.Free(peak.cells[p * kCells + i]));
            }
        }
    }
    std::vector<void*> again;
    for (uint32_t i = 10; i < kCells; ++i) {
        again.push_back(pool.Alloc(false));
        EXPECT_EQ(peak.PageOf(again.back()), 0) << "cell " << i;
    }
    again.push_back(pool.Alloc(false));
    EXPECT_EQ(peak.PageOf(again.back()), 1) << "then the next oldest page";
    pool.CheckFreeList();
    for (void* cell : again) EXPECT_TRUE(pool.Free(cell));
    for (uint32_t i = 0; i < 10; ++i) EXPECT_TRUE(pool.Free(peak.cells[i]));
    EXPECT_EQ(pool.GetInUse(), 0);
    EXPECT_EQ(pool.GetFreeBytes(), int64_t(3) * kCells * 64);
}

TEST_F(GiveBackTest, AnEmptyPageGoesBackAfterItsWaitAndComesBackCellByCellWhenNeeded) {
    static Pool pool;
    Pages pages(pool, 2);
    const size_t pageBytes = size_t(pages.Highest(1) - pages.Lowest(1)) + 64;
    const size_t residentWhileUsed = ResidentPages(pages.Lowest(1), pageBytes);
    ASSERT_GT(residentWhileUsed, 0u);
    for (uint32_t i = kCells; i < 2 * kCells; ++i) pool.Free(pages.cells[i]);

    EXPECT_EQ(pool.Trim(Pool::kKeepEmptyTicks - 1, 8), 0) << "not before its wait";
    EXPECT_EQ(pool.Trim(Pool::kKeepEmptyTicks, 8), 1);
    int64_t made = 0, givenBack = 0;
    pool.GetPageCounts(&made, &givenBack);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(givenBack, 1);
    EXPECT_EQ(pool.GetFreeBytes(), 0) << "a given-back page holds no free cells";
    EXPECT_EQ(ResidentPages(pages.Lowest(1), pageBytes), 0u);
    EXPECT_EQ(pool.Trim(10 * Pool::kKeepEmptyTicks, 8), 0) << "the full page stays, and none is given back twice";
    pool.CheckFreeList();

    // Needed again, the page is handed out from its end as a new one is, and
    // its memory comes back cell by cell: a page refilled at once stalled the
    // thread that took it for milliseconds.
    std::vector<void*> taken;
    for (int i = 0; i < 3; ++i) taken.push_back(pool.Alloc(false));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(taken[i], pages.cells[kCells + i]) << i;
    for (size_t i = 1; i < taken.size(); ++i) pool.Free(taken[i]);
    void* cell = taken[0];
    EXPECT_LE(ResidentPages(pages.Lowest(1), pageBytes), 1u);
    pool.GetPageCounts(&made, &givenBack);
    EXPECT_EQ(givenBack, 0);
    EXPECT_EQ(pool.GetFreeBytes(), int64_t(kCells - 1) * 64);
    EXPECT_EQ(pool.Trim(20 * Pool::kKeepEmptyTicks, 8), 0) << "one live cell keeps its page";
    pool.CheckFreeList();
    pool.Free(cell);
    for (uint32_t i = 0; i < kCells; ++i) pool.Free(pages.cells[i]);
    EXPECT_EQ(pool.GetInUse(), 0);
}

// Whether the system advises a locked page away anyway (where locks are not
// in force).
bool LockedMemoryIsAdvisedAway() {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    void* probe = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (probe == MAP_FAILED) return true;
    const bool advised = mlock(probe, page) != 0 || madvise(probe, page, MADV_DONTNEED) == 0;
    munmap(probe, page);
    return advised;
}

// Locked memory cannot be advised away: the page must then stay free and
// counted as held, not be reported given back, and serve cells as before.
TEST_F(GiveBackTest, APageTheSystemRefusesStaysFreeAndCountedAsHeld) {
    static Pool pool;
    Pages pages(pool, 1);
    const size_t pageBytes = size_t(pages.Highest(0) - pages.Lowest(0)) + 64;
    // The sanitizers take mlock for a call that does nothing: the lock must
    // be seen to refuse first.
    if (mlock(pages.Lowest(0), pageBytes) != 0) GTEST_SKIP() << "memory cannot be locked here";
    if (LockedMemoryIsAdvisedAway()) {
        munlock(pages.Lowest(0), pageBytes);
        GTEST_SKIP() << "locked memory is not kept here";
    }
    for (void* cell : pages.cells) pool.Free(cell);

    EXPECT_EQ(pool.Trim(Pool::kKeepEmptyTicks, 8), 0);
    int64_t made = 0, givenBack = 0;
    pool.GetPageCounts(&made, &givenBack);
    EXPECT_EQ(givenBack, 0);
    EXPECT_EQ(pool.GetFreeBytes(), int64_t(kCells) * 64);
    pool.CheckFreeList();
    void* cell = pool.Alloc(false);
    EXPECT_EQ(pages.PageOf(cell), 0);
    pool.Free(cell);
    munlock(pages.Lowest(0), pageBytes);
    // Emptied again at the clock of the refused try, it waits once more.
    EXPECT_EQ(pool.Trim(2 * Pool::kKeepEmptyTicks - 1, 8), 0);
    EXPECT_EQ(pool.Trim(2 * Pool::kKeepEmptyTicks, 8), 1);
}

int64_t PagesOf512Pool() {
    MemoryPoolFigures pools[kMemoryPoolCount];
    MemoryManager_GetPoolFigures(pools);
    EXPECT_EQ(pools[6].cellSize, 512u);
    return pools[6].pages;
}

// The manager's pools through the frame hook, a frame at a time: a peak of
// 24 MB of 512-byte cells, all released, is mostly given back after the wait,
// and the next peak takes those pages back instead of making new ones.
TEST_F(GiveBackTest, TheFrameHookGivesBackWhatAPeakLeftEmpty) {
    constexpr int kCount = 24 * 2048;
    std::vector<void*> cells;
    for (int i = 0; i < kCount; ++i) cells.push_back(MemoryManager::Alloc(512, __FILE__, __LINE__, true));
    const long residentAtThePeak = ResidentKilobytes();
    const int64_t givenBackBefore = MemoryManager_GetPoolGivenBackBytes();
    const int64_t pages = PagesOf512Pool();
    for (void* cell : cells) MemoryManager::Free(cell);
    for (uint32_t frame = 0; frame < Pool::kKeepEmptyTicks + 16; ++frame) MemoryManager_FrameHook();
    const int64_t givenBack = MemoryManager_GetPoolGivenBackBytes();
    EXPECT_GE(givenBack - givenBackBefore, int64_t(16) << 20);
    EXPECT_LE(ResidentKilobytes(), residentAtThePeak - 16 * 1024);
    MemoryManager_CheckAllFreeLists("after giving back");
    EXPECT_EQ(MemoryManager_GetInspection().heapCorrupt, 0);

    for (void*& cell : cells) cell = MemoryManager::Alloc(512, __FILE__, __LINE__, true);
    EXPECT_EQ(PagesOf512Pool(), pages);
    EXPECT_LT(MemoryManager_GetPoolGivenBackBytes(), givenBack - (int64_t(16) << 20));
    for (void* cell : cells) MemoryManager::Free(cell);
    MemoryManager_CheckAllFreeLists("after the second peak");
}

}  // namespace
