// The blocks that list dead objects for freeing are kept for the next
// collections only up to a bound: a burst of dead objects leaves no more
// than a quarter of a million objects' worth (3 MB) of them behind, and
// shutdown frees them all.
#include "Files/Code/GCInternal.h"
#include "Files/Instance/GCArrayThing.h"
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
