// An error inside a fused sequence is reported at the instruction that
// raised it, as when the instructions run one by one: the code unit gets a
// line table with one line per instruction of the sequence, and the caught
// error's call stack names the line of the failing add (its left operand,
// the argument the script was not given, is undefined).
#include <cstring>
#include <string>

#include "Files/Code/Code_Unit.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "TryHook.h"
#include "VMTestEnv.h"
#include "tests/support/AssembleCode.h"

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
    const VMBuffer* buffer = code->codeBuffer;
    const uint32_t addWord = AssembleCode("add.i.v").words.at(0);
    int32_t add = -1;
    for (int32_t pos = 0; pos + 4 <= buffer->size; pos += 4) {
        if (buffer->words[pos / 4] == addWord) add = pos;
    }
    ASSERT_GT(add, 12);
    // Source lines 1 to 5 (texts L0 to L4): the code before the sequence,
    // push.l.v, push.i.e, add, pop; a text's lines count from 1.
    uint32_t pairs[] = {0, 0, static_cast<uint32_t>(add - 12), 3, static_cast<uint32_t>(add - 4), 6,
                        static_cast<uint32_t>(add), 9, static_cast<uint32_t>(add + 4), 12};
    VMBuffer lines(pairs, sizeof pairs, 0, 0, false);
    const char* source = "L0\nL1\nL2\nL3\nL4\n";
    VMBuffer* savedLines = code->lineBuffer;
    const char* savedSource = code->source;
    code->lineBuffer = &lines;
    code->source = source;
    Run("bad");
    code->lineBuffer = savedLines;
    code->source = savedSource;
    EXPECT_NE(output.find("DoAdd :2: undefined value"), std::string::npos) << output;
    EXPECT_NE(output.find(" at qxn_Script_bad (line 4) - L3\n"), std::string::npos) << output;
}

} // namespace
