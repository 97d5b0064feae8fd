// Growing the VM stack keeps every frame marker, argument and local valid,
// and a built-in's arguments are read wherever its items lie on the stack.
#include <cstring>
#include <string>

#include "Files/Code/Builtin.h"
#include "Files/Code/RValue.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/VM.h"
#include "Platform/MemoryManager.h"
#include "VMTestEnv.h"

namespace {

using Stack = VMTest;

int s_markers = 0;
int s_blockSize = 0;
bool s_sentinelsGood = false;
bool s_argumentsGood = false;

// Walks the markers of the running frame from the innermost call outwards.
void ProbeStack(RValue& result, CInstance*, CInstance*, int, RValue*) {
    VMExecFrame* frame = g_VMCurrentFrame;
    s_blockSize = frame->blockSize;
    s_markers = 0;
    s_sentinelsGood = true;
    s_argumentsGood = true;
    uint8_t* top = frame->block + frame->blockSize;
    VMFrameMarker* marker = frame->marker;
    while (marker != nullptr) {
        ++s_markers;
        if (marker->sentinel != VM_MARKER_SENTINEL) s_sentinelsGood = false;
        auto* marked = reinterpret_cast<uint8_t*>(marker);
        if (marked < frame->block || marked >= top) {
            s_sentinelsGood = false;
            break;
        }
        marker = marker->caller.marker;
    }
    // The innermost function's arguments are the stack values above its marker.
    RValue* args = frame->args;
    if (frame->argCount != 2 || reinterpret_cast<uint8_t*>(args) < frame->block ||
        reinterpret_cast<uint8_t*>(args + 2) > top || RValue_Kind(&args[1]) != KIND_STRING ||
        std::strcmp(SharedString_Text(args[1].str), "along") != 0) {
        s_argumentsGood = false;
    }
    RValue_InitReal(&result, 0);
}

TEST_F(Stack, GrowingKeepsEveryFrameValid) {
    const std::string source = R"(
# depth(n, s): keeps s in a local, recurses, and reads it back after the call.
[script depth args=2 locals=1]
    push.v arg.argument1
    pop.v.v local.keep
    push.v arg.argument0
    push.i.e 0
    set.i.v gt
    bf bottom
    push.v arg.argument1
    push.v arg.argument0
    push.i.e 1
    sub.i.v
    call.i depth 2
    push.i.e 1
    add.i.v
    push.l.v local.keep
    push.s "along"
    conv.s.v
    set.v.v eq
    bt same
    push.i -1000000
    add.i.v
same:
    ret.v
bottom:
    call.i probe_stack 0
    popz.v
    push.i.e 0
    conv.i.v
    ret.v

[script start]
    push.s "along"
    conv.s.v
    push.i 3000
    conv.i.v
    call.i depth 2
    ret.v

[init]
    push.i.e 0
    popz.i
)";
    builtins.emplace_back("probe_stack", ProbeStack);
    ASSERT_TRUE(Load(source));
    RValue result = Run("start");
    EXPECT_EQ(RValue_Kind(&result), KIND_NUMBER);
    EXPECT_EQ(result.real, 3000.0);
    // 3001 calls of depth on the stack, more than the first block holds.
    EXPECT_EQ(s_markers, 3002);
    EXPECT_GT(s_blockSize, VM_BLOCK_SIZE);
    EXPECT_TRUE(s_sentinelsGood);
    EXPECT_TRUE(s_argumentsGood);
    RValue_Free(&result);
}

// sum_and_lengths(...): the sum of its number arguments and the lengths of
// its text arguments.
void SumAndLengths(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    double sum = 0;
    for (int i = 0; i < argc; ++i) {
        if (RValue_Kind(&args[i]) == KIND_NUMBER) sum += args[i].real;
        if (RValue_Kind(&args[i]) == KIND_STRING) sum += static_cast<double>(std::strlen(SharedString_Text(args[i].str)));
    }
    RValue_InitReal(&result, sum);
}

