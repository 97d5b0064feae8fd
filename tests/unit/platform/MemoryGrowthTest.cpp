// Resizes of every kind of block: growth one step at a time, shrinking and
// growing again, moves between pool cells and large blocks, and the
// statistics and release of grown blocks.
#include "MemoryTestSupport.h"
#include "Platform/MemoryStats.h"
#include <cstring>
#include <algorithm>

namespace {

using MemoryGrowthTest = MemoryTest;

uint8_t* Resize(void* p, uint64_t size) {
    return static_cast<uint8_t*>(MemoryManager::ReAlloc(p, size, __FILE__, __LINE__));
}

uint8_t Pattern(uint64_t i) { return uint8_t(i * 7 + 1); }

// Grows a block 16 bytes at a time from one cell to far beyond the pools,
// as an array does when it is filled forwards. Every step must keep the old
// bytes and hand out zeros; the block may move only a few times in all,
// however many steps there are.
TEST_F(MemoryGrowthTest, GrowingOneStepAtATimeKeepsTheDataAndZeroFills) {
    constexpr uint64_t kStep = 16;
    constexpr uint64_t kLast = 400000;
    uint8_t* p = Resize(nullptr, kStep);
    ASSERT_NE(p, nullptr);
    for (uint64_t i = 0; i < kStep; ++i) p[i] = Pattern(i);
    int moves = 0;
    for (uint64_t size = 2 * kStep; size <= kLast; size += kStep) {
        uint8_t* before = p;
        p = Resize(p, size);
        ASSERT_NE(p, nullptr) << size;
        if (p != before) ++moves;
        for (uint64_t i = size - kStep; i < size; ++i) {
            ASSERT_EQ(p[i], 0) << "new byte " << i << " at size " << size;
            p[i] = Pattern(i);
        }
        if ((size & (size - 1)) == 0 || size == 16384 || size == 16384 + kStep) {
            for (uint64_t i = 0; i < size; ++i) ASSERT_EQ(p[i], Pattern(i)) << "byte " << i << " at size " << size;
        }
    }
    for (uint64_t i = 0; i < kLast; ++i) ASSERT_EQ(p[i], Pattern(i)) << i;
    // One move per pool class on the way up (16 to 512 bytes, and 16384),
    // then a logarithmic number of large-block moves; growing to the exact
    // size every time would have moved it 25,000 times.
    EXPECT_LT(moves, 60);
    MemoryManager::Free(p);
}

// After a shrink, growing again must not bring back the bytes that were cut
// off, whether the block stayed where it was or moved.
TEST_F(MemoryGrowthTest, ShrinkThenGrowZeroFillsWhatWasCutOff) {
    struct Case {
        uint64_t start, shrunk, regrown;
    };
    const Case cases[] = {
        {100000, 60000, 90000},  // stays within its room
        {100000, 1000, 50000},   // moves to a small block, then grows
        {100000, 300, 20000},    // moves into a pool cell, then out again
        {3000, 2000, 3000},      // back to the old size
        {200, 20, 200},          // pool cells only
    };
    for (const Case& c : cases) {
        uint8_t* p = Resize(nullptr, c.start);
        for (uint64_t i = 0; i < c.start; ++i) p[i] = Pattern(i) | 1;
        p = Resize(p, c.shrunk);
        ASSERT_NE(p, nullptr);
        p = Resize(p, c.regrown);
        ASSERT_NE(p, nullptr);
        for (uint64_t i = 0; i < c.shrunk; ++i) ASSERT_EQ(p[i], Pattern(i) | 1) << c.start << " byte " << i;
        for (uint64_t i = c.shrunk; i < c.regrown; ++i) ASSERT_EQ(p[i], 0) << c.start << " byte " << i;
        MemoryManager::Free(p);
    }
}

// A resize across the pool classes and the pool limit lands in the right
// kind of block and copies what both sizes share.
TEST_F(MemoryGrowthTest, ResizesAcrossSizeClassesAndThePoolLimit) {
    const uint64_t sizes[] = {5, 9, 17, 40, 100, 200, 300, 512, 513, 16383, 16384, 16385, 70000, 16384,
                              513, 512, 257, 100, 8, 3000000, 600, 1};
    uint64_t previous = 5;
    uint8_t* p = Resize(nullptr, previous);
    for (uint64_t i = 0; i < previous; ++i) p[i] = Pattern(i);
    for (uint64_t size : sizes) {
        p = Resize(p, size);
        ASSERT_NE(p, nullptr) << size;
        uint64_t shared = std::min(previous, size);
        for (uint64_t i = 0; i < shared; ++i) ASSERT_EQ(p[i], Pattern(i)) << previous << " -> " << size << " byte " << i;
        // Every block here came from a resize, which zero-fills, so the bytes
        // behind the old size read as zero, also those of a cell's tail.
        for (uint64_t i = previous; i < size; ++i) ASSERT_EQ(p[i], 0) << previous << " -> " << size << " byte " << i;
        for (uint64_t i = shared; i < size; ++i) p[i] = Pattern(i);
        bool pooled = size <= 512 || size == 16384;
        EXPECT_EQ(MemoryManager::GetPoolCellSize(p) != 0, pooled) << size;
        EXPECT_EQ(MemoryManager::IsAllocated(p), !pooled) << size;
        previous = size;
    }
    MemoryManager::Free(p);
}

// Spare room is memory in use: the statistics count it while the block lives
// and drop back exactly once it is released.
TEST_F(MemoryGrowthTest, GrownBlockIsCountedAndReleasedWhole) {
    // On its way the block passes 16384 bytes, a pool size: make that pool's
    // first page (a large block of its own) beforehand.
    MemoryManager::Free(MemoryManager::Alloc(16384, __FILE__, __LINE__, false));
    MemoryStats before = MemoryManager_GetStats();
    uint8_t* p = Resize(nullptr, 4000);
    for (uint64_t size = 4016; size <= 64000; size += 16) p = Resize(p, size);
    MemoryStats grown = MemoryManager_GetStats();
    EXPECT_EQ(grown.blockCount - before.blockCount, 1);
    EXPECT_GE(grown.totalUsed - before.totalUsed, 64000);
    EXPECT_LE(grown.totalUsed - before.totalUsed, 2 * 64000);
    EXPECT_EQ(grown.allocatedBytes - before.allocatedBytes, grown.totalUsed - before.totalUsed);
    EXPECT_EQ(PeekWord(p, -24), 64000u) << "the header keeps the size asked for";
    EXPECT_TRUE(MemoryManager::IsAllocated(p));
    p = Resize(p, 40000);  // shrinks within its room
    EXPECT_EQ(PeekWord(p, -24), 40000u);
    MemoryManager::Free(p);
    MemoryStats after = MemoryManager_GetStats();
    EXPECT_EQ(after.totalUsed, before.totalUsed);
    EXPECT_EQ(after.allocatedBytes, before.allocatedBytes);
    EXPECT_EQ(after.allocatedBytes32, before.allocatedBytes32);
    EXPECT_EQ(after.blockCount, before.blockCount);
}

#ifdef QX_ASAN
// The spare room of a grown block is not the caller's: touching it is
// reported like an overflow of any other block.
TEST_F(MemoryGrowthTest, SpareRoomOfAGrownBlockIsPoisoned) {
    EXPECT_DEATH(
        {
            uint8_t* p = Resize(nullptr, 4000);
            p = Resize(p, 4016);
            volatile uint8_t* bytes = p;
            bytes[4015] = 1;
            bytes[4016] = 1;
        },
        "use-after-poison");
    EXPECT_DEATH(
        {
            uint8_t* p = Resize(nullptr, 8000);
            p = Resize(p, 6000);
            volatile uint8_t* bytes = p;
            bytes[5999] = 1;
            bytes[7000] = 1;
        },
        "use-after-poison");
}
#endif

}  // namespace
