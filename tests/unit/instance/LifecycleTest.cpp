// An instance's life: binding to its object, ids and the id map, copies,
// object changes and activation.
#include <gtest/gtest.h>

#include "Files/Code/RValue.h"
#include "tests/support/InstanceWorld.h"

namespace {

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        CObject* wall = world.AddObject(0, "wall");
        wall->m_Flags |= OBJFLAG_SOLID | OBJFLAG_PERSISTENT;
        wall->m_Flags &= ~OBJFLAG_VISIBLE;
        wall->m_Depth = -20;
        wall->m_MaskIndex = 4;
        world.AddObject(1, "p");
        world.AddObject(2, "q");
        world.AddObject(3, "r", 1);
        world.Link();
    }
    bool InLists(int32_t object, const CInstance* instance) {
        for (CObjectInstanceNode* n = ObjectMap_Find(object)->m_Instances.first; n != nullptr; n = n->next)
            if (n->instance == instance) return true;
        return false;
    }
    InstanceWorld world;
};

TEST_F(Lifecycle, ANewInstanceTakesItsObjectsSettings) {
    CInstance* wall = world.AddInstance(100001, 0);
    EXPECT_EQ(wall->i_depth, -20);
    EXPECT_EQ(wall->i_maskindex, 4);
    EXPECT_EQ(wall->m_Instflags & (INSTFLAG_SOLID | INSTFLAG_PERSISTENT | INSTFLAG_VISIBLE),
              INSTFLAG_SOLID | INSTFLAG_PERSISTENT);
    EXPECT_TRUE(wall->m_Instflags & INSTFLAG_DRAWN_BY_SEQUENCE);
    EXPECT_EQ(wall->GetAlarm(0), -1);
    EXPECT_EQ(wall->GetAlarm(12), -1);
    EXPECT_EQ(wall->i_gravitydir, 270);
    EXPECT_TRUE(InLists(0, wall));

    CInstance* unbound = world.AddInstance(100002, -1);
    EXPECT_EQ(unbound->i_objectindex, 0) << "-1 is stored as 0";
    EXPECT_EQ(unbound->i_object, nullptr);
    EXPECT_FALSE(InLists(0, unbound));
}

TEST_F(Lifecycle, IdsFollowTheMap) {
    CInstance* a = world.AddInstance(100001, 1);
    a->SetId(100050, false);
    EXPECT_EQ(InstanceIdMap_Find(100001), a) << "without re-key only the id changes";
    EXPECT_EQ(InstanceIdMap_Find(100050), nullptr);
    a->SetId(100001, false);
    a->SetId(100060, true);
    EXPECT_EQ(InstanceIdMap_Find(100001), nullptr);
    EXPECT_EQ(InstanceIdMap_Find(100050), nullptr);
    EXPECT_EQ(InstanceIdMap_Find(100060), a);
    CInstance* twin = world.AddInstance(100060, 2);
    EXPECT_EQ(InstanceIdMap_Find(100060), a) << "the first entry of an id wins";
    InstanceIdMap_Remove(a);
    EXPECT_EQ(InstanceIdMap_Find(100060), twin);
    InstanceIdMap_Insert(a);
}

TEST_F(Lifecycle, TwoChangesInAFrameLeaveOnlyTheFirstObjectsLists) {
    CInstance* i = world.AddInstance(100001, 1);
    i->ChangeObject(2);
    i->ChangeObject(3);
    EXPECT_EQ(Run_PendingObjectChangeList().count, 1);
    EXPECT_EQ(i->i_objectindex, 3);
    EXPECT_TRUE(InLists(1, i));
    EXPECT_FALSE(InLists(3, i));
    EXPECT_TRUE(i->m_Instflags & INSTFLAG_OBJECT_CHANGE_PENDING);
    Run_ProcessDeferredChanges();
    EXPECT_FALSE(InLists(1, i));
    EXPECT_FALSE(InLists(2, i));
    EXPECT_TRUE(InLists(3, i));
    EXPECT_EQ(ObjectMap_Find(1)->m_InstancesRecursive.count, 1) << "r is a child of p";
    EXPECT_FALSE(i->m_Instflags & INSTFLAG_OBJECT_CHANGE_PENDING);
    EXPECT_EQ(Run_PendingObjectChangeList().count, 0);
}

TEST_F(Lifecycle, ActivationRaisesTheChangedFlagsOnlyOnChange) {
    CInstance* i = world.AddInstance(100001, 1);
    int raised = 0;
    auto step = [&](void (CInstance::*change)()) {
        g_InstanceActiveSnapshotStale = g_InstanceDeactiveSnapshotStale = false;
        (i->*change)();
        raised += g_InstanceActiveSnapshotStale && g_InstanceDeactiveSnapshotStale;
    };
    step(&CInstance::Deactivate);
    step(&CInstance::Deactivate);
    step(&CInstance::Activate);
    EXPECT_EQ(raised, 2);
    EXPECT_FALSE(i->m_Instflags & INSTFLAG_DEACTIVATED);
    EXPECT_EQ(Run_PendingActivationList().count, 1) << "listed once";
}

TEST_F(Lifecycle, AssignCopiesStateButNotTheLinks) {
    CInstance* source = world.AddInstance(100001, 1);
    source->SetPosition(12, 34);
    source->SetAlarm(5, 9);
    source->i_imagealpha = 0.5f;
    source->PathTimeline()->i_pathposition = 0.25f;
    RValue_InitReal(source->FindOrAddOwnSlot(5), 7);
    CInstance* copy = world.AddInstance(100002, 2);
    copy->Assign(source, true);
    EXPECT_EQ(copy->i_id, 100001) << "the caller restores its own id";
    EXPECT_EQ(copy->i_x, 12);
    EXPECT_EQ(copy->i_y, 34);
    EXPECT_EQ(copy->GetAlarm(5), 9);
    EXPECT_EQ(copy->i_imagealpha, 0.5f);
    EXPECT_EQ(copy->i_objectindex, 1);
    EXPECT_TRUE(InLists(1, copy));
    EXPECT_FALSE(InLists(2, copy));
    ASSERT_NE(copy->pPath, nullptr);
    EXPECT_NE(copy->pPath, source->pPath) << "its own record";
    EXPECT_EQ(copy->pPath->i_pathposition, 0.25f);
    RValue* score = ZZObjectBase::FindOwnSlot(copy, 5);
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->real, 7);
    EXPECT_NE(score, ZZObjectBase::FindOwnSlot(source, 5)) << "a cell of its own";
    copy->SetId(100002, false);
}

TEST(InstanceIdMap, DeleteAllEmptiesTheMap) {
    InstanceWorld world;
    world.AddObject(0, "a");
    // Instances only the map holds (shutdown).
    for (int32_t id = 200001; id <= 200600; ++id) InstanceIdMap_Insert(Instance_Create(id, 0, true, 0, 0));
    EXPECT_EQ(ObjectMap_Find(0)->m_Instances.count, 600);
    Instance_DeleteAll();
    EXPECT_EQ(InstanceIdMap_Find(200001), nullptr);
    EXPECT_EQ(InstanceIdMap_Find(200600), nullptr);
    EXPECT_EQ(ObjectMap_Find(0)->m_Instances.count, 0) << "each left its object's lists once";
}

} // namespace
