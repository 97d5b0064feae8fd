// The root container, the loader's root set-up and method values as graph edges.
#include "Files/Code/CScriptRef.h"
#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/GCRememberedSet.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Global.h"
#include "Files/Instance/GCObjectContainer.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "GCTestSupport.h"

#include <string>
#include <vector>

class GCRootContainerTest : public GCTest {
protected:
    void SetUp() override {
        GCTest::SetUp();
        GC_SetCurrentGeneration(GC_LOAD_GENERATION);
        RValue global;
        RValue_NewStruct(&global);
        GlobalObject = global.obj;
        GC_SetupRoots(GlobalObject);
        GC_SetCurrentGeneration(0);
        m_registered = GCRootContainer_Get()->Count();
    }
    void TearDown() override {
        GC_ForgetObject(GlobalObject);
        GlobalObject = nullptr;
        GCTest::TearDown();
    }
    uint32_t m_registered = 0;
};

TEST_F(GCRootContainerTest, LoaderSetUpRootsTheContainerThroughTheGlobalObject) {
    GCObjectContainer* container = GCRootContainer_Get();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->generation, GC_LOAD_GENERATION);
    RValue* member = GlobalObject->FindMember("@@ObjectContainer@@");
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->obj, container);
    EXPECT_TRUE(GC_Generation(GC_LOAD_GENERATION)->remembered->Contains(GlobalObject));
    CWeakRef* seen = Watch(GlobalObject);
    CollectFully(4);
    EXPECT_TRUE(Alive(seen)) << "the generation-4 remembered set keeps the global object at game end";
}

TEST_F(GCRootContainerTest, RegisteredObjectLivesUntilItsOneEntryIsRemoved) {
    ZZObjectBase* registered = NewStruct();
    ZZObjectBase* child = NewStruct();
    Link(registered, "child", child);
    CWeakRef* seen = Watch(registered);
    CWeakRef* seenChild = Watch(child);
    GCRootContainer_Add(registered);
    GCRootContainer_Add(registered);
    EXPECT_EQ(GCRootContainer_Get()->Count(), m_registered + 1);

    for (int32_t index = 0; index <= 4; ++index) CollectFully(index);
    EXPECT_TRUE(Alive(seen));
    EXPECT_TRUE(Alive(seenChild));

    GCRootContainer_Remove(registered);
    EXPECT_EQ(GCRootContainer_Get()->Count(), m_registered);
    CollectFully(4);
    EXPECT_FALSE(Alive(seen));
    EXPECT_FALSE(Alive(seenChild));
}

TEST_F(GCRootContainerTest, WeakReferenceToARemovedObjectLivesExactlyAsLongAsItsTarget) {
    ZZObjectBase* target = NewStruct();
    GCRootContainer_Add(target);
    CWeakRef* weak = CWeakRef_Create(target);  // unreferenced: only its target keeps it
    CWeakRef* seenWeak = Watch(weak);
    CollectFully(3);
    EXPECT_TRUE(Alive(seenWeak));
    EXPECT_EQ(weak->target, target);

    GCRootContainer_Remove(target);
    CollectFully(4);
    EXPECT_FALSE(Alive(seenWeak));
}

