// A recursion of a unit whose activations share one locals object moves
// each waiting activation's values aside and puts them back at the return:
// strings and structs held in locals across it must come back whole and be
// let go of exactly once, however the recursion ends, through deep
// recursions, members added on the way and collections run at every level.
#include <string>
#include <vector>

#include "Files/Code/Builtin.h"
#include "Files/Code/Code_LocalsHome.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Code/ErrorContext.h"
#include "Files/Code/GCCollector.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/RValue.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/VM.h"
#include "Files/Debug/Debug.h"
#include "Files/Debug/DebugServer.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/Variable_Global.h"
#include "CollectingVMTest.h"

// Named: the area's tests are compiled together, some with helpers of the same names.
namespace recursion_locals {

// Collections the `collect_all` built-in completed.
int s_collections = 0;

// Runs a whole collection of every generation from inside the script.
void CollectAll(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitUndefined(&result);
    for (int step = 0; step < 1000; ++step) {
        GC_Step(4);
        if (GC_CollectedThisStep()) {
            ++s_collections;
            break;
        }
    }
    GCThread_WaitAndFlush();
}

// Every collection the collector has under way or asked for, completed.
void CollectEverything() {
    GC_FinishCollection();
    for (int step = 0; step < 1000; ++step) {
        GC_Step(4);
        if (GC_CollectedThisStep()) break;
    }
    GCThread_WaitAndFlush();
}

// rec(n) keeps n, the global string "kept" (made at run time, so counted)
// and a new struct whose "v" is n in its locals, calls rec(n - 1), and only
// then reads them back: rec(n) = rec(n - 1) + n + box.v + string_length(s)
// = rec(n - 1) + 2 n + 4 for n >= 1, and rec(0) = 0, so rec(N) = N (N + 1)
// + 4 N. With the global "collect" 1 every level runs a whole collection
// once its locals are set; the level "add_at" then stores "kept" into a
// member none of the unit's declared locals names (added to the shared
// object while every level above waits, and moved aside with the others by
// every level below); with "exit_at_bottom" 1 level 0 leaves by exit (no
// value) and every level counts what its deeper call gave as 0, so that
// rec(N) = 2 N + 4.
const char* const kRecursion = R"(
[script make_kept]
    push.s "ke"
    conv.s.v
    push.s "pt"
    conv.s.v
    add.v.v
    pop.v.v global.kept
    exit.i

[script rec args=1 locals=3]
    push.v arg.argument0
    pop.v.v local.n
    push.v global.kept
    pop.v.v local.s
    call.i @@NewObject@@ 0
    pop.v.v local.box
    push.l.v local.n
    push.s "v"
    conv.s.v
    push.l.v local.box
    call.i variable_struct_set 3
    popz.v
    push.v global.collect
    push.i.e 1
    set.i.v eq
    bf added
    call.i collect_all 0
    popz.v
added:
    push.l.v local.n
    push.v global.add_at
    set.v.v eq
    bf deeper
    push.v global.kept
    pop.v.v local.extra
deeper:
    push.l.v local.n
    push.i.e 0
    set.i.v gt
    bf bottom
    push.l.v local.n
    push.i.e 1
    sub.i.v
    call.i rec 1
    push.v global.exit_at_bottom
    push.i.e 1
    set.i.v eq
    bf counted
    popz.v
    push.i.e 0
    conv.i.v
counted:
    push.l.v local.n
    add.v.v
    push.s "v"
    conv.s.v
    push.l.v local.box
    call.i variable_struct_get 2
    add.v.v
    push.l.v local.s
    call.i string_length 1
    add.v.v
    ret.v
bottom:
    push.v global.exit_at_bottom
    push.i.e 1
    set.i.v eq
    bf ends
    exit.i
ends:
    push.i.e 0
    conv.i.v
    ret.v

[script start]
    push.v global.depth
    call.i rec 1
    ret.v
)";

class RecursionLocals : public CollectingVMTest {};

