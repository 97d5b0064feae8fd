// The instance built-ins called as the VM calls them: creation with a
// variables struct seen by the create event, destruction and its events,
// finding and counting, ids by position in the room, and deactivation and
// activation by region.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Builtin.h"
#include "Files/Code/CScriptRef.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Instance/CInstanceIterator.h"
#include "Files/Instance/CollisionIndex.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"
#include "InstanceTestEnv.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/support/InstanceWorld.h"
#include "tests/support/ValueMakers.h"

namespace {

using Log = std::vector<std::string>;

// Source text for a handler that logs `text` and does nothing else, so the log shows which events
// ran and in which order.
std::string Logging(const char* object, const char* event, const char* text) {
    return std::string("[event ") + object + " " + event + "]\n    push.s \"" + text +
           "\"\n    conv.s.v\n    call.i test_log 1\n    popz.v\n";
}

// Gives each test a fresh world with two objects: thing, which handles creation and destruction,
// and other, which handles nothing. The world is made after the source is loaded and deleted
// before the base class clears up.
class InstanceBuiltins : public InstanceTest {
protected:
    void SetUp() override {
        // The create handler below branches to no_a when `a` is not 1, and that label stands at
        // its very end, so in that case it logs nothing. An instance made without a struct
        // therefore leaves just the pre-create entry.
        std::string source = "[object thing]\n[object other]\n";
        // The create event logs whether the struct's `a` is already 1.
        source +=
            "[event thing create]\n"
            "    push.v self.a\n    push.i.e 1\n    set.i.v eq\n    bf no_a\n"
            "    push.s \"sees a\"\n    conv.s.v\n    call.i test_log 1\n    popz.v\n"
            "no_a:\n";
        source += Logging("thing", "precreate", "precreate") + Logging("thing", "destroy", "destroy") +
                  Logging("thing", "cleanup", "cleanup");
        ASSERT_TRUE(Load(source)) << output;
        world = new InstanceWorld(true);
        Collision_Reset();
        thing = ObjectIndex("thing");
        // Instances made without the struct fail to read `a` in their create event.
        savedSuppress = SuppressErrors;
        SuppressErrors = true;
    }
    void TearDown() override {
        SuppressErrors = savedSuppress;
        // Still null when SetUp stopped at its assertion, since TearDown runs even then; deleting
        // null does nothing.
        delete world;
        Collision_Reset();
        Sprite_Init();
        InstanceTest::TearDown();
    }
    // Takes the arguments by value, so the built-in works on an array that belongs to this call,
    // and passes `self` as both self and other. Tests give a null self where the target comes from
    // the arguments.
    RValue Call(const char* name, CInstance* self, std::vector<RValue> args) {
        return CallBuiltinNamed(name, static_cast<int>(args.size()), args.data(), self, self);
    }
    // Goes from the returned ref through its id to the instance map, so a test that gets an
    // instance back also knows that it was registered. An id the map does not hold gives null.
    CInstance* Made(const RValue& ref) { return InstanceIdMap_Find(RValue_RefIndexOf(&ref)); }
    InstanceWorld* world = nullptr;
    int32_t thing = -1;
    bool savedSuppress = false;
};

TEST_F(InstanceBuiltins, CreateAppliesTheStructBeforeTheCreateEvent) {
    RValue variables;
    variables.flags = 0;
    RValue_NewStruct(&variables);
    RValue one = Real(1);
    // Variables are reached by slot id, and looking up the name `a` gives the id that the
    // handler's read of self.a uses too. The 1 stored here is what that handler compares with.
    variables.obj->FindOrAddOwnSlot(Variable_FindOrAddSlotId("a"))[0] = one;
    RValue made = Call("instance_create_depth", nullptr, {Real(10), Real(20), Real(5), Real(thing), variables});
    ASSERT_TRUE(RValue_IsRef(&made));
    EXPECT_EQ(RValue_RefKindOf(&made), static_cast<uint32_t>(REFKIND_INSTANCE));
    CInstance* instance = Made(made);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->i_x, 10);
    EXPECT_EQ(instance->i_depth, 5);
    EXPECT_TRUE(instance->m_Instflags & INSTFLAG_CREATED);
    // Pre-create comes first, then create. The second entry can exist only if `a` was already in
    // place when the create handler ran, as it logs nothing otherwise.
    ASSERT_EQ(g_TestLog.size(), 2u);
    EXPECT_NE(g_TestLog[0].find("precreate"), std::string::npos);
    EXPECT_NE(g_TestLog[1].find("sees a"), std::string::npos);

