// An instance's life: binding to its object, ids and the id map, copies,
// object changes and activation.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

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

// The settings an instance takes from its object: bound, it takes solid
// (flags 0x20 and the box-dirty 0x8), visible 0x10, persistent 0x40 and
// managed 0x200000, its box due (0x8) whatever the object; an object change
// takes solid, visible and persistent from the new object and leaves the
// managed bit as it was. Objects 4 to 9 hold each setting alone, all and
// none; every instance is changed into every object.
TEST_F(Lifecycle, BindingAndObjectChangeTakeTheObjectsSettings) {
    struct Setting {
        uint32_t object;    // the object's flags
        uint32_t instance;  // the instance flags they give
    };
    const Setting settings[] = {
        {0, 0},
        {OBJFLAG_SOLID, INSTFLAG_SOLID},
        {OBJFLAG_VISIBLE, INSTFLAG_VISIBLE},
        {OBJFLAG_PERSISTENT, INSTFLAG_PERSISTENT},
        {OBJFLAG_MANAGED, INSTFLAG_MANAGED},
        {OBJFLAG_SOLID | OBJFLAG_VISIBLE | OBJFLAG_PERSISTENT | OBJFLAG_MANAGED,
         INSTFLAG_SOLID | INSTFLAG_VISIBLE | INSTFLAG_PERSISTENT | INSTFLAG_MANAGED},
    };
    constexpr uint32_t kObjectBits = OBJFLAG_SOLID | OBJFLAG_VISIBLE | OBJFLAG_PERSISTENT | OBJFLAG_MANAGED;
    constexpr uint32_t kTaken = INSTFLAG_SOLID | INSTFLAG_VISIBLE | INSTFLAG_PERSISTENT | INSTFLAG_MANAGED;
    constexpr int32_t kFirst = 4;
    const int32_t count = static_cast<int32_t>(std::size(settings));
    for (int32_t i = 0; i < count; ++i) {
        CObject* object = world.AddObject(kFirst + i, "setting");
        object->m_Flags = (object->m_Flags & ~kObjectBits) | settings[i].object;
    }
    world.Link();
    int32_t id = 100100;
    for (int32_t from = 0; from < count; ++from) {
        CInstance* bound = world.AddInstance(++id, kFirst + from);
        EXPECT_EQ(bound->m_Instflags & kTaken, settings[from].instance) << "bound to object " << kFirst + from;
        EXPECT_TRUE(bound->m_Instflags & INSTFLAG_BBOX_DIRTY) << "bound to object " << kFirst + from;
        for (int32_t to = 0; to < count; ++to) {
            CInstance* changed = world.AddInstance(++id, kFirst + from);
            changed->m_Instflags &= ~INSTFLAG_BBOX_DIRTY;
            changed->ChangeObject(kFirst + to);
            const uint32_t expected =
                (settings[to].instance & ~INSTFLAG_MANAGED) | (settings[from].instance & INSTFLAG_MANAGED);
            const std::string change = "object " + std::to_string(kFirst + from) + " to " + std::to_string(kFirst + to);
            EXPECT_EQ(changed->m_Instflags & kTaken, expected) << change;
            EXPECT_TRUE(changed->m_Instflags & INSTFLAG_BBOX_DIRTY) << change;
        }
    }
    Run_ProcessDeferredChanges();
}

