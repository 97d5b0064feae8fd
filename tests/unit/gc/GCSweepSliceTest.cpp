// A budgeted collection frees and compacts over many steps, with scripts
// running in between: what they make reachable or allocate meanwhile
// survives, weak references stop handing out dead objects before these are
// freed, a full collection can cut in, and the counts come out exact.
#include <string>

#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/GCRememberedSet.h"
#include "Files/Code/RValueArray.h"
#include "GCTestSupport.h"

namespace {
bool ReadsUndefined(CWeakRef* weak) {
    RValue read;
    RValue_InitUndefined(&read);
    RValue_ReadOrGetProperty(&read, weak->FindMember("ref"), nullptr, NO_INDEX);
    return RValue_Kind(&read) == KIND_UNDEFINED;
}
}  // namespace

class GCSweepSliceTest : public GCModeTest {
protected:
    static constexpr int LIVE = 6000;
    static constexpr int DEAD = 18000;

    // A rooted chain of LIVE structs with DEAD unreachable structs between
    // them in slot order; the next budgeted collection takes them all.
    void Build() {
        m_holder = NewStruct();
        Root(m_holder);
        ZZObjectBase* link = m_holder;
        for (int i = 0; i < LIVE + DEAD; ++i) {
            ZZObjectBase* made = NewStruct();
            if (i % 4 == 0) {
                Link(link, "next", made);
                link = made;
                m_live.push_back(made);
            } else {
                m_dead.push_back(made);
            }
        }
        StepSlowly();
    }

    // Steps on in the sweep until the cursor has passed at least one live
    // struct and left at least one unswept.
    static bool StepIntoMidSweep(const std::vector<ZZObjectBase*>& live) {
        if (!StepInto(GC_PHASE_SWEEP)) return false;
        while (g_GC.phase == GC_PHASE_SWEEP && live.front()->gcSlot >= g_GC.cursor) {
            GC_Step(-1);
            if (GC_CollectedThisStep()) return false;
        }
        return g_GC.phase == GC_PHASE_SWEEP && live.back()->gcSlot >= g_GC.cursor;
    }

    static bool Swept(const ZZObjectBase* object) { return object->gcSlot < g_GC.cursor; }

    // Where the object forgotten during the join sits.
    enum class Forget { FromSetNotWalkedYet, FromSetBeingWalked, FromReplacedSet };
    void JoinKeepsEveryMember(Forget forget);

    ZZObjectBase* FirstLive(bool swept) const {
        for (ZZObjectBase* object : m_live)
            if (Swept(object) == swept) return object;
        return nullptr;
    }

    // Live objects of the fixture: the holder and the chain.
    int32_t Expected(int32_t extra) const { return m_baseline + 1 + LIVE + extra; }

    ZZObjectBase* m_holder = nullptr;
    std::vector<ZZObjectBase*> m_live;
    std::vector<ZZObjectBase*> m_dead;
};

TEST_P(GCSweepSliceTest, ObjectsMadeOrMadeReachableDuringTheSweepSurvive) {
    Build();
    ZZObjectBase* moved = NewStruct();  // reachable only through the holder until it moves
    Link(m_holder, "moved", moved);
    ASSERT_TRUE(StepIntoMidSweep(m_live));

    ZZObjectBase* swept = FirstLive(true);
    ZZObjectBase* unswept = FirstLive(false);
    ASSERT_NE(swept, nullptr);
    ASSERT_NE(unswept, nullptr);
    ZZObjectBase* intoSwept = NewStruct();
    ZZObjectBase* intoUnswept = NewStruct();
    ZZObjectBase* unreferenced = NewStruct();
    Link(swept, "made", intoSwept);
    Link(unswept, "made", intoUnswept);
    Link(unswept, "moved", moved);
    Unlink(m_holder, "moved");
    CWeakRef* seenSwept = Watch(intoSwept);
    CWeakRef* seenUnswept = Watch(intoUnswept);
    CWeakRef* seenMoved = Watch(moved);
    CWeakRef* seenUnreferenced = Watch(unreferenced);

    ASSERT_GT(StepUntilCollected(), 0);
    GCThread_WaitAndFlush();
    EXPECT_TRUE(Alive(seenSwept));
    EXPECT_TRUE(Alive(seenUnswept));
    EXPECT_TRUE(Alive(seenMoved));
    EXPECT_TRUE(Alive(seenUnreferenced)) << "made during the collection: not swept by it";
    EXPECT_EQ(GC_LiveObjectCount(), Expected(4 + 4 * WEAKREF_OBJECTS));

    GC_SetTargetFrameTime(1000000000);
    CollectFully(0);
    EXPECT_TRUE(Alive(seenSwept));
    EXPECT_TRUE(Alive(seenUnswept));
    EXPECT_TRUE(Alive(seenMoved));
    EXPECT_FALSE(Alive(seenUnreferenced));
    EXPECT_EQ(GC_LiveObjectCount(), Expected(3 + 4 * WEAKREF_OBJECTS));
}

