// Destroyed instances are given back: once the room has removed them, the
// next young collection frees each one with the structs and arrays it held,
// however many come and go, so the live objects and the root container come
// back to where they were. A destroyed instance that an old object still
// refers to lives on (unseen by the room) until that reference goes, and
// instances destroyed while the collector walks the registered instances
// cost no other instance its life.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Files/Code/Builtin.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/GCCollector.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/RefKind.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/CWeakRef.h"
#include "Files/Instance/CollisionIndex.h"
#include "Files/Instance/GCObjectContainer.h"
#include "Files/Object/Object_Class.h"
#include "Files/Option/Options.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Variable/Variable_Global.h"
#include "InstanceTestEnv.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/support/InstanceWorld.h"
#include "tests/support/ValueMakers.h"

namespace {

// bullet destroys itself in its first step; target waits to be destroyed by
// id; holder makes a struct and an array in its create event and destroys
// itself; kept stores itself in a global variable and destroys itself.
constexpr const char* kGame = R"(
[object bullet]
[object target]
[object holder]
[object kept]

[event bullet step]
    call.i instance_destroy 0
    popz.v

[event holder create]
    call.i @@NewObject@@ 0
    pop.v.v self.s
    push.i.e 3
    conv.i.v
    call.i array_create 1
    pop.v.v self.a
[event holder step]
    call.i instance_destroy 0
    popz.v

[event kept create]
    call.i @@This@@ 0
    pop.v.v global.kept
[event kept step]
    call.i instance_destroy 0
    popz.v
)";

class InstanceReclaim : public InstanceTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(Load(kGame)) << output;
        world = new InstanceWorld(true);
        Collision_Reset();
        // The collector runs as in a game with a window: enabled, on the main thread.
        savedHeadless = g_Headless;
        g_Headless = false;
        GC_Enable(true);
        Run_DrawEnabled = false;
        // The instances' shared prototype, made with the first instance,
        // stays for the whole run like the other shared prototypes.
        JS_GetInstancePrototype();
        Collect(3);
        liveBefore = GC_LiveObjectCount();
        registeredBefore = GCRootContainer_Get()->Count();
        savedBudget = GC_GetTargetFrameTime();
        savedCeiling = g_GC.ceilingAfter;
    }
    void TearDown() override {
        Collect(3);
        GC_SetTargetFrameTime(savedBudget);
        g_GC.ceilingAfter = savedCeiling;
        Run_DrawEnabled = true;
        g_Headless = savedHeadless;
        delete world;
        Collision_Reset();
        InstanceTest::TearDown();
    }
    RValue Call(const char* name, std::vector<RValue> args) {
        return CallBuiltinNamed(name, static_cast<int>(args.size()), args.data());
    }
    std::vector<int32_t> Create(const char* object, int count) {
        std::vector<int32_t> ids;
        for (int i = 0; i < count; ++i) {
            RValue made = Call("instance_create_depth", {Real(i), Real(0), Real(0), Real(ObjectIndex(object))});
            ids.push_back(RValue_RefIndexOf(&made));
        }
        return ids;
    }
    // One frame's update and draw halves (the draw half removes the marked
    // instances), then a complete collection of the young generation alone.
    static void FrameAndYoungCollection() {
        Run_Update();
        Run_Draw();
        Collect(0);
    }
    static void Collect(int32_t generation) {
        GC_FinishCollection();
        GC_Step(generation);
    }
    bool Exists(int32_t id) { return Call("instance_exists", {Real(id)}).real != 0; }
    // The next collection takes every generation, with budgeted steps that
    // each do their least work, however busy the machine.
    static void StepSlowlyInAWideCollection() {
        GC_SetTargetFrameTime(0);
        g_GC.ceilingAfter = INT64_MAX / 2;
        g_GC.workEstimate = 0.0f;
        g_GC.previousLive = GC_LiveObjectCount();
        g_GC.target = 3;
    }
    // A slow wide collection stepped until it has marked the root container,
    // so that what is registered from now on is a late registration.
    static void StepSlowlyUntilTheContainerIsMarked() {
        GCObjectContainer* container = GCRootContainer_Get();
        StepSlowlyInAWideCollection();
        for (int steps = 0; container->markEpoch != GC_CurrentEpoch() || g_GC.state != GC_STATE_IN_PROGRESS;) {
            ASSERT_LT(++steps, 100000);
            GC_Step(-1);
            ASSERT_FALSE(GC_CollectedThisStep()) << "the collection ended before it marked the container";
        }
    }
    static void StepUntilCollected() {
        GCStats stats;
        for (int steps = 0;; ++steps) {
            ASSERT_LT(steps, 1000000);
            GC_Step(-1);
            GC_GetStats(&stats);
            if (stats.collectedThisStep) break;
        }
    }

    InstanceWorld* world = nullptr;
    bool savedHeadless = true;
    int32_t liveBefore = 0;
    uint32_t registeredBefore = 0;
    int64_t savedBudget = 0;
    int64_t savedCeiling = 0;
};