TEST_F(RecursionLocals, StringsAndStructsKeptAcrossARecursionAreLetGoOfOnce) {
    const struct {
        const char* name;
        int depth;
        bool collect;
        int addAt;  // no level when negative
        bool exitAtBottom;
        double expected;
    } cases[] = {
        {"shallow", 3, false, -1, false, 3 * 4 + 12},
        // Past the first block of the VM stack, and of the saved values.
        {"past the first stack block", 3000, false, -1, false, 3000.0 * 3001 + 12000},
        {"a collection at every level", 40, true, -1, false, 40 * 41 + 160},
        {"a member added mid-recursion", 40, false, 20, false, 40 * 41 + 160},
        {"a member added at the top", 40, false, 40, false, 40 * 41 + 160},
        {"a member added at the bottom", 40, false, 0, false, 40 * 41 + 160},
        {"collections and an added member", 12, true, 6, false, 12 * 13 + 48},
        {"exit at the bottom", 30, false, -1, true, 64},
        {"exit below an added member, collecting", 30, true, 20, true, 64},
    };
    builtins = {{"collect_all", CollectAll}};
    ASSERT_TRUE(Load(kRecursion)) << output;
    for (const char* flag : {"collect", "add_at", "exit_at_bottom", "depth"}) GlobalObject->AddReal(flag, 0.0);
    RValue none = Run("make_kept");
    RValue_Free(&none);
    StartCollector();
    const RValue* kept = GlobalObject->FindMember("kept");
    ASSERT_TRUE(kept != nullptr && RValue_Kind(kept) == KIND_STRING);
    const int32_t references = SharedString_RefCount(kept->str);
    CCode* code = Script_Get(Script_FindIdByName("rec") - FUNCTION_ID_SCRIPT_BASE)->GetCode();
    ASSERT_NE(code, nullptr);
    // What the first run of the code leaves for good (the unit's shared
    // locals object among it) is made before the objects are counted.
    GlobalObject->AddReal("depth", 1.0);
    RValue first = Run("start");
    RValue_Free(&first);
    CollectEverything();
    const int32_t live = GC_LiveObjectCount();
    // Each case twice: the second run finds an added member in the shared
    // object already.
    for (int run = 0; run < 2; ++run) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (run == 0 ? "" : ", again"));
            GlobalObject->AddReal("depth", c.depth);
            GlobalObject->AddReal("collect", c.collect ? 1.0 : 0.0);
            GlobalObject->AddReal("add_at", c.addAt);
            GlobalObject->AddReal("exit_at_bottom", c.exitAtBottom ? 1.0 : 0.0);
            s_collections = 0;
            RValue result = Run("start");
            ASSERT_TRUE(RValue_IsNumber(&result)) << output;
            EXPECT_EQ(result.real, c.expected);
            RValue_Free(&result);
            EXPECT_EQ(s_collections, c.collect ? c.depth + 1 : 0);
            EXPECT_EQ(SharedString_RefCount(kept->str), references);
            const LocalsHome* home = code->localsHome;
            ASSERT_NE(home, nullptr);
            EXPECT_EQ(home->depth, 0u);
            EXPECT_EQ(Locals_SavedCount(home), 0);
            for (const char* name : {"n", "s", "box", "extra"}) {
                const RValue* cell = home->object->FindMember(name);
                if (cell != nullptr) {
                    EXPECT_TRUE(RValue_IsUnset(cell)) << name;
                }
            }
            CollectEverything();
            EXPECT_EQ(GC_LiveObjectCount(), live);
        }
    }
}