// Instance lists of objects 1 (p) and 3 (r, a child of p) and 2 (q): append
// order kept, removal from the middle, and an instance added twice, whose
// first node goes first whichever node that is.
TEST_F(Lifecycle, ObjectListsKeepTheirOrderAndRemoveAnInstancesFirstNode) {
    auto contents = [](const CObjectInstanceList& list) {
        std::vector<CInstance*> forward, backward;
        for (CObjectInstanceNode* n = list.first; n != nullptr; n = n->next) forward.push_back(n->instance);
        for (CObjectInstanceNode* n = list.last; n != nullptr; n = n->prev) backward.insert(backward.begin(), n->instance);
        EXPECT_EQ(forward, backward) << "links agree both ways";
        EXPECT_EQ(static_cast<int32_t>(forward.size()), list.count);
        return forward;
    };
    using List = std::vector<CInstance*>;
    CObject* p = ObjectMap_Find(1);
    CObject* q = ObjectMap_Find(2);
    CObject* r = ObjectMap_Find(3);
    CInstance* a = world.AddInstance(100001, 3);
    CInstance* b = world.AddInstance(100002, 1);
    CInstance* c = world.AddInstance(100003, 3);
    EXPECT_EQ(contents(p->m_Instances), List({b}));
    EXPECT_EQ(contents(p->m_InstancesRecursive), List({a, b, c}));
    EXPECT_EQ(contents(r->m_Instances), List({a, c}));
    EXPECT_EQ(contents(r->m_InstancesRecursive), List({a, c}));
    r->RemoveInstance(a);
    EXPECT_EQ(contents(p->m_InstancesRecursive), List({b, c}));
    EXPECT_EQ(contents(r->m_Instances), List({c}));
    r->AddInstance(a);
    EXPECT_EQ(contents(p->m_InstancesRecursive), List({b, c, a}));
    EXPECT_EQ(contents(r->m_InstancesRecursive), List({c, a}));

    CInstance* x = world.AddInstance(100004, 2);
    CInstance* y = world.AddInstance(100005, 2);
    q->AddInstance(x);
    EXPECT_EQ(contents(q->m_Instances), List({x, y, x}));
    q->RemoveInstance(x);
    EXPECT_EQ(contents(q->m_Instances), List({y, x}));
    CInstance* z = world.AddInstance(100006, 2);
    q->AddInstance(x);
    EXPECT_EQ(contents(q->m_Instances), List({y, x, z, x}));
    q->RemoveInstance(x);
    EXPECT_EQ(contents(q->m_Instances), List({y, z, x})) << "the first of x's two nodes";
    EXPECT_EQ(contents(q->m_InstancesRecursive), List({y, z, x}));
}

// Alarms read -1 until set; indices outside 0..11 are ignored; a copy takes
// the source's alarms, all of them -1 when the source set none.
TEST_F(Lifecycle, AlarmsReadMinusOneUntilSetAndFollowACopy) {
    CInstance* fresh = world.AddInstance(100001, 1);
    CInstance* timed = world.AddInstance(100002, 1);
    for (auto [index, ticks] : std::vector<std::pair<int32_t, int32_t>>{{3, 0}, {11, 40}, {12, 5}, {-1, 5}, {0, -1}})
        timed->SetAlarm(index, ticks);
    fresh->SetAlarm(4, -1);
    const std::vector<int32_t> expected = {-1, -1, -1, 0, -1, -1, -1, -1, -1, -1, -1, 40, -1};
    for (int32_t i = -1; i <= 12; ++i) {
        EXPECT_EQ(fresh->GetAlarm(i), -1) << "alarm " << i;
        EXPECT_EQ(timed->GetAlarm(i), i < 0 ? -1 : expected[static_cast<size_t>(i)]) << "alarm " << i;
    }
    CInstance* copy = world.AddInstance(100003, 1);
    copy->SetAlarm(7, 2);
    copy->Assign(timed, true);
    copy->SetId(100003, false);
    for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(copy->GetAlarm(i), timed->GetAlarm(i)) << "alarm " << i;
    copy->Assign(fresh, true);
    copy->SetId(100003, false);
    for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(copy->GetAlarm(i), -1) << "alarm " << i;
}