// A container of many members is marked a slice at a time, the container
// going back on the grey queue between slices; members removed or added
// while the walk runs (removals shift entries, and shrink the table) cost no
// other member its life.
TEST_F(GCRootContainerTest, ContainerOfManyMembersIsMarkedASliceAtATimeKeepingEveryMember) {
    GCObjectContainer* container = GCRootContainer_Get();
    constexpr int MEMBERS = 20000, ADDED = 500;
    std::vector<ZZObjectBase*> members;
    for (int i = 0; i < MEMBERS; ++i) {
        members.push_back(NewStruct());
        GCRootContainer_Add(members.back());
    }
    GC_SetTargetFrameTime(1000000000);
    CollectFully(3);  // the members move up: only the container reaches them now
    const int32_t live = GC_LiveObjectCount();

    StepSlowly();
    g_GC.target = 3;
    int steps = 0;
    while (container->markEpoch != GC_CurrentEpoch() || g_GC.state != GC_STATE_IN_PROGRESS) {
        ASSERT_LT(++steps, 100000);
        GC_Step(-1);
        ASSERT_FALSE(GC_CollectedThisStep()) << "the collection ended before it traced the container";
    }
    ASSERT_EQ(g_GC.phase, GC_PHASE_MARK);
    ASSERT_TRUE(container->registered->Walking()) << "the members are walked over several traces";

    std::vector<ZZObjectBase*> kept, added;
    for (int i = 0; i < MEMBERS; ++i) {
        if (i % 2)
            GCRootContainer_Remove(members[i]);
        else
            kept.push_back(members[i]);
    }
    for (int i = 0; i < ADDED; ++i) {
        added.push_back(NewStruct());
        GCRootContainer_Add(added.back());
    }
    ASSERT_GT(StepUntilCollected(), 0);
    GCThread_WaitAndFlush();
    for (const auto* group : {&kept, &added})
        for (ZZObjectBase* member : *group) ASSERT_EQ(GC_ObjectAt(member->gcSlot), member);

    GC_SetTargetFrameTime(1000000000);
    CollectFully(3);
    EXPECT_EQ(GC_LiveObjectCount(), live - MEMBERS / 2 + ADDED);
    for (ZZObjectBase* member : kept) GCRootContainer_Remove(member);
    for (ZZObjectBase* member : added) GCRootContainer_Remove(member);
}

// Every collection walks the container's member table whole, empty entries
// too: after a peak of registrations the table gets back to what the members
// still registered need over the collections that follow, even when nothing
// is registered after the peak, and those members live on through the move.
TEST_F(GCRootContainerTest, MemberTableShrinksBackAfterAPeakOfRegistrations) {
    GCRememberedSet* registered = GCRootContainer_Get()->registered;
    constexpr int PEAK = 20000, KEPT_EVERY = 1000;
    std::vector<ZZObjectBase*> members;
    std::vector<CWeakRef*> seenKept;
    for (int i = 0; i < PEAK; ++i) {
        members.push_back(NewStruct());
        GCRootContainer_Add(members.back());
        if (i % KEPT_EVERY == 0) seenKept.push_back(Watch(members.back()));
    }
    CollectFully(3);
    ASSERT_GE(registered->Capacity(), uint32_t(PEAK));
    for (int i = 0; i < PEAK; ++i)
        if (i % KEPT_EVERY != 0) GCRootContainer_Remove(members[i]);

    for (int collection = 0; collection < 8; ++collection) CollectFully(0);
    EXPECT_FALSE(registered->Resizing()) << "the move to a smaller table is over";
    EXPECT_LT(registered->Capacity(), 4 * registered->Count()) << "a table under a quarter full";
    for (CWeakRef* observer : seenKept) EXPECT_TRUE(Alive(observer));
    for (int i = 0; i < PEAK; i += KEPT_EVERY) GCRootContainer_Remove(members[i]);
}

TEST_F(GCTest, MethodValuesKeepTheirBoundSelfAndCapturedValue) {
    ZZObjectBase* holder = NewStruct();
    Root(holder);
    RValue method;
    RValue_NewMethodObject(&method);
    CScriptRef* ref = AsMethod(method.obj);
    ZZObjectBase* self = NewStruct();
    ZZObjectBase* captured = NewStruct();
    {
        GCTempRoot root(ref);
        RValue value{};
        value.kind = KIND_OBJECT;
        value.obj = self;
        RValue_CopyInto(&ref->boundSelf, &value);
        value.obj = captured;
        RValue_CopyInto(&ref->captured, &value);
    }
    holder->AddValue("method", &method);
    CWeakRef* seenMethod = Watch(ref);
    CWeakRef* seenSelf = Watch(self);
    CWeakRef* seenCaptured = Watch(captured);

    CollectFully(0);
    EXPECT_TRUE(Alive(seenMethod));
    EXPECT_TRUE(Alive(seenSelf));
    EXPECT_TRUE(Alive(seenCaptured));

    Unlink(holder, "method");
    CollectFully(0);
    EXPECT_FALSE(Alive(seenMethod));
    EXPECT_FALSE(Alive(seenSelf));
    EXPECT_FALSE(Alive(seenCaptured));
}