// deep(n, odd) sets its `count` locals l0, l1, ... to 10 n + i, but keeps
// the global string "text" in l0 at the levels where odd is 0 and in the
// local at `text` where it is 1 (none of them when `text` is negative);
// odd alternates from level to level. It calls deep(n - 1, 1 - odd) for
// n >= 1 and only then adds its locals up (the string by its length, 4);
// the level "add_at" also sets a local "late" none of the others has (added
// to the shared object while the levels above wait) to n, and adds it too.
// So deep(N, 0) = sum over n = 1..N of what level n set, and every level
// must get back the values it set, whatever count of them it has. A return
// from a level with the string in l0 finds it in the first cell it puts a
// value back into; one from a level with the string further on has put
// back, before it finds it, the waiting level's own string into l0.
std::string DeepSource(int count, int text) {
    // Whether the local at `i` holds the string at a level where odd is `odd`.
    auto string = [text](int i, int odd) { return text >= 0 && i == (odd == 0 ? 0 : text); };
    auto whenOdd = [](int odd, const std::string& otherwise) {
        return "    push.v arg.argument1\n    push.i.e " + std::to_string(odd) + "\n    set.i.v eq\n    bf " + otherwise +
               "\n";
    };
    std::string source = "[script deep args=2 locals=" + std::to_string(count + 1) + "]\n";
    for (int i = 0; i < count; ++i) {
        const std::string local = "local.l" + std::to_string(i);
        const std::string number = "    push.v arg.argument0\n    push.i.e 10\n    mul.i.v\n    push.i.e " +
                                   std::to_string(i) + "\n    add.i.v\n    pop.v.v " + local + "\n";
        const std::string text = "    push.v global.text\n    pop.v.v " + local + "\n";
        if (string(i, 0) && string(i, 1)) {
            source += text;
        } else if (string(i, 0) || string(i, 1)) {
            const std::string at = std::to_string(i);
            source += whenOdd(string(i, 0) ? 0 : 1, "number" + at) + text + "    b set" + at + "\nnumber" + at + ":\n" +
                      number + "set" + at + ":\n";
        } else {
            source += number;
        }
    }
    source += R"(    push.v arg.argument0
    push.v global.add_at
    set.v.v eq
    bf deeper
    push.v arg.argument0
    pop.v.v local.late
deeper:
    push.v arg.argument0
    push.i.e 0
    set.i.v gt
    bf bottom
    push.i.e 1
    conv.i.v
    push.v arg.argument1
    sub.v.v
    push.v arg.argument0
    push.i.e 1
    sub.i.v
    call.i deep 2
)";
    for (int i = 0; i < count; ++i) {
        source += "    push.l.v local.l" + std::to_string(i) + "\n";
        if (string(i, 0) && string(i, 1)) {
            source += "    call.i string_length 1\n";
        } else if (string(i, 0) || string(i, 1)) {
            const std::string at = std::to_string(i);
            source += whenOdd(string(i, 0) ? 0 : 1, "read" + at) + "    call.i string_length 1\nread" + at + ":\n";
        }
        source += "    add.v.v\n";
    }
    source += R"(    push.v arg.argument0
    push.v global.add_at
    set.v.v eq
    bf done
    push.l.v local.late
    add.v.v
done:
    ret.v
bottom:
    push.i.e 0
    conv.i.v
    ret.v

[script make_text]
    push.s "ab"
    conv.s.v
    push.s "cd"
    conv.s.v
    add.v.v
    pop.v.v global.text
    exit.i

[script start]
    push.i.e 0
    conv.i.v
    push.v global.depth
    call.i deep 2
    ret.v
)";
    return source;
}

// Units of none to six locals (up to four moved by a copy of each, more by
// a walk of their list), with no string, the string always in the first,
// or moving between the first and a later one, with and without a member
// added mid-recursion (taking four to five, or none to one): each level's
// values come back, the string is let go of by every level, and the object
// ends with no level using it and nothing kept aside. Each case runs twice:
// the second run finds the added member in the object from the start.
TEST_F(RecursionLocals, EachLevelGetsItsValuesBackWhateverTheirCount) {
    const struct {
        int count;
        int text;   // none when negative
        int addAt;  // no level when negative
    } cases[] = {
        {1, -1, -1}, {1, 0, -1}, {2, -1, -1}, {2, 1, -1}, {3, 0, -1}, {3, 2, -1}, {4, -1, -1}, {4, 3, -1},
        {4, 1, -1},  {5, -1, -1}, {5, 4, -1}, {6, 0, -1}, {6, 5, -1}, {4, -1, 5}, {4, 3, 5}, {0, -1, 5}, {2, 1, 0},
    };
    constexpr int kDepth = 9;
    for (const auto& c : cases) {
        SCOPED_TRACE("locals " + std::to_string(c.count) + ", string in " + std::to_string(c.text) + ", added at " +
                     std::to_string(c.addAt));
        ASSERT_TRUE(Load(DeepSource(c.count, c.text))) << output;
        GlobalObject->AddReal("depth", kDepth);
        GlobalObject->AddReal("add_at", c.addAt);
        RValue none = Run("make_text");
        RValue_Free(&none);
        const RValue* text = GlobalObject->FindMember("text");
        ASSERT_TRUE(text != nullptr && RValue_Kind(text) == KIND_STRING);
        double expected = 0;
        for (int n = 1; n <= kDepth; ++n) {
            const int odd = (kDepth - n) % 2;
            for (int i = 0; i < c.count; ++i) {
                const bool string = c.text >= 0 && i == (odd == 0 ? 0 : c.text);
                expected += string ? 4 : 10 * n + i;
            }
            if (n == c.addAt) expected += n;
        }
        CCode* code = Script_Get(Script_FindIdByName("deep") - FUNCTION_ID_SCRIPT_BASE)->GetCode();
        ASSERT_NE(code, nullptr);
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run == 0 ? "first run" : "again");
            RValue result = Run("start");
            ASSERT_TRUE(RValue_IsNumber(&result)) << output;
            EXPECT_EQ(result.real, expected);
            RValue_Free(&result);
            EXPECT_EQ(SharedString_RefCount(text->str), 1);
            const LocalsHome* home = code->localsHome;
            ASSERT_NE(home, nullptr);
            EXPECT_EQ(home->depth, 0u);
            EXPECT_EQ(Locals_SavedCount(home), 0);
            for (int i = 0; i <= c.count; ++i) {
                const std::string name = i < c.count ? "l" + std::to_string(i) : "late";
                const RValue* cell = home->object->FindMember(name.c_str());
                if (cell != nullptr) {
                    EXPECT_TRUE(RValue_IsUnset(cell)) << name;
                }
            }
        }
    }
}