TEST_P(GCSweepSliceTest, WeakReferencesToObjectsOfALaterSliceReadUndefinedAlready) {
    Build();
    std::vector<CWeakRef*> deadSeen, liveSeen;
    for (size_t i = 0; i < m_dead.size(); i += 97) deadSeen.push_back(Watch(m_dead[i]));
    for (size_t i = 0; i < m_live.size(); i += 97) liveSeen.push_back(Watch(m_live[i]));
    const int32_t observers = static_cast<int32_t>(deadSeen.size() + liveSeen.size()) * WEAKREF_OBJECTS;
    ASSERT_TRUE(StepIntoMidSweep(m_live));

    int pending = 0;
    for (CWeakRef* weak : deadSeen) {
        EXPECT_TRUE(ReadsUndefined(weak));
        if (weak->target) {
            ++pending;
            EXPECT_FALSE(Swept(weak->target)) << "a swept target is cleared";
        }
    }
    EXPECT_GT(pending, 0) << "some dead targets should still wait for a later slice";
    for (CWeakRef* weak : liveSeen) EXPECT_FALSE(ReadsUndefined(weak));

    ASSERT_GT(StepUntilCollected(), 0);
    GCThread_WaitAndFlush();
    for (CWeakRef* weak : deadSeen) EXPECT_EQ(weak->target, nullptr);
    for (CWeakRef* weak : liveSeen) EXPECT_TRUE(Alive(weak));
    EXPECT_EQ(GC_LiveObjectCount(), Expected(observers));
}

TEST_P(GCSweepSliceTest, FullCollectionAskedForDuringTheSweepFinishesIt) {
    enum class Ask { Collect, RequestThenStep };
    for (Ask ask : {Ask::Collect, Ask::RequestThenStep}) {
        SCOPED_TRACE(static_cast<int>(ask));
        m_live.clear();
        m_dead.clear();
        Build();
        CWeakRef* lastDead = Watch(m_dead.back());
        CWeakRef* lastLive = Watch(m_live.back());
        ASSERT_TRUE(StepIntoMidSweep(m_live));
        CWeakRef* madeMeanwhile = Watch(NewStruct());

        if (ask == Ask::Collect) {
            GC_Collect();
        } else {
            GC_RequestCollect();
            GC_Step(-1);
            EXPECT_TRUE(GC_CollectedThisStep());
            GCThread_WaitAndFlush();
        }
        EXPECT_EQ(g_GC.state, GC_STATE_IDLE);
        EXPECT_FALSE(Alive(lastDead));
        EXPECT_FALSE(Alive(madeMeanwhile));
        EXPECT_TRUE(Alive(lastLive));
        EXPECT_EQ(GC_LiveObjectCount(), Expected(3 * WEAKREF_OBJECTS));
        for (ZZObjectBase* object : m_live) ASSERT_EQ(GC_ObjectAt(object->gcSlot), object);

        UnrootAll();
        GC_SetTargetFrameTime(1000000000);
        CollectFully(4);  // the full collection promoted the survivors
        EXPECT_EQ(GC_LiveObjectCount(), m_baseline);
    }
}

TEST_P(GCSweepSliceTest, CompactionSpreadOverStepsKeepsEveryObjectInItsSlot) {
    Build();
    ASSERT_TRUE(StepInto(GC_PHASE_COMPACT)) << "a sparse young range is compacted";
    ZZObjectBase* moved = nullptr;
    ZZObjectBase* waiting = nullptr;
    for (ZZObjectBase* object : m_live) {
        if (object->gcSlot < g_GC.cursor && !moved) moved = object;
        if (object->gcSlot >= g_GC.cursor) waiting = object;
    }
    ASSERT_NE(waiting, nullptr) << "the compaction should still have objects to move";
    std::vector<ZZObjectBase*> made;
    for (int i = 0; i < 50; ++i) {
        made.push_back(NewStruct());
        Link(i % 2 || !moved ? waiting : moved, ("made" + std::to_string(i)).c_str(), made.back());
        EXPECT_TRUE(made.back()->gcSlot < g_GC.reserveLow || made.back()->gcSlot >= g_GC.reserveHigh);
    }

    ASSERT_GT(StepUntilCollected(), 0);
    GCThread_WaitAndFlush();
    for (ZZObjectBase* object : m_live) ASSERT_EQ(GC_ObjectAt(object->gcSlot), object);
    for (ZZObjectBase* object : made) ASSERT_EQ(GC_ObjectAt(object->gcSlot), object);
    int32_t holes = 0;
    for (int32_t s = m_live.front()->gcSlot; s <= m_live.back()->gcSlot; ++s) holes += GC_ObjectAt(s) == nullptr;
    EXPECT_EQ(holes, 0) << "the survivors are packed";
    EXPECT_EQ(GC_LiveObjectCount(), Expected(50));

    GC_SetTargetFrameTime(1000000000);
    CollectFully(0);
    EXPECT_EQ(GC_LiveObjectCount(), Expected(50));
    for (ZZObjectBase* object : made) ASSERT_EQ(GC_ObjectAt(object->gcSlot), object);
}

