// The debugging loop driven by a test in place of the debugger: breakpoint
// words patched into code, and single steps into and over calls.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/ErrorState.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/ZZQXNException.h"
#include "Files/Code/VM.h"
#include "Files/Code/VMDebugInfo.h"
#include "Files/Code/VM_Opcodes.h"
#include "Files/Debug/DebugServer.h"
#include "Platform/MemoryManager.h"
#include "tests/support/AssembleCode.h"
#include "tests/unit/objmodel/ObjModelTestSupport.h"
#include "tests/unit/objmodel/VMAsm.h"

namespace {

std::vector<double> g_trace;  // what the code recorded and where the debugger stopped
CCode* g_nested = nullptr;
int32_t g_rearm = -1;  // step mode the test debugger sets again after a stop

void F_Mark(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc > 0) g_trace.push_back(RValue_ToReal(&args[0]));
}

void F_RunNested(RValue&, CInstance* self, CInstance* other, int, RValue*) {
    VM_ExecuteCode(g_nested, self, other, nullptr, nullptr, 0, nullptr);
}

// Stops are recorded as 1000 + line (steps) or -1 (breakpoints).
int32_t LineAt(VMExecFrame* frame) {
    const VMBuffer* lines = frame->code->lineBuffer;
    const auto* table = reinterpret_cast<const DebugLineEntry*>(lines->words);
    const DebugLineEntry* entry = DebugInfo_FindEntry(table, lines->size / 8, VM_ExecPos(frame));
    return DebugInfo_GetLine(entry, frame->code->source, nullptr);
}

int32_t g_stepFromBreakpoint = -1;  // step mode the test debugger sets at a breakpoint

void TestDebugger(VMExecFrame* frame, uint32_t word) {
    if (word == vm::BREAKPOINT_WORD) {
        g_trace.push_back(-1);
        if (g_stepFromBreakpoint >= 0) {
            // As the debugger's step command starts: from the stopped line.
            g_DebugStepState.lastSource = frame->code->source;
            g_DebugStepState.lastLine = LineAt(frame);
            g_DebugStepState.mode = g_stepFromBreakpoint;
        }
        return;
    }
    g_trace.push_back(1000 + LineAt(frame));
    g_DebugStepState.mode = g_rearm;
}

// A text whose references the code's items hold.
SharedString* g_text = nullptr;
void F_Text(RValue& result, CInstance*, CInstance*, int, RValue*) { RValue_SetSharedString(&result, g_text); }

class DebugLoop : public ::testing::Test {
protected:
    void SetUp() override {
        objmodel_test::BuiltinId("test_mark", F_Mark);
        objmodel_test::BuiltinId("test_run_nested", F_RunNested);
        objmodel_test::BuiltinId("test_text", F_Text);
        g_DebugServer = &server;
        m_handler = g_DebuggerStopHandler;
        g_DebuggerStopHandler = TestDebugger;
        g_DebugStepState = DebugStepState{};
        g_trace.clear();
        // A test that steps sets its own re-arm mode; the others step no more.
        g_rearm = -1;
        g_stepFromBreakpoint = -1;
        // Every slot free, as a debugger's connection leaves the table.
        VMDebug_ResetBreakpoints();
    }
    void TearDown() override {
        g_DebugServer = nullptr;
        // The runner's own handler is given back for the tests after this one.
        g_DebuggerStopHandler = m_handler;
        g_DebugStepState = DebugStepState{};
        VMDebug_ResetBreakpoints();
    }
    DebugServer server;
    void (*m_handler)(VMExecFrame*, uint32_t) = nullptr;
};

const char* const kOuter = "one\ntwo\nthree\n";
const char* const kInner = "inner\n";

// Outer code of three lines; line 2 runs nested code of one line.
CCode* OuterWithNested() {
    g_nested = objmodel_test::BuildCode(R"(
line1:
    push.i 20
    conv.i.v
    call.i test_mark 1
    popz.v)", kInner, {{"line1", 0}});
    return objmodel_test::BuildCode(R"(
line1:
    push.i 1
    conv.i.v
    call.i test_mark 1
    popz.v
line2:
    call.i test_run_nested 0
    popz.v
line3:
    push.i 3
    conv.i.v
    call.i test_mark 1
    popz.v)", kOuter, {{"line1", 0}, {"line2", 4}, {"line3", 8}});
}

