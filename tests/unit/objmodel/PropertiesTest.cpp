// Property attributes, accessors, store, definition and deletion.
#include <gtest/gtest.h>

#include "Files/Code/CScriptRef.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Global.h"
#include "ObjModelTestSupport.h"

using namespace objmodel_test;

namespace {
// Checks how member attributes and accessors steer defining, storing, reading and deleting
// properties. A value's flags field carries the attributes into a definition, so the tests build
// values with chosen flags and then read the member back through Member or FindOwnSlot. Accessors
// are made from native functions that leave their self and argument in two globals, which shows
// which object they ran for. The last flag of the store, define and delete calls selects between a
// quiet refusal and a reported one.
RValue Number(double d, uint32_t attributes) {
    RValue v;
    RValue_InitReal(&v, d);
    v.flags = attributes;
    return v;
}

// A native method object that records its self and the argument it got.
ZZObjectBase* g_lastSelf = nullptr;
// Holds the number the setter last received, or -1 when it was called without arguments.
double g_lastArgument = 0;
void RecordingSetter(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    g_lastSelf = ObjectOf(self);
    g_lastArgument = argc > 0 ? args[0].real : -1;
}
// Returns a fixed 42, so a read that yields 42 must have run the getter rather than copied a
// stored value.
void FortyTwoGetter(RValue& result, CInstance* self, CInstance*, int, RValue*) {
    g_lastSelf = ObjectOf(self);
    RValue_InitReal(&result, 42);
}

// The built-in takes the setter first and the getter second, the reverse of this helper's
// parameters. A missing one stays undefined. The caller owns the result and hands it to a Value.
RValue AccessorValue(BuiltinRoutine getter, BuiltinRoutine setter) {
    RValue args[2];
    RValue_InitUndefined(&args[0]);
    RValue_InitUndefined(&args[1]);
    if (setter) {
        args[0].obj = JS_CreateNativeFunction(setter, 1, false);
        args[0].kind = KIND_OBJECT;
    }
    if (getter) {
        args[1].obj = JS_CreateNativeFunction(getter, 0, false);
        args[1].kind = KIND_OBJECT;
    }
    RValue result;
    // Call returns without touching the result when the name is not registered, so the result must
    // already be a valid value.
    RValue_InitUndefined(&result);
    Call("@@NewProperty@@", &result, 2, args);
    return result;
}
}  // namespace

TEST(Properties, StoreCreatesOwnWritableMemberAndLeavesPrototype) {
    Value object;
    JS_NewObject(&object);
    // The value carries attributes 0, yet the new member must end up with the default ones: a
    // store does not take its attributes from the value.
    RValue five = Number(5, 0);
    JS_Object_Put(object.v.obj, &five, "fresh", true);
    RValue* cell = ZZObjectBase::FindOwnSlot(object.v.obj, Variable_FindSlotId("fresh"));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->real, 5);
    EXPECT_EQ(cell->flags, RVFLAG_MEMBER_DEFAULT);
    // The lookup goes through the prototype, so this makes sure that the store did not create the
    // member there.
    EXPECT_EQ(ZZObjectBase::FindOwnSlot(JS_GetObjectPrototype(), Variable_FindSlotId("fresh")), nullptr);
}

TEST(Properties, ReadOnlyMemberRefusesStoreAndThrowFlagReports) {
    ResetErrors();
    Value object;
    JS_NewObject(&object);
    // Only the enumerable bit is set, so the member can be listed but not written.
    RValue fixed = Number(1, RVFLAG_ENUMERABLE);
    ASSERT_EQ(JS_Object_DefineOwnProperty(object.v.obj, "fixed", &fixed, false), 1);
    RValue two = Number(2, 0);
    EXPECT_FALSE(JS_Object_CanPut(object.v.obj, "fixed"));
    // Both stores are refused and the value stays 1; only the second, with the flag true, leaves
    // an error text.
    JS_Object_Put(object.v.obj, &two, "fixed", false);
    EXPECT_EQ(LastError(), "");
    JS_Object_Put(object.v.obj, &two, "fixed", true);
    EXPECT_NE(LastError().find("NoMessage"), std::string::npos);
    EXPECT_EQ(Member(object.v.obj, "fixed").real, 1);
}