    ErrorRaised = false;
    // Neither object 999 nor layer 12345 exists. With SuppressErrors on, the calls still return,
    // so the value each one gives back on failure can be checked.
    RValue missing = Call("instance_create_depth", nullptr, {Real(0), Real(0), Real(0), Real(999)});
    RValue noLayer = Call("instance_create_layer", nullptr, {Real(0), Real(0), Real(12345), Real(thing)});
    EXPECT_TRUE(ErrorRaised);
    EXPECT_EQ(RValue_RefIndexOf(&missing), -1) << "a depth creation that failed gives the ref with id -1";
    EXPECT_EQ(RValue_RefIndexOf(&noLayer), -4) << "a layer creation that failed gives the ref with id -4";
    EXPECT_NE(output.find("Specified layer does not exist\n"), std::string::npos);
}

TEST_F(InstanceBuiltins, MethodsBoundToTheStructAreBoundToTheInstance) {
    RValue variables;
    variables.flags = 0;
    RValue_NewStruct(&variables);
    RValue method;
    method.flags = 0;
    RValue_NewMethodObject(&method);
    CScriptRef* original = AsMethod(method.obj);
    // Binds f to the very struct that is passed for creation, which is the case that calls for
    // rebinding; g is left without a binding for comparison.
    original->boundSelf = variables;
    RValue unbound;
    unbound.flags = 0;
    RValue_NewMethodObject(&unbound);
    variables.obj->FindOrAddOwnSlot(Variable_FindOrAddSlotId("f"))[0] = method;
    variables.obj->FindOrAddOwnSlot(Variable_FindOrAddSlotId("g"))[0] = unbound;
    CInstance* instance = Made(Call("instance_create_depth", nullptr, {Real(0), Real(0), Real(0), Real(thing), variables}));
    ASSERT_NE(instance, nullptr);
    // f in the instance must be another method object than the one in the struct, and bound to the
    // instance. Since the original is rebound too, the struct's own f no longer refers to the
    // struct afterwards.
    RValue* f = ZZObjectBase::FindOwnSlot(instance, Variable_FindOrAddSlotId("f"));
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(RValue_IsObject(f) && IsMethodObject(f->obj));
    EXPECT_NE(f->obj, original) << "the instance gets a method of its own";
    EXPECT_EQ(AsMethod(f->obj)->boundSelf.obj, instance);
    EXPECT_EQ(original->boundSelf.obj, instance) << "the struct's method is rebound as well";
    RValue* g = ZZObjectBase::FindOwnSlot(instance, Variable_FindOrAddSlotId("g"));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->obj, unbound.obj) << "a method bound to nothing is shared as it is";
}

TEST_F(InstanceBuiltins, DestroyRunsItsEventsOnce) {
    CInstance* a = Made(Call("instance_create_depth", nullptr, {Real(0), Real(0), Real(0), Real(thing)}));
    CInstance* b = Made(Call("instance_create_depth", nullptr, {Real(0), Real(0), Real(0), Real(thing)}));
    g_TestLog.clear();
    // The first call runs both handlers and marks the instance; the second meets the mark and must
    // add nothing, so there are 2 entries and not 4.
    Call("instance_destroy", a, {});
    Call("instance_destroy", a, {});
    EXPECT_EQ(g_TestLog.size(), 2u) << "destroy and clean-up, once";
    g_TestLog.clear();
    // The 0 as second argument switches off the destroy event. It has no effect on clean-up, which
    // runs all the same.
    Call("instance_destroy", nullptr, {Real(b->i_id), Real(0)});
    ASSERT_EQ(g_TestLog.size(), 1u);
    EXPECT_NE(g_TestLog[0].find("cleanup"), std::string::npos) << "without the destroy event only the clean-up runs";
    EXPECT_TRUE(b->m_Instflags & INSTFLAG_MARKED);
    // Both instances are marked by now, and the count is 0 without any removal pass having been
    // called, so counting goes by the mark.
    RValue count = Call("instance_number", nullptr, {Real(thing)});
    EXPECT_EQ(count.real, 0);
}

