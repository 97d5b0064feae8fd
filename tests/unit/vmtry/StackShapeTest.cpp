// The stack shape before an instruction, worked out from the bytecode: each
// case is a script whose `savearef` (which touches no stack item) marks the
// place asked about; the shape is written oldest item first, one letter per
// item (d f i l b v s, w a with-block state, x a number of unknown size),
// or "?" when it is not known there.
#include <string>

#include "Files/Code/Code_Unit.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Code/VMStackShape.h"
#include "Files/Code/VM_Opcodes.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "tests/support/AssembleCode.h"
#include "tests/unit/vm/TryHook.h"
#include "tests/unit/vm/VMTestEnv.h"

namespace {

using StackShape = VMTest;

std::string Letters(const VMShape& shape) {
    static const char kLetters[] = "dfilbvst??wx";
    std::string text;
    for (int32_t i = 0; i < shape.count; ++i) text += kLetters[shape.types[i]];
    return text;
}

// The shape before the first `savearef` of script "probe".
std::string ShapeAtProbe() {
    CScript* script = Script_Get(Script_FindIndex("probe"));
    if (script == nullptr || script->GetCode() == nullptr) return "no script";
    CCode* code = script->GetCode();
    const VMBuffer* buffer = code->codeBuffer;
    const uint32_t probe = AssembleCode("savearef").words.at(0);
    for (int32_t pos = code->start; pos < buffer->size; pos += int32_t(vm::InstructionLength(buffer->words[pos / 4]))) {
        if (buffer->words[pos / 4] != probe) continue;
        // Each case loads a new game, whose code may lie where the last one's did.
        VMStackShape_NextThrow();
        VMShapeStep step;
        if (!VMStackShape_At(buffer->words, buffer->size, code->start, pos, &step)) return "?";
        return Letters(step.before);
    }
    return "no probe";
}

struct Case {
    const char* what;
    const char* code;
    const char* shape;
};

TEST_F(StackShape, ShapeBeforeAnInstruction) {
    const Case cases[] = {
        {"one item of every type, in push order", R"(
    push.i.e 1
    push.d 2.5
    push.l 5
    push.b true
    push.f 0.5
    push.s "text"
    call.i show_debug_message 0
    savearef)", "idlbfsv"},
        {"a call takes its arguments and leaves one value", R"(
    push.s "under"
    push.i.e 1
    conv.i.v
    push.s "a"
    conv.s.v
    call.i show_debug_message 2
    savearef)", "sv"},
        {"paths that meet carry the same shape", R"(
    push.i.e 3
    push.i.e 0
    bf other
    push.s "a"
    b join
other:
    push.s "b"
join:
    savearef)", "is"},
        {"paths that meet with different shapes leave it unknown", R"(
    push.i.e 0
    bf other
    push.s "a"
    b join
other:
    push.d 1.5
join:
    savearef)", "?"},
        {"a with block's state lies beneath its body", R"(
    push.s "under"
    push.i.e -1
    pushenv wend
wbody:
    savearef
wend:
    popenv wbody)", "sw"},
        {"a member read takes its container off", R"(
    push.s "under"
    call.i show_debug_message 0
    push.v stacktop.x
    savearef)", "sv"},
        {"a scope the code pushed as a constant names the container", R"(
    call.i show_debug_message 0
    push.i.e -9
    push.v stack.x
    savearef)", "v"},
        {"a value duplicated as a value, then as plain words that own nothing", R"(
    call.i show_debug_message 0
    dup.v 0
    dup.i 3
    savearef)", "vviiii"},
        {"a typed sum is a number its consumer sizes", R"(
    push.i.e 1
    push.i.e 2
    add.i.i
    push.s "over"
    savearef)", "xs"},
        {"code after a return is not reached", R"(
    exit.i
    savearef)", "?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Load(std::string("[script probe args=0]\n") + c.code + "\n    exit.i\n")) << output;
        EXPECT_EQ(ShapeAtProbe(), c.shape);
    }
}

// A catch block starts with the thrown value over what lay beneath the
// hook's arguments; a finally block the same.
TEST_F(StackShape, TryBlocksSeedTheirCatchAndFinallyCode) {
    ASSERT_TRUE(Load(std::string(R"(
[script probe args=0]
    b main
    savearef
    popz.v
    popz.s
    exit.i
main:
    push.s "under"
)") + kTryCatchAtFour + R"(    popz.s
    exit.i
)")) << output;
    EXPECT_EQ(ShapeAtProbe(), "sv");
}

} // namespace
