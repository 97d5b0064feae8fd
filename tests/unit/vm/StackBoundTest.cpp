// The VM stack stops growing at its bound: code that asks for more (a
// recursion whose calls declare thousands of arguments, or that copies
// thousands of items a level) gets a runtime error that a try block catches,
// and the game goes on; nothing is written outside the block (the sanitizer
// build sees any such write). A growth that fits exactly is made, and the
// blocks of the outer entries count against the bound too.
#include <cstring>
#include <string>

#include "CaughtCase.h"
#include "Files/Code/ErrorState.h"
#include "Files/Code/VM.h"
#include "Platform/MemoryManager.h"
#include "VMTestEnv.h"

namespace {

using StackBound = VMTest;

// wide(): declares the most arguments a code unit can (8191), so each call
// fills 131,056 bytes of slots, and calls itself without end. copies():
// leaves 640 copies of a value (10 KiB) a level before it calls itself. m_wide is wide
// as a method value.
constexpr const char* kGrowingScripts = R"(
[script wide args=8191]
    call.i wide 0
    ret.v

[script copies]
    push.i.e 1
    conv.i.v
    dup.v 0
    dup.v 1
    dup.v 3
    dup.v 7
    dup.v 15
    dup.v 31
    dup.v 63
    dup.v 63
    dup.v 63
    dup.v 63
    dup.v 63
    dup.v 63
    dup.v 63
    dup.v 63
    dup.v 63
    call.i copies 0
    ret.v

[script declare]
    push.i fn:wide
    conv.i.v
    push.v builtin.undefined
    call.i method 2
    pop.v.v global.m_wide
    exit.i
)";

std::string TooLarge(const char* name) {
    return std::string("Execution Error - VM stack too large: ") + name +
           " needs more than the 268435456 bytes the VM stack may hold";
}

TEST_F(StackBound, GrowthPastTheBoundIsCaughtAndTheGameGoesOn) {
    struct {
        const char* what;
        const char* body;
        std::string caught;
    } const cases[] = {
        {"declared arguments", "    call.i wide 0\n    popz.v\n", TooLarge("qxn_Script_wide")},
        {"copied items", "    call.i copies 0\n    popz.v\n", TooLarge("qxn_Script_copies")},
        {"a method value", "    push.i.e -1\n    conv.i.v\n    push.v global.m_wide\n    call.v 0\n    popz.v\n",
         TooLarge("qxn_Script_wide")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string body = std::string("    call.i declare 0\n    popz.v\n") + c.body;
        ASSERT_TRUE(Load(CaseScript(body, "    push.s \"went on\"\n    conv.s.v\n") + kGrowingScripts)) << output;
        RValue result = Run("case");
        RValue_Free(&result);
        EXPECT_EQ(GlobalText("caught"), c.caught) << output;
        EXPECT_EQ(GlobalText("after"), "went on") << output;
        EXPECT_EQ(g_VMCurrentFrame, nullptr);
    }
}

TEST(StackBoundBlock, GrowthIsRefusedPastTheBoundAndMovesNothing) {
    constexpr int64_t kCap = 256ll * 1024 * 1024;
    struct {
        const char* what;
        int32_t outerBytes;   // the block of an outer entry
        int64_t wanted;       // bytes asked for below the reserve
        bool refused;
    } const cases[] = {
        {"up to the bound", 0, kCap - VM_BLOCK_SIZE, false},
        {"one byte past it", 0, kCap - VM_BLOCK_SIZE + 1, true},
        {"up to it beside an outer entry", kCap / 2, kCap / 2 - VM_BLOCK_SIZE, false},
        {"past it beside an outer entry", kCap / 2, kCap / 2 - VM_BLOCK_SIZE + 1, true},
        {"past what a size holds", 0, 1ll << 40, true},
    };
    bool savedSuppress = SuppressErrors;
    SuppressErrors = true;   // the refusal stops the frames rather than ending the process
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VMExecFrame outer{};
        outer.blockSize = c.outerBytes;
        VMExecFrame frame{};
        frame.caller = &outer;
        frame.blockSize = VM_BLOCK_SIZE;
        frame.block = static_cast<uint8_t*>(MemoryManager::Alloc(VM_BLOCK_SIZE, __FILE__, __LINE__, true));
        uint8_t* block = frame.block;
        // The stack is used down to the reserve.
        uint8_t* sp = frame.block + VM_STACK_RESERVE;
        std::memset(sp, 0x5A, VM_BLOCK_SIZE - VM_STACK_RESERVE);
        ErrorRaised = false;
        uint8_t* moved = VM_EnsureStack(sp, &frame, c.wanted);
        if (c.refused) {
            EXPECT_EQ(moved, nullptr);
            EXPECT_TRUE(ErrorRaised);
            EXPECT_EQ(frame.block, block);
            EXPECT_EQ(frame.blockSize, VM_BLOCK_SIZE);
            EXPECT_TRUE(frame.stopped);
        } else {
            ASSERT_NE(moved, nullptr);
            EXPECT_FALSE(ErrorRaised);
            EXPECT_EQ(frame.blockSize, kCap - c.outerBytes);
            EXPECT_EQ(moved - frame.block, c.wanted + VM_STACK_RESERVE);
        }
        for (int32_t i = 0; i < VM_BLOCK_SIZE - VM_STACK_RESERVE; ++i) ASSERT_EQ((moved ? moved : sp)[i], 0x5A);
        MemoryManager::Free(frame.block);
    }
    SuppressErrors = savedSuppress;
}

} // namespace