TEST(Properties, DefinitionRules) {
    Value object;
    JS_NewObject(&object);
    ZZObjectBase* o = object.v.obj;
    RValue locked = Number(1, 0);  // neither configurable nor writable
    ASSERT_EQ(JS_Object_DefineOwnProperty(o, "locked", &locked, true), 1);
    // A definition returns 1 when accepted and, with the last argument true, 2 when refused. The
    // first row repeats the existing value and attributes exactly, so it changes nothing and is
    // allowed even on a locked member.
    struct Case {
        double value;
        uint32_t attributes;
        int expected;
    } cases[] = {
        {1, 0, 1},                    // same value, same attributes
        {2, 0, 2},                    // different content on a frozen data property
        {1, RVFLAG_WRITABLE, 2},      // asks for writable
        {1, RVFLAG_CONFIGURABLE, 2},  // asks for configurable
        {1, RVFLAG_ENUMERABLE, 2},    // asks for enumerable that it lacks
    };
    for (const Case& c : cases) {
        RValue v = Number(c.value, c.attributes);
        EXPECT_EQ(JS_Object_DefineOwnProperty(o, "locked", &v, true), c.expected) << c.value << " " << c.attributes;
    }
    RValue v = Number(2, 0);
    // This is the second row's change from 1 to 2 again, but with the flag false the refusal
    // returns 0 instead of 2.
    EXPECT_EQ(JS_Object_DefineOwnProperty(o, "locked", &v, false), 0);
    EXPECT_EQ(Member(o, "locked").real, 1);
}

TEST(Properties, UndefinedMemberCountsAsAbsentOnNonExtensibleObject) {
    Value object;
    JS_NewObject(&object);
    ZZObjectBase* o = object.v.obj;
    RValue undefinedMember;
    RValue_InitUndefined(&undefinedMember);
    undefinedMember.flags = RVFLAG_MEMBER_DEFAULT;
    JS_Object_DefineOwnProperty(o, "hole", &undefinedMember, false);
    // The bit is cleared only after "hole" has been defined, so the refusal below concerns the
    // second definition. Because the existing member holds undefined it counts as missing, and
    // giving it 3 would add a member to a closed object.
    o->flags &= ~OBJFLAG_EXTENSIBLE;
    RValue v = Number(3, RVFLAG_MEMBER_DEFAULT);
    EXPECT_EQ(JS_Object_DefineOwnProperty(o, "hole", &v, false), 0);
}

TEST(Properties, DeleteRespectsConfigurable) {
    ResetErrors();
    Value object;
    JS_NewObject(&object);
    ZZObjectBase* o = object.v.obj;
    // Writable alone does not permit deletion; the configurable bit is what counts, and only
    // "gone" has it through the default attributes.
    RValue kept = Number(1, RVFLAG_WRITABLE);
    RValue gone = Number(2, RVFLAG_MEMBER_DEFAULT);
    JS_Object_DefineOwnProperty(o, "kept", &kept, false);
    JS_Object_DefineOwnProperty(o, "gone", &gone, false);
    RValue out;
    JS_Object_Delete(o, &out, "kept", false);
    EXPECT_EQ(out.kind, KIND_BOOL);
    EXPECT_EQ(out.real, 0);
    EXPECT_EQ(Member(o, "kept").real, 1);
    JS_Object_Delete(o, &out, "kept", true);
    EXPECT_NE(LastError().find("Trying to delete a non-configurable variable in a strict mode script."), std::string::npos);
    JS_Object_Delete(o, &out, "gone", true);
    EXPECT_EQ(out.real, 1);
    EXPECT_FALSE(o->HasMember("gone"));
    // Deleting a name that no object has counts as success, even with the strict flag.
    JS_Object_Delete(o, &out, "never_named_anywhere_xyz", true);
    EXPECT_EQ(out.real, 1);
    // A later store reuses the deleted cell.
    RValue again = Number(9, 0);
    JS_Object_Put(o, &again, "gone", true);
    EXPECT_EQ(Member(o, "gone").real, 9);
}

