// Switching the collector off, -headless, gc_collect's forced collection and
// the temporary-root stack.
#include "GCTestSupport.h"
#include "Files/Option/Options.h"

TEST_F(GCTest, DisabledCollectorRunsOnlyForcedAndFullCollections) {
    ZZObjectBase* dropped = NewStruct();
    CWeakRef* seen = Watch(dropped);
    GC_Enable(false);
    EXPECT_FALSE(GC_IsEnabled());
    for (int i = 0; i < 5; ++i) GC_Step(-1);
    EXPECT_TRUE(Alive(seen));

    // A requested collection runs at the next step even while the collector is off.
    GC_RequestCollect();
    GC_Step(-1);
    GCStats stats;
    GC_GetStats(&stats);
    EXPECT_TRUE(stats.collectedThisStep);
    EXPECT_EQ(stats.generationCollected, 3);
    EXPECT_FALSE(Alive(seen));

    // Only the watched struct is made in the load generation; GC_Collect reaches it although the
    // collector is still off.
    GC_SetCurrentGeneration(GC_LOAD_GENERATION);
    CWeakRef* seenLoaded = Watch(NewStruct());
    GC_SetCurrentGeneration(0);
    GC_Collect();
    EXPECT_FALSE(Alive(seenLoaded));
    EXPECT_FALSE(GC_IsEnabled());
    GC_Enable(true);
}

TEST_F(GCTest, HeadlessRunsNoCollection) {
    CWeakRef* seen = Watch(NewStruct());
    g_Headless = true;
    EXPECT_FALSE(GC_IsEnabled());
    GC_Step(-1);
    // The request has no effect while headless, and neither does the direct GC_Collect below; the
    // object goes once the flag is cleared.
    GC_RequestCollect();
    GC_Step(-1);
    GC_Collect();
    EXPECT_TRUE(Alive(seen));
    g_Headless = false;
    GC_Collect();
    EXPECT_FALSE(Alive(seen));
}

TEST(GCTempRoots, TopIsTheLastPushAndPopsStopAtEmpty) {
    EXPECT_EQ(GCTempRoots_Top(), nullptr);
    // Made-up addresses that point at no object: the test only compares them.
    auto* a = reinterpret_cast<ZZObjectBase*>(0x1000);
    auto* b = reinterpret_cast<ZZObjectBase*>(0x2000);
    GCTempRoots_Push(a);
    GCTempRoots_Push(b);
    EXPECT_EQ(GCTempRoots_Top(), b);
    GCTempRoots_Pop();
    EXPECT_EQ(GCTempRoots_Top(), a);
    // Five pops with one entry left stop at empty. The push after yet another pop must land on
    // top, which shows that the depth never went below zero.
    GCTempRoots_Pop(5);
    EXPECT_EQ(GCTempRoots_Top(), nullptr);
    GCTempRoots_Pop();
    GCTempRoots_Push(a);
    EXPECT_EQ(GCTempRoots_Top(), a);
    GCTempRoots_Pop();
}