// A debugger that asks for single steps from the running instruction on:
// the levels waiting below return through the checking loop, one
// instruction at a time. The code has no source, so no step ever stops.
DebugServer* s_stepper = nullptr;
void StepFromHere(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitUndefined(&result);
    g_DebugServer = s_stepper;
    g_DebugStepState.mode = 0;
    VM_DivertRunningFrames();
}

// r(n, a1, ..., ak) of `count` arguments keeps n in its one local, pushes
// it, calls r(n - 1, a1, ..., ak) for n >= 1 and then adds what the call
// left to the local pushed beneath it, and its last argument (n itself when
// it has one argument), so that the call's result must lie just above the
// caller's items and every level's arguments where it left them:
// r(0) = 0, r(n) = r(n - 1) + n + last. The start passes 10 i as
// argument i. With no arguments n comes from the global "left", one less
// at each level, and only the local is added: r = N (N + 1) / 2. With the
// global "step" 1 the deepest level has the debugger step from there on.
std::string LevelsSource(int count) {
    std::string source = "[script r args=" + std::to_string(count) + " locals=1]\n";
    source += count > 0 ? "    push.v arg.argument0\n"
                        : "    push.v global.left\n    push.v global.left\n    push.i.e 1\n    sub.i.v\n"
                          "    pop.v.v global.left\n";
    source += R"(    pop.v.v local.m
    push.l.v local.m
    push.i.e 1
    set.i.v lt
    bf deeper
    push.v global.step
    push.i.e 1
    set.i.v eq
    bf bottom
    call.i step_from_here 0
    popz.v
bottom:
    push.i.e 0
    conv.i.v
    ret.v
deeper:
)";
    // The local lies beneath the call's arguments, and is added to what the
    // call leaves above it.
    source += "    push.l.v local.m\n";
    for (int i = count - 1; i >= 1; --i) source += "    push.v arg.argument" + std::to_string(i) + "\n";
    if (count > 0) source += "    push.l.v local.m\n    push.i.e 1\n    sub.i.v\n";
    source += "    call.i r " + std::to_string(count) + "\n    add.v.v\n";
    if (count > 0) source += "    push.v arg.argument" + std::to_string(count - 1) + "\n    add.v.v\n";
    source += "    ret.v\n\n[script start]\n";
    for (int i = count - 1; i >= 1; --i) source += "    push.i.e " + std::to_string(10 * i) + "\n    conv.i.v\n";
    source += count > 0 ? "    push.v global.depth\n" : "";
    source += "    call.i r " + std::to_string(count) + "\n    ret.v\n";
    return source;
}

