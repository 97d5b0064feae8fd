// Large blocks the collector is done with are freed by the collector thread:
// they do not stay allocated.
#include <gtest/gtest.h>

#include <chrono>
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
