// Instances destroyed by another instance's with block (as a spawner clears
// its bullets at the end of its step) are gone for the game at once and
// given back by the next young collection, however many there are: the
// collector frees them in groups without reading them, and an instance that
// has a weak reference, or that was destroyed once already, must still be
// handled as alone. The game sees every weak reference to them read as gone,
// the live objects and the root container come back to where they were, and
// none is freed twice (which the exact counts, and the sanitizers, would
// show).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/GCCollector.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RValueArray.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/CWeakRef.h"
#include "Files/Instance/CollisionIndex.h"
#include "Files/Instance/GCObjectContainer.h"
#include "Files/Option/Options.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "InstanceTestEnv.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/support/InstanceWorld.h"
#include "tests/support/ValueMakers.h"

namespace {

// The spawner destroys every mote in its end step: with (mote) instance_destroy().
constexpr const char* kWithGame = R"(
[object mote]
[object spawner]

[event spawner step end]
    push.i.e 0
    pushenv after
body:
    call.i instance_destroy 0
    popz.v
after:
    popenv body
)";

class InstanceWithDestroy : public InstanceTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(Load(kWithGame)) << output;
        ASSERT_EQ(ObjectIndex("mote"), 0) << "the with block names the mote by its index";
        world = new InstanceWorld(true);
        Collision_Reset();
        savedHeadless = g_Headless;
        g_Headless = false;
        GC_Enable(true);
        Run_DrawEnabled = false;
        JS_GetInstancePrototype();
        Create("spawner", 1);
        Collect();
        liveBefore = GC_LiveObjectCount();
        registeredBefore = GCRootContainer_Get()->Count();
    }
    void TearDown() override {
        GC_SetMultithreaded(false);
        Collect();
        Run_DrawEnabled = true;
        g_Headless = savedHeadless;
        delete world;
        Collision_Reset();
        InstanceTest::TearDown();
    }
    static RValue Call(const char* name, std::vector<RValue> args) {
        return CallBuiltinNamed(name, static_cast<int>(args.size()), args.data());
    }
    static std::vector<int32_t> Create(const char* object, int count) {
        std::vector<int32_t> ids;
        for (int i = 0; i < count; ++i) {
            RValue made = Call("instance_create_depth", {Real(i), Real(0), Real(0), Real(ObjectIndex(object))});
            ids.push_back(RValue_RefIndexOf(&made));
        }
        return ids;
    }
    // A complete young collection, with what the collector thread was handed freed.
    static void Collect() {
        GC_FinishCollection();
        GC_Step(0);
        GCThread_WaitAndFlush();
    }
    static bool Alive(RValue& weak) { return Call("weak_ref_alive", {weak}).real != 0; }

    InstanceWorld* world = nullptr;
    bool savedHeadless = true;
    int32_t liveBefore = 0;
    uint32_t registeredBefore = 0;
};

TEST_F(InstanceWithDestroy, InstancesAWithBlockDestroysAreFreedByTheNextCollectionAndTheirWeakReferencesReadGone) {
    for (const bool threaded : {false, true}) {
        if (threaded) GC_StartThread();
        GC_SetMultithreaded(threaded);
        for (const int count : {100, 5000}) {
            SCOPED_TRACE(std::to_string(count) + (threaded ? " motes, collector thread" : " motes, main thread"));
            const std::vector<int32_t> ids = Create("mote", count);
            ASSERT_EQ(Call("instance_number", {Real(ObjectIndex("mote"))}).real, count);
            // Weak references to motes made first, last and between, and a few
            // motes destroyed by id before the with block destroys them all.
            std::vector<RValue> weak;
            for (const int at : {0, 31, 32, count / 2, count - 1}) {
                weak.push_back(Call("weak_ref_create", {Real(ids[at])}));
                ASSERT_TRUE(RValue_IsObject(&weak.back()));
                GCRootContainer_Add(weak.back().obj);
                EXPECT_TRUE(Alive(weak.back()));
            }
            for (const int at : {1, 33, count / 2, count - 2}) Call("instance_destroy", {Real(ids[at])});

            Run_Update();
            Run_Draw();
            EXPECT_EQ(Call("instance_number", {Real(ObjectIndex("mote"))}).real, 0);
            for (const int at : {0, 1, count / 2, count - 1}) EXPECT_FALSE(Call("instance_exists", {Real(ids[at])}).real);
            Collect();
            for (RValue& reference : weak) {
                EXPECT_FALSE(Alive(reference));
                RValue ref;
                RValue_InitUndefined(&ref);
                RValue_ReadOrGetProperty(&ref, reference.obj->FindMember("ref"), nullptr, NO_INDEX);
                EXPECT_EQ(RValue_Kind(&ref), KIND_UNDEFINED) << "the reference's ref reads undefined";
            }
            // Each weak reference is two objects (itself and its "ref" property).
            EXPECT_EQ(GC_LiveObjectCount(), liveBefore + 2 * static_cast<int32_t>(weak.size()));

            for (RValue& reference : weak) GCRootContainer_Remove(reference.obj);
            Collect();
            EXPECT_EQ(GC_LiveObjectCount(), liveBefore);
            EXPECT_EQ(GCRootContainer_Get()->Count(), registeredBefore);
        }
    }
}

}  // namespace