// Records of freed instances are used again: an instance made after others
// were changed in every field and freed starts from the defaults all the same.
TEST_F(Lifecycle, AnInstanceMadeAfterOthersWereFreedStartsFromEveryDefault) {
    constexpr int32_t kCount = 6;
    for (int32_t n = 0; n < kCount; ++n) {
        CInstance* used = world.AddInstance(100001 + n, 0);
        used->SetPosition(40, 50);
        used->SetSpeed(3);
        used->SetDirection(90);
        used->i_friction = 0.5f;
        used->i_gravity = 2;
        used->i_gravitydir = 10;
        used->SetImageXScale(2);
        used->SetImageYScale(3);
        used->SetImageAngle(45);
        used->i_imagealpha = 0.5f;
        used->i_imageblend = 0xFF;
        used->i_imageindex = 3;
        used->i_imagespeed = 0.25f;
        used->SetAlarm(5, 9);
        used->PathTimeline();
        used->i_layerid = 7;
        used->i_collisionpass = 4;
        used->i_lastImageNumber = 6;
        used->RareState()->i_destroyframe = 12;
        used->m_Instflags |= INSTFLAG_MARKED | INSTFLAG_CREATED | INSTFLAG_CLEANED_UP | INSTFLAG_ON_LAYER;
        used->GetOrAddMember("hp")->real = 5;
    }
    while (CInstance* used = Run_Room->m_Active.m_pFirst) {
        Run_Room->m_Active.Unlink(used);
        InstanceIdMap_Remove(used);
        delete used;
    }
    for (int32_t n = 0; n < kCount; ++n) {
        CInstance* fresh = world.AddInstance(100101 + n, 1);
        SCOPED_TRACE(n);
        EXPECT_EQ(fresh->i_x, 0);
        EXPECT_EQ(fresh->i_xstart, 0);
        EXPECT_EQ(fresh->i_yprevious, 0);
        EXPECT_EQ(fresh->i_speed, 0);
        EXPECT_EQ(fresh->i_direction, 0);
        EXPECT_EQ(fresh->i_hspeed, 0);
        EXPECT_EQ(fresh->i_vspeed, 0);
        EXPECT_EQ(fresh->i_friction, 0);
        EXPECT_EQ(fresh->i_gravity, 0);
        EXPECT_EQ(fresh->i_gravitydir, 270);
        EXPECT_EQ(fresh->i_imagescalex, 1);
        EXPECT_EQ(fresh->i_imagescaley, 1);
        EXPECT_EQ(fresh->i_imageangle, 0);
        EXPECT_EQ(fresh->i_imagealpha, 1);
        EXPECT_EQ(fresh->i_imageblend, 0xFFFFFFu);
        EXPECT_EQ(fresh->i_imageindex, 0);
        EXPECT_EQ(fresh->i_imagespeed, 1);
        for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(fresh->GetAlarm(i), -1) << "alarm " << i;
        EXPECT_EQ(fresh->pPath, nullptr);
        EXPECT_EQ(fresh->i_layerid, -1);
        EXPECT_EQ(fresh->i_collisionpass, -1);
        EXPECT_EQ(fresh->i_lastImageNumber, -1);
        EXPECT_EQ(fresh->DestroyFrame(), -1);
        EXPECT_EQ(fresh->PendingObject(), nullptr);
        EXPECT_EQ(fresh->PhysicsObject(), nullptr);
        EXPECT_EQ(fresh->SequenceInstance(), nullptr);
        EXPECT_EQ(fresh->m_Instflags & (INSTFLAG_MARKED | INSTFLAG_CREATED | INSTFLAG_CLEANED_UP | INSTFLAG_ON_LAYER), 0u);
        EXPECT_TRUE(fresh->m_Instflags & INSTFLAG_DRAWN_BY_SEQUENCE);
        EXPECT_EQ(fresh->FindMember("hp"), nullptr);
        EXPECT_EQ(fresh->weakRefCount, 0u);
    }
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

// The id map against a model of its rule (each id's entries in the order
// entered; a find answers the oldest, a removal takes the instance's oldest
// entry), over seeded rounds of entries and removals: ids in 600 runs of 64
// consecutive ids scattered over a wide range (enough that runs share the
// places the map finds them by, and one emptied moves others back) and
// visited out of order, ids used again once freed, an id held by two
// instances and an instance entered twice.
TEST_F(Lifecycle, TheIdMapAnswersEachIdsOldestEntryAcrossScatteredIds) {
    constexpr int32_t kRuns = 600;
    // Three ids in every run: its ends and one inside, held by two instances in
    // every third run.
    const int32_t offsets[] = {0, 37, 63};
    struct Round {
        uint32_t seed;
        int32_t steps;
    };
    const Round rounds[] = {{1, 20000}, {7, 20000}, {2024, 40000}};
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.seed);
        uint32_t state = round.seed;
        auto next = [&](uint32_t bound) {
            state = state * 1664525u + 1013904223u;
            return (state >> 8) % bound;
        };
        // The first id of each run, distinct runs drawn from a million.
        std::vector<int32_t> runs;
        while (runs.size() < size_t(kRuns)) {
            const int32_t first = (5000 + static_cast<int32_t>(next(1u << 20))) * 64;
            if (std::find(runs.begin(), runs.end(), first) == runs.end()) runs.push_back(first);
        }
        std::vector<int32_t> ids;
        for (int32_t first : runs)
            for (int32_t offset : offsets) ids.push_back(first + offset);
        std::vector<CInstance*> made;
        for (int32_t id : ids) made.push_back(Instance_Create(id, 1, false, 0, 0));
        for (int32_t r = 0; r < kRuns; r += 3) made.push_back(Instance_Create(runs[r] + 37, 2, false, 0, 0));
        std::vector<std::pair<int32_t, std::vector<CInstance*>>> model;  // id, its entries oldest first
        auto entriesOf = [&](int32_t id) -> std::vector<CInstance*>& {
            for (auto& e : model)
                if (e.first == id) return e.second;
            model.emplace_back(id, std::vector<CInstance*>{});
            return model.back().second;
        };
        for (int32_t step = 0; step < round.steps; ++step) {
            CInstance* instance = made[next(static_cast<uint32_t>(made.size()))];
            std::vector<CInstance*>& entries = entriesOf(instance->i_id);
            size_t held = 0;
            for (CInstance* e : entries) held += e == instance;
            // Removals outweigh entries once an instance is held, so runs
            // empty and fill again; a second entry of one instance is rare.
            if (held == 0 || (held == 1 && next(16) == 0)) {
                InstanceIdMap_Insert(instance);
                entries.push_back(instance);
            } else {
                InstanceIdMap_Remove(instance);
                for (auto it = entries.begin(); it != entries.end(); ++it)
                    if (*it == instance) {
                        entries.erase(it);
                        break;
                    }
            }
            if (step % 499 == 0 || step == round.steps - 1) {
                for (auto& [id, entered] : model) {
                    ASSERT_EQ(InstanceIdMap_Find(id), entered.empty() ? nullptr : entered.front())
                        << "id " << id << " at step " << step;
                    // An id beside an entered one, never entered, finds nothing.
                    ASSERT_EQ(InstanceIdMap_Find(id + 5), nullptr) << "id " << id + 5;
                }
            }
        }
        // Every entry still held goes, as many times as it was entered.
        for (auto& [id, entered] : model)
            for (CInstance* instance : entered) InstanceIdMap_Remove(instance);
        for (auto& [id, entered] : model) EXPECT_EQ(InstanceIdMap_Find(id), nullptr) << "id " << id;
        for (CInstance* instance : made) delete instance;
    }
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
    // Where the sprite's own sequence stands, in the record of rare fields.
    source->RareState()->i_sequencePos = 2.5f;
    source->RareState()->i_lastSequencePos = 1.5f;
    source->RareState()->i_sequenceDir = -1;
    CInstance* copy = world.AddInstance(100002, 2);
    copy->Assign(source, true);
    EXPECT_EQ(copy->SequencePos(), 2.5f);
    EXPECT_EQ(copy->LastSequencePos(), 1.5f);
    EXPECT_EQ(copy->SequenceDir(), -1);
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