TEST_F(InstanceReclaim, EveryDestroyedInstanceIsFreedWithWhatItHeld) {
    struct Case {
        const char* what;
        const char* object;
        bool destroyById;  // by another: instance_destroy(id) between the frames
    };
    const Case cases[] = {
        {"destroyed in its own step", "bullet", false},
        {"destroyed by id", "target", true},
        {"holding a struct and an array", "holder", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Round 0 also makes what is made once, on first use (the shared
        // struct prototype): the rounds after it must come back to its end.
        int32_t live = 0;
        uint32_t registered = 0;
        for (int round = 0; round < 4; ++round) {
            const std::vector<int32_t> ids = Create(c.object, 500);
            EXPECT_GE(GC_LiveObjectCount(), liveBefore + 500);
            if (c.destroyById)
                for (int32_t id : ids) Call("instance_destroy", {Real(id)});
            FrameAndYoungCollection();
            if (round == 0) {
                live = GC_LiveObjectCount();
                registered = GCRootContainer_Get()->Count();
            }
            EXPECT_EQ(GC_LiveObjectCount(), live) << "round " << round;
            EXPECT_EQ(GCRootContainer_Get()->Count(), registered) << "round " << round;
            for (int32_t id : {ids.front(), ids.back()}) {
                EXPECT_FALSE(Exists(id));
                EXPECT_EQ(InstanceIdMap_Find(id), nullptr);
            }
        }
    }
}

TEST_F(InstanceReclaim, ADestroyedInstanceAGlobalStillHoldsLivesUntilItIsLetGo) {
    const std::vector<int32_t> ids = Create("kept", 1);
    CInstance* kept = InstanceIdMap_Find(ids[0]);
    ASSERT_NE(kept, nullptr);
    const int32_t slot = kept->gcSlot;
    FrameAndYoungCollection();
    EXPECT_FALSE(Exists(ids[0]));
    EXPECT_EQ(GC_ObjectAt(slot), kept) << "global.kept still refers to it";
    EXPECT_EQ(GC_LiveObjectCount(), liveBefore + 1);

    RValue* global = ZZObjectBase::FindOwnSlot(GlobalObject, Variable_FindOrAddSlotId("kept"));
    ASSERT_NE(global, nullptr);
    RValue_Free(global);
    RValue_InitReal(global, 0);
    Collect(3);
    EXPECT_EQ(GC_LiveObjectCount(), liveBefore);
}

// The root container's array of instances grows with a frame's instances
// and gives the room back once most of them are gone for good: not at each
// removal (a room making and destroying thousands a frame would resize it
// every frame), but when a collection's marking begins.
TEST_F(InstanceReclaim, TheRootContainerGivesBackTheRoomOfInstancesGoneForGood) {
    GCObjectContainer* container = GCRootContainer_Get();
    const std::vector<int32_t> ids = Create("target", 5000);
    const uint32_t grown = container->instanceCapacity;
    ASSERT_GE(grown, container->instanceCount);
    ASSERT_GE(container->instanceCount, 5000u);
    for (int32_t id : ids) Call("instance_destroy", {Real(id)});
    for (int frame = 0; frame < 2; ++frame) FrameAndYoungCollection();
    for (int32_t id : {ids.front(), ids.back()}) EXPECT_FALSE(Exists(id));
    const uint32_t left = container->instanceCount;
    EXPECT_LT(left, 100u);
    EXPECT_LE(container->instanceCapacity, std::max(8u, 4 * left)) << "grown to " << grown;
    // What stays is still registered and still found at its place.
    for (uint32_t i = 0; i < left; ++i) EXPECT_EQ(*container->instances[i]->RootPlace(), static_cast<int32_t>(i));
}

// Removing an instance from the root container empties its place and moves
// no other; the places left empty are closed up when the array is full.
// Whatever the removals, every instance still registered must be found at
// its place, however the array was closed up since, and survive a full
// collection; and an array mostly of empty places takes new instances
// without growing.
TEST_F(InstanceReclaim, RemovalsFromTheRootContainerLoseNoOtherInstanceWhenItClosesUp) {
    struct Case {
        const char* what;
        bool (*destroyed)(int index, int count);
        bool mostlyEmpty;  // at least two of every three places emptied
    };
    const Case cases[] = {
        {"none", [](int, int) { return false; }, false},
        {"every other", [](int index, int) { return index % 2 == 0; }, false},
        {"all but every tenth", [](int index, int) { return index % 10 != 9; }, true},
        {"all but the first", [](int index, int) { return index > 0; }, true},
        {"all but the last", [](int index, int count) { return index < count - 1; }, true},
        {"the last third", [](int index, int count) { return index >= 2 * count / 3; }, false},
    };
    constexpr int kCount = 3000;
    GCObjectContainer* container = GCRootContainer_Get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int32_t> ids = Create("target", kCount);
        int destroyedCount = 0;
        for (int i = 0; i < kCount; ++i) {
            if (!c.destroyed(i, kCount)) continue;
            Call("instance_destroy", {Real(ids[i])});
            ids[i] = -1;
            ++destroyedCount;
        }
        Run_Room->RemoveMarkedInstances(false);
        const uint32_t capacity = container->instanceCapacity;
        // As many new instances as were destroyed, and once more the same.
        for (const int32_t id : Create("target", destroyedCount)) ids.push_back(id);
        if (c.mostlyEmpty) {
            EXPECT_EQ(container->instanceCapacity, capacity) << "grew while mostly empty";
        }
        for (const int32_t id : Create("target", destroyedCount)) ids.push_back(id);
        EXPECT_EQ(container->Count(), registeredBefore + static_cast<uint32_t>(2 * destroyedCount + kCount - destroyedCount));

        std::vector<CInstance*> kept;
        for (const int32_t id : ids) {
            if (id < 0) continue;
            CInstance* instance = InstanceIdMap_Find(id);
            ASSERT_NE(instance, nullptr) << "instance " << id;
            ASSERT_GE(instance->i_rootindex, 0) << "instance " << id;
            ASSERT_LT(static_cast<uint32_t>(instance->i_rootindex), container->instanceCount) << "instance " << id;
            ASSERT_EQ(container->instances[instance->i_rootindex], instance) << "instance " << id;
            kept.push_back(instance);
        }
        Collect(3);
        for (CInstance* instance : kept) {
            ASSERT_EQ(GC_ObjectAt(instance->gcSlot), instance) << "instance " << instance->i_id;
            Call("instance_destroy", {Real(instance->i_id)});
        }
        Run_Room->RemoveMarkedInstances(false);
        Collect(3);
        EXPECT_EQ(GC_LiveObjectCount(), liveBefore);
        EXPECT_EQ(container->Count(), registeredBefore);
    }
}

// The root container drops the empty places at its end as soon as they are
// at the end, and keeps the others until it closes up: after every removal,
// in whatever order the instances go, its count of places must be one past
// the last instance still registered, its count of empty places the empty
// places below that, and each instance left must be at its place. The model
// is the array of places as registered, emptied one by one.
TEST_F(InstanceReclaim, TheRootContainersEndFollowsItsLastInstanceInEveryOrderOfRemoval) {
    struct Order {
        const char* what;
        std::function<std::vector<int>(int)> indices;  // the order of removal, for a count
    };
    auto range = [](int count) {
        std::vector<int> all(count);
        for (int i = 0; i < count; ++i) all[i] = i;
        return all;
    };
    const Order orders[] = {
        {"in the order made", range},
        {"last first", [&](int count) {
             std::vector<int> all = range(count);
             std::reverse(all.begin(), all.end());
             return all;
         }},
        {"the even, then the odd", [](int count) {
             std::vector<int> all;
             for (int parity : {0, 1})
                 for (int i = parity; i < count; i += 2) all.push_back(i);
             return all;
         }},
        {"the odd, then the even backwards", [](int count) {
             std::vector<int> all;
             for (int i = 1; i < count; i += 2) all.push_back(i);
             for (int i = (count - 1) / 2 * 2; i >= 0; i -= 2) all.push_back(i);
             return all;
         }},
        {"in the order made but the first, which goes last", [&](int count) {
             std::vector<int> all = range(count);
             std::rotate(all.begin(), all.begin() + 1, all.end());
             return all;
         }},
        {"the last, then the rest in order", [&](int count) {
             std::vector<int> all = range(count - 1);
             all.insert(all.begin(), count - 1);
             return all;
         }},
        {"from the middle outwards", [](int count) {
             std::vector<int> all;
             for (int step = 0; static_cast<int>(all.size()) < count; ++step) {
                 const int below = count / 2 - 1 - step, above = count / 2 + step;
                 if (above < count) all.push_back(above);
                 if (below >= 0) all.push_back(below);
             }
             return all;
         }},
        {"scattered", [&](int count) {
             std::vector<int> all = range(count);
             uint32_t seed = 12345;
             for (int i = count - 1; i > 0; --i) {
                 seed = seed * 1103515245u + 12345u;
                 std::swap(all[i], all[(seed >> 8) % static_cast<uint32_t>(i + 1)]);
             }
             return all;
         }},
    };
    GCObjectContainer* container = GCRootContainer_Get();
    for (const Order& order : orders) {
        for (int count : {1, 2, 7, 8, 9, 300}) {
            SCOPED_TRACE(std::string(order.what) + ", " + std::to_string(count) + " instances");
            const std::vector<int32_t> ids = Create("target", count);
            std::vector<ZZObjectBase*> places(container->instances, container->instances + container->instanceCount);
            std::vector<CInstance*> made;
            for (int32_t id : ids) made.push_back(InstanceIdMap_Find(id));
            for (int index : order.indices(count)) {
                CInstance* gone = made[index];
                ASSERT_NE(gone, nullptr);
                const int32_t place = gone->i_rootindex;
                ASSERT_GE(place, 0);
                ASSERT_LT(static_cast<size_t>(place), places.size());
                ASSERT_EQ(places[place], gone);
                Call("instance_destroy", {Real(gone->i_id)});
                Run_Room->RemoveMarkedInstances(false);
                made[index] = nullptr;
                places[place] = nullptr;
                while (!places.empty() && places.back() == nullptr) places.pop_back();
                ASSERT_EQ(container->instanceCount, places.size()) << "after instance " << index;
                ASSERT_EQ(container->instanceHoles, static_cast<uint32_t>(std::count(places.begin(), places.end(), nullptr)))
                    << "after instance " << index;
                for (CInstance* left : made) {
                    if (left == nullptr) continue;
                    ASSERT_EQ(container->instances[left->i_rootindex], left) << "after instance " << index;
                }
            }
            EXPECT_EQ(container->Count(), registeredBefore);
        }
    }
    Collect(3);
    EXPECT_EQ(GC_LiveObjectCount(), liveBefore);
}

// The root container's instances are marked a slice at a time. Destroying
// instances while that walk runs moves others within the container, from
// the places the walk has still to pass into those it has passed: each must
// still be marked, or the collection frees instances the room still holds.
TEST_F(InstanceReclaim, InstancesDestroyedWhileTheRootsAreMarkedCostNoOtherItsLife) {
    // Which instances go, given the walk's next place; each round of
    // destroys is carried out before the next is chosen.
    using Choice = bool (*)(int index, int place, uint32_t walk, int round);
    struct Case {
        const char* what;
        int rounds;
        Choice destroyed;
    };
    const Case cases[] = {
        {"every other of the first two thirds, passed by the walk or not", 1,
         [](int index, int, uint32_t, int) { return index % 2 == 0 && index < 2000; }},
        // Only the walk's next instance is left past it; then one it has
        // passed goes, and that next instance takes its place.
        {"the walk's next instance moved into a place it has passed", 2,
         [](int, int place, uint32_t walk, int round) {
             return round == 0 ? place > static_cast<int>(walk) : place == static_cast<int>(walk) / 2;
         }},
    };
    constexpr int kCount = 3000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<int32_t> ids = Create("target", kCount);
        std::vector<CInstance*> made;
        for (int32_t id : ids) made.push_back(InstanceIdMap_Find(id));
        Collect(3);  // the instances move up: only the root container reaches them now

        GCObjectContainer* container = GCRootContainer_Get();
        StepSlowlyInAWideCollection();
        for (int steps = 0; container->markEpoch != GC_CurrentEpoch() || g_GC.state != GC_STATE_IN_PROGRESS ||
                            container->instanceWalk == 0;) {
            ASSERT_LT(++steps, 100000);
            GC_Step(-1);
            ASSERT_FALSE(GC_CollectedThisStep()) << "the collection ended before it walked the instances";
        }
        ASSERT_LT(container->instanceWalk, container->instanceCount) << "the instances are walked over several traces";

        std::vector<bool> gone(kCount, false);
        for (int round = 0; round < c.rounds; ++round) {
            for (int i = 0; i < kCount; ++i) {
                if (gone[i] || !c.destroyed(i, made[i]->i_rootindex, container->instanceWalk, round)) continue;
                gone[i] = true;
                Call("instance_destroy", {Real(ids[i])});
            }
            Run_Room->RemoveMarkedInstances(false);
        }
        StepUntilCollected();
        GCThread_WaitAndFlush();
        for (int i = 0; i < kCount; ++i) {
            if (gone[i]) continue;
            ASSERT_EQ(GC_ObjectAt(made[i]->gcSlot), made[i]) << "instance " << ids[i];
            ASSERT_EQ(InstanceIdMap_Find(ids[i]), made[i]);
            Call("instance_destroy", {Real(ids[i])});
        }
        Run_Room->RemoveMarkedInstances(false);
        Collect(3);
        EXPECT_EQ(GCRootContainer_Get()->Count(), registeredBefore);
    }
}