// Objects made while the compaction runs first take slots above it; it goes
// on over them, so that they end up right after the survivors and the young
// range holds no gap for later collections to reserve and sweep. Objects
// made before every one of its steps, faster than it moves them, may stay
// above it, but in the young range, so that a later collection takes them.
TEST_P(GCSweepSliceTest, ObjectsMadeDuringTheCompactionArePackedAfterTheSurvivors) {
    struct Case {
        int steps;         // compaction steps that objects are made before
        int perStep;       // objects made before each of them
        int referencedOf;  // one in this many is linked to a live struct
        bool packed;       // the compaction ends before they stop coming
    };
    for (const Case c : {Case{1, 40, 2, true}, Case{4, 25, 3, true}, Case{10, 10, 1, true},
                         Case{1000000, 3, 2, true}, Case{1000000, 400, 2, false}}) {
        SCOPED_TRACE(c.steps);
        m_live.clear();
        m_dead.clear();
        UnrootAll();
        GC_SetTargetFrameTime(1000000000);
        CollectFully(0);
        const int32_t baseline = GC_LiveObjectCount();
        Build();
        ASSERT_TRUE(StepInto(GC_PHASE_COMPACT));
        std::vector<ZZObjectBase*> referenced, unreferenced;
        for (int step = 0; step < c.steps && g_GC.phase == GC_PHASE_COMPACT; ++step) {
            for (int i = 0; i < c.perStep; ++i) {
                ZZObjectBase* made = NewStruct();
                if ((i % c.referencedOf) == 0) {
                    Link(m_live[size_t(i) % m_live.size()], ("made" + std::to_string(referenced.size())).c_str(), made);
                    referenced.push_back(made);
                } else {
                    unreferenced.push_back(made);
                }
            }
            GC_Step(-1);
            if (GC_CollectedThisStep()) break;
        }
        if (!GC_CollectedThisStep()) {
            ASSERT_GT(StepUntilCollected(1000), 0);
        }
        GCThread_WaitAndFlush();

        const int32_t made = static_cast<int32_t>(referenced.size() + unreferenced.size());
        const GCGeneration* young = GC_Generation(0);
        int32_t holes = 0;
        for (int32_t s = young->lowestSlot; s <= young->highestSlot; ++s) holes += GC_ObjectAt(s) == nullptr;
        if (c.packed) {
            EXPECT_EQ(holes, 0) << "no gap between the survivors and what was made meanwhile";
            EXPECT_EQ(young->highestSlot - young->lowestSlot + 1, 1 + LIVE + made);
        }
        for (const auto* objects : {&referenced, &unreferenced, &m_live}) {
            for (ZZObjectBase* object : *objects) {
                ASSERT_EQ(GC_ObjectAt(object->gcSlot), object);
                ASSERT_GE(object->gcSlot, young->lowestSlot);
                ASSERT_LE(object->gcSlot, young->highestSlot);
            }
        }
        EXPECT_EQ(GC_LiveObjectCount(), baseline + 1 + LIVE + made) << "made during the collection: not swept by it";

        // The next collection takes exactly the unreferenced ones.
        GC_SetTargetFrameTime(1000000000);
        CollectFully(0);
        for (ZZObjectBase* object : referenced) ASSERT_EQ(GC_ObjectAt(object->gcSlot), object);
        for (ZZObjectBase* object : m_live) ASSERT_EQ(GC_ObjectAt(object->gcSlot), object);
        EXPECT_EQ(GC_LiveObjectCount(), baseline + 1 + LIVE + static_cast<int32_t>(referenced.size()));
    }
}

INSTANTIATE_TEST_SUITE_P(Slices, GCSweepSliceTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("CollectorThread") : std::string("MainThread");
                         });

