/*
 * Checks how the memory manager serves small requests from pools of fixed-size cells and other
 * requests as large blocks. The fixture calls MemoryManager::Init before each test, and the tests
 * then allocate, resize and release through the manager and ask it which pool a pointer belongs
 * to. Later tests build their own CBucket with 4096-byte pages to look at page layout, ownership
 * and the free list directly. The manager's pools are shared by the tests, so statistics are
 * compared as before and after values.
 */
#include "MemoryTestSupport.h"
#include "Platform/CBucket.h"
#include "Platform/MemoryStats.h"
#include <cstring>
#include <vector>

namespace {

void* Alloc(uint64_t size, bool clear = false) { return MemoryManager::Alloc(size, __FILE__, __LINE__, clear); }

using PoolTest = MemoryTest;

TEST_F(PoolTest, RequestSizesPickTheirPoolOrALargeBlock) {
    struct Case {
        uint64_t size;
        uint32_t cellSize;  // 0: a large block
    };
    // Sizes up to 512 round up to the next power of two from 8, so 17 takes a 32-byte cell. Above
    // 512 just the exact size 16384 has a pool; its neighbours 16383 and 16385 become large
    // blocks.
    const Case cases[] = {{1, 8},      {8, 8},     {9, 16},      {16, 16},    {17, 32},    {32, 32},
                          {33, 64},    {64, 64},   {65, 128},    {128, 128},  {129, 256},  {256, 256},
                          {257, 512},  {512, 512}, {16384, 16384}, {513, 0},  {16383, 0},  {16385, 0}};
    for (const Case& c : cases) {
        void* p = Alloc(c.size);
        ASSERT_NE(p, nullptr) << c.size;
        EXPECT_EQ(MemoryManager::GetPoolCellSize(p), c.cellSize) << c.size;
        // IsAllocated answers for large blocks, so it must be false for a pool cell.
        EXPECT_EQ(MemoryManager::IsAllocated(p), c.cellSize == 0) << c.size;
        if (c.cellSize != 0) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.cellSize, 0u) << "cell aligned to its size";
        }
        std::memset(p, 0xAB, c.size);
        MemoryManager::Free(p);
    }
}

TEST_F(PoolTest, ReleasedCellIsReusedFirstAndClearedOverItsWholeSize) {
    char* first = static_cast<char*>(Alloc(24));
    std::memset(first, 0x55, 24);
    MemoryManager::Free(first);
    // Both 24 and 20 fall in the range 17 to 32, so they share the 32-byte pool and the cell
    // released last comes back first.
    char* again = static_cast<char*>(Alloc(20, true));
    EXPECT_EQ(again, first);
    // A cleared cell is zero over the full 32 bytes, not only the 20 asked for.
    MemoryManager::Free(again);
    // Asking for all 32 bytes makes the whole cell readable, since the unrequested tail of a cell
    // is poisoned in sanitizer builds.
    char* whole = static_cast<char*>(Alloc(32, true));
    EXPECT_EQ(whole, first);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(whole[i], 0) << i;
    MemoryManager::Free(whole);
}

TEST_F(PoolTest, CellsDoNotChangeLargeBlockStatistics) {
    void* warm = Alloc(48);  // makes sure the 64-byte pool has a page
    std::vector<void*> cells;
    // Reserving ahead of the first snapshot keeps the vector from allocating between the two.
    cells.reserve(100);
    MemoryStats before = MemoryManager_GetStats();
    for (int i = 0; i < 100; ++i) cells.push_back(Alloc(48));
    for (void* cell : cells) MemoryManager::Free(cell);
    MemoryStats after = MemoryManager_GetStats();
    EXPECT_EQ(after.totalUsed, before.totalUsed);
    EXPECT_EQ(after.blockCount, before.blockCount);
    MemoryManager::Free(warm);
}

TEST_F(PoolTest, ResizeOfACell) {
    char* p = static_cast<char*>(Alloc(10));
    std::memcpy(p, "0123456789", 10);
    // Same cell size: the very block comes back, now owning all 16 bytes.
    EXPECT_EQ(MemoryManager::ReAlloc(p, 16, __FILE__, __LINE__), p);
    // Byte 15 lies outside the first request for 10 bytes and is writable only because of the
    // resize to 16.
    p[15] = 'x';
    // Any other size moves the data, even into the same pool.
    char* moved = static_cast<char*>(MemoryManager::ReAlloc(p, 12, __FILE__, __LINE__));
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, p);
    EXPECT_EQ(MemoryManager::GetPoolCellSize(moved), 16u);
    EXPECT_EQ(std::memcmp(moved, "0123456789", 10), 0);
    char* large = static_cast<char*>(MemoryManager::ReAlloc(moved, 2000, __FILE__, __LINE__));
    EXPECT_EQ(std::memcmp(large, "0123456789", 10), 0);
    EXPECT_TRUE(MemoryManager::IsAllocated(large));
    // A resize to 0 must answer null, and no Free follows it.
    EXPECT_EQ(MemoryManager::ReAlloc(large, 0, __FILE__, __LINE__), nullptr);
}

