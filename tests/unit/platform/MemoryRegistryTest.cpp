// The owner table of pool pages: exact page bounds, neighbouring pages, and
// lookups and releases from many threads while other threads make pages; the
// threads' caches of free cells.
#include "MemoryTestSupport.h"
#include "Platform/CBucket.h"
#include "Platform/MemoryStats.h"
#include <atomic>
#include <pthread.h>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using MemoryRegistryTest = MemoryTest;

// Stands for a pool in the header of a fake page.
class FakePool : public CBucketBase {
public:
    void CheckFreeList() override {}
    uint32_t GetCellSize() override { return 4242; }
    bool Free(void*) override { return false; }
};

// Three pages of 200,000 bytes back to back in system memory: the borders
// between them fall inside the table's granules, so both pages meeting in a
// granule must be told apart, to the byte. The region is never released, as
// pages never are.
TEST_F(MemoryRegistryTest, PagesAreFoundToTheByteAlsoBesideEachOther) {
    static FakePool pools[3];
    constexpr size_t kPage = 200000;
    uint8_t* region = static_cast<uint8_t*>(std::malloc(3 * kPage + 64));
    ASSERT_NE(region, nullptr);
    uint8_t* first = region + 16;
    for (int i = 0; i < 3; ++i) {
        uint8_t* start = first + i * kPage;
        CBucketPage header{nullptr, &pools[i], 0, 0, 0, 0, false};
        std::memcpy(start, &header, sizeof header);
        ASSERT_TRUE(MemoryManager::RegisterPage(start, start + kPage - 1)) << i;
    }
    for (int i = 0; i < 3; ++i) {
        uint8_t* start = first + i * kPage;
        EXPECT_EQ(MemoryManager::FindPageOwner(start), nullptr) << "the start of page " << i << " holds no cell";
        EXPECT_EQ(MemoryManager::FindPageOwner(start + 1), &pools[i]) << i;
        EXPECT_EQ(MemoryManager::FindPageOwner(start + kPage / 2), &pools[i]) << i;
        EXPECT_EQ(MemoryManager::FindPageOwner(start + kPage - 1), &pools[i]) << i;
        EXPECT_EQ(MemoryManager::GetPoolCellSize(start + 100), 4242u) << i;
    }
    EXPECT_EQ(MemoryManager::FindPageOwner(first - 1), nullptr);
    EXPECT_EQ(MemoryManager::FindPageOwner(first + 3 * kPage), nullptr);
    // Overlapping an existing page is refused and changes nothing.
    EXPECT_FALSE(MemoryManager::RegisterPage(first + kPage / 2, first + kPage / 2 + kPage - 1));
    EXPECT_FALSE(MemoryManager::RegisterPage(first + kPage / 2, first + kPage / 2 + 10));
    EXPECT_FALSE(MemoryManager::RegisterPage(first - 100, first + 10));
    EXPECT_EQ(MemoryManager::FindPageOwner(first + kPage / 2), &pools[0]);
    EXPECT_EQ(MemoryManager::FindPageOwner(first + kPage + 10), &pools[1]);
    // Foreign and far-away addresses belong to no pool.
    int onStack = 0;
    EXPECT_EQ(MemoryManager::FindPageOwner(&onStack), nullptr);
    EXPECT_EQ(MemoryManager::FindPageOwner(reinterpret_cast<void*>(uintptr_t(1) << 62)), nullptr);
    EXPECT_EQ(MemoryManager::FindPageOwner(nullptr), nullptr);
}

