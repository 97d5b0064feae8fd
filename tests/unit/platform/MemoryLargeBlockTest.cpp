/*
 * Checks blocks too big for a pool cell, or made before the pools were on: the words in front of
 * them, the statistics, resizing, alignment and the guard check. Most tests take a block, read its
 * header at negative offsets with PeekWord, and compare MemoryManager_GetStats before and after. A
 * damaged guard or a foreign pointer must end the process, so those resizes run inside death
 * tests.
 */
#include "MemoryTestSupport.h"
#include "Platform/MemoryStats.h"
#include <cstring>
#include <string>

namespace {

void* Alloc(uint64_t size, bool clear = false) { return MemoryManager::Alloc(size, __FILE__, __LINE__, clear); }

// Made while the test program's static initialisers run, before any Init.
void* const s_staticBlock = MemoryManager::Alloc(24, __FILE__, __LINE__, true);

using LargeBlockTest = MemoryTest;

// The size asked for sits 24 bytes in front of the block, with the two guard words behind it at
// -20 and -16. The statistics must grow by exactly 1000, so the header is not counted as used
// memory.
TEST_F(LargeBlockTest, HeaderAndStatistics) {
    MemoryStats before = MemoryManager_GetStats();
    uint8_t* p = static_cast<uint8_t*>(Alloc(1000, true));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(PeekWord(p, -32), 0u);
    EXPECT_EQ(PeekWord(p, -28), 0u);
    EXPECT_EQ(PeekWord(p, -24), 1000u);
    EXPECT_EQ(PeekWord(p, -20), 0xDEADC0DEu);
    EXPECT_EQ(PeekWord(p, -16), 0xBAADB00Bu);
    EXPECT_EQ(PeekWord(p, -12), 0u);
    EXPECT_EQ(PeekWord(p, -8), 0u);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(p[i], 0) << i;
    MemoryStats during = MemoryManager_GetStats();
    EXPECT_EQ(during.totalUsed - before.totalUsed, 1000);
    EXPECT_EQ(during.allocatedBytes - before.allocatedBytes, 1000);
    EXPECT_EQ(during.allocatedBytes32 - before.allocatedBytes32, 1000);
    EXPECT_EQ(during.blockCount - before.blockCount, 1);
    EXPECT_GE(during.peakUsage, during.totalUsed);
    MemoryManager::Free(p);
    MemoryStats after = MemoryManager_GetStats();
    EXPECT_EQ(after.totalUsed, before.totalUsed);
    EXPECT_EQ(after.blockCount, before.blockCount);
    EXPECT_EQ(after.peakUsage, during.peakUsage) << "the peak never goes down";
}

TEST_F(LargeBlockTest, BlockFromStaticInitialisationIsReleasedAfterInit) {
    ASSERT_NE(s_staticBlock, nullptr);
    EXPECT_EQ(MemoryManager::GetPoolCellSize(s_staticBlock), 0u) << "pools were off";
    EXPECT_TRUE(MemoryManager::IsAllocated(s_staticBlock));
    MemoryStats before = MemoryManager_GetStats();
    MemoryManager::Free(s_staticBlock);
    // The subtraction is turned round because the total falls: the 24 bytes counted before the
    // release must be gone after it.
    EXPECT_EQ(before.totalUsed - MemoryManager_GetStats().totalUsed, 24);
}

// The byte pattern i + 1 wraps at 256, so byte 255 holds 0 and byte 256 holds 1.
TEST_F(LargeBlockTest, ResizeKeepsContentAndZeroFillsGrowth) {
    uint8_t* p = static_cast<uint8_t*>(Alloc(1000));
    for (int i = 0; i < 1000; ++i) p[i] = uint8_t(i + 1);
    void* slot = p;
    uint8_t* grown = static_cast<uint8_t*>(MemoryManager::ReAllocInPlace(&slot, 2000, __FILE__, __LINE__));
    // The in-place form also writes the new address back through slot, so the caller's own pointer
    // stays right if the block moves.
    ASSERT_EQ(grown, slot);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(grown[i], uint8_t(i + 1)) << i;
    for (int i = 1000; i < 2000; ++i) ASSERT_EQ(grown[i], 0) << i;
    EXPECT_EQ(MemoryManager::ReAlloc(grown, 2000, __FILE__, __LINE__), grown) << "same size, same block";
    // 600 bytes is still more than the largest small cell of 512, so this shrink stays among the
    // large blocks.
    uint8_t* shrunk = static_cast<uint8_t*>(MemoryManager::ReAlloc(grown, 600, __FILE__, __LINE__));
    for (int i = 0; i < 600; ++i) ASSERT_EQ(shrunk[i], uint8_t(i + 1)) << i;
    EXPECT_EQ(MemoryManager::ReAlloc(shrunk, 0, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(MemoryManager::ReAlloc(nullptr, 0, __FILE__, __LINE__), nullptr);
    uint8_t* fresh = static_cast<uint8_t*>(MemoryManager::ReAlloc(nullptr, 700, __FILE__, __LINE__));
    for (int i = 0; i < 700; ++i) ASSERT_EQ(fresh[i], 0) << i;
    MemoryManager::Free(fresh);
}

// A pool cell gives false although the manager handed it out, so a false answer alone does not
// mean the pointer is foreign. The + 32 on the static and stack arrays keeps the 32 bytes in
// front, where a header would be, inside the array.
TEST_F(LargeBlockTest, IsAllocatedOnlyForBlocksTheManagerOwns) {
    static const char staticText[64] = "static data";
    char onStack[64] = {};
    void* cell = Alloc(40);
    void* block = Alloc(5000);
    EXPECT_FALSE(MemoryManager::IsAllocated(nullptr));
    EXPECT_FALSE(MemoryManager::IsAllocated(const_cast<char*>(staticText + 32)));
    EXPECT_FALSE(MemoryManager::IsAllocated(onStack + 32));
    EXPECT_FALSE(MemoryManager::IsAllocated(cell));
    EXPECT_TRUE(MemoryManager::IsAllocated(block));
    MemoryManager::Free(cell);
    MemoryManager::Free(block);
}

TEST_F(LargeBlockTest, AlignedBlocks) {
    MemoryStats before = MemoryManager_GetStats();
    for (int alignment : {16, 64, 256, 4096}) {
        for (uint64_t size : {700u, 5000u, 70000u}) {
            uint8_t* q = static_cast<uint8_t*>(MemoryManager::AllocAligned(size, alignment, __FILE__, __LINE__));
            ASSERT_NE(q, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % alignment, 0u) << alignment << " " << size;
            EXPECT_TRUE(MemoryManager::IsAllocated(q)) << alignment << " " << size;
            // A block that already met the alignment keeps its normal header, with the guard at
            // -20. Otherwise the word at -8 is the marker and the word at -4 has its top bit set.
            if (PeekWord(q, -20) != 0xDEADC0DE) {
                // Moved forward: the marker sits right in front.
                EXPECT_EQ(PeekWord(q, -8), 0x1234ABCDu);
                EXPECT_NE(PeekWord(q, -4) & 0x80000000u, 0u);
            }
            // Writing all the bytes before the release shows that the full size is usable from the
            // aligned address, not just from the start of the underlying block.
            std::memset(q, 0x3C, size);
            MemoryManager::Free(q);
        }
    }
    EXPECT_EQ(MemoryManager_GetStats().totalUsed, before.totalUsed);
    EXPECT_EQ(MemoryManager::AllocAligned(0, 64, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(MemoryManager::AllocAligned(64, 48, __FILE__, __LINE__), nullptr) << "not a power of two";
}

// The resize is given the moved address, so it has to find the real block behind it before
// copying. Only the 3000 old bytes are checked, not the alignment of the result.
TEST_F(LargeBlockTest, ResizeOfAMovedAlignedBlockKeepsItsBytes) {
    uint8_t* q = static_cast<uint8_t*>(MemoryManager::AllocAligned(3000, 4096, __FILE__, __LINE__));
    std::memset(q, 0x42, 3000);
    uint8_t* grown = static_cast<uint8_t*>(MemoryManager::ReAlloc(q, 6000, __FILE__, __LINE__));
    ASSERT_NE(grown, nullptr);
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(grown[i], 0x42) << i;
    MemoryManager::Free(grown);
}

TEST_F(LargeBlockTest, DamagedGuardIsDetected) {
    uint8_t* p = static_cast<uint8_t*>(Alloc(2000));
    PokeWord(p - 20, 0x12345678);
    EXPECT_FALSE(MemoryManager::IsAllocated(p));
    // The death test runs its statement in a child process, so p is still live here afterwards.
    // Its expected text is matched against stderr, hence StdoutToStderr first.
    EXPECT_DEATH(
        {
            StdoutToStderr();
            MemoryManager::ReAlloc(p, 4000, __FILE__, __LINE__);
        },
        "Why are we reallocing a block that we didn't alloc");
    // The guard must be whole again before the release, as the manager recognises its block by it.
    PokeWord(p - 20, 0xDEADC0DE);
    EXPECT_TRUE(MemoryManager::IsAllocated(p));
    MemoryManager::Free(p);
}

TEST_F(LargeBlockTest, ResizingAForeignPointerStopsTheProcess) {
    // Static storage starts as zeros, so the 32 bytes in front of the pointer hold no guard word.
    static char notOurs[64];
    EXPECT_DEATH(
        {
            StdoutToStderr();
            MemoryManager::ReAlloc(notOurs + 32, 10, __FILE__, __LINE__);
        },
        "Why are we reallocing");
}

}  // namespace