// A saved room that could not be restored deletes its instances outright,
// registered as they are; when that happens while marking runs, the
// collection must not read them again when it takes the late registrations
// (the sanitizers see such a read).
TEST_F(InstanceReclaim, InstancesRegisteredWhileMarkingAndDeletedOutrightAreNotReadAgain) {
    GCObjectContainer* container = GCRootContainer_Get();
    ASSERT_NO_FATAL_FAILURE(StepSlowlyUntilTheContainerIsMarked());
    std::vector<CInstance*> deleted;
    for (int32_t id = 300001; id <= 300040; ++id) {
        CInstance* instance = Instance_Create(id, ObjectIndex("target"), true, 0, 0);
        ASSERT_NE(instance, nullptr);
        GCRootContainer_Add(instance);
        deleted.push_back(instance);
    }
    const std::vector<int32_t> kept = Create("target", 5);
    ASSERT_EQ(container->addedCount, 45) << "registered after the container was marked";
    for (CInstance* instance : deleted) delete instance;
    StepUntilCollected();
    for (int32_t id : kept) {
        ASSERT_TRUE(Exists(id)) << "instance " << id;
        Call("instance_destroy", {Real(id)});
    }
    Run_Room->RemoveMarkedInstances(false);
    Collect(3);
    EXPECT_EQ(container->Count(), registeredBefore);
}