// Every way of naming what to destroy reaches the instance and runs the
// events its object has, and none of an object that has none; a made
// instance stands on the layer of its depth until the frame's end takes it
// out of the room.
TEST_F(InstanceBuiltins, EachFormOfDestroyRunsTheEventsItsObjectHas) {
    // Self uses the call without arguments, with the instance as self. The other three pass a null
    // self, so the target has to be found from the first argument alone.
    enum class Named { Handle, Number, Object, Self };
    struct Case {
        const char* what;
        const char* object;
        Named named;
        bool withEvent;
        std::vector<const char*> logged;  // in order
    };
    // The rows for `other` expect an empty log even with the destroy event asked for, since there
    // is no handler to run. In the Self row withEvent is not passed on, as that call takes no
    // arguments.
    const Case cases[] = {
        {"its handle", "thing", Named::Handle, true, {"destroy", "cleanup"}},
        {"its id as a number, no destroy event", "thing", Named::Number, false, {"cleanup"}},
        {"its object", "thing", Named::Object, true, {"destroy", "cleanup"}},
        {"itself", "thing", Named::Self, true, {"destroy", "cleanup"}},
        {"its handle, an object without events", "other", Named::Handle, true, {}},
        {"its object, an object without events", "other", Named::Object, false, {}},
    };
    // No other instance is made at this depth while a case runs, so the layer found there must
    // vanish with the instance. That also lets the next case start over at the same depth.
    constexpr int32_t kDepth = 37;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t object = ObjectIndex(c.object);
        g_TestLog.clear();
        RValue handle = Call("instance_create_depth", nullptr, {Real(1), Real(2), Real(kDepth), Real(object)});
        CInstance* instance = Made(handle);
        ASSERT_NE(instance, nullptr);
        // thing logs its pre-create and stays silent in create, as no struct brought an `a`; other
        // has no handlers and gives 0.
        EXPECT_EQ(g_TestLog.size(), object == thing ? 1u : 0u) << "the pre-create event where there is one";
        ASSERT_TRUE(instance->m_Instflags & INSTFLAG_ON_LAYER);
        const CLayer* layer = Layer_FindById(Run_Room, instance->i_layerid);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->m_depth, kDepth);
        // Looked for in each entry, so a handler of the right object that ran on some other
        // instance would be noticed.
        const std::string self = "self=" + std::to_string(instance->i_id);

        // The create event's read of the missing `a` raised an error, which
        // would hold the clean-up event back.
        ErrorRaised = false;
        g_TestLog.clear();
        switch (c.named) {
        case Named::Handle: Call("instance_destroy", nullptr, {handle, Boolean(c.withEvent)}); break;
        case Named::Number: Call("instance_destroy", nullptr, {Real(instance->i_id), Boolean(c.withEvent)}); break;
        case Named::Object: Call("instance_destroy", nullptr, {Real(object), Boolean(c.withEvent)}); break;
        case Named::Self: Call("instance_destroy", instance, {}); break;
        }
        ASSERT_EQ(g_TestLog.size(), c.logged.size());
        for (size_t i = 0; i < c.logged.size(); ++i) {
            EXPECT_NE(g_TestLog[i].find(c.logged[i]), std::string::npos) << g_TestLog[i];
            EXPECT_NE(g_TestLog[i].find(self), std::string::npos) << g_TestLog[i];
        }
        EXPECT_TRUE(instance->m_Instflags & INSTFLAG_MARKED);
        EXPECT_EQ(Call("instance_exists", nullptr, {handle}).real, 0) << "gone at once for the game";
        Call("instance_destroy", nullptr, {handle});
        EXPECT_EQ(g_TestLog.size(), c.logged.size()) << "a second destroy runs nothing";

        // Copied beforehand, because the instance must not be read any more once the next call has
        // taken it out of the room.
        const int32_t id = instance->i_id;
        Run_Room->RemoveMarkedInstances(false);
        EXPECT_EQ(InstanceIdMap_Find(id), nullptr);
        EXPECT_EQ(Layer_FindAtDepth(Run_Room, kDepth, true), nullptr) << "the depth's layer went with its last instance";
        EXPECT_EQ(Call("instance_number", nullptr, {Real(object)}).real, 0);
    }
}

TEST_F(InstanceBuiltins, FindAndIdGet) {
    CInstance* a = Made(Call("instance_create_depth", nullptr, {Real(0), Real(0), Real(0), Real(thing)}));
    CInstance* b = Made(Call("instance_create_depth", nullptr, {Real(0), Real(0), Real(0), Real(thing)}));
    CInstance* c = Made(Call("instance_create_depth", nullptr, {Real(0), Real(0), Real(0), Real(thing)}));
    a->Deactivate();
    b->m_Instflags |= INSTFLAG_MARKED;
    // With a deactivated and b marked, c moves up to position 0 and position 1 is already past the
    // end. A negative position is answered the same way, with the plain number -4.
    RValue first = Call("instance_find", nullptr, {Real(thing), Real(0)});
    EXPECT_EQ(RValue_RefIndexOf(&first), c->i_id) << "deactivated and marked instances are skipped";
    RValue none = Call("instance_find", nullptr, {Real(thing), Real(1)});
    EXPECT_TRUE(RValue_IsNumber(&none));
    EXPECT_EQ(none.real, -4);
    none = Call("instance_find", nullptr, {Real(thing), Real(-1)});
    EXPECT_EQ(none.real, -4);

    // Positions count from 0 and include instances that instance_find skips: a is 0, b is 1 and c
    // is 2, so 3 is the first one past the end.
    RValue id = Call("instance_id_get", nullptr, {Real(1)});
    EXPECT_TRUE(RValue_IsNumber(&id)) << "a number, not a ref";
    EXPECT_EQ(id.real, b->i_id) << "marked instances count";
    EXPECT_EQ(Call("instance_id_get", nullptr, {Real(3)}).real, -4);
}