// What the root container holds is reached through the container alone, in
// collections of every generation: an object it lets go of is not left in a
// remembered set, so the next young collection frees it (with what it refers
// to), however many objects come and go.
TEST_F(GCRootContainerTest, AnObjectLetGoOfIsFreedByTheNextYoungCollection) {
    const int32_t live = GC_LiveObjectCount();
    for (int round = 0; round < 3; ++round) {
        std::vector<CWeakRef*> seen;
        for (int i = 0; i < 1000; ++i) {
            ZZObjectBase* registered = NewStruct();
            Link(registered, "child", NewStruct());
            GCRootContainer_Add(registered);
            GCRootContainer_Remove(registered);
            if (i % 100 == 0) seen.push_back(Watch(registered));
        }
        CollectFully(0);
        for (CWeakRef* observer : seen) EXPECT_FALSE(Alive(observer)) << "round " << round;
        EXPECT_EQ(GC_LiveObjectCount(), live + int32_t(seen.size()) * WEAKREF_OBJECTS);
        for (CWeakRef* observer : seen) Unroot(observer);
        CollectFully(0);
        EXPECT_EQ(GC_LiveObjectCount(), live) << "round " << round;
    }
    EXPECT_EQ(GCRootContainer_Get()->Count(), m_registered);
}

// A member that an old object also refers to stays as long as that reference
// does: leaving the container frees nothing still reachable.
TEST_F(GCRootContainerTest, AnObjectLetGoOfLivesWhileAnOlderObjectRefersToIt) {
    ZZObjectBase* member = NewStruct();
    CWeakRef* seen = Watch(member);
    GCRootContainer_Add(member);
    Link(GlobalObject, "kept", member);
    GCRootContainer_Remove(member);
    CollectFully(0);
    EXPECT_TRUE(Alive(seen));
    Unlink(GlobalObject, "kept");
    CollectFully(3);
    EXPECT_FALSE(Alive(seen));
}

// Registered while a collection marks, after the container was traced: a
// member still registered when marking ends survives, with what it refers
// to; one registered and let go of in between is not kept alive for it.
TEST_F(GCRootContainerTest, MembersRegisteredWhileMarkingAreTakenWhenMarkingEnds) {
    // A wide graph, so that marking lasts several steps.
    ZZObjectBase* holder = NewStruct();
    Root(holder);
    for (int i = 0; i < 20000; ++i) Link(holder, ("m" + std::to_string(i)).c_str(), NewStruct());
    CollectFully(0);
    StepSlowly();
    GCObjectContainer* container = GCRootContainer_Get();
    int steps = 0;
    while (container->markEpoch != GC_CurrentEpoch() || g_GC.state != GC_STATE_IN_PROGRESS) {
        ASSERT_LT(++steps, 100000);
        GC_Step(-1);
    }
    ASSERT_EQ(g_GC.phase, GC_PHASE_MARK) << "the container is traced before marking ends";

    ZZObjectBase* kept = NewStruct();
    ZZObjectBase* child = NewStruct();
    Link(kept, "child", child);
    ZZObjectBase* dropped = NewStruct();
    CWeakRef* seenKept = Watch(kept);
    CWeakRef* seenChild = Watch(child);
    CWeakRef* seenDropped = Watch(dropped);
    GCRootContainer_Add(kept);
    GCRootContainer_Add(dropped);
    GCRootContainer_Remove(dropped);
    ASSERT_EQ(g_GC.phase, GC_PHASE_MARK);
    ASSERT_GT(StepUntilCollected(), 0);
    GCThread_WaitAndFlush();
    EXPECT_TRUE(Alive(seenKept));
    EXPECT_TRUE(Alive(seenChild));

    GC_SetTargetFrameTime(1000000000);
    CollectFully(0);
    EXPECT_TRUE(Alive(seenKept));
    EXPECT_TRUE(Alive(seenChild));
    EXPECT_FALSE(Alive(seenDropped));
    GCRootContainer_Remove(kept);
}