// Instances registered after the root container was marked are taken when
// marking ends, a slice per step when there are thousands; those destroyed
// before then are struck out of that list as the room removes them, so the
// take passes them without reading them. Neither may cost a registered
// instance its life, nor keep a destroyed one.
TEST_F(InstanceReclaim, InstancesRegisteredWhileMarkingAreTakenInSlicesAndTheDestroyedStruckOut) {
    struct Case {
        const char* what;
        bool (*destroyed)(int index);
        int struck;  // registrations struck out once the room has removed the destroyed
    };
    const Case cases[] = {
        {"all kept", [](int) { return false; }, 0},
        {"every other destroyed", [](int index) { return index % 2 == 1; }, 1500},
        {"the first two thirds destroyed", [](int index) { return index < 2000; }, 2000},
    };
    constexpr int kCount = 3000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GCObjectContainer* container = GCRootContainer_Get();
        ASSERT_NO_FATAL_FAILURE(StepSlowlyUntilTheContainerIsMarked());
        const std::vector<int32_t> ids = Create("target", kCount);
        std::vector<CInstance*> made;
        for (int32_t id : ids) made.push_back(InstanceIdMap_Find(id));
        ASSERT_EQ(container->addedCount, kCount) << "registered after the container was marked";
        int destroyedCount = 0;
        for (int i = 0; i < kCount; ++i) {
            if (!c.destroyed(i)) continue;
            Call("instance_destroy", {Real(ids[i])});
            ++destroyedCount;
        }
        Run_Room->RemoveMarkedInstances(false);
        int struck = 0;
        for (int32_t i = 0; i < container->addedCount; ++i) struck += container->added[i].removed ? 1 : 0;
        EXPECT_EQ(struck, c.struck);

        bool cutShort = false;
        GCStats stats;
        for (int steps = 0;; ++steps) {
            ASSERT_LT(steps, 1000000);
            GC_Step(-1);
            GC_GetStats(&stats);
            if (stats.collectedThisStep) break;
            if (container->addedTaken > 0 && container->addedTaken < container->addedCount) cutShort = true;
        }
        EXPECT_TRUE(cutShort) << "a step stopped before it had taken every registration";
        GCThread_WaitAndFlush();
        EXPECT_EQ(GC_LiveObjectCount(), liveBefore + kCount - destroyedCount);
        for (int i = 0; i < kCount; ++i) {
            if (c.destroyed(i)) continue;
            ASSERT_EQ(GC_ObjectAt(made[i]->gcSlot), made[i]) << "instance " << ids[i];
            ASSERT_EQ(InstanceIdMap_Find(ids[i]), made[i]);
            Call("instance_destroy", {Real(ids[i])});
        }
        Run_Room->RemoveMarkedInstances(false);
        Collect(3);
        EXPECT_EQ(GC_LiveObjectCount(), liveBefore);
        EXPECT_EQ(container->Count(), registeredBefore);
    }
}


