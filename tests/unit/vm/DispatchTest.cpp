// The dispatch loop's ends and jumps: the handler after the last instruction
// (a called function that runs off its end returns 0, the entry's code ends
// there), loops of fused handlers that run round after round without the
// loop (the stack still grows), words written over the code after
// preparation, and the branch targets preparation works out.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Code_Unit.h"
#include "Files/Code/RValue.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Code/VM_Opcodes.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "Platform/MemoryManager.h"
#include "VMTestEnv.h"
#include "tests/support/AssembleCode.h"

namespace {

using Dispatch = VMTest;

double NumberOf(const RValue& value) { return (value.kind & KIND_MASK) == KIND_NUMBER ? value.real : -12345.0; }

TEST_F(Dispatch, ACalledFunctionThatRunsOffItsEndReturnsZero) {
    ASSERT_TRUE(Load(R"(
[script empty]

[script leaves_value]
    push.i.e 5
    conv.i.v

[script ends_fused locals=2]
    push.i.e 2
    pop.v.i local.a
    push.l.v local.a
    push.i.e 1
    add.i.v
    pop.v.v local.b

[script call_empty]
    call.i empty 0
    push.i.e 40
    add.i.v
    ret.v

[script call_leaves_value]
    call.i leaves_value 0
    push.i.e 40
    add.i.v
    ret.v

[script call_ends_fused]
    call.i ends_fused 0
    push.i.e 40
    add.i.v
    ret.v
)")) << output;
    for (const char* caller : {"call_empty", "call_leaves_value", "call_ends_fused"}) {
        RValue result = Run(caller);
        EXPECT_EQ(NumberOf(result), 40.0) << caller << "\n" << output;
        RValue_Free(&result);
    }
}

TEST_F(Dispatch, CodeThatEndsWithoutRetLeavesTheEntrysResultAlone) {
    ASSERT_TRUE(Load(R"(
[script ends]
    push.i.e 5
    conv.i.v
)")) << output;
    RValue result = Run("ends");
    EXPECT_EQ(result.kind & KIND_MASK, static_cast<uint32_t>(KIND_UNDEFINED));
}

TEST_F(Dispatch, AnOperationOfTwoStackValuesBeforeRetGivesWhatItWouldOneByOne) {
    // add.v.v runs the ret after it itself when both values are numbers,
    // and hands strings to the general add.
    ASSERT_TRUE(Load(R"(
[script numbers]
    push.i.e 2
    conv.i.v
    push.i.e 3
    conv.i.v
    add.v.v
    ret.v

[script strings]
    push.s "ab"
    conv.s.v
    push.s "cd"
    conv.s.v
    add.v.v
    ret.v
)")) << output;
    RValue number = Run("numbers");
    EXPECT_EQ(NumberOf(number), 5.0) << output;
    RValue text = Run("strings");
    ASSERT_EQ(text.kind & KIND_MASK, static_cast<uint32_t>(KIND_STRING)) << output;
    EXPECT_STREQ(SharedString_Text(text.str), "abcd");
    RValue_Free(&text);
}

// Each round pushes local x and leaves it on the stack; the step and test
// of i branches back, so the rounds run from handler to handler. 3000
// rounds leave 48000 bytes, more than the first block holds.
constexpr const char* kLeakingLoop = R"(
[script leak locals=2]
    push.i.e 7
    pop.v.i local.x
    push.i.e 0
    pop.v.i local.i
top:
    push.l.v local.x
    push.l.v local.i
    push.i 1
    add.i.v
    pop.v.v local.i
    push.l.v local.i
    push.i 3000
    set.i.v lt
    bt top
    push.l.v local.i
    add.v.v
    ret.v
)";

TEST_F(Dispatch, AFusedLoopThatGrowsTheStackEveryRoundGetsALargerBlock) {
    ASSERT_TRUE(Load(kLeakingLoop)) << output;
    RValue result = Run("leak");
    EXPECT_EQ(NumberOf(result), 3007.0) << output;
}

// Loops made of fused sequences: a op2 (b op1 c) with a constant, and
// member reads and writes of a struct in a local. The steps take their
// constant from an extra word, the other constants from the instruction
// word (which a stop word written over the code replaces).
constexpr const char* kFusedLoops = R"(
[script nested locals=2]
    push.i.e 0
    pop.v.i local.s
    push.i.e 0
    pop.v.i local.i
top:
    push.l.v local.s
    push.l.v local.i
    push.i.e 2
    mul.i.v
    add.v.v
    pop.v.v local.s
    push.l.v local.i
    push.i 1
    add.i.v
    pop.v.v local.i
    push.l.v local.i
    push.i.e 100
    set.i.v lt
    bt top
    push.l.v local.s
    ret.v

[script member locals=2]
    call.i @@NewObject@@ 0
    pop.v.v local.o
    push.i.e 0
    conv.i.v
    push.l.v local.o
    pop.v.v stacktop.x
    push.i.e 0
    pop.v.i local.i
top:
    push.l.v local.o
    push.v stacktop.x
    push.i.e 3
    add.i.v
    push.l.v local.o
    pop.v.v stacktop.x
    push.l.v local.i
    push.i 1
    add.i.v
    pop.v.v local.i
    push.l.v local.i
    push.i.e 100
    set.i.v lt
    bt top
    push.l.v local.o
    push.v stacktop.x
    ret.v
)";

TEST_F(Dispatch, WordsWrittenOverTheCodeAfterPreparationChangeNothing) {
    struct Case {
        const char* game;
        const char* script;
        double result;
    };
    const Case cases[] = {
        {kLeakingLoop, "leak", 3007.0},
        {kFusedLoops, "nested", 9900.0},
        {kFusedLoops, "member", 300.0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Load(c.game)) << output;
        RValue first = Run(c.script);
        ASSERT_EQ(NumberOf(first), c.result) << c.script << "\n" << output;
        CCode* code = Script_Get(Script_FindIndex(c.script))->GetCode();
        ASSERT_NE(code, nullptr);
        VMBuffer* buffer = code->codeBuffer;
        ASSERT_NE(buffer->ops, nullptr);
        // Stop words over every instruction, as a debugger leaves them: the
        // prepared instructions run as they were.
        std::vector<uint32_t> saved(buffer->words, buffer->words + buffer->size / 4);
        for (int32_t number = 0; number < buffer->instructionCount; ++number) {
            buffer->words[buffer->positions[number] / 4] = vm::STEP_STOP_WORD;
        }
        RValue patched = Run(c.script);
        std::memcpy(buffer->words, saved.data(), saved.size() * 4);
        EXPECT_EQ(NumberOf(patched), c.result) << c.script << "\n" << output;
    }
}

// A buffer owning a copy of the words.
VMBuffer* MakeBuffer(const std::vector<uint32_t>& words) {
    auto* copy = static_cast<uint32_t*>(MemoryManager::Alloc(4 * words.size() + 4, __FILE__, __LINE__, true));
    std::memcpy(copy, words.data(), 4 * words.size());
    return new VMBuffer(copy, static_cast<int32_t>(4 * words.size()), 0, 0, true);
}

TEST(DispatchTargets, PreparationFindsWhereEachBranchLands) {
    VMBuffer* buffer = MakeBuffer(AssembleCode(R"(
    b *4        # 0 at word 0: to word 4
    push.d 0    # 1 at word 1 (no branch)
    bt *-3      # 2 at word 4: to word 1
    bf *4       # 3 at word 5: to word 9, the end
    b *-4       # 4 at word 6: to word 2, extra data
    b *16       # 5 at word 7: past the end
    b *-9       # 6 at word 8: before the start
)").words);
    buffer->Prepare();
    ASSERT_EQ(buffer->instructionCount, 7);
    const int32_t expected[] = {2, -1, 1, 7, -1, -1, -1, -1};
    for (int32_t number = 0; number <= 7; ++number) {
        EXPECT_EQ(buffer->ops[number].target, expected[number]) << "instruction " << number;
    }
    delete buffer;
}

// Code whose size is not a whole number of words: a branch to its last,
// partial word lands on the truncated instruction there (whose handler
// reports it) or is outside the code, never on instruction 0, which would
// loop for ever.
TEST(DispatchTargets, BranchIntoAPartialLastWordFindsTheTruncatedInstruction) {
    struct Case {
        const char* code;
        int32_t size;
        int32_t count;
        int32_t landsOn;  // instruction number starting in the partial word, or -1
    };
    const Case cases[] = {
        // The third branch lies in the partial word (bytes 8-9).
        {"b *2\nb *1\nb *1", 10, 3, 2},
        // The extra data of push.d covers the partial word (bytes 12-13).
        {"b *3\npush.d 0", 14, 2, -1},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> words = AssembleCode(c.code).words;
        auto* copy = static_cast<uint32_t*>(MemoryManager::Alloc(4 * words.size(), __FILE__, __LINE__, true));
        std::memcpy(copy, words.data(), 4 * words.size());
        auto* buffer = new VMBuffer(copy, c.size, 0, 0, true);
        buffer->Prepare();
        ASSERT_EQ(buffer->instructionCount, c.count) << "size " << c.size;
        EXPECT_EQ(buffer->offsetMap[c.size / 4], c.landsOn) << "size " << c.size;
        EXPECT_EQ(buffer->ops[0].target, c.landsOn) << "size " << c.size;
        delete buffer;
    }
}

} // namespace
