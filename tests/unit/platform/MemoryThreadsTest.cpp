#include "MemoryTestSupport.h"
#include <cstring>
#include <thread>
#include <vector>

namespace {

using MemoryThreadsTest = MemoryTest;

// Threads allocate, fill, check and release blocks of every kind side by side
// and hand some blocks to each other for release; a block shared by mistake
// or a lost free-list update shows up as foreign bytes.
TEST_F(MemoryThreadsTest, ConcurrentAllocationsStayPrivate) {
    constexpr int kThreads = 6;
    constexpr int kRounds = 4000;
    const uint64_t sizes[] = {8, 13, 32, 60, 100, 250, 500, 16384, 700, 3000};
    std::vector<std::vector<void*>> handedOver(kThreads);
    std::vector<int> faults(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            struct Block {
                uint8_t* bytes;
                uint64_t size;
            };
            auto intact = [t](const Block& b) {
                for (uint64_t i = 0; i < b.size; ++i)
                    if (b.bytes[i] != t + 1) return false;
                return true;
            };
            std::vector<Block> live;
            for (int round = 0; round < kRounds; ++round) {
                uint64_t size = sizes[(round * 7 + t) % 10];
                uint8_t* p = static_cast<uint8_t*>(MemoryManager::Alloc(size, __FILE__, __LINE__, false));
                std::memset(p, t + 1, size);
                live.push_back({p, size});
                if (live.size() > 32) {
                    Block old = live.front();
                    live.erase(live.begin());
                    if (!intact(old)) ++faults[t];
                    if (round % 5 == 0) handedOver[t].push_back(old.bytes);
                    else MemoryManager::Free(old.bytes);
                }
            }
            for (const Block& b : live) {
                if (!intact(b)) ++faults[t];
                MemoryManager::Free(b.bytes);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    // Blocks made on one thread and released on another.
    for (std::vector<void*>& blocks : handedOver)
        for (void* p : blocks) MemoryManager::Free(p);
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(faults[t], 0) << t;
}

}  // namespace
