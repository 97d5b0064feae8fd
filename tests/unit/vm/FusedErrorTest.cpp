// An error inside a fused sequence, or inside a script that one enters, is
// reported at the instruction that raised it, as when the instructions run
// one by one: the code unit gets a line table with one line per instruction
// of the sequence, and the caught error's call stack names the line of the
// failing add (its left operand, the argument the script was not given, is
// undefined), or the caller's line of the call.
#include <cstring>
#include <string>

#include "Files/Code/Code_Unit.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Code/VM_Fused.h"
#include "Files/Code/VM_Handlers.h"
#include "Files/Code/VM_Opcodes.h"
#include "Files/Code/VM_Variables.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "Platform/NativeStack.h"
#include "SourceLines.h"
#include "TryHook.h"
#include "VMTestEnv.h"

namespace {

using FusedErrors = VMTest;

// The catch code sits at byte 4, right after the first branch.
const std::string kGame = std::string(R"(
[script bad args=1 locals=2]
    b main
    call.i show_debug_message 1
    popz.v
    call.i @@finish_catch@@ 0
    popz.v
    call.i @@try_unhook@@ 0
    popz.v
    exit.i
main:
)") + kTryCatchAtFour + R"(    push.v arg.argument0
    pop.v.v local.x
    push.l.v local.x
    push.i.e 1
    add.i.v
    pop.v.v local.y
    exit.i
)";

TEST_F(FusedErrors, AnErrorInsideASequenceNamesTheFailingInstruction) {
    ASSERT_TRUE(Load(kGame)) << output;
    int32_t id = Script_FindIdByName("bad");
    ASSERT_GE(id, 100000);
    CCode* code = Script_Get(id - 100000)->GetCode();
    ASSERT_NE(code, nullptr);
    const int32_t add = LastPositionOf(code->codeBuffer, "add.i.v");
    ASSERT_GT(add, 12);
    {
        // Source lines 1 to 5 (texts L0 to L4): the code before the
        // sequence, push.l.v, push.i.e, add, pop; a text's lines count from 1.
        SourceLines lines(code, {add - 12, add - 4, add, add + 4});
        Run("bad");
    }
    EXPECT_NE(output.find("DoAdd :2: undefined value"), std::string::npos) << output;
    EXPECT_NE(output.find(" at qxn_Script_bad (line 4) - L3\n"), std::string::npos) << output;
}

// fails_at_two(i) raises an error at its third call, which the push of its
// id, the conversion and script_execute's call, run as one instruction,
// enter in the caller's frame: the caught error's call stack names the
// caller at the line of the call, as when the three run one by one.
const std::string kCallerGame = std::string(R"(
[script fails_at_two args=1]
    push.v arg.argument0
    push.i.e 2
    set.i.v eq
    bf fine
    push.v builtin.undefined
    push.i.e 1
    add.i.v
    popz.v
fine:
    exit.i

[script caller locals=1]
    b main
    call.i show_debug_message 1
    popz.v
    call.i @@finish_catch@@ 0
    popz.v
    call.i @@try_unhook@@ 0
    popz.v
    exit.i
main:
)") + kTryCatchAtFour + R"(    push.i.e 0
    pop.v.i local.i
again:
    push.l.v local.i
    push.i fn:fails_at_two
    conv.i.v
    call.i script_execute 2
    popz.v
    push.l.v local.i
    push.i.e 1
    add.i.v
    pop.v.v local.i
    push.l.v local.i
    push.i.e 3
    set.i.v lt
    bt again
    exit.i
)";

TEST_F(FusedErrors, AnErrorInAScriptExecutedByItsIdNamesTheCallersCall) {
    (void)NativeStack_Short(0);
    std::string shown[2];
    for (bool plain : {false, true}) {
        ASSERT_TRUE(Load(kCallerGame)) << output;
        CCode* code = Script_Get(Script_FindIdByName("caller") - 100000)->GetCode();
        VMBuffer* buffer = code->codeBuffer;
        buffer->Prepare();
        int32_t joined = -1;
        for (int32_t i = 0; i < buffer->instructionCount; ++i) {
            if (buffer->ops[i].handler == VM_CallScriptExecuteOfConstant) joined = i;
        }
        ASSERT_GT(joined, 0);
        // Source lines 1 to 5 (texts L0 to L4): the code before the push,
        // the push, the conversion, the call and what follows.
        const int32_t* at = buffer->positions + joined;
        SourceLines lines(code, {at[0], at[1], at[2], at[3]});
        if (plain) {
            for (int32_t i = 0; i < buffer->instructionCount; ++i) {
                uint32_t word = buffer->ops[i].word;
                buffer->ops[i].handler = buffer->unfused[i] =
                    vm::IsPopLocalWord(word) && (word & vm::WORD_EXTRA_FLAG) != 0 ? DoPopLocal
                                                                                  : g_VMHandlerTable[vm::SlotOf(word)];
            }
        }
        output.clear();
        Run("caller");
        shown[plain] = output;
    }
    EXPECT_EQ(shown[0], shown[1]);
    EXPECT_NE(shown[0].find("\"qxn_Script_caller (line 4)\" ]"), std::string::npos) << shown[0];
}

} // namespace