// A collection of generation 2 moves the young remembered set up a
// generation over several steps. The set of generation 1 is too small to take
// it, so both join a new, larger set, cleared first (by the collector thread
// while it runs, else over steps); the objects in them stay remembered, and
// an object forgotten meanwhile (from the young set before or while it
// joins, or from the replaced set while the young one joins) is in no set
// afterwards.
void GCSweepSliceTest::JoinKeepsEveryMember(Forget forget) {
    GC_SetCurrentGeneration(GC_LOAD_GENERATION);
    ZZObjectBase* old = NewStruct();
    GC_SetCurrentGeneration(1);
    // A larger set of generation 1, so that the young set is the one that joins it.
    std::vector<ZZObjectBase*> older;
    for (int i = 0; i < 4000; ++i) {
        older.push_back(NewStruct());
        Link(old, ("o" + std::to_string(i)).c_str(), older.back());
    }
    GC_SetCurrentGeneration(0);
    Root(old);
    std::vector<ZZObjectBase*> young;
    for (int i = 0; i < 3000; ++i) {
        young.push_back(NewStruct());
        Link(old, ("y" + std::to_string(i)).c_str(), young.back());
    }
    ASSERT_EQ(GC_Generation(0)->remembered->Count(), young.size());
    StepSlowly();
    g_GC.target = 2;
    ASSERT_TRUE(StepInto(GC_PHASE_JOIN));
    if (forget == Forget::FromSetNotWalkedYet) {
        // The new set's table is still being made or cleared: nothing has joined yet.
        ASSERT_TRUE(g_GC.joinAwaitingTable || g_GC.joinInto);
        ASSERT_EQ(g_GC.joinCursor, 0u);
    } else {
        // Once the new set is clear it takes the target's place, and the
        // young set starts joining it.
        while (g_GC.joinAwaitingTable || g_GC.joinInto || g_GC.joinCursor == 0) {
            GC_Step(-1);
            ASSERT_EQ(g_GC.phase, GC_PHASE_JOIN);
        }
        ASSERT_NE(g_GC.joiningNext, nullptr);
    }

    // One that has not joined yet.
    const GCRememberedSet* source = forget == Forget::FromReplacedSet ? g_GC.joiningNext : g_GC.joining;
    ZZObjectBase* forgotten = nullptr;
    for (uint32_t e = source == g_GC.joining ? g_GC.joinCursor : 0; e < source->IterationEnd() && !forgotten; ++e)
        forgotten = source->MemberAt(e);
    ASSERT_NE(forgotten, nullptr);
    GC_ForgetObject(forgotten);
    ZZObjectBase* late = NewStruct();
    Link(old, "late", late);

    ASSERT_GT(StepUntilCollected(), 0);
    GCThread_WaitAndFlush();
    EXPECT_EQ(g_GC.joining, nullptr);
    EXPECT_EQ(g_GC.joiningNext, nullptr);
    EXPECT_EQ(g_GC.joinInto, nullptr);
    for (int32_t g = 0; g < GC_GENERATION_COUNT; ++g)
        EXPECT_FALSE(GC_Generation(g)->remembered->Contains(forgotten)) << g;
    for (ZZObjectBase* object : young) {
        if (object == forgotten) continue;
        ASSERT_TRUE(GC_Generation(1)->remembered->Contains(object));
        ASSERT_EQ(object->generation, 1);
    }
    for (ZZObjectBase* object : older) {
        if (object == forgotten) continue;
        ASSERT_TRUE(GC_Generation(1)->remembered->Contains(object));
    }

    // The old object's members live through the next collections.
    GC_SetTargetFrameTime(1000000000);
    CollectFully(1);
    for (ZZObjectBase* object : young) ASSERT_EQ(GC_ObjectAt(object->gcSlot), object);
    ASSERT_EQ(GC_ObjectAt(late->gcSlot), late);
    EXPECT_EQ(GC_LiveObjectCount(), m_baseline + 2 + static_cast<int32_t>(young.size() + older.size()));
    UnrootAll();
    CollectFully(4);
}

TEST_P(GCSweepSliceTest, RememberedSetJoiningOverStepsKeepsEveryMember) {
    JoinKeepsEveryMember(Forget::FromSetNotWalkedYet);
}

TEST_P(GCSweepSliceTest, ForgettingAMemberOfTheSetBeingJoinedKeepsEveryOther) {
    JoinKeepsEveryMember(Forget::FromSetBeingWalked);
}

TEST_P(GCSweepSliceTest, JoiningKeepsTheMembersOfTheSetItReplaces) { JoinKeepsEveryMember(Forget::FromReplacedSet); }