TEST_F(InstanceBuiltins, RegionsTouchingCountAsInside) {
    // SetSpriteIndex(0) below takes this sprite to have index 0, which holds as long as the table
    // was empty before. The box runs from 0 to 9 both ways, so an instance's left edge is its own
    // x.
    CSprite* sprite = Sprite_Get(Sprite_New());
    sprite->width = sprite->height = 10;
    sprite->bbox = {0, 0, 9, 9};
    sprite->frameCount = 1;
    sprite->collisionKind = COLLISION_BBOX;
    CInstance* self = Made(Call("instance_create_depth", nullptr, {Real(50), Real(50), Real(0), Real(thing)}));
    // The region below spans 0 to 100 in both directions. This instance's left edge lies at 100
    // and touches it, while the next one starts at 101 and misses by one.
    CInstance* touching = Made(Call("instance_create_depth", nullptr, {Real(100), Real(0), Real(0), Real(thing)}));
    CInstance* outside = Made(Call("instance_create_depth", nullptr, {Real(101), Real(0), Real(0), Real(thing)}));
    CInstance* pointOnly = Made(Call("instance_create_depth", nullptr, {Real(300), Real(300), Real(0), Real(thing)}));
    for (CInstance* i : {self, touching, outside}) i->SetSpriteIndex(0);
    // The last two arguments ask for what lies inside and for the caller to be spared; self at
    // (50, 50) would otherwise be hit.
    Call("instance_deactivate_region", self, {Real(0), Real(0), Real(100), Real(100), Real(1), Real(1)});
    EXPECT_FALSE(self->m_Instflags & INSTFLAG_DEACTIVATED) << "not me";
    EXPECT_TRUE(touching->m_Instflags & INSTFLAG_DEACTIVATED);
    EXPECT_FALSE(outside->m_Instflags & INSTFLAG_DEACTIVATED);
    EXPECT_FALSE(pointOnly->m_Instflags & INSTFLAG_DEACTIVATED);
    Run_ProcessDeferredChanges();

    Call("instance_deactivate_all", self, {Real(1)});
    Run_ProcessDeferredChanges();
    EXPECT_EQ(Call("instance_number", nullptr, {Real(thing)}).real, 1) << "only self stays";
    // A point-only instance is tested by its position.
    Call("instance_activate_region", self, {Real(299), Real(299), Real(2), Real(2), Real(1)});
    // The region runs from 299 to 301 and so holds the point (300, 300), while the instance at x
    // 101 stays off.
    EXPECT_FALSE(pointOnly->m_Instflags & INSTFLAG_DEACTIVATED);
    EXPECT_TRUE(outside->m_Instflags & INSTFLAG_DEACTIVATED);
    Call("instance_activate_object", self, {Real(outside->i_id)});
    EXPECT_FALSE(outside->m_Instflags & INSTFLAG_DEACTIVATED);
    // self, pointOnly and outside make 3, with touching still off. The count is taken before the
    // deferred changes run, so it cannot rest on the lists being up to date.
    EXPECT_EQ(Call("instance_number", nullptr, {Real(thing)}).real, 3) << "reactivations pending are counted";
    // Brings back touching, the last one still off, which makes 4.
    Call("instance_activate_all", self, {});
    Run_ProcessDeferredChanges();
    EXPECT_EQ(Call("instance_number", nullptr, {Real(thing)}).real, 4);
}

TEST_F(InstanceBuiltins, ChangeAndCopy) {
    CInstance* a = Made(Call("instance_create_depth", nullptr, {Real(7), Real(8), Real(0), Real(thing)}));
    // The copy takes over position and object but gets an id of its own, so it can be found in the
    // instance map beside the original.
    RValue copied = Call("instance_copy", a, {Real(0)});
    CInstance* copy = Made(copied);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->i_id, a->i_id);
    EXPECT_EQ(copy->i_x, 7);
    EXPECT_EQ(copy->i_objectindex, thing);
    g_TestLog.clear();
    Call("instance_change", a, {Real(thing), Real(1)});
    EXPECT_TRUE(g_TestLog.empty()) << "changing into its own object does nothing";
    // The 1 asks for the events that go with the change. The new object index is visible as soon
    // as the call returns, with no call to Run_ProcessDeferredChanges in between.
    Call("instance_change", a, {Real(ObjectIndex("other")), Real(1)});
    EXPECT_EQ(g_TestLog.size(), 2u) << "the old object's destroy and clean-up; the new one has no handlers";
    EXPECT_EQ(a->i_objectindex, ObjectIndex("other"));
}

}  // namespace