// Where a freed record is still listed: a pending list or an object's
// instance lists ("" when nowhere). Only pointers are compared.
std::string WhereStillListed(const CInstance* gone) {
    for (const auto& [name, pending] : {std::pair{"pending activation", &Run_PendingActivationList()},
                                        std::pair{"pending object change", &Run_PendingObjectChangeList()}})
        for (int32_t i = 0; i < pending->count; ++i)
            if (pending->items[i] == gone) return name;
    for (const char* name : {"bullet", "target", "holder", "kept"}) {
        const CObject* object = ObjectMap_Find(ObjectIndex(name));
        for (const CObjectInstanceList* list : {&object->m_Instances, &object->m_InstancesRecursive})
            for (const CObjectInstanceNode* node = list->first; node != nullptr; node = node->next)
                if (node->instance == gone) return std::string("the instance lists of ") + name;
    }
    return "";
}

bool NotedUnlinked(const CInstance* instance) {
    return (*GCTable_Side(instance->gcSlot) & GC_SIDE_UNLINKED) != 0;
}

// An instance the room has removed is in no list, and the collector frees it
// without reading it. A script that still holds it may link it again; each
// such path must tell the collector, which must then read the instance and
// take it out of what it joined as it frees it: freed unread, it would leave
// a freed record listed (found below, or by the sanitizers when the pending
// changes, the dirty list and the collision tree are walked afterwards).
TEST_F(InstanceReclaim, AnInstanceLinkedAgainAfterItsRemovalIsTakenOutWhenFreed) {
    CWeakRef* weak = nullptr;
    struct Case {
        const char* what;
        // Links the removed instance (or, for the carried one, the live
        // one) again; returns the instance that must then be read. None:
        // the removed one is left unlinked, and freed unread.
        std::function<CInstance*(CInstance* removed, CInstance* live)> link;
    };
    const int32_t other = ObjectIndex("bullet");
    const Case cases[] = {
        {"left unlinked", nullptr},
        {"queued for a depth change",
         [](CInstance* removed, CInstance*) {
             Run_AddPendingDepthChange(removed);
             return removed;
         }},
        {"queued for deactivation",
         [](CInstance* removed, CInstance*) {
             removed->Deactivate();
             return removed;
         }},
        {"changing object",
         [other](CInstance* removed, CInstance*) {
             removed->ChangeObject(other);
             return removed;
         }},
        {"changed object",
         [other](CInstance* removed, CInstance*) {
             removed->ChangeObject(other);
             Run_ProcessDeferredChanges();
             return removed;
         }},
        {"bound to an object without joining its lists",
         [other](CInstance* removed, CInstance*) {
             removed->SetObjectIndex(other, false);
             return removed;
         }},
        {"bound to an object",
         [other](CInstance* removed, CInstance*) {
             removed->SetObjectIndex(other, true);
             return removed;
         }},
        {"made a copy of a live instance",
         [](CInstance* removed, CInstance* live) {
             removed->Assign(live, true);
             return removed;
         }},
        {"put in the collision tree by a query of its own",
         [](CInstance* removed, CInstance*) {
             Collision_InsertForQuery(removed);
             return removed;
         }},
        {"given a weak reference",
         [&weak](CInstance* removed, CInstance*) {
             weak = CWeakRef_Create(removed);
             GCRootContainer_Add(weak);
             return removed;
         }},
        // Leaving for the next room, a persistent instance keeps its object.
        {"carried to the next room",
         [](CInstance*, CInstance* live) {
             Run_Room->DetachInstance(live);
             return live;
         }},
    };
    for (const bool threaded : {false, true}) {
        if (threaded) GC_StartThread();
        GC_SetMultithreaded(threaded);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (threaded ? ", collector thread" : ", main thread"));
            CInstance* removed = InstanceIdMap_Find(Create("target", 1)[0]);
            const int32_t liveId = Create("target", 1)[0];
            CInstance* live = InstanceIdMap_Find(liveId);
            ASSERT_NE(removed, nullptr);
            ASSERT_NE(live, nullptr);
            // Removed as a room removes its destroyed instances (or all of
            // them as it ends), and still held.
            Run_Room->RemoveInstance(removed, true, true, false);
            GCRootContainer_Add(removed);
            ASSERT_TRUE(NotedUnlinked(removed));
            ASSERT_FALSE(NotedUnlinked(live));

            CInstance* linked = c.link ? c.link(removed, live) : removed;
            EXPECT_EQ(NotedUnlinked(linked), !c.link);

            if (linked != removed) GCRootContainer_RemoveInstance(removed, &removed->i_rootindex);
            GCRootContainer_RemoveInstance(linked, &linked->i_rootindex);
            if (linked != live) Call("instance_destroy", {Real(liveId)});
            Run_Room->RemoveMarkedInstances(false);
            Collect(3);
            GCThread_WaitAndFlush();
            EXPECT_EQ(WhereStillListed(linked), "");
            if (weak != nullptr) {
                EXPECT_EQ(weak->target, nullptr);
                GCRootContainer_Remove(weak);
                weak = nullptr;
                Collect(3);
                GCThread_WaitAndFlush();
            }
            EXPECT_EQ(GC_LiveObjectCount(), liveBefore);
            // What still holds a freed record reads it here.
            Run_ProcessDeferredChanges();
            Collision_UpdateDirty();
            Call("collision_rectangle", {Real(-1e6), Real(-1e6), Real(1e6), Real(1e6), Real(-3), Real(0), Real(0)});
        }
    }
    GC_SetMultithreaded(false);
}

