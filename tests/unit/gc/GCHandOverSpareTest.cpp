// The blocks that list dead objects for freeing are kept for the next
// collections only up to a bound: a burst of dead objects leaves no more
// than a quarter of a million objects' worth (3 MB) of them behind, and
// shutdown frees them all. The pools of released objects are bounded too.
#include "Files/Code/GCInternal.h"
#include "Files/Instance/GCArrayThing.h"
#include "Files/Instance/ObjectPools.h"
#include "GCTestSupport.h"

namespace {
// The spare blocks as their chain holds them.
int32_t SpareBlocksChained() {
    int32_t count = 0;
    for (const GCDeadBlock* block = g_GCHandOver.spare; block; block = block->next) ++count;
    return count;
}
}  // namespace

class GCHandOverSpareTest : public GCTest {};

TEST_F(GCHandOverSpareTest, ABurstOfDeadObjectsLeavesABoundedSpareListAndShutdownFreesIt) {
    constexpr int32_t KEPT_AT_MOST = 128;  // 262,144 objects' worth
    // Enough dead objects for well over the blocks kept, in one unbudgeted sweep.
    constexpr int32_t BURST = (KEPT_AT_MOST + 40) * GCDeadBlock::CAPACITY;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (int32_t i = 0; i < BURST; ++i) new GCArrayThing();
        CollectFully(0);
        EXPECT_EQ(GC_LiveObjectCount(), m_baseline);
        const int32_t chained = SpareBlocksChained();
        EXPECT_EQ(chained, g_GCHandOver.spareCount);
        EXPECT_GT(chained, 0) << "the next collection's blocks are kept";
        EXPECT_LE(chained, KEPT_AT_MOST);
    }
    GC_DisposeAndReset();
    EXPECT_EQ(SpareBlocksChained(), 0);
    EXPECT_EQ(g_GCHandOver.spareCount, 0);
}

// The pools of released structs keep what recent steps take from them, and
// give back what a burst of dead structs left beyond that over the steps
// that follow: kept, a burst's records and member maps stayed for the rest
// of the run.
class GCPoolTrimTest : public GCModeTest {
protected:
    static int32_t PooledStructs() {
        int32_t count = 0;
        for (const ZZObjectBase* object = ObjectPools_Head(OBJKIND_STRUCT); object; object = object->next) ++count;
        return count;
    }
};

TEST_P(GCPoolTrimTest, ABurstOfDeadStructsIsGivenBackWhileSteadyUseStaysPooled) {
    constexpr int32_t BURST = 200000;
    constexpr int32_t PER_STEP = 500;
    for (int32_t i = 0; i < BURST; ++i) NewStruct();
    CollectFully(0);
    ASSERT_GE(PooledStructs(), BURST) << "the burst's structs are pooled";
    StepSlowly();
    for (int step = 0; step < 400; ++step) {
        for (int32_t i = 0; i < PER_STEP; ++i) NewStruct();
        GC_Step(-1);
        if (GetParam()) GCThread_WaitAndFlush();
    }
    const int32_t pooled = PooledStructs();
    EXPECT_EQ(pooled, ObjectPools_Count(OBJKIND_STRUCT));
    // A few steps' use, and at least one step's: the structs made each step
    // still come from the pool.
    EXPECT_LE(pooled, 8 * PER_STEP);
    EXPECT_GE(pooled, PER_STEP);
}

INSTANTIATE_TEST_SUITE_P(Pools, GCPoolTrimTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("CollectorThread") : std::string("MainThread");
                         });