TEST(Properties, InheritedAccessorSetterRunsWithReceiverAsSelf) {
    Value child;
    JS_NewObject(&child);
    Value accessor;
    accessor.v = AccessorValue(FortyTwoGetter, RecordingSetter);
    accessor.v.flags = RVFLAG_MEMBER_DEFAULT;
    // Kept so that the child can be given its own prototype back at the end. Values are destroyed
    // in reverse order, so parent is released before child, which should not still point to it by
    // then.
    ZZObjectBase* prototype = child.v.obj->prototype;
    Value parent;
    JS_NewObject(&parent);
    child.v.obj->prototype = parent.v.obj;
    JS_Object_DefineOwnProperty(parent.v.obj, "prop", &accessor.v, false);

    RValue seven = Number(7, 0);
    // Cleared so that finding the child here afterwards proves that the setter ran.
    g_lastSelf = nullptr;
    JS_Object_Put(child.v.obj, &seven, "prop", true);
    EXPECT_EQ(g_lastSelf, child.v.obj);
    EXPECT_EQ(g_lastArgument, 7);
    // The store must end in the setter: it neither creates a member on the child that would hide
    // the inherited one nor overwrites the accessor on the parent with 7.
    EXPECT_FALSE(child.v.obj->HasMember("prop"));
    EXPECT_TRUE(JS_IsAccessorValue(ZZObjectBase::FindOwnSlot(parent.v.obj, Variable_FindSlotId("prop"))));

    Value read;
    EXPECT_EQ(JS_Object_Get(child.v.obj, &read.v, "prop"), 0);
    EXPECT_EQ(read.v.real, 42);
    EXPECT_EQ(g_lastSelf, child.v.obj);
    child.v.obj->prototype = prototype;
}

TEST(Properties, AccessorWithoutSetterRefusesStore) {
    Value object;
    JS_NewObject(&object);
    Value accessor;
    accessor.v = AccessorValue(FortyTwoGetter, nullptr);
    accessor.v.flags = RVFLAG_MEMBER_DEFAULT;
    JS_Object_DefineOwnProperty(object.v.obj, "ro", &accessor.v, false);
    // The attributes include writable, so the refusal comes from the missing setter and not from
    // the flags.
    EXPECT_FALSE(JS_Object_CanPut(object.v.obj, "ro"));
}

TEST(Properties, HasPropertyNeedsAHookOnTheChain) {
    RValue plain;
    RValue_NewStruct(&plain);
    // Starts without a link to the object prototype. The member is there and reachable from plain,
    // yet the lookup answers false; linking the object prototype behind bare, with the member
    // unchanged, turns the answer to true.
    ZZObjectBase* bare = ZZObjectBase::Alloc(Variable_InstanceSlotCount(), KIND_UNSET, OBJKIND_STRUCT, false);
    bare->AddReal("only_here", 1);
    plain.obj->prototype = bare;
    EXPECT_FALSE(JS_HasProperty(plain.obj, "only_here"));
    bare->prototype = JS_GetObjectPrototype();
    EXPECT_TRUE(JS_HasProperty(plain.obj, "only_here"));
}

TEST(Properties, ArgumentsElements) {
    RValue args[2];
    RValue_InitReal(&args[0], 10);
    RValue_InitReal(&args[1], 20);
    ZZObjectBase* function = JS_CreateNativeFunction(FortyTwoGetter, 0, false);
    Value arguments;
    JS_Arguments_Create(&arguments.v, function, 2, args);
    ZZObjectBase* a = arguments.v.obj;
    EXPECT_EQ(Member(a, "1").real, 20);
    EXPECT_EQ(Member(a, "length").real, 2);
    EXPECT_EQ(Member(a, "callee").obj, function);
    RValue out;
    // With two arguments the valid indices are 0 and 1. Deleting index 3 answers false, unlike an
    // unknown name on an ordinary object, while deleting index 1 answers true and leaves that
    // element reading as undefined.
    JS_Object_Delete(a, &out, "3", false);
    EXPECT_EQ(out.real, 0);
    JS_Object_Delete(a, &out, "1", false);
    EXPECT_EQ(out.real, 1);
    EXPECT_EQ(Member(a, "1").kind & KIND_MASK, KIND_UNDEFINED);
    RValue thirty = Number(30, 0);
    JS_Object_Put(a, &thirty, "0", true);
    EXPECT_EQ(Member(a, "0").real, 30);
}