// Items of 4 bytes (ints) beneath a built-in's arguments put them off the
// values' alignment when their count is odd: the built-in reads the same
// arguments, its result takes their place, and the ints beneath are there
// afterwards to be added to it, one by one. The arguments are the texts
// "abc" and "de" and the number 5 (given as argument 0).
TEST_F(Stack, BuiltinArgumentsAreReadWhereverTheStackLeavesThem) {
    const struct {
        int ints;        // ints pushed beneath (10, 20, 30 ...)
        int arguments;   // the first `arguments` of 5, "abc", "de"
        double expected; // worked out by hand
    } cases[] = {
        {0, 3, 10}, {1, 3, 20}, {2, 3, 40}, {3, 3, 70},
        {1, 1, 15}, {1, 2, 18}, {1, 0, 10}, {3, 0, 60},
    };
    builtins.emplace_back("sum_and_lengths", SumAndLengths);
    for (const auto& c : cases) {
        std::string code = "[script start locals=1]\n";
        for (int i = 1; i <= c.ints; ++i) code += "    push.i " + std::to_string(10 * i) + "\n";
        const char* const arguments[] = {"    push.i.e 5\n    conv.i.v\n", "    push.s \"abc\"\n    conv.s.v\n",
                                         "    push.s \"de\"\n    conv.s.v\n"};
        for (int i = c.arguments - 1; i >= 0; --i) code += arguments[i];
        code += "    call.i sum_and_lengths " + std::to_string(c.arguments) + "\n    pop.v.v local.r\n";
        for (int i = 0; i < c.ints; ++i) code += "    conv.i.v\n    push.l.v local.r\n    add.v.v\n    pop.v.v local.r\n";
        code += "    push.l.v local.r\n    ret.v\n\n[init]\n    push.i.e 0\n    popz.i\n";
        ASSERT_TRUE(Load(code)) << code;
        RValue result = Run("start");
        EXPECT_EQ(RValue_Kind(&result), KIND_NUMBER) << code;
        EXPECT_EQ(result.real, c.expected) << code;
        RValue_Free(&result);
    }
}

TEST(StackBlock, EnsureStackMovesTheBlockAndItsPointers) {
    // A frame as VM_ExecuteCode lays it out: a marker and two arguments near
    // the top of the block, values pushed below them.
    VMExecFrame frame{};
    frame.blockSize = VM_BLOCK_SIZE;
    frame.block = static_cast<uint8_t*>(MemoryManager::Alloc(VM_BLOCK_SIZE, __FILE__, __LINE__, true));
    frame.stackLimit = frame.block + VM_STACK_RESERVE;
    uint8_t* top = frame.block + frame.blockSize;
    auto* marker = reinterpret_cast<VMFrameMarker*>(top - 16 - sizeof(VMFrameMarker));
    marker->sentinel = VM_MARKER_SENTINEL;
    marker->caller.marker = nullptr;
    marker->caller.args = reinterpret_cast<RValue*>(top - 16);
    frame.marker = marker;
    frame.args = reinterpret_cast<RValue*>(reinterpret_cast<uint8_t*>(marker) - 2 * sizeof(RValue));
    frame.argCount = 2;
    RValue_InitReal(&frame.args[0], 11);
    RValue_InitReal(&frame.args[1], 22);
    uint8_t* sp = reinterpret_cast<uint8_t*>(frame.args) - 64;
    std::memset(sp, 0x5A, 64);
    int32_t spDist = static_cast<int32_t>(top - sp);
    int32_t markerDist = static_cast<int32_t>(top - reinterpret_cast<uint8_t*>(marker));

    // Enough room already: nothing moves.
    EXPECT_EQ(VM_EnsureStack(sp, &frame, 100), sp);
    EXPECT_EQ(frame.blockSize, VM_BLOCK_SIZE);

    uint8_t* moved = VM_EnsureStack(sp, &frame, 4 * VM_BLOCK_SIZE);
    uint8_t* newTop = frame.block + frame.blockSize;
    EXPECT_EQ(frame.blockSize % VM_BLOCK_SIZE, 0);
    EXPECT_GE(moved - frame.block, 4 * VM_BLOCK_SIZE + VM_STACK_RESERVE);
    EXPECT_EQ(newTop - moved, spDist);
    EXPECT_EQ(newTop - reinterpret_cast<uint8_t*>(frame.marker), markerDist);
    EXPECT_EQ(frame.marker->sentinel, VM_MARKER_SENTINEL);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(frame.marker->caller.args), newTop - 16);
    EXPECT_EQ(frame.args[0].real, 11.0);
    EXPECT_EQ(frame.args[1].real, 22.0);
    EXPECT_EQ(frame.stackLimit, frame.block + VM_STACK_RESERVE);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(moved[i], 0x5A);
    MemoryManager::Free(frame.block);
}

TEST(StackBlock, GrowsGeometrically) {
    // A recursion that runs its block short again and again: each growth at
    // least doubles the block, so the copies of a deep stack stay few.
    VMExecFrame frame{};
    frame.blockSize = VM_BLOCK_SIZE;
    frame.block = static_cast<uint8_t*>(MemoryManager::Alloc(VM_BLOCK_SIZE, __FILE__, __LINE__, true));
    uint8_t* sp = frame.block + VM_STACK_RESERVE - 16;
    for (int growth = 0; growth < 6; ++growth) {
        SCOPED_TRACE(growth);
        int32_t before = frame.blockSize;
        int32_t used = static_cast<int32_t>(frame.block + frame.blockSize - sp);
        sp = VM_GrowStack(sp, &frame);
        EXPECT_GE(frame.blockSize, 2 * before);
        EXPECT_EQ(frame.block + frame.blockSize - sp, used);
        sp = frame.block + VM_STACK_RESERVE - 16;   // pushed down to the reserve again
    }
    MemoryManager::Free(frame.block);
}

} // namespace