// What few instances set lives in a record of its own, which goes with its
// instance: one freed with an object change pending leaves the lists of the
// object it was changing from, the instance made next in its place has none
// of that state, and a copy takes the room's code alone (or loses its own).
TEST_F(Lifecycle, RarelySetStateGoesWithItsInstanceAndACopyTakesOnlyTheRoomsCode) {
    int codes[2] = {0, 0};  // stand-ins for code units: only compared
    CCode* creation = reinterpret_cast<CCode*>(&codes[0]);
    CCode* preCreate = reinterpret_cast<CCode*>(&codes[1]);
    CInstance* changing = world.AddInstance(100001, 3);  // r, a child of p
    ASSERT_NE(changing->RareState(), nullptr);
    changing->RareState()->i_creationcode = creation;
    changing->RareState()->i_precreatecode = preCreate;
    changing->RareState()->i_destroyframe = 40;
    changing->ChangeObject(2);
    EXPECT_TRUE(InLists(3, changing)) << "until the deferred changes";

    CInstance* copy = world.AddInstance(100002, 2);
    copy->Assign(changing, true);
    copy->SetId(100002, false);
    EXPECT_EQ(copy->CreationCode(), creation);
    EXPECT_EQ(copy->PreCreateCode(), preCreate);
    EXPECT_EQ(copy->PendingObject(), nullptr);
    EXPECT_EQ(copy->DestroyFrame(), -1);
    CInstance* plain = world.AddInstance(100003, 1);
    copy->RareState()->i_sequenceDir = -1;
    copy->Assign(plain, true);
    copy->SetId(100002, false);
    EXPECT_EQ(copy->CreationCode(), nullptr);
    EXPECT_EQ(copy->PreCreateCode(), nullptr);
    EXPECT_EQ(copy->SequenceDir(), 1) << "the plain instance's playhead direction";

    const void* record = changing;
    Run_Room->m_Active.Unlink(changing);
    InstanceIdMap_Remove(changing);
    delete changing;
    EXPECT_EQ(ObjectMap_Find(3)->m_Instances.count, 0);
    EXPECT_EQ(ObjectMap_Find(1)->m_InstancesRecursive.count, 2) << "the copy and the plain one";
    EXPECT_EQ(Run_PendingObjectChangeList().count, 0);

    CInstance* fresh = world.AddInstance(100004, 1);
    ASSERT_EQ(static_cast<const void*>(fresh), record) << "the record is used again";
    EXPECT_EQ(fresh->PendingObject(), nullptr);
    EXPECT_EQ(fresh->CreationCode(), nullptr);
    EXPECT_EQ(fresh->PreCreateCode(), nullptr);
    EXPECT_EQ(fresh->DestroyFrame(), -1);
    fresh->ChangeObject(2);
    Run_ProcessDeferredChanges();
    EXPECT_TRUE(InLists(2, fresh));
    EXPECT_FALSE(InLists(1, fresh));
    EXPECT_EQ(ObjectMap_Find(1)->m_InstancesRecursive.count, 2);
}