// How many nodes of the instance the lists of the object hold.
int NodesOf(const CInstance* instance, const char* objectName) {
    const CObject* object = ObjectMap_Find(ObjectIndex(objectName));
    int nodes = 0;
    for (const CObjectInstanceList* list : {&object->m_Instances, &object->m_InstancesRecursive})
        for (const CObjectInstanceNode* node = list->first; node != nullptr; node = node->next)
            nodes += node->instance == instance ? 1 : 0;
    return nodes;
}

// An instance activated and changed to another object in one step joins the
// new object's lists twice: its activation adds it to the object it now has,
// and the object change adds it again. Whichever of its nodes comes first,
// the room's removal must take both out: a node left behind would name the
// freed instance, or be taken out by the collector thread as it frees the
// instance, while the main thread adds and walks the same list.
TEST_F(InstanceReclaim, AnInstanceItsObjectListsHoldTwiceLeavesThemAllAsTheRoomRemovesIt) {
    struct Case {
        const char* what;
        bool sleepsAgain;  // deactivated and activated once more: its own node then comes last
    };
    const Case cases[] = {
        {"its own node first", false},
        {"its own node last", true},
    };
    const int32_t bullet = ObjectIndex("bullet");
    auto frame = [](const char* builtin, int32_t id) {
        RValue args[] = {Real(id)};
        CallBuiltinNamed(builtin, 1, args);
        Run_ProcessDeferredChanges();
    };
    for (const bool threaded : {false, true}) {
        if (threaded) GC_StartThread();
        GC_SetMultithreaded(threaded);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (threaded ? ", collector thread" : ", main thread"));
            const int32_t id = Create("target", 1)[0];
            CInstance* twice = InstanceIdMap_Find(id);
            ASSERT_NE(twice, nullptr);
            frame("instance_deactivate_object", id);
            RValue activate[] = {Real(id)};
            CallBuiltinNamed("instance_activate_object", 1, activate);
            RValue change[] = {Real(bullet), Real(0)};
            CallBuiltinNamed("instance_change", 2, change, twice, twice);
            Run_ProcessDeferredChanges();
            if (c.sleepsAgain) {
                frame("instance_deactivate_object", id);
                frame("instance_activate_object", id);
            }
            ASSERT_EQ(NodesOf(twice, "bullet"), 4) << "each of the two lists holds it twice";

            Call("instance_destroy", {Real(id)});
            Run_Room->RemoveMarkedInstances(false);
            EXPECT_EQ(WhereStillListed(twice), "");
            twice = nullptr;
            // The collector frees it (on its thread: while the main thread
            // makes an instance of the same object, in the same lists).
            Collect(3);
            const int32_t madeMeanwhile = Create("bullet", 1)[0];
            GCThread_WaitAndFlush();
            EXPECT_EQ(GC_LiveObjectCount(), liveBefore + 1);
            const CObject* object = ObjectMap_Find(bullet);
            for (const CObjectInstanceList* list : {&object->m_Instances, &object->m_InstancesRecursive}) {
                ASSERT_EQ(list->count, 1);
                EXPECT_EQ(list->first, list->last);
                EXPECT_EQ(list->first->instance, InstanceIdMap_Find(madeMeanwhile));
            }
            Call("instance_destroy", {Real(madeMeanwhile)});
            Run_Room->RemoveMarkedInstances(false);
            Collect(3);
            GCThread_WaitAndFlush();
            EXPECT_EQ(GC_LiveObjectCount(), liveBefore);
        }
    }
    GC_SetMultithreaded(false);
}

}  // namespace