// Each level of a recursion that keeps a local, of none to six arguments
// (more than three are tested for what they own by a loop of their own),
// returns onto its caller's stack just below the caller's own items, with
// the caller's arguments and local as they were, also when the levels
// return through the debugger's checking loop.
TEST_F(RecursionLocals, EachLevelReturnsOntoItsCallersItemsWhateverItsArguments) {
    const struct {
        int count;
        int depth;
        bool step;
        double expected;
    } cases[] = {
        {0, 25, false, 25 * 26 / 2},
        {1, 25, false, 25 * 26},
        {2, 25, false, 25 * 26 / 2 + 25 * 10},
        {3, 25, false, 25 * 26 / 2 + 25 * 20},
        {4, 25, false, 25 * 26 / 2 + 25 * 30},
        {6, 25, false, 25 * 26 / 2 + 25 * 50},
        // Past the first block of the VM stack: the markers are moved.
        {3, 2000, false, 2000.0 * 2001 / 2 + 2000 * 20},
        {0, 25, true, 25 * 26 / 2},
        {1, 25, true, 25 * 26},
        {3, 25, true, 25 * 26 / 2 + 25 * 20},
        {6, 25, true, 25 * 26 / 2 + 25 * 50},
    };
    DebugServer stepper;
    s_stepper = &stepper;
    builtins = {{"step_from_here", StepFromHere}};
    for (const auto& c : cases) {
        SCOPED_TRACE("arguments " + std::to_string(c.count) + ", depth " + std::to_string(c.depth) +
                     (c.step ? ", stepped" : ""));
        ASSERT_TRUE(Load(LevelsSource(c.count))) << output;
        GlobalObject->AddReal("depth", c.depth);
        GlobalObject->AddReal("step", c.step ? 1.0 : 0.0);
        for (int run = 0; run < 2; ++run) {
            GlobalObject->AddReal("left", c.depth);
            RValue result = Run("start");
            g_DebugServer = nullptr;
            g_DebugStepState = DebugStepState{};
            ASSERT_TRUE(RValue_IsNumber(&result)) << output;
            EXPECT_EQ(result.real, c.expected);
            RValue_Free(&result);
        }
        CCode* code = Script_Get(Script_FindIdByName("r") - FUNCTION_ID_SCRIPT_BASE)->GetCode();
        ASSERT_NE(code, nullptr);
        const LocalsHome* home = code->localsHome;
        ASSERT_NE(home, nullptr);
        EXPECT_EQ(home->depth, 0u);
        EXPECT_EQ(Locals_SavedCount(home), 0);
    }
}

// The code unit of a script.
CCode* CodeOf(const char* script) {
    return Script_Get(Script_FindIdByName(script) - FUNCTION_ID_SCRIPT_BASE)->GetCode();
}

// The names of the code units of the frames a built-in finds running,
// innermost first.
std::vector<std::string> s_frames;
void NoteFrames(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitUndefined(&result);
    ErrorFrameInfo frames[64];
    // The count of every frame running, of which the first 64 are filled in.
    const int count = VM_CollectErrorFrames(frames, 64);
    s_frames.clear();
    for (int i = 0; i < count && i < 64; ++i) s_frames.emplace_back(frames[i].codeName != nullptr ? frames[i].codeName : "");
}

// w(n) keeps n in its one local and calls w(n - 1) down to w(0), which
// notes the running frames, itself or through peek (a script of no locals
// that notes them), and returns 0; each level then adds its n: w(N) =
// N (N + 1) / 2. Every level above the deepest took the locals again.
std::string FramesSource(bool throughPeek) {
    std::string source = R"([script w args=1 locals=1]
    push.v arg.argument0
    pop.v.v local.n
    push.l.v local.n
    push.i.e 1
    set.i.v lt
    bf deeper
)";
    source += throughPeek ? "    call.i peek 0\n" : "    call.i note_frames 0\n";
    source += R"(    popz.v
    push.i.e 0
    conv.i.v
    ret.v
deeper:
    push.l.v local.n
    push.i.e 1
    sub.i.v
    call.i w 1
    push.l.v local.n
    add.v.v
    ret.v

[script peek]
    call.i note_frames 0
    popz.v
    push.i.e 0
    conv.i.v
    ret.v

[script start]
    push.v global.depth
    call.i w 1
    ret.v
)";
    return source;
}

