// Which instruction sequences preparation gives a fused handler: only the
// first instruction of a matched sequence changes handler (a later one may
// start a shorter sequence of its own, for a branch that lands there with
// the left operand on the stack; a plain local push, and an operation of
// two stack values left on the stack, get one only when they run what
// comes after them), and sequences
// whose declared types, operations or extent do not fit keep the handlers
// they have one by one. (What fused code computes is checked end to end by
// the VM case "fused".)
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/VMBuffer.h"
#include "Files/Code/VM_Fused.h"
#include "Files/Code/VM_Handlers.h"
#include "Files/Code/VM_Opcodes.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MemoryManager.h"
#include "tests/support/AssembleCode.h"

namespace {

// The ids the references of the cases get.
uint32_t VariableId(const std::string& name) {
    if (name == "argument0") return 100000;
    if (name == "x") return 100001;
    if (name == "y") return 100002;
    if (name == "a") return 100003;
    if (name == "depth") return 20;  // a built-in instance variable's
    ADD_FAILURE() << "no id for " << name;
    return 0;
}

struct Case {
    const char* what;
    std::string code;
    std::vector<int> fused;  // instructions that start a fused sequence
};

// Prepares the case's code and checks which instructions got a fused handler.
void ExpectFused(const Case& c, uint32_t (*id)(const std::string&)) {
    std::vector<uint32_t> words = AssembleCode(c.code, id).words;
    auto* copy = static_cast<uint32_t*>(MemoryManager::Alloc(4 * words.size() + 4, __FILE__, __LINE__, true));
    std::memcpy(copy, words.data(), 4 * words.size());
    VMBuffer buffer(copy, static_cast<int32_t>(4 * words.size()), 0, 0, true);
    buffer.Prepare();
    for (int32_t i = 0; i < buffer.instructionCount; ++i) {
        const uint32_t* at = copy + buffer.positions[i] / 4;
        bool fused = buffer.ops[i].handler != VM_ChooseHandler(at, false);
        bool expected = false;
        for (int f : c.fused) expected = expected || f == i;
        EXPECT_EQ(fused, expected) << c.what << ", instruction " << i;
    }
}

TEST(FusedPrepare, OnlyTheFirstInstructionOfAMatchedSequenceChangesHandler) {
    const Case cases[] = {
        {"local + constant into a local", "push.l.v local.x\npush.i.e 1\nadd.i.v\npop.v.v local.y", {0, 1}},
        {"local < int32 constant, branch", "top:\npush.l.v local.x\npush.i 30000000\nset.i.v lt\nbt top", {0, 1}},
        {"a comparison whose branch lands on no instruction",
         "push.l.v local.x\npush.i 30000000\nset.i.v lt\nbt *-7", {}},
        {"a loop's step and test",
         "push.l.v local.x\npush.i.e 1\nadd.i.v\npop.v.v local.x\npush.l.v local.x\npush.i 10\nset.i.v lt\nbt *-7",
         {0, 1, 4, 5}},
        {"a loop's step and test whose branch lands on no instruction",
         "push.l.v local.x\npush.i.e 1\nadd.i.v\npop.v.v local.x\npush.l.v local.x\npush.i 10\nset.i.v lt\nbt *-20",
         {1}},
        {"argument + constant left on the stack", "push.v arg.argument0\npush.i.e 1\nadd.i.v", {0, 1}},
        {"local * double, then a stack add stored",
         "push.l.v local.x\npush.l.v local.y\npush.d 0.5\nmul.d.v\nadd.v.v\npop.v.v local.x", {0, 1, 2, 4}},
        {"member + constant into a member",
         "push.l.v local.x\npush.v stacktop.y\npush.i.e 1\nadd.i.v\npush.l.v local.x\npop.v.v stacktop.y", {0, 2, 4}},
        {"member read alone", "push.l.v local.x\npush.v stacktop.y", {0}},
        {"member store alone", "push.l.v local.x\npop.v.v stacktop.y", {0}},
        {"member stored into a local", "push.l.v local.x\npush.v stacktop.y\npop.v.v local.a", {0}},
        {"declared types that are not what the pushes leave", "push.l.v local.x\npush.i.e 1\nadd.v.v\npopz.v", {}},
        {"an operation that is not fused", "push.l.v local.x\npush.i.e 1\nmod.i.v", {}},
        {"a comparison without a kind", "push.l.v local.x\npush.i.e 1\nset.i.v\nbt *-7", {}},
        {"a sequence cut by the end of the code", "push.l.v local.x\npush.i.e 1", {}},
        {"both operands on the stack, result left there", "add.v.v\npopz.v", {}},
        {"both operands on the stack, result left for the end of the code", "add.v.v", {0}},
        {"both operands on the stack, result left for the ret after it", "add.v.v\nret.v", {0}},
        {"both operands on the stack, result left for the sequence after it",
         "add.v.v\npush.l.v local.x\npush.i.e 1\nadd.i.v\npop.v.v local.y", {0, 1, 2}},
        {"a[i][j] added into a local",
         "push.l.v local.x\npush.l.v local.x\nconv.v.i\npush.v local.y[]\npush.l.v local.x\nconv.v.i\npushaf\n"
         "add.v.v\npop.v.v local.x",
         {0, 1, 7}},
        {"a[i].y + constant into a[i].y",
         "push.l.v local.x\nconv.v.i\npush.v local.a[]\npush.v stacktop.y\npush.i.e 1\nadd.i.v\n"
         "push.l.v local.x\nconv.v.i\npush.v local.a[]\npop.v.v stacktop.y",
         {0, 4, 6}},
        {"local + local into a[i][j]",
         "push.l.v local.x\npush.l.v local.y\nadd.v.v\npush.l.v local.x\nconv.v.i\npush.v local.a{w}\n"
         "push.l.v local.y\nconv.v.i\npopaf",
         {0, 1, 2, 3}},
        {"a local stored into a[i] of a local", "push.l.v local.x\npush.l.v local.x\nconv.v.i\npop.v.v local.a[]",
         {0, 1}},
        {"local * constant into a[i] of a local",
         "push.l.v local.x\npush.i.e 3\nmul.i.v\npush.l.v local.x\nconv.v.i\npop.v.v local.a[]", {0, 1, 3}},
        {"a local stored into a[i] of self's", "push.l.v local.y\npush.l.v local.x\nconv.v.i\npop.v.v self.a[]",
         {0, 1}},
        {"a local stored into a[i] of other's and of a global",
         "push.l.v local.y\npush.l.v local.x\nconv.v.i\npop.v.v other.a[]\n"
         "push.l.v local.y\npush.l.v local.x\nconv.v.i\npop.v.v global.a[]",
         {0, 1, 4, 5}},
        {"local * constant into a[i] of self's runs the store alone",
         "push.l.v local.x\npush.i.e 3\nmul.i.v\npush.l.v local.x\nconv.v.i\npop.v.v self.a[]", {0, 1, 3}},
        {"a[i] of self's with a constant index is no element store",
         "push.l.v local.y\npush.i.e 2\npop.v.v self.a[]", {}},
        {"a global's a[i][j] pushed alone",
         "push.l.v local.x\nconv.v.i\npush.v global.a[]\npush.l.v local.y\nconv.v.i\npushaf", {0}},
        {"self's a[i].y pushed alone", "push.l.v local.x\nconv.v.i\npush.v self.a[]\npush.v stacktop.y", {0}},
        {"a[i] of self's is no number operand",
         "push.l.v local.y\npush.l.v local.x\nconv.v.i\npush.v self.a[]\nadd.v.v\npop.v.v local.y", {4}},
        {"a[i][j] with a constant column is no 2-D operand: a[i] is pushed alone",
         "push.l.v local.x\nconv.v.i\npush.v local.a[]\npush.i.e 1\npushaf\npop.v.v local.x", {0}},
        {"a[i] pushed alone", "push.l.v local.x\nconv.v.i\npush.v local.a[]\npopz.v", {0}},
        {"a real constant made a value", "push.d 0.5\nconv.d.v\npush.d -3\nconv.d.v", {0, 2}},
        {"a real constant made an integer or a bool is no pair", "push.d 0.5\nconv.d.i\npush.d 1\nconv.d.b", {}},
        {"a long number made a value", "push.i 100000\nconv.i.v\npush.i -70000\nconv.i.v", {0, 2}},
        {"a long number made a real or a bool is no pair", "push.i 100000\nconv.i.d\npush.i 1\nconv.i.b", {}},
        {"global + constant into the same global", "push.v global.x\npush.i.e 1\nadd.i.v\npop.v.v global.x", {0, 1}},
        {"global + global into a global", "push.v global.x\npush.v global.y\nadd.v.v\npop.v.v global.a", {0, 1, 2}},
        {"global / local into a global", "push.v global.x\npush.l.v local.y\ndiv.v.v\npop.v.v global.x", {0, 1, 2}},
        {"local * global left on the stack", "push.l.v local.x\npush.v global.y\nmul.v.v\npopz.v", {0, 1}},
        {"global < constant, branch", "top:\npush.v global.x\npush.i.e 3\nset.i.v lt\nbf top", {0, 1}},
        {"a global beside a member is no pair", "push.l.v local.x\npush.v stacktop.y\npush.v global.a\nadd.v.v\npopz.v",
         {0, 2}},
        {"a global's sum stored into a member runs the store alone",
         "push.v global.x\npush.i.e 1\nadd.i.v\npush.l.v local.y\npop.v.v stacktop.a", {0, 1, 3}},
        {"self's variable + constant into itself", "push.v self.x\npush.i.e 1\nadd.i.v\npop.v.v self.x", {0, 1}},
        {"self's variable + local into a local", "push.v self.x\npush.l.v local.y\nadd.v.v\npop.v.v local.a", {0, 1, 2}},
        {"a global beside self's variable is no pair: the global is pushed alone",
         "push.v global.x\npush.v self.y\nadd.v.v\npopz.v", {0, 1}},
        {"self's, other's and a global's variables pushed alone for the sequence after them",
         "push.v self.x\npush.v other.y\npush.v global.x\npush.l.v local.a\npush.i.e 1\nadd.i.v\npop.v.v local.a",
         {0, 1, 2, 3, 4}},
        {"a variable pushed alone before what runs on its own", "push.v self.x\npopz.v\npush.v global.y\npopz.v", {}},
        {"self's variable with a built-in's id pushed alone is left to its push",
         "push.v self.depth\npush.l.v local.a\npush.i.e 1\nadd.i.v\npop.v.v local.a", {1, 2}},
        {"self's variable with a built-in's id is no operand", "push.v self.depth\npush.i.e 1\nadd.i.v", {1}},
        {"other's variable + self's into other's", "push.v other.x\npush.v self.y\nadd.v.v\npop.v.v other.x", {0, 1, 2}},
        {"other's variable * constant into self's", "push.v other.x\npush.i.e 2\nmul.i.v\npop.v.v self.y", {0, 1}},
    };
    for (const Case& c : cases) ExpectFused(c, VariableId);
}

// The step of a loop tested at the top (x = x + 1; b top) runs the test it
// jumps back to when that test compares the same local with a constant and
// branches: its sequence is then the step's four instructions and the
// jump. Any other test leaves the step its own four, and the jump and the
// test their handlers.
TEST(FusedPrepare, ALoopsStepRunsTheTestItJumpsBackToOnlyWhenItTestsTheSteppedLocal) {
    const std::string step = "step:\npush.l.v local.x\npush.i.e 1\nadd.i.v\npop.v.v local.x\n";
    auto loop = [&](const std::string& test, const std::string& jump) {
        return "top:\n" + test + "bf done\n" + step + jump + "done:\n";
    };
    const std::string lessThanTen = "push.l.v local.x\npush.i 10\nset.i.v lt\n";
    struct StepCase {
        const char* what;
        std::string code;
        int32_t instructions;
    };
    const StepCase cases[] = {
        {"x < 10 by push.l.v", loop(lessThanTen, "b top\n"), 5},
        {"x < 10 by the generic push", loop("push.v local.x\npush.i 10\nset.i.v lt\n", "b top\n"), 5},
        {"x >= 2.5, a real constant", loop("push.l.v local.x\npush.d 2.5\nset.d.v ge\n", "b top\n"), 5},
        {"x != 3, a short constant", loop("push.l.v local.x\npush.i.e 3\nset.i.v ne\n", "b top\n"), 5},
        {"a test after bt", "top:\npush.l.v local.x\npush.i.e 3\nset.i.v ge\nbt done\n" + step + "b top\ndone:\n", 5},
        {"a jump forward onto the test",
         "b step\ntest:\npush.l.v local.x\npush.i.e 3\nset.i.v lt\nbf done\n" + step + "b test\ndone:\n", 5},
        {"a test of another local", loop("push.l.v local.y\npush.i 10\nset.i.v lt\n", "b top\n"), 4},
        {"a test against a local", loop("push.l.v local.x\npush.l.v local.y\nset.v.v lt\n", "b top\n"), 4},
        {"a test without a kind", loop("push.l.v local.x\npush.i 10\nset.i.v\n", "b top\n"), 4},
        {"a jump onto the branch of the test", "top:\n" + lessThanTen + "test:\nbf done\n" + step + "b test\ndone:\n", 4},
        {"a jump past the end of the code", loop(lessThanTen, "b *100\n"), 4},
        {"a jump before the start of the code", loop(lessThanTen, "b *-100\n"), 4},
        {"the step's end followed by no jump", loop(lessThanTen, "popz.v\n"), 4},
    };
    for (const StepCase& c : cases) {
        const AssembledCode assembled = AssembleCode(c.code, VariableId);
        const int64_t at = assembled.labels.at("step") / 4;
        const VMFusedSequence sequence =
            VM_FusedMatch(assembled.words.data(), static_cast<int64_t>(assembled.words.size()), at);
        EXPECT_EQ(sequence.instructions, c.instructions) << c.what;
    }
}

// The ids of the cases of built-in variables: the built-ins' own, after
// the table is registered as a game's start registers it; the locals'
// past them.
uint32_t BuiltinOrLocalId(const std::string& name) {
    if (name == "a") return 100003;
    if (name == "b") return 100004;
    if (name == "dx") return 100005;
    const int32_t id = Variable_BuiltIn_Find(name.c_str());
    if (id < 0) ADD_FAILURE() << "no built-in " << name;
    return static_cast<uint32_t>(id);
}

// A built-in variable that is a number on self's instance is an operand
// on the left, named by self's scope or the built-in scope, and a store
// of the result; other's built-ins, and built-ins that are no number on
// the instance, keep the handlers they have one by one.
TEST(FusedPrepare, BuiltinNumbersAreOperandsAndStoresOfSelfsInstance) {
    Variable_BuiltIn_Init();
    const Case cases[] = {
        // The store at the end runs on to the end of the code itself.
        {"x + constant into x", "push.v self.x\npush.i.e 1\nadd.i.v\npop.v.v self.x", {0, 1, 3}},
        {"x - y into y by the built-in scope",
         "push.v builtin.x\npush.v builtin.y\nsub.v.v\npop.v.v builtin.y", {0, 1, 2, 3}},
        {"x >= constant, branch", "top:\npush.v self.x\npush.i.e 100\nset.i.v ge\nbf top", {0, 1}},
        {"x * local into a local", "push.v self.x\npush.l.v local.a\nmul.v.v\npop.v.v local.b", {0, 1, 2}},
        {"x + argument left on the stack", "push.v self.x\npush.v arg.argument0\nadd.v.v\npopz.v", {0, 1}},
        {"x + self's variable into x", "push.v self.x\npush.v self.dx\nadd.v.v\npop.v.v self.x", {0, 1, 2, 3}},
        {"x + a global is no pair", "push.v self.x\npush.v global.dx\nadd.v.v\npop.v.v local.a", {0, 1, 2}},
        {"other's x is no operand", "push.v other.x\npush.i.e 1\nadd.i.v\npop.v.v other.x", {1}},
        {"a built-in that is no number on the instance is no operand",
         "push.v self.image_number\npush.i.e 1\nadd.i.v\npopz.v", {1}},
        {"a store into a built-in that is no number runs alone",
         "push.v self.x\npush.i.e 1\nadd.i.v\npop.v.v self.image_number", {0, 1}},
        {"x after a local is no pair: each pushed alone for the store after them",
         "push.l.v local.a\npush.v self.x\nadd.v.v\npop.v.v local.b", {0, 1, 2}},
    };
    for (const Case& c : cases) ExpectFused(c, BuiltinOrLocalId);
}

} // namespace