// Threads make enough cells to force new pages in every pool while the others
// look up and release their own cells and resize blocks; every lookup must
// name the right pool and no cell may be handed out twice.
TEST_F(MemoryRegistryTest, LookupsAndReleasesRaceWithNewPages) {
    constexpr int kThreads = 6;
    constexpr int kCellsPerThread = 12000;
    const uint64_t sizes[] = {8, 16, 24, 40, 100, 200, 400, 16384};
    const uint32_t cells[] = {8, 16, 32, 64, 128, 256, 512, 16384};
    std::atomic<int> faults{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            while (!go.load()) std::this_thread::yield();
            std::vector<uint8_t*> mine;
            mine.reserve(kCellsPerThread);
            for (int i = 0; i < kCellsPerThread; ++i) {
                int kind = (i + t) % 8;
                // 16384-byte cells are big: make fewer of them.
                if (kind == 7 && i % 64 != 0) kind = i % 7;
                auto* p = static_cast<uint8_t*>(MemoryManager::Alloc(sizes[kind], __FILE__, __LINE__, false));
                if (p == nullptr || MemoryManager::GetPoolCellSize(p) != cells[kind]) ++faults;
                if (p != nullptr) {
                    std::memset(p, t + 1, 8);
                    mine.push_back(p);
                }
                if (i % 3 == 0 && !mine.empty()) {
                    uint8_t* old = mine[mine.size() / 2];
                    if (old[0] != t + 1 || old[7] != t + 1) ++faults;
                    MemoryManager::Free(old);
                    mine[mine.size() / 2] = mine.back();
                    mine.pop_back();
                }
            }
            // A block growing beside the others.
            uint8_t* grown = nullptr;
            for (uint64_t size = 16; size <= 40000; size += 16) {
                grown = static_cast<uint8_t*>(MemoryManager::ReAlloc(grown, size, __FILE__, __LINE__));
                grown[size - 1] = uint8_t(t);
            }
            for (uint64_t size = 16; size <= 40000; size += 16)
                if (grown[size - 1] != uint8_t(t)) ++faults;
            MemoryManager::Free(grown);
            for (uint8_t* p : mine) {
                if (p[0] != t + 1 || p[7] != t + 1) ++faults;
                MemoryManager::Free(p);
            }
        });
    }
    go.store(true);
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(faults.load(), 0);
    MemoryManager_CheckAllFreeLists("after the race");
}

}  // namespace

namespace {

using MemoryCellCacheTest = MemoryTest;

// Cells a thread releases wait in that thread's cache: the memory report
// still counts them as free, and they go back to their pool's free list when
// the thread ends.
TEST_F(MemoryCellCacheTest, CachedCellsCountAsFreeAndReturnWhenTheThreadEnds) {
    constexpr int kCells = 100;
    // Enough free cells in the 256-byte pool that the thread makes no page.
    std::vector<void*> warm;
    for (int i = 0; i < 3 * kCells; ++i) warm.push_back(MemoryManager::Alloc(200, __FILE__, __LINE__, false));
    for (void* p : warm) MemoryManager::Free(p);
    auto verifiedFreeCells = [] {
        MemoryManager_CheckAllFreeLists("cache test");
        return MemoryManager_GetInspection().freeCellsVerified;
    };
    const int64_t freeBefore = MemoryManager_GetPoolFreeBytes();
    const int32_t listedBefore = verifiedFreeCells();

    // A bare POSIX thread: std::thread would put its own record in the pools.
    struct Shared {
        std::atomic<int> stage{0};
    } shared;
    auto waitFor = [&shared](int stage) {
        while (shared.stage.load() != stage) std::this_thread::yield();
    };
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, nullptr,
                  [](void* context) -> void* {
                      auto* shared = static_cast<Shared*>(context);
                      void* cells[kCells];
                      for (void*& p : cells) p = MemoryManager::Alloc(200, __FILE__, __LINE__, false);
                      shared->stage.store(1);
                      while (shared->stage.load() != 2) std::this_thread::yield();
                      for (void* p : cells) MemoryManager::Free(p);
                      shared->stage.store(3);
                      while (shared->stage.load() != 4) std::this_thread::yield();
                      return nullptr;
                  },
                  &shared),
              0);
    waitFor(1);
    const int64_t freeWhileHeld = MemoryManager_GetPoolFreeBytes();
    shared.stage.store(2);
    waitFor(3);
    const int64_t freeWhileCached = MemoryManager_GetPoolFreeBytes();
    const int32_t listedWhileCached = verifiedFreeCells();
    shared.stage.store(4);
    pthread_join(thread, nullptr);

    EXPECT_EQ(freeBefore - freeWhileHeld, int64_t(kCells) * 256);
    EXPECT_EQ(freeWhileCached, freeBefore);
    EXPECT_LT(listedWhileCached, listedBefore) << "some cells wait in the thread's cache";
    EXPECT_EQ(verifiedFreeCells(), listedBefore) << "the ended thread gave every cell back";
    EXPECT_EQ(MemoryManager_GetPoolFreeBytes(), freeBefore);
}

}  // namespace
