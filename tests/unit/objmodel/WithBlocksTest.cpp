// With-blocks run by the VM over the instance stand-ins: which instances a
// block visits, in which order, and that self and other come back after it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/VM.h"
#include "Files/Code/VM_Opcodes.h"
#include "Files/Instance/CInstancePending.h"
#include "tests/unit/objmodel/ObjModelTestSupport.h"
#include "tests/unit/objmodel/VMAsm.h"

namespace {

std::vector<int> g_seen;

int IdOf(CInstance* instance) { return instance ? instance->id : -1; }

// Records the id of self (the body's instance) and of other.
void F_RecordSelf(RValue&, CInstance* self, CInstance* other, int, RValue*) {
    g_seen.push_back(IdOf(self));
    g_seen.push_back(IdOf(other));
}

class WithBlocks : public ::testing::Test {
protected:
    void SetUp() override {
        objmodel_test::BuiltinId("test_record_self", F_RecordSelf);
        ObjectMap_Add(0, nullptr, "parent");
        ObjectMap_Add(1, ObjectMap_Find(0), "child");
        ObjectMap_Add(2, nullptr, "empty");
        runner = Instance_CreatePending(200000, 2);
        // Out of every list that the blocks walk: deactivated.
        runner->instFlags |= INSTFLAG_DEACTIVATED;
        caller = Instance_CreatePending(200001, 2);
        caller->instFlags |= INSTFLAG_DEACTIVATED;
    }
    void TearDown() override { Instance_ResetAllPending(); }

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

    CInstance* runner = nullptr;
    CInstance* caller = nullptr;
};

using Seen = std::vector<int>;

TEST_F(WithBlocks, ObjectTargetsVisitInstancesInTheirOrder) {
    EXPECT_EQ(RunWith(0), (Seen{200000, 200001})) << "no instances: the body never runs";
    Instance_CreatePending(100001, 1);
    EXPECT_EQ(RunWith(0), (Seen{100001, 200000, 200000, 200001}));
    Instance_CreatePending(100002, 0);
    EXPECT_EQ(RunWith(0), (Seen{100001, 200000, 100002, 200000, 200000, 200001})) << "two: collection order";
    Instance_CreatePending(100003, 1);
    EXPECT_EQ(RunWith(0), (Seen{100003, 200000, 100002, 200000, 100001, 200000, 200000, 200001}))
        << "three: reverse collection order";
    EXPECT_EQ(RunWith(1), (Seen{100001, 200000, 100003, 200000, 200000, 200001})) << "a child object only";
    EXPECT_EQ(RunWith(vm::SCOPE_ALL), (Seen{100003, 200000, 100002, 200000, 100001, 200000, 200000, 200001}));
    EXPECT_EQ(RunWith(99), (Seen{200000, 200001})) << "an object that does not exist";
}

TEST_F(WithBlocks, PendingListsAddInstancesOnce) {
    CInstance* a = Instance_CreatePending(100001, 1);
    Instance_CreatePending(100002, 1);
    CInstance* moved = Instance_CreatePending(100003, 2);
    moved->object = ObjectMap_Find(1);
    PendingInstanceList_Add(PendingObjectChanges(), moved);
    PendingInstanceList_Add(PendingActivationChanges(), a);  // met again: moves to the end
    EXPECT_EQ(RunWith(1), (Seen{100001, 200000, 100003, 200000, 100002, 200000, 200000, 200001}));
    moved->object = ObjectMap_Find(2);  // back where its list nodes are, for the teardown
}

TEST_F(WithBlocks, SingleTargets) {
    CInstance* a = Instance_CreatePending(100001, 1);
    EXPECT_EQ(RunWith(vm::SCOPE_SELF), (Seen{200000, 200000, 200000, 200001}));
    EXPECT_EQ(RunWith(vm::SCOPE_OTHER), (Seen{200001, 200000, 200000, 200001}));
    EXPECT_EQ(RunWith(100001), (Seen{100001, 200000, 200000, 200001}));
    EXPECT_EQ(RunWith(123456), (Seen{200000, 200001})) << "no such instance";
    EXPECT_EQ(RunWith(vm::SCOPE_NOONE), (Seen{200000, 200001}));
    a->instFlags |= INSTFLAG_DEACTIVATED;
    EXPECT_EQ(RunWith(100001), (Seen{200000, 200001})) << "a deactivated instance";
    EXPECT_EQ(RunWith(1), (Seen{200000, 200001}));
    a->instFlags &= ~INSTFLAG_DEACTIVATED;
    a->instFlags |= INSTFLAG_DESTROY_PENDING;
    EXPECT_EQ(RunWith(100001), (Seen{200000, 200001})) << "an instance being destroyed";
}

// Leaving early frees the array of three and more instances (ASan checks)
// and restores self and other for every form.
TEST_F(WithBlocks, BreakOutRestoresSelfAndOther) {
    Instance_CreatePending(100001, 1);
    EXPECT_EQ(RunWith(1, true), (Seen{100001, 200000, 200000, 200001}));
    Instance_CreatePending(100002, 1);
    EXPECT_EQ(RunWith(1, true), (Seen{100001, 200000, 200000, 200001}));
    Instance_CreatePending(100003, 1);
    EXPECT_EQ(RunWith(1, true), (Seen{100003, 200000, 200000, 200001}));
}

// A throw out of a with-block over three instances, caught outside it,
// frees the block's array (ASan shows a leak otherwise) and restores self
// and other from the try block.
TEST_F(WithBlocks, ThrowOutOfTheBodyFreesTheArray) {
    for (int32_t id : {100001, 100002, 100003}) Instance_CreatePending(id, 1);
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
