// The collection time gc_get_stats reports is the last collection's: the
// collector thread wakes every frame with nothing to do, and those passes
// must not replace the figure of the one that freed the objects.
#include <chrono>
#include <thread>

#include "Files/Code/GCInternal.h"
#include "GCTestSupport.h"

class GCStatsTest : public GCModeTest {};

TEST_P(GCStatsTest, IdleWakeUpsKeepTheLastCollectionsTime) {
    // What earlier tests left for the thread is freed first.
    CollectFully(0);
    GCThread_WaitAndFlush();
    MakeDropped(100000, false);
    CollectFully(0);
    GCThread_WaitAndFlush();
    // The collection's last batches may still reach the thread: the figure
    // is read once the thread is idle with nothing handed over and has
    // freed them.
    GCStats stats;
    for (int wait = 0; wait < 400; ++wait) {
        GC_GetStats(&stats);
        if (GCThread_Idle() && g_GCHandOver.count == 0 && stats.collectionTime > 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const int64_t collected = stats.collectionTime;
    EXPECT_GT(collected, 0) << "freeing 100,000 structs takes time";
    // The thread's wait is at most a frame: 200 ms hold several idle passes.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    GC_GetStats(&stats);
    EXPECT_EQ(stats.collectionTime, collected);
}

INSTANTIATE_TEST_SUITE_P(Thread, GCStatsTest, ::testing::Values(true),
                         [](const ::testing::TestParamInfo<bool>&) { return std::string("CollectorThread"); });
