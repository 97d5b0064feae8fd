// The variable, method, alarm and clone built-ins with instances as their
// targets: instance ids, object indices and the calling instance.
#include <string>

#include "CoreLibBSupport.h"
#include "Files/Code/CScriptRef.h"
#include "Files/Instance/CInstance.h"
#include "tests/support/InstanceWorld.h"

using namespace coreb_test;

namespace {

// Both instances belong to the child object, so index 0 reaches them only through the parent link.
// Google Test builds a new fixture for each test, so variables and alarms set in one test don't
// show up in another.
class InstanceTargets : public CoreLibTest {
protected:
    // The objects are added and linked before the instances, which name object 1 by its index. The
    // pointers kept here are never freed by the fixture.
    void SetUp() override {
        CoreLibTest::SetUp();
        world.AddObject(0, "obj_parent");
        world.AddObject(1, "obj_child", 0);
        world.Link();
        first = world.AddInstance(100001, 1);
        second = world.AddInstance(100002, 1);
    }
    // The target may be an instance id or an object index. nameValue alone owns the string; args
    // holds a plain copy of the value, which must not be released as well.
    static void SetVariable(double target, const char* name, double value) {
        Value nameValue;
        nameValue.v = Str(name);
        RValue args[3] = {Real(target), nameValue.v, Real(value)};
        Value ignored;
        Call("variable_instance_set", &ignored.v, 3, args);
    }
    static bool Exists(double target, const char* name) {
        Value nameValue;
        nameValue.v = Str(name);
        RValue args[2] = {Real(target), nameValue.v};
        Value result;
        Call("variable_instance_exists", &result.v, 2, args);
        return result.v.real != 0;
    }

    InstanceWorld world;
    CInstance* first = nullptr;
    CInstance* second = nullptr;
};

}  // namespace

// Only the second instance gets "hp", so a search that stopped at the first would miss it. Once
// the second is deactivated, the lookup fails although the variable is still there.
TEST_F(InstanceTargets, ExistsTriesEveryLiveInstanceOfAnObject) {
    SetVariable(100002, "hp", 3);
    EXPECT_TRUE(Exists(100002, "hp"));
    EXPECT_FALSE(Exists(100001, "hp"));
    // The parent's index stands for the child's instances too.
    EXPECT_TRUE(Exists(0, "hp"));
    second->m_Instflags |= INSTFLAG_DEACTIVATED;
    EXPECT_FALSE(Exists(0, "hp"));
    // Makes the second instance live again, so the write below has two candidates.
    second->m_Instflags &= ~INSTFLAG_DEACTIVATED;
    // Set and get use the first instance the target names.
    SetVariable(1, "mp", 7);
    // Reading by instance id shows which of the two the write through object 1 reached.
    Value nameValue;
    nameValue.v = Str("mp");
    RValue args[2] = {Real(100001), nameValue.v};
    Value result;
    Call("variable_instance_get", &result.v, 2, args);
    EXPECT_EQ(result.v.real, 7);
}

TEST_F(InstanceTargets, AlarmsOfTheCallingInstance) {
    RValue set[2] = {Real(3), Real(5)};
    Value result;
    Call("alarm_set", &result.v, 2, set, first);
    RValue three = Real(3);
    Call("alarm_get", &result.v, 1, &three, first);
    EXPECT_EQ(result.v.real, 5);
    // Index 12 is one past the last alarm. Setting it does nothing, reading it gives -1, and
    // neither reports an error.
    RValue outOfRange[2] = {Real(12), Real(5)};
    Call("alarm_set", &result.v, 2, outOfRange, first);
    RValue twelve = Real(12);
    Call("alarm_get", &result.v, 1, &twelve, first);
    EXPECT_EQ(result.v.real, -1);
    EXPECT_EQ(TakeError(), "");
    // A struct's method has no alarms.
    Call("alarm_get", &result.v, 1, &three, nullptr);
    // The same -1 comes back without a calling instance, but here with an error, so only the
    // message tells the cases apart.
    EXPECT_EQ(result.v.real, -1);
    EXPECT_EQ(TakeError(), "alarm_get() must be called in an instance context");
}

// The target goes in as the plain number 100002 and comes back from method_get_self as an instance
// reference with that index.
TEST_F(InstanceTargets, MethodsBoundToInstancesAndTypeTests) {
    RValue args[2] = {Real(100002), Real(Builtin_FindId("gc_is_enabled"))};
    Value bound;
    Call("method", &bound.v, 2, args);
    // The calls below need a real method value, so the test stops here if binding failed.
    ASSERT_TRUE(RValue_IsObject(&bound.v));
    Value self;
    Call("method_get_self", &self.v, 1, &bound.v);
    EXPECT_EQ(RValue_RefKindOf(&self.v), REFKIND_INSTANCE);
    EXPECT_EQ(RValue_RefIndexOf(&self.v), 100002);
    // A borrowed view of the world's instance, held in a plain RValue so that scope end doesn't
    // release it. Though carried as an object value, it is not a struct to is_struct.
    RValue instance = Object(ObjectOf(first));
    Value result;
    Call("is_struct", &result.v, 1, &instance);
    EXPECT_EQ(result.v.real, 0.0);
    Call("instanceof", &result.v, 1, &instance);
    EXPECT_EQ(result.Text(), "instance");
    RValue test[2] = {instance, Real(-1)};
    Call("is_instanceof", &result.v, 2, test);
    EXPECT_EQ(result.v.real, 0.0);
}

// Comparing pointers proves no copy was made: a change through the result would show in the
// original instance.
TEST_F(InstanceTargets, CloneOfAnInstanceIsTheInstanceItself) {
    RValue instance = Object(ObjectOf(first));
    Value result;
    Call("variable_clone", &result.v, 1, &instance);
    EXPECT_EQ(result.v.obj, ObjectOf(first));
    EXPECT_EQ(TakeError(), "");
}