TEST_F(DebugLoop, BreakpointStopsBeforeTheFirstInstruction) {
    CCode* code = objmodel_test::BuildCode(R"(
    push.i 1
    conv.i.v
    call.i test_mark 1
    popz.v
    push.i 2
    conv.i.v
    call.i test_mark 1
    popz.v)");
    uint32_t* first = code->codeBuffer->words;
    uint32_t original = *first;
    g_BreakpointTable.slots[0].savedWord = original;
    g_BreakpointTable.slots[0].address = first;
    VMDebug_PatchBreakpoints();
    EXPECT_EQ(*first, vm::BREAKPOINT_WORD);
    VM_ExecuteCode(code, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    VMDebug_UnpatchBreakpoints();
    EXPECT_EQ(*first, original);
    EXPECT_EQ(g_trace, (std::vector<double>{-1, 1, 2}));
    delete code;
}

TEST_F(DebugLoop, AfterABreakpointBranchesAndStepsGoWhereTheyLead) {
    // The breakpoint is patched in before the code is prepared, over a
    // two-word instruction: the loop steps on by the words as they stand,
    // and the branch goes to its target.
    CCode* code = objmodel_test::BuildCode(R"(
    push.i 1
    conv.i.v
    call.i test_mark 1
    popz.v
    push.i.e 1
    push.i.e 0
    set.i.i gt
    bt skip
    push.i 2
    conv.i.v
    call.i test_mark 1
    popz.v
skip:
    push.i 3
    conv.i.v
    call.i test_mark 1
    popz.v)");
    uint32_t* first = code->codeBuffer->words;
    g_BreakpointTable.slots[0].savedWord = *first;
    g_BreakpointTable.slots[0].address = first;
    VMDebug_PatchBreakpoints();
    VM_ExecuteCode(code, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    VMDebug_UnpatchBreakpoints();
    EXPECT_EQ(g_trace, (std::vector<double>{-1, 1, 3}));
    delete code;
}

// Assembles code with a local `x` (the only name besides the built-ins it
// calls).
AssembledCode AssembleWithX(const std::string& text) {
    return AssembleCode(text + "\n    exit.e\n", [](const std::string& name) {
        if (name == "x") return 100001u;
        if (name == "a") return 100002u;
        return static_cast<uint32_t>(objmodel_test::BuiltinId(name.c_str()));
    });
}

// A code unit owning a copy of the words.
CCode* CodeWithLocalX(const AssembledCode& assembled) {
    const std::vector<uint32_t>& words = assembled.words;
    auto* copy = static_cast<uint32_t*>(MemoryManager::Alloc(words.size() * 4, __FILE__, __LINE__, false));
    std::memcpy(copy, words.data(), words.size() * 4);
    auto* code = new CCode(0x7FFFFFF, 0);
    code->codeBuffer = new VMBuffer(copy, int32_t(words.size() * 4), 1, 0, true);
    code->name = "test_code";
    code->locals = 2;
    return code;
}

// Three rounds of a loop whose step and test preparation runs as one
// handler; mark(x) at the top of each round.
constexpr const char* kMarkedLoop = R"(
    push.i.e 0
    pop.v.i local.x
top:
    push.l.v local.x
    call.i test_mark 1
    popz.v
    push.l.v local.x
    push.i.e 1
    add.i.v
    pop.v.v local.x
test:
    push.l.v local.x
    push.i 3
    set.i.v lt
    bt top)";

// Three rounds of a loop that stores x into a[x] by a sequence preparation
// runs as one handler (the push of the value runs the store itself), with
// mark(x) at the top of each round; then mark(a[2]).
constexpr const char* kMarkedFill = R"(
    push.i.e 0
    pop.v.i local.x
top:
    push.l.v local.x
    call.i test_mark 1
    popz.v
    push.l.v local.x
store:
    push.l.v local.x
index:
    conv.v.i
    pop.v.v local.a[]
    push.l.v local.x
    push.i.e 1
    add.i.v
    pop.v.v local.x
    push.l.v local.x
    push.i 3
    set.i.v lt
    bt top
    push.i.e 2
    push.v local.a[]
    call.i test_mark 1
    popz.v)";

// Three rounds of a loop tested at its top, whose jump back lands on the
// test (which preparation runs as one handler); mark(x) in each round.
constexpr const char* kMarkedTopLoop = R"(
    push.i.e 0
    pop.v.i local.x
top:
    push.l.v local.x
    push.i 3
    set.i.v lt
    bf done
    push.l.v local.x
    call.i test_mark 1
    popz.v
    push.l.v local.x
    push.i.e 1
    add.i.v
    pop.v.v local.x
jump:
    b top
done:)";

// The handler of every prepared instruction of the code.
std::vector<VMHandler> PreparedHandlersOf(const CCode* code) {
    const VMBuffer* buffer = code->codeBuffer;
    std::vector<VMHandler> handlers;
    for (int32_t i = 0; i < buffer->instructionCount; ++i) handlers.push_back(buffer->ops[i].handler);
    return handlers;
}

void SetBreakpointAtLabel(const AssembledCode& assembled, CCode* code, const char* label) {
    uint32_t* word = code->codeBuffer->words + assembled.labels.at(label) / 4;
    ASSERT_TRUE(VMDebug_IsInstructionAddress(word));
    VMDebug_SetBreakpoint(word);
}

