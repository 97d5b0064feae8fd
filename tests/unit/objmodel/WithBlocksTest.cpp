// With-blocks run by the VM over the instances of a room: which instances a
// block visits, in which order, and that self and other come back after it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/VM.h"
#include "Files/Code/VM_Opcodes.h"
#include "Files/Instance/CInstance.h"
#include "tests/support/InstanceWorld.h"
#include "tests/unit/objmodel/ObjModelTestSupport.h"
#include "tests/unit/objmodel/VMAsm.h"

namespace {

std::vector<int> g_seen;

int IdOf(CInstance* instance) { return instance ? instance->i_id : -1; }

// Records the id of self (the body's instance) and of other.
void F_RecordSelf(RValue&, CInstance* self, CInstance* other, int, RValue*) {
    g_seen.push_back(IdOf(self));
    g_seen.push_back(IdOf(other));
}

class WithBlocks : public ::testing::Test {
protected:
    void SetUp() override {
        objmodel_test::BuiltinId("test_record_self", F_RecordSelf);
        world.AddObject(0, "parent");
        world.AddObject(1, "child", 0);
        world.AddObject(2, "empty");
        world.Link();
        runner = world.AddInstance(200000, 2);
        // Out of every list that the blocks walk: deactivated.
        runner->m_Instflags |= INSTFLAG_DEACTIVATED;
        caller = world.AddInstance(200001, 2);
        caller->m_Instflags |= INSTFLAG_DEACTIVATED;
    }

    // Runs `with (scope) record` (optionally breaking out after the first
    // iteration), then records self and other after the block.
    std::vector<int> RunWith(int32_t scope, bool breakOut = false) {
        // pushenv jumps to the matching popenv when nothing is iterated,
        // popenv back to the body for the next one.
        std::string text = "    push.i " + std::to_string(scope) + R"(
    pushenv pop
body:
    call.i test_record_self 0
    popz.v
)";
        if (breakOut) text += "    popenv exit\n    b end\n";
        text += R"(pop:
    popenv body
end:
    call.i test_record_self 0
    popz.v)";
        CCode* code = objmodel_test::BuildCode(text);
        g_seen.clear();
        VM_ExecuteCode(code, runner, caller, nullptr, nullptr, 0, nullptr);
        delete code;
        return g_seen;
    }

    InstanceWorld world;
    CInstance* runner = nullptr;
    CInstance* caller = nullptr;
};

using Seen = std::vector<int>;

TEST_F(WithBlocks, ObjectTargetsVisitInstancesInTheirOrder) {
    EXPECT_EQ(RunWith(0), (Seen{200000, 200001})) << "no instances: the body never runs";
    world.AddInstance(100001, 1);
    EXPECT_EQ(RunWith(0), (Seen{100001, 200000, 200000, 200001}));
    world.AddInstance(100002, 0);
    EXPECT_EQ(RunWith(0), (Seen{100001, 200000, 100002, 200000, 200000, 200001})) << "two: collection order";
    world.AddInstance(100003, 1);
    EXPECT_EQ(RunWith(0), (Seen{100003, 200000, 100002, 200000, 100001, 200000, 200000, 200001}))
        << "three: reverse collection order";
    EXPECT_EQ(RunWith(1), (Seen{100001, 200000, 100003, 200000, 200000, 200001})) << "a child object only";
    EXPECT_EQ(RunWith(vm::SCOPE_ALL), (Seen{100003, 200000, 100002, 200000, 100001, 200000, 200000, 200001}));
    EXPECT_EQ(RunWith(99), (Seen{200000, 200001})) << "an object that does not exist";
}

TEST_F(WithBlocks, PendingListsAddInstancesOnce) {
    CInstance* a = world.AddInstance(100001, 1);
    world.AddInstance(100002, 1);
    CInstance* moved = world.AddInstance(100003, 2);
    moved->ChangeObject(1);
    // Reactivated in this frame while still in the room's deactivated list:
    // met again, it moves to the end.
    a->m_Instflags |= INSTFLAG_IN_DEACTIVE_LIST;
    Run_AddPendingActivation(a);
    EXPECT_EQ(RunWith(1), (Seen{100001, 200000, 100003, 200000, 100002, 200000, 200000, 200001}));
}

TEST_F(WithBlocks, SingleTargets) {
    CInstance* a = world.AddInstance(100001, 1);
    EXPECT_EQ(RunWith(vm::SCOPE_SELF), (Seen{200000, 200000, 200000, 200001}));
    EXPECT_EQ(RunWith(vm::SCOPE_OTHER), (Seen{200001, 200000, 200000, 200001}));
    EXPECT_EQ(RunWith(100001), (Seen{100001, 200000, 200000, 200001}));
    EXPECT_EQ(RunWith(123456), (Seen{200000, 200001})) << "no such instance";
    EXPECT_EQ(RunWith(vm::SCOPE_NOONE), (Seen{200000, 200001}));
    a->m_Instflags |= INSTFLAG_DEACTIVATED;
    EXPECT_EQ(RunWith(100001), (Seen{200000, 200001})) << "a deactivated instance";
    EXPECT_EQ(RunWith(1), (Seen{200000, 200001}));
    a->m_Instflags &= ~INSTFLAG_DEACTIVATED;
    a->m_Instflags |= INSTFLAG_DESTROY_PENDING;
    EXPECT_EQ(RunWith(100001), (Seen{200000, 200001})) << "an instance being destroyed";
}

// Leaving early frees the array of three and more instances (ASan checks)
// and restores self and other for every form.
TEST_F(WithBlocks, BreakOutRestoresSelfAndOther) {
    world.AddInstance(100001, 1);
    EXPECT_EQ(RunWith(1, true), (Seen{100001, 200000, 200000, 200001}));
    world.AddInstance(100002, 1);
    EXPECT_EQ(RunWith(1, true), (Seen{100001, 200000, 200000, 200001}));
    world.AddInstance(100003, 1);
    EXPECT_EQ(RunWith(1, true), (Seen{100003, 200000, 200000, 200001}));
}

// A throw out of a with-block over three instances, caught outside it,
// frees the block's array (ASan shows a leak otherwise) and restores self
// and other from the try block.
TEST_F(WithBlocks, ThrowOutOfTheBodyFreesTheArray) {
    for (int32_t id : {100001, 100002, 100003}) world.AddInstance(id, 1);
    CCode* code = objmodel_test::BuildCode(R"(
    push.i -1
    conv.i.v
    push.i at:catch
    conv.i.v
    call.i @@try_hook@@ 2
    popz.v
    push.i 1
    pushenv pop
body:
    call.i test_record_self 0
    popz.v
    push.i 1
    conv.i.v
    call.i @@throw@@ 1
    popz.v
pop:
    popenv body
catch:
    popz.v
    call.i @@finish_catch@@ 0
    popz.v
    call.i @@try_unhook@@ 0
    popz.v
    call.i test_record_self 0
    popz.v)");
    g_seen.clear();
    VM_ExecuteCode(code, runner, caller, nullptr, nullptr, 0, nullptr);
    delete code;
    EXPECT_EQ(g_seen, (Seen{100003, 200000, 200000, 200001}));
}

}  // namespace
