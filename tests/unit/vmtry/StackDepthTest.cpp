// The bytes the handlers leave on the VM stack against the bytes the
// stack-shape analysis works out from the bytecode for the same place. Both
// read an instruction's item sizes and stack effect from the same facts; a
// handler (plain, fast or fused) that moves the stack by other sizes than the
// analysis assumes would release the wrong bytes when a throw unwinds there.
// Each case runs a script that calls `probe_depth` once; the built-in measures
// the stack under its call and asks the analysis about the call instruction.
#include <cstdint>
#include <vector>

#include "Files/Code/Code_Unit.h"
#include "Files/Code/VM.h"
#include "Files/Code/VMStackShape.h"
#include "tests/unit/vm/VMTestEnv.h"

namespace {

using StackDepth = VMTest;

struct Depths {
    int32_t measured;
    int32_t analysed;  // -1: the analysis knows no shape there; -2: an item of no fixed size
};
std::vector<Depths> g_depths;

int32_t AnalysedBytes(VMExecFrame* frame) {
    VMStackShape_NextThrow();
    VMShapeStep step;
    if (!VMStackShape_At(VM_CodeWords(frame), VM_CodeSize(frame), frame->code->start, VM_ExecPos(frame), &step)) return -1;
    int32_t bytes = 0;
    for (int32_t i = 0; i < step.before.count; ++i) {
        int32_t size = VMStackShape_ItemSize(step.before.types[i]);
        if (size == 0) return -2;
        bytes += size;
    }
    return bytes;
}

// Called with no arguments: they would lie at `args`, so the function's stack
// ends there.
void ProbeDepth(RValue&, CInstance*, CInstance*, int, RValue* args) {
    VMExecFrame* frame = g_VMCurrentFrame;
    auto measured = static_cast<int32_t>(reinterpret_cast<uint8_t*>(frame->marker) - reinterpret_cast<uint8_t*>(args));
    g_depths.push_back({measured, AnalysedBytes(frame)});
}

struct Case {
    const char* what;
    const char* code;
    int32_t bytes;             // what both must find under the probe's call
    const char* drop = "";     // pops what the case left, so that nothing it made is lost
};

TEST_F(StackDepth, HandlersAndTheAnalysisAgreeOnEachInstructionsItems) {
    const Case cases[] = {
        {"typed pushes of every size", R"(
    push.i.e 1
    push.d 2.5
    push.l 5
    push.b true
    push.f 0.5
    push.s "text"
    push.i 70000)", 4 + 8 + 8 + 4 + 4 + 8 + 4, R"(
    popz.i
    popz.s
    popz.f
    popz.b
    popz.l
    popz.d
    popz.i)"},
        {"conversions through every item size", R"(
    push.i.e 1
    conv.i.v
    conv.v.d
    conv.d.l
    conv.l.b
    conv.b.f
    conv.f.s
    push.i.e 7
    conv.i.v
    conv.v.i
    push.i.e 0)", 8 + 4 + 4, R"(
    popz.i
    popz.i
    popz.s)"},
        // Each value is made on an 8-byte boundary, the probe's result too: the
        // handlers read values in place.
        {"comparisons leave a bool, typed and of plain numbers", R"(
    push.d 1.5
    push.i.e 2
    set.i.d lt
    push.d 1.5
    push.i.e 2
    set.i.d gt
    push.i.e 1
    conv.i.v
    push.d 2.5
    conv.d.v
    set.v.v ge
    push.i.e 0
    push.d 1.5
    push.i.e 1
    conv.i.v
    set.v.d eq
    push.i.e 0)", 4 + 4 + 4 + 4 + 4 + 4},
        {"arithmetic on values leaves a value", R"(
    push.d 1.5
    conv.d.v
    push.i.e 2
    add.i.v
    push.d 3.0
    mul.d.v
    push.i.e 5
    conv.i.v
    neg.v.v)", 16 + 16},
        {"branches take their condition off, taken or not", R"(
    push.s "under"
    push.i.e 1
    bf skip
    push.i.e 1
    bt skip
    push.i.e 5
    popz.i
skip:
    push.i.e 0
    bt never
    push.b true
    bf never
never:
    push.i.e 9
    push.i.e 0)", 8 + 4 + 4, R"(
    popz.i
    popz.i
    popz.s)"},
        {"local stores and reads, fused and not", R"(
    push.i.e 3
    conv.i.v
    pop.v.v local.x
    push.l.v local.x
    push.i.e 1
    add.i.v
    pop.v.v local.x
    push.l.v local.x
    push.l.v local.x
    push.d 2.0
    sub.d.v)", 16 + 16},
        {"duplicates of values, words and strings, and the exchange of two blocks", R"(
    push.i.e 1
    conv.i.v
    dup.v 0
    push.s "s"
    dup.s 0
    push.i.e 2
    push.i.e 3
    dup.i 1
    dup.i 34817)", 16 + 16 + 8 + 8 + 4 + 4 + 4 + 4, R"(
    popz.i
    popz.i
    popz.i
    popz.i
    popz.s
    popz.s
    popz.v
    popz.v)"},
        {"the exchange form of pop trades two items, then moves the top", R"(
    push.i.e 1
    push.i.e 2
    pop.e.i 1 0
    pop.e.i 0 -2
    pop.e.i 0 1
    push.i.e 0)", 4 + 4 + 4 + 4},
        {"a call leaves one value for its arguments, whatever type the callee returns", R"(
    push.i.e 1
    conv.i.v
    push.i.e 2
    conv.i.v
    call.i give_value 2
    call.i give_int 0
    call.i give_string 0)", 16 + 16 + 16, R"(
    popz.v
    popz.v
    popz.v)"},
    };
    const char* callees = R"(
[script give_value args=2]
    push.i.e 7
    conv.i.v
    ret.v
[script give_int args=0]
    push.i.e 7
    ret.i
[script give_string args=0]
    push.s "r"
    ret.s
)";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        builtins = {{"probe_depth", ProbeDepth}};
        ASSERT_TRUE(Load(std::string("[script probe args=0 locals=1]") + c.code +
                         "\n    call.i probe_depth 0\n    popz.v" + c.drop + "\n    exit.i\n" + callees))
            << output;
        g_depths.clear();
        RValue result = Run("probe");
        RValue_Free(&result);
        ASSERT_EQ(g_depths.size(), 1u) << output;
        EXPECT_EQ(g_depths[0].measured, c.bytes) << output;
        EXPECT_EQ(g_depths[0].analysed, c.bytes);
    }
}

} // namespace