// The frames seen from inside a recursion's levels that took their locals
// again name each level's caller: the same code, level by level, out to the
// code that started the recursion, also past a callee of other code.
TEST_F(RecursionLocals, TheCallersOfEachLevelAreSeenFromInside) {
    const struct {
        bool throughPeek;
        int depth;
    } cases[] = {{false, 1}, {false, 5}, {true, 0}, {true, 1}, {true, 5}, {false, 300}};
    builtins = {{"note_frames", NoteFrames}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.throughPeek ? "through peek" : "itself") + ", depth " + std::to_string(c.depth));
        ASSERT_TRUE(Load(FramesSource(c.throughPeek))) << output;
        const CCode* units[] = {CodeOf("w"), CodeOf("peek"), CodeOf("start")};
        for (const CCode* unit : units) ASSERT_TRUE(unit != nullptr && unit->name != nullptr);
        const std::string w = units[0]->name, peek = units[1]->name, start = units[2]->name;
        // Innermost first: peek, the deepest level and its callers, start.
        std::vector<std::string> expected;
        if (c.throughPeek) expected.push_back(peek);
        for (int level = 0; level <= c.depth && expected.size() < 64; ++level) expected.push_back(w);
        if (expected.size() < 64) expected.push_back(start);
        GlobalObject->AddReal("depth", c.depth);
        for (int run = 0; run < 2; ++run) {
            s_frames.clear();
            RValue result = Run("start");
            ASSERT_TRUE(RValue_IsNumber(&result)) << output;
            EXPECT_EQ(result.real, c.depth * (c.depth + 1) / 2.0);
            RValue_Free(&result);
            EXPECT_EQ(s_frames, expected);
        }
    }
}

// A level that took its locals again and leaves by another way than the
// common return (its arguments own something, or its code ends without
// `ret`) gives its caller back the caller's own code, locals and place:
// v(n, s) keeps n in a local, calls v(n - 1, s) for n >= 1 and adds its n
// and the length of s to what the call gave; v(0, s) gives 0. With `s` a
// string made at run time every level's return is the general one; with a
// number (taken as length 0 by adding 0) only the deepest level's, which
// ends at the end of its code and so gives the number 0.
std::string WaysOutSource(bool stringArgument, bool endsWithoutRet) {
    std::string source = R"([script v args=2 locals=1]
    push.v arg.argument0
    pop.v.v local.n
    push.l.v local.n
    push.i.e 1
    set.i.v lt
    bt bottom
    push.v arg.argument1
    push.l.v local.n
    push.i.e 1
    sub.i.v
    call.i v 2
    push.l.v local.n
    add.v.v
)";
    source += stringArgument ? "    push.v arg.argument1\n    call.i string_length 1\n    add.v.v\n" : "";
    source += "    ret.v\nbottom:\n";
    source += endsWithoutRet ? "" : "    push.i.e 0\n    conv.i.v\n    ret.v\n";
    source += R"(
[script start]
)";
    source += stringArgument ? "    push.s \"ab\"\n    conv.s.v\n    push.s \"c\"\n    conv.s.v\n    add.v.v\n"
                             : "    push.i.e 7\n    conv.i.v\n";
    source += "    push.v global.depth\n    call.i v 2\n    ret.v\n";
    return source;
}

TEST_F(RecursionLocals, ALevelLeftOtherwiseGivesItsCallerItsOwnLocals) {
    const struct {
        bool stringArgument;
        bool endsWithoutRet;
        int depth;
        double expected;
    } cases[] = {
        {true, false, 1, 1 + 3},
        {true, false, 30, 30 * 31 / 2 + 30 * 3},
        {true, true, 30, 30 * 31 / 2 + 30 * 3},
        {false, true, 1, 1},
        {false, true, 30, 30 * 31 / 2},
        {true, false, 2000, 2000.0 * 2001 / 2 + 2000 * 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stringArgument ? "a string argument" : "a number argument") +
                     (c.endsWithoutRet ? ", the deepest ending without ret" : "") + ", depth " +
                     std::to_string(c.depth));
        ASSERT_TRUE(Load(WaysOutSource(c.stringArgument, c.endsWithoutRet))) << output;
        GlobalObject->AddReal("depth", c.depth);
        for (int run = 0; run < 2; ++run) {
            RValue result = Run("start");
            ASSERT_TRUE(RValue_IsNumber(&result)) << output;
            EXPECT_EQ(result.real, c.expected);
            RValue_Free(&result);
        }
        const LocalsHome* home = CodeOf("v")->localsHome;
        ASSERT_NE(home, nullptr);
        EXPECT_EQ(home->depth, 0u);
        EXPECT_EQ(Locals_SavedCount(home), 0);
    }
}

} // namespace recursion_locals
