// Large blocks the collector is done with are freed by the collector thread:
// they do not stay allocated.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "Files/Code/GCCollector.h"
#include "Files/Code/GCInternal.h"
#include "Platform/MemoryManager.h"
#include "Platform/MemoryStats.h"

TEST(GCRetireTest, RetiredBlocksAreFreedByTheCollectorThread) {
    GC_StartThread();
    constexpr uint64_t SIZE = 8u << 20;
    const int64_t before = MemoryManager_GetTotalUsed();
    for (int i = 0; i < 4; ++i) {
        void* block = MemoryManager::Alloc(SIZE, __FILE__, __LINE__, false);
        ASSERT_NE(block, nullptr);
        GC_RetireBlock(block);
    }
    // The thread wakes at least every 40 ms; ten seconds mean it never does.
    for (int waited = 0; MemoryManager_GetTotalUsed() > before && waited < 10000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_LE(MemoryManager_GetTotalUsed(), before);
}

// A zero-filled block made by the thread, one request at a time; taking it
// without waiting tells whether it is made yet.
TEST(GCRetireTest, ClearedBlocksAreMadeByTheCollectorThreadOneAtATime) {
    GC_StartThread();
    constexpr uint64_t SIZE = 4u << 20;
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(GCThread_RequestClearedBlock(SIZE));
        EXPECT_FALSE(GCThread_RequestClearedBlock(SIZE)) << "a second request while one is pending";
        void* block = nullptr;
        while (!GCThread_TakeClearedBlock(&block, false)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_NE(block, nullptr);
        const auto* bytes = static_cast<const unsigned char*>(block);
        uint64_t nonZero = 0;
        for (uint64_t i = 0; i < SIZE; ++i) nonZero += bytes[i] != 0;
        EXPECT_EQ(nonZero, 0u);
        // Dirty memory that the next round's block may reuse.
        std::memset(block, 0xAB, SIZE);
        MemoryManager::Free(block);
        void* none = &round;
        EXPECT_TRUE(GCThread_TakeClearedBlock(&none, false));
        EXPECT_EQ(none, nullptr) << "nothing was requested";
    }
}