TEST_F(PoolTest, AlignedRequestsThatFitACellAreNotMoved) {
    void* p = MemoryManager::AllocAligned(24, 128, __FILE__, __LINE__);
    ASSERT_NE(p, nullptr);
    // The sum is 151, which falls in the range 129 to 256. Cells are aligned to their own size, so
    // a 256-byte cell already meets the 128-byte alignment.
    EXPECT_EQ(MemoryManager::GetPoolCellSize(p), 256u);  // 24 + 127 bytes asked
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 128, 0u);
    EXPECT_FALSE(MemoryManager::IsAllocated(p));
    MemoryManager::Free(p);
}

// A standalone pool with small pages shows the page layout and the free-list
// order that the manager's pools share.
using SmallPool = CBucket<64u, 4096u, false>;

TEST_F(PoolTest, PagesAreHandedOutFromTheirEndAndFilledWith0x78) {
    static SmallPool pool;
    std::vector<uint8_t*> cells;
    // Takes exactly one page's worth of cells, so the next Alloc has to open a second page.
    for (uint32_t i = 0; i < SmallPool::kCellsPerPage; ++i) cells.push_back(static_cast<uint8_t*>(pool.Alloc(false)));
    for (size_t i = 1; i < cells.size(); ++i) EXPECT_EQ(cells[i - 1] - cells[i], 64) << i;
    // The first cell handed out is the last one of its page; every byte
    // behind its link still holds the fill.
    for (int i = 8; i < 64; ++i) EXPECT_EQ(cells[0][i], 0x78) << i;
    // Addresses fall with each cell handed out, so the last one received is the lowest of the
    // page.
    uint8_t* pageCellsStart = cells.back();
    EXPECT_EQ(PeekByte(pageCellsStart - 1), 0x78) << "padding between the header and the first cell";
    EXPECT_EQ(PeekByte(cells[0] + 64), 0x78) << "room behind the last cell";
    // A cleared cell must be zero even on a new page, where the fill would otherwise show.
    uint8_t* nextPage = static_cast<uint8_t*>(pool.Alloc(true));
    EXPECT_TRUE(nextPage < pageCellsStart || nextPage > cells[0]);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(nextPage[i], 0) << i;
    EXPECT_EQ(pool.GetInUse(), int32_t(SmallPool::kCellsPerPage) + 1);
    for (uint8_t* cell : cells) EXPECT_TRUE(pool.Free(cell));
    EXPECT_TRUE(pool.Free(nextPage));
    EXPECT_EQ(pool.GetInUse(), 0);
    // Released cells stay with the pool: both pages count as free, although just one cell of the
    // second was used.
    EXPECT_EQ(pool.GetFreeBytes(), int64_t(2 * SmallPool::kCellsPerPage) * 64);
}

TEST_F(PoolTest, StandalonePoolRefusesForeignCells) {
    static SmallPool pool;
    void* own = pool.Alloc(false);
    // This cell has the same size as the pool's own, so only its owner can give it away.
    void* foreign = Alloc(64);
    EXPECT_FALSE(pool.Free(foreign));
    // A refused release must leave the count of cells in use alone.
    EXPECT_EQ(pool.GetInUse(), 1);
    EXPECT_TRUE(pool.Free(own));
    MemoryManager::Free(foreign);
}

TEST_F(PoolTest, FreeListCheckCountsCellsAndStopsOnDamage) {
    void* cell = Alloc(100);
    MemoryManager::Free(cell);
    MemoryManager_CheckAllFreeLists("test");
    MemoryInspection seen = MemoryManager_GetInspection();
    EXPECT_GT(seen.freeCellsVerified, 0);
    EXPECT_STREQ(seen.checkTag, "test");
    EXPECT_EQ(seen.checkCellSize, 16384u) << "the last pool examined";
    EXPECT_EQ(seen.heapCorrupt, 0);

    static SmallPool pool;
    void* victim = pool.Alloc(false);
    pool.Free(victim);
    // The death test runs its statement in a child process, so the damage stays out of this one.
    // The two writes replace the link at the start of the free cell, low half first, with the
    // address of a variable that is no cell of the pool.
    EXPECT_DEATH(
        {
            static uint64_t outside;
            PokeWord(victim, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&outside)));
            PokeWord(static_cast<uint8_t*>(victim) + 4, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&outside) >> 32));
            pool.CheckFreeList();
        },
        "");
}

}  // namespace
