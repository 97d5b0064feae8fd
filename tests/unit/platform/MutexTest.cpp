/*
 * Checks that Mutex and RWLock in write mode keep threads apart, and that a thread may take a
 * Mutex it already holds. Exclusion is tested by a shared helper that takes the lock and unlock
 * steps as callables and returns a final count.
 */
#include "Platform/Mutex.h"
#include "Platform/RWLock.h"
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

TEST(MutexTest, OwnerMayLockAgainAndOthersWaitForTheLastUnlock) {
    Mutex mutex("Test");
    ASSERT_TRUE(mutex.Lock());
    ASSERT_TRUE(mutex.Lock());
    std::atomic<bool> acquired{false};
    std::thread other([&] {
        mutex.Lock();
        acquired = true;
        mutex.Unlock();
    });
    mutex.Unlock();
    // Gives the other thread time to reach Lock; if one Unlock had freed the mutex, the flag would
    // be set by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(acquired) << "one hold is still left";
    mutex.Unlock();
    other.join();
    EXPECT_TRUE(acquired);
}

// Guarded read-modify-write steps from several threads lose no update.
template <typename Lock, typename Unlock>
int64_t CountUnder(Lock lock, Unlock unlock) {
    // A plain integer on purpose: the lock under test is its sole protection, and overlapping
    // steps would leave the total below 4 * 50000 = 200000.
    int64_t counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 50000; ++i) {
                lock();
                int64_t seen = counter;
                counter = seen + 1;
                unlock();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    return counter;
}

TEST(MutexTest, ExcludesOtherThreads) {
    Mutex mutex("Counter");
    EXPECT_EQ(CountUnder([&] { mutex.Lock(); }, [&] { mutex.Unlock(); }), 200000);
}

TEST(RWLockTest, WriteModeExcludesOtherThreads) {
    RWLock initialised;
    RWLock_Init(&initialised);
    EXPECT_EQ(CountUnder([&] { RWLock_WriteLock(&initialised); }, [&] { RWLock_Unlock(&initialised); }), 200000);
    // The constant initializer must give a working lock without a call to RWLock_Init.
    static RWLock constant = QX_RWLOCK_INITIALIZER;
    EXPECT_EQ(CountUnder([&] { RWLock_WriteLock(&constant); }, [&] { RWLock_Unlock(&constant); }), 200000);
}

}  // namespace
