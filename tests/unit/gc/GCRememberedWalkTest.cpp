// A collection queues the members of its remembered set a slice at a time as
// marking goes on, while scripts keep storing young objects into old ones in
// between: the set grows and moves its entries to a larger table, members are
// forgotten and shifted, and still every member is marked and the counts come
// out exact.
#include <string>

#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/GCRememberedSet.h"
#include "GCTestSupport.h"

class GCRememberedWalkTest : public GCModeTest {};

TEST_P(GCRememberedWalkTest, MembersOfASetChangingMidMarkingAllSurvive) {
    constexpr int HOLDERS = 16;
    constexpr int MEMBERS = 12000;
    constexpr int ROUNDS = 10;
    constexpr int ADDED_PER_ROUND = 900;
    constexpr int FORGOTTEN_PER_ROUND = 20;

    // Old holders (not rooted, and never examined by a collection of
    // generation 0): only the remembered set keeps their young members alive.
    GC_SetCurrentGeneration(1);
    std::vector<ZZObjectBase*> holders;
    for (int i = 0; i < HOLDERS; ++i) holders.push_back(NewStruct());
    GC_SetCurrentGeneration(0);
    int linked = 0;
    auto linkYoung = [&](ZZObjectBase* young) {
        Link(holders[linked % HOLDERS], ("m" + std::to_string(linked)).c_str(), young);
        ++linked;
    };
    std::vector<ZZObjectBase*> members;
    for (int i = 0; i < MEMBERS; ++i) {
        members.push_back(NewStruct());
        linkYoung(members.back());
        if (i % 4 == 0) NewStruct();  // garbage between them
    }
    GCRememberedSet* remembered = GC_Generation(0)->remembered;
    while (remembered->Resizing()) remembered->Advance();
    ASSERT_EQ(remembered->Count(), static_cast<uint32_t>(MEMBERS));
    const uint32_t capacityBefore = remembered->Capacity();

    // The least work per step, so that the walk spreads over many steps.
    GC_SetTargetFrameTime(0);
    g_GC.workEstimate = 0.0f;
    g_GC.previousLive = GC_LiveObjectCount();
    GC_Step(-1);
    ASSERT_EQ(g_GC.state, GC_STATE_IN_PROGRESS);
    ASSERT_EQ(g_GC.walking, remembered) << "the walk should still be going on";

    int added = 0;
    int forgotten = 0;
    bool resizedMidWalk = false;
    for (int round = 0; round < ROUNDS && g_GC.walking; ++round) {
        for (int i = 0; i < ADDED_PER_ROUND; ++i) {
            linkYoung(NewStruct());
            ++added;
            resizedMidWalk |= remembered->Resizing() && g_GC.walking;
        }
        // Forgotten members (held by roots now) shift the others in the set.
        for (int i = 0; i < FORGOTTEN_PER_ROUND; ++i) {
            ZZObjectBase* member = members[static_cast<size_t>(forgotten * 37 % MEMBERS)];
            ++forgotten;
            Root(member);
            GC_ForgetObject(member);
        }
        GC_Step(-1);
        ASSERT_FALSE(GC_CollectedThisStep());
    }
    EXPECT_TRUE(resizedMidWalk);
    EXPECT_GT(remembered->Capacity(), capacityBefore);

    ASSERT_GT(StepUntilCollected(), 0);
    GCThread_WaitAndFlush();
    for (ZZObjectBase* member : members) ASSERT_EQ(GC_ObjectAt(member->gcSlot), member);
    EXPECT_EQ(GC_LiveObjectCount(), m_baseline + HOLDERS + MEMBERS + added);
    UnrootAll();
}

// A collection of generation 2 moves the young set into generation 1's,
// which is still moving the entries of its old table into a larger one:
// the members join it there, and both kinds stay remembered and alive.
TEST_P(GCRememberedWalkTest, SetsJoinASetStillMovingToItsLargerTable) {
    GC_SetCurrentGeneration(GC_LOAD_GENERATION);
    ZZObjectBase* old = NewStruct();
    GC_SetCurrentGeneration(1);
    GCRememberedSet* target = GC_Generation(1)->remembered;
    std::vector<ZZObjectBase*> older;
    auto addOlder = [&] {
        older.push_back(NewStruct());
        Link(old, ("o" + std::to_string(older.size())).c_str(), older.back());
    };
    // Until its new table is clear and the old one's entries are moving.
    while (older.size() < 3000 || !target->Resizing()) addOlder();
    while (!target->Holds(target->Count() + 1)) addOlder();
    ASSERT_TRUE(target->Resizing());
    GC_SetCurrentGeneration(0);
    std::vector<ZZObjectBase*> young;
    for (int i = 0; i < 500; ++i) {
        young.push_back(NewStruct());
        Link(old, ("y" + std::to_string(i)).c_str(), young.back());
        NewStruct();  // garbage
    }
    ASSERT_EQ(GC_Generation(0)->remembered->Count(), young.size());
    GC_SetTargetFrameTime(0);
    g_GC.workEstimate = 0.0f;
    g_GC.previousLive = GC_LiveObjectCount();
    GC_RequestCollect();
    g_GC.target = 2;
    GC_Step(-1);
    ASSERT_TRUE(GC_CollectedThisStep());
    GCThread_WaitAndFlush();

    target = GC_Generation(1)->remembered;
    // The old object too: it refers to younger objects across generation 1.
    EXPECT_TRUE(target->Contains(old));
    EXPECT_EQ(target->Count(), 1 + older.size() + young.size());
    for (ZZObjectBase* object : older) ASSERT_TRUE(target->Contains(object));
    for (ZZObjectBase* object : young) {
        ASSERT_TRUE(target->Contains(object));
        ASSERT_EQ(object->generation, 1);
    }
    // Generation 1's collections keep them through the set.
    CollectFully(1);
    for (ZZObjectBase* object : young) ASSERT_EQ(GC_ObjectAt(object->gcSlot), object);
    EXPECT_EQ(GC_LiveObjectCount(), m_baseline + 1 + static_cast<int32_t>(older.size() + young.size()));
}

INSTANTIATE_TEST_SUITE_P(Walk, GCRememberedWalkTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("CollectorThread") : std::string("MainThread");
                         });