TEST_F(DebugLoop, BreakpointsInsideFusedSequencesStopAndLeaveThePreparedCodeAsItWas) {
    struct Case {
        const char* what;
        const char* loop;
        std::vector<const char*> labels;
        std::vector<double> trace;
        std::vector<double> plain;  // the trace without breakpoints
    };
    const Case cases[] = {
        // The test of x lies inside the sequence that starts with the step.
        {"inside the step and test", kMarkedLoop, {"test"}, {0, -1, 1, -1, 2, -1}, {0, 1, 2}},
        // Two breakpoints a few instructions apart change some of the same
        // instructions' handlers.
        {"at the top and inside", kMarkedLoop, {"top", "test"}, {-1, 0, -1, -1, 1, -1, -1, 2, -1}, {0, 1, 2}},
        // The element store's index conversion lies inside the sequence,
        // whose start the value's push runs.
        {"inside the element store", kMarkedFill, {"index"}, {0, -1, 1, -1, 2, -1, 2}, {0, 1, 2, 2}},
        {"at the element store", kMarkedFill, {"store"}, {0, -1, 1, -1, 2, -1, 2}, {0, 1, 2, 2}},
        // The test is reached four times, three of them by the jump.
        {"at the test a jump lands on", kMarkedTopLoop, {"top"}, {-1, 0, -1, 1, -1, 2, -1}, {0, 1, 2}},
        {"at the jump", kMarkedTopLoop, {"jump"}, {0, -1, 1, -1, 2, -1}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AssembledCode assembled = AssembleWithX(c.loop);
        g_trace.clear();
        CCode* code = CodeWithLocalX(assembled);
        // Prepared before the breakpoints are set, as running code is.
        VM_ExecuteCode(code, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
        ASSERT_EQ(g_trace, c.plain);
        const std::vector<VMHandler> prepared = PreparedHandlersOf(code);
        g_trace.clear();
        for (const char* label : c.labels) SetBreakpointAtLabel(assembled, code, label);
        VMDebug_PatchBreakpoints();
        VM_ExecuteCode(code, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
        EXPECT_EQ(g_trace, c.trace);
        VMDebug_UnpatchBreakpoints();
        VMDebug_ResetBreakpoints();
        EXPECT_EQ(PreparedHandlersOf(code), prepared);
        g_trace.clear();
        VM_ExecuteCode(code, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
        EXPECT_EQ(g_trace, c.plain);
        delete code;
    }
}

TEST_F(DebugLoop, CodePreparedWhileABreakpointIsArmedStopsThereAndRunsItsOwnWords) {
    const AssembledCode assembled = AssembleWithX(kMarkedLoop);
    CCode* code = CodeWithLocalX(assembled);
    // The two-word push under the breakpoint is prepared as the push, not
    // as the one-word breakpoint.
    SetBreakpointAtLabel(assembled, code, "test");
    VMDebug_PatchBreakpoints();
    VM_ExecuteCode(code, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(g_trace, (std::vector<double>{0, -1, 1, -1, 2, -1}));
    EXPECT_EQ(code->codeBuffer->words[assembled.labels.at("test") / 4], vm::BREAKPOINT_WORD);
    VMDebug_UnpatchBreakpoints();
    delete code;
}

TEST_F(DebugLoop, AStepFromABreakpointInANestedEntryStopsBackInTheOuterEntry) {
    CCode* code = OuterWithNested();
    // Both entries run before the breakpoint is set: the outer one's loop
    // is the plain loop when the step begins inside the nested one.
    VM_ExecuteCode(code, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    g_trace.clear();
    VMDebug_SetBreakpoint(g_nested->codeBuffer->words);
    VMDebug_PatchBreakpoints();
    g_stepFromBreakpoint = 0;
    VM_ExecuteCode(code, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    VMDebug_UnpatchBreakpoints();
    // The nested code is all one line: the step ends on the rest of the
    // outer line 2, and the code goes on unstepped after it.
    EXPECT_EQ(g_trace, (std::vector<double>{1, -1, 20, 1002, 3}));
    delete code;
    delete g_nested;
}

TEST_F(DebugLoop, AStepThatEndsAtABreakpointStopsThereOnce) {
    CCode* code = OuterWithNested();
    // Line 3's first instruction holds a breakpoint; line 1's too, where
    // the step into begins.
    VM_ExecuteCode(code, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    g_trace.clear();
    const AssembledCode laidOut = objmodel_test::AssembleWithPositions(R"(
line1:
    push.i 1
    conv.i.v
    call.i test_mark 1
    popz.v
line2:
    call.i test_run_nested 0
    popz.v
line3:
    push.i 3)");
    VMDebug_SetBreakpoint(code->codeBuffer->words);
    VMDebug_SetBreakpoint(code->codeBuffer->words + laidOut.labels.at("line3") / 4);
    VMDebug_PatchBreakpoints();
    // Step over from each breakpoint: to line 2, then to line 3.
    g_stepFromBreakpoint = 1;
    g_rearm = 1;
    g_DebugStepState.depth = 1;
    VM_ExecuteCode(code, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    VMDebug_UnpatchBreakpoints();
    EXPECT_EQ(g_trace, (std::vector<double>{-1, 1, 1002, 20, -1, 3}));
    delete code;
    delete g_nested;
}

TEST_F(DebugLoop, StepIntoStopsOnEveryLineAlsoInCalledCode) {
    CCode* code = OuterWithNested();
    g_rearm = 0;
    g_DebugStepState.mode = 0;
    VM_ExecuteCode(code, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    // Back from the call, the rest of line 2 is in another text than the
    // last stop (the called code's), so it stops there once more.
    EXPECT_EQ(g_trace, (std::vector<double>{1001, 1, 1002, 1001, 20, 1002, 1003, 3}));
    delete code;
    delete g_nested;
}

TEST_F(DebugLoop, StepIntoStopsWhereAJumpLands) {
    // Line 1 jumps over line 2 onto line 3, whose one instruction a jump
    // that ran its target regardless of the step would pass unstopped;
    // line 4 jumps back onto line 2, which jumps onto the code's closing
    // exit, the last of line 4.
    CCode* code = objmodel_test::BuildCode(R"(
line1:
    b line3
line2:
    push.i 2
    conv.i.v
    call.i test_mark 1
    popz.v
    b end
line3:
    push.i 3
line4:
    conv.i.v
    call.i test_mark 1
    popz.v
    b line2
end:)", "one\ntwo\nthree\nfour\n", {{"line1", 0}, {"line2", 4}, {"line3", 8}, {"line4", 14}});
    g_rearm = 0;
    g_DebugStepState.mode = 0;
    VM_ExecuteCode(code, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(g_trace, (std::vector<double>{1001, 1003, 1004, 3, 1002, 2, 1004}));
    delete code;
}

TEST_F(DebugLoop, StepOverDoesNotStopInsideACall) {
    CCode* code = OuterWithNested();
    g_rearm = 1;
    g_DebugStepState.mode = 1;
    g_DebugStepState.depth = 1;
    VM_ExecuteCode(code, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(g_trace, (std::vector<double>{1001, 1, 1002, 20, 1003, 3}));
    delete code;
    delete g_nested;
}

TEST_F(DebugLoop, StopRequestPausesAtTheNextInstruction) {
    CCode* code = objmodel_test::BuildCode(R"(
line1:
    push.i 1
    conv.i.v
    call.i test_mark 1
    popz.v)", kOuter, {{"line1", 0}});
    g_DebugStepState.stopRequest = true;
    VM_ExecuteCode(code, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(g_trace, (std::vector<double>{1001, 1}));
    EXPECT_FALSE(g_DebugStepState.stopRequest);
    delete code;
}

// Items a function leaves beneath its return, or beneath an instruction
// that fails, are let go of by the stack's shape there, which follows from
// the code's own words: a breakpoint's one word over a two-word push is not
// the instruction it covers.
TEST_F(DebugLoop, ItemsLeftBeneathAreLetGoOfWhileABreakpointCoversATwoWordInstruction) {
    const struct {
        const char* what;
        const char* code;
    } cases[] = {
        {"a value beneath a return", R"(
armed:
    push.i 7
    popz.i
    call.i test_text 0
    push.d 1
    conv.d.v
    ret.v)"},
        {"a value beneath a division by zero", R"(
armed:
    push.i 7
    popz.i
    call.i test_text 0
    push.i 1
    push.i 0
    div.i.i
    popz.i
    popz.v)"},
    };
    g_text = SharedString_Create("held");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const AssembledCode assembled = objmodel_test::AssembleWithPositions(c.code);
        CCode* code = objmodel_test::BuildCode(c.code);
        SetBreakpointAtLabel(assembled, code, "armed");
        VMDebug_PatchBreakpoints();
        {
            // The division's error stops the code and is only noted.
            ErrorProbe probe;
            try {
                VM_ExecuteCode(code, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
            } catch (const ZZQXNException&) {
            }
        }
        VMDebug_UnpatchBreakpoints();
        VMDebug_ResetBreakpoints();
        // The breakpoint was met (and passed), and the text's reference the
        // stack held was let go of: the test's own is the one left.
        EXPECT_EQ(g_trace, (std::vector<double>{-1}));
        EXPECT_EQ(SharedString_RefCount(g_text), 1);
        g_trace.clear();
        delete code;
    }
    SharedString_Release(g_text);
    g_text = nullptr;
}

}  // namespace
