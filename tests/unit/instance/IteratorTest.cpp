// The instance iterator: what each kind of target yields and in which
// order, including this frame's object changes and reactivations.
#include <gtest/gtest.h>

#include <vector>

#include "Files/Instance/CInstanceIterator.h"
#include "Files/Variable/Variable_Global.h"
#include "tests/support/InstanceWorld.h"

namespace {

using Ids = std::vector<int32_t>;

class Iterator : public ::testing::Test {
protected:
    // Object 2 descends from 1 and 1 from 0, while 3 stands apart: a walk over 0 covers three
    // objects, a walk over 3 just one.
    void SetUp() override {
        world.AddObject(0, "parent");
        world.AddObject(1, "child", 0);
        world.AddObject(2, "grandchild", 1);
        world.AddObject(3, "other");
        world.Link();
    }
    Ids Walk(int32_t target, bool includeDeactivated = false, CInstance* self = nullptr, CInstance* other = nullptr) {
        Ids ids;
        CInstanceIterator it;
        it.Init(target, ObjectOf(self), ObjectOf(other), includeDeactivated);
        while (ZZObjectBase* object = it.Current()) {
            // The iterator moves on before the object is read, so the walk no longer stands on an
            // object when its id is taken.
            it.Next();
            ids.push_back(AsCInstance(object)->i_id);
            // A list that loops back on itself ends here at 101 ids and fails the comparison
            // instead of hanging the test.
            if (ids.size() > 100) break;
        }
        return ids;
    }
    InstanceWorld world;
};

TEST_F(Iterator, TargetsYieldTheirInstances) {
    CInstance* a = world.AddInstance(100001, 1);
    CInstance* b = world.AddInstance(100002, 0);
    world.AddInstance(100003, 2);
    world.AddInstance(100004, 3);
    struct Row {
        int32_t target;
        Ids expected;
    };
    const Row rows[] = {
        {0, {100001, 100002, 100003}},  // the object and its descendants, in creation order
        {1, {100001, 100003}},
        {2, {100003}},
        {3, {100004}},
        {TARGET_ALL, {100001, 100002, 100003, 100004}},
        {TARGET_SELF, {100001}},
        {TARGET_OTHER, {100002}},
        {100004, {100004}},
        {100009, {}},  // no such id
        {99, {}},      // no such object
        {TARGET_NOONE, {}},
    };
    for (const Row& row : rows) EXPECT_EQ(Walk(row.target, false, a, b), row.expected) << row.target;

    // The global object, whatever it is at the time.
    ZZObjectBase* global = GlobalObject;
    // An instance stands in as the global object because Walk reads i_id from whatever is yielded.
    // The real one is put back below, as the pointer outlives this test.
    GlobalObject = ObjectOf(b);
    EXPECT_EQ(Walk(TARGET_GLOBAL), (Ids{100002}));
    GlobalObject = global;
}

TEST_F(Iterator, NoRoomMeansNoInstances) {
    world.AddInstance(100001, 1);
    CRoom* room = Run_Room;
    // Walking all instances goes through the room, so without one it yields nothing, while a walk
    // by object index still finds 100001.
    Run_Room = nullptr;
    EXPECT_EQ(Walk(TARGET_ALL), Ids{});
    EXPECT_EQ(Walk(1), (Ids{100001})) << "object lists do not need a room";
    Run_Room = room;
}

TEST_F(Iterator, ObjectChangesOfThisFrameAreFoundUnderBothObjects) {
    world.AddInstance(100001, 3);
    CInstance* moved = world.AddInstance(100002, 3);
    // The change only queues the move from 3 to 2. Until the deferred changes run, object 3's
    // lists hold the instance, and targets 0 and 1 reach it because both are ancestors of 2.
    moved->ChangeObject(2);
    EXPECT_EQ(Walk(3), (Ids{100001, 100002})) << "still in its old object's lists";
    EXPECT_EQ(Walk(0), (Ids{100002})) << "found through the change list under an ancestor of the new object";
    EXPECT_EQ(Walk(1), (Ids{100002}));
    Run_ProcessDeferredChanges();
    EXPECT_EQ(Walk(3), (Ids{100001}));
    EXPECT_EQ(Walk(0), (Ids{100002})) << "once, from the new object's lists";
}

TEST_F(Iterator, DeactivatedInstancesOnlyWithTheFlagOrWhenReactivated) {
    CInstance* asleep = world.AddInstance(100001, 1);
    world.AddInstance(100002, 1);
    // Moved to the room's deactivated list as the deferred changes would.
    Run_Room->m_Active.Unlink(asleep);
    Run_Room->m_Deactive.Append(asleep);
    // The flags are set by hand to match the list move, since no deferred pass runs in this test.
    asleep->m_Instflags |= INSTFLAG_DEACTIVATED | INSTFLAG_IN_DEACTIVE_LIST;
    EXPECT_EQ(Walk(1), (Ids{100001, 100002})) << "the object's lists keep it; callers skip by flags";
    EXPECT_EQ(Walk(TARGET_ALL), (Ids{100002}));
    EXPECT_EQ(Walk(1, true), (Ids{100001, 100002, 100001})) << "again from the deactivated list";
    // The deactivated list is filtered by target too: 100001 belongs to object 1, so object 3 gets
    // nothing even with the flag.
    EXPECT_EQ(Walk(3, true), Ids{});

    asleep->Activate();
    EXPECT_EQ(Walk(1), (Ids{100001, 100002, 100001})) << "reactivated this frame: from the activation list too";
}

TEST_F(Iterator, EmptyObjectStillFindsChangedInstances) {
    EXPECT_EQ(Walk(1), Ids{});
    CInstance* moved = world.AddInstance(100001, 3);
    // No instance was ever bound to 1 or its descendants, so the one id found can come only from
    // the pending change to 2, a child of 1.
    moved->ChangeObject(2);
    EXPECT_EQ(Walk(1), (Ids{100001}));
}

} // namespace