// The map against a list of (id, instance) entries in the order they were
// entered: an id finds its first entry, a removal takes the instance's first
// entry of its id. Runs of consecutive ids, ids that share their low bits
// and ids entered twice, over enough entries that the map grows several
// times, with removals scattered through the runs and entries taken again.
TEST(InstanceIdMap, FindsTheFirstEntryOfEachIdThroughGrowthAndRemovals) {
    InstanceWorld world;
    world.AddObject(0, "a");
    std::vector<std::pair<int32_t, CInstance*>> entered;
    auto enter = [&](int32_t id) { entered.emplace_back(id, world.AddInstance(id, 0)); };
    auto remove = [&](size_t index) {
        auto [id, instance] = entered[index];
        InstanceIdMap_Remove(instance);
        for (auto it = entered.begin(); it != entered.end(); ++it) {
            if (it->first == id && it->second == instance) {
                entered.erase(it);
                break;
            }
        }
    };
    auto expected = [&](int32_t id) -> CInstance* {
        for (const auto& [entryId, instance] : entered)
            if (entryId == id) return instance;
        return nullptr;
    };
    std::vector<int32_t> ids;
    for (int32_t id = 100001; id <= 104000; ++id) ids.push_back(id);                // consecutive
    for (int32_t k = 1; k <= 600; ++k) ids.push_back(200000 + k * 512);             // same low bits
    for (int32_t k = 1; k <= 300; ++k) ids.push_back(k << 20);                      // same low 20 bits
    for (int32_t k = 0; k < 400; ++k) ids.push_back(100001 + k * 7);                // entered twice
    for (int32_t id : ids) enter(id);
    for (size_t i = 0; i < entered.size(); i += 3) remove(i);
    // An instance taken out and entered again goes behind the others of its id.
    for (size_t i = 0; i < 200; ++i) {
        auto [id, instance] = entered[i * 5];
        remove(i * 5);
        InstanceIdMap_Insert(instance);
        entered.emplace_back(id, instance);
    }
    int32_t wrong = 0;
    for (int32_t id : ids) wrong += InstanceIdMap_Find(id) != expected(id);
    for (int32_t id : {0, -1, 99999, 104001, 200000, 1 << 30}) wrong += InstanceIdMap_Find(id) != expected(id);
    EXPECT_EQ(wrong, 0) << "of " << ids.size() + 6 << " ids";
    // Emptied one by one, oldest entries last.
    while (!entered.empty()) remove(entered.size() - 1);
    for (int32_t id : ids) wrong += InstanceIdMap_Find(id) != nullptr;
    EXPECT_EQ(wrong, 0) << "found after removal";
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
