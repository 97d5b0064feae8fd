// The locals object a code unit shares between its activations holds on to
// its collector slot: calls and recursions use it without taking new slots,
// each activation sees its own values, and the slot goes back with the unit.
#include <string>

#include "Files/Code/Builtin.h"
#include "Files/Code/Code_LocalsHome.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/VM.h"
#include "Files/Code/ZZQXNException.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Script/Script_Main.h"
#include "Files/Script/Script_Class.h"
#include "Files/Variable/Variable_Global.h"
#include "TryHook.h"
#include "VMTestEnv.h"

namespace {

using SharedLocals = VMTest;

// The text of a script's result, which it lets go of: a result that is no
// string reads as its kind, so that the comparison shows it.
std::string TextOf(RValue result) {
    std::string text = RValue_Kind(&result) == KIND_STRING ? SharedString_Text(result.str)
                                                             : "(kind " + std::to_string(RValue_Kind(&result)) + ")";
    RValue_Free(&result);
    return text;
}

// sum3(a) keeps a + 1 and a + 2 in locals and returns the three summed;
// recurse(n) keeps n in a local at every depth and returns n + ... + 1.
const char* const kSource = R"(
[script sum3 args=1 locals=2]
    push.v arg.argument0
    push.i.e 1
    add.i.v
    pop.v.v local.b
    push.v arg.argument0
    push.i.e 2
    add.i.v
    pop.v.v local.c
    push.v arg.argument0
    push.l.v local.b
    add.v.v
    push.l.v local.c
    add.v.v
    ret.v

[script run]
    push.i.e 10
    conv.i.v
    call.i sum3 1
    ret.v

[script recurse args=1 locals=1]
    push.v arg.argument0
    pop.v.v local.n
    push.l.v local.n
    push.i.e 0
    set.i.v gt
    bf done
    push.l.v local.n
    push.l.v local.n
    push.i.e 1
    sub.i.v
    call.i recurse 1
    add.v.v
    ret.v
done:
    push.i.e 0
    conv.i.v
    ret.v

[script run_deep]
    push.i.e 20
    conv.i.v
    call.i recurse 1
    ret.v
)";

TEST_F(SharedLocals, CallsAndRecursionsShareOneObject) {
    ASSERT_TRUE(Load(kSource));
    // recurse keeps n in the shared object at every depth, and adds it up
    // after the deeper calls returned.
    const struct {
        const char* run;
        double expected;
    } cases[] = {{"run", 33.0}, {"run_deep", 210.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.run);
        EXPECT_EQ(Run(c.run).real, c.expected);
        int32_t live = GC_LiveObjectCount();
        for (int round = 0; round < 3; ++round) EXPECT_EQ(Run(c.run).real, c.expected);
        EXPECT_EQ(GC_LiveObjectCount(), live);
    }
}

// ping(n) keeps 3 n in a local and pong(n) keeps n + 100, each calling the
// other with n - 1 down to 0 and reading its local back after that call:
// every call enters a unit with an activation of its own still running two
// levels up (not the running code), whose values wait aside meanwhile.
// ping(6) = 18 + 105 + 12 + 103 + 6 + 101 = 345; pong(5) = 105 + 12 + 103 +
// 6 + 101 = 327.
const char* const kAlternatingSource = R"(
[script ping args=1 locals=1]
    push.v arg.argument0
    push.i.e 3
    mul.i.v
    pop.v.v local.m
    push.v arg.argument0
    push.i.e 0
    set.i.v gt
    bf bottom
    push.v arg.argument0
    push.i.e 1
    sub.i.v
    call.i pong 1
    push.l.v local.m
    add.v.v
    ret.v
bottom:
    push.i.e 0
    conv.i.v
    ret.v

[script pong args=1 locals=1]
    push.v arg.argument0
    push.i.e 100
    add.i.v
    pop.v.v local.k
    push.v arg.argument0
    push.i.e 0
    set.i.v gt
    bf bottom
    push.v arg.argument0
    push.i.e 1
    sub.i.v
    call.i ping 1
    push.l.v local.k
    add.v.v
    ret.v
bottom:
    push.i.e 0
    conv.i.v
    ret.v

[script run_ping]
    push.i.e 6
    conv.i.v
    call.i ping 1
    ret.v

[script run_pong]
    push.i.e 5
    conv.i.v
    call.i pong 1
    ret.v
)";

// Two units that call each other keep each activation's locals as a
// recursion of one unit does, from the first run on (the call sites learn
// their callees) and on later runs.
TEST_F(SharedLocals, UnitsCallingEachOtherKeepEachLevelsLocals) {
    ASSERT_TRUE(Load(kAlternatingSource)) << output;
    const struct {
        const char* run;
        double expected;
    } cases[] = {{"run_ping", 345.0}, {"run_pong", 327.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.run);
        for (int round = 0; round < 3; ++round) EXPECT_EQ(Run(c.run).real, c.expected) << output;
    }
}

// walk(n) keeps n in a local and, for n above 0, calls itself with n - 1,
// except at every n that 3 divides, where it goes through hop(n - 1), which
// keeps n - 1 + 1000 in a local of its own and calls walk(n - 1) back: a
// recursion of walk that turns into calls of walk from another unit (while
// walk's activations wait) and back into calls of itself, as does hop's.
// Every level reads its local again after the deeper call: walk(n) = n +
// walk(n - 1), or n + hop(n - 1) where hop(m) = walk(m) + m + 1000. So
// walk(n) is 1 + ... + n plus m + 1000 for every m = n' - 1 with n' <= n a
// multiple of 3: walk(2) = 3, walk(7) = 28 + 1002 + 1005 = 2035 and walk(30)
// = 465 + (165 - 10) + 10000 = 10620. The level whose n is the global
// "add_at" also stores into a local no other level names, a member added to
// the shared object while the levels above wait.
const char* const kTurningSource = R"(
[script walk args=1 locals=2]
    push.v arg.argument0
    pop.v.v local.k
    push.l.v local.k
    push.v global.add_at
    set.v.v eq
    bf added
    push.l.v local.k
    pop.v.v local.extra
added:
    push.l.v local.k
    push.i.e 0
    set.i.v gt
    bf bottom
    push.l.v local.k
    push.i.e 3
    mod.i.v
    push.i.e 0
    set.i.v eq
    bt through
    push.l.v local.k
    push.i.e 1
    sub.i.v
    call.i walk 1
    push.l.v local.k
    add.v.v
    ret.v
through:
    push.l.v local.k
    push.i.e 1
    sub.i.v
    call.i hop 1
    push.l.v local.k
    add.v.v
    ret.v
bottom:
    push.i.e 0
    conv.i.v
    ret.v

[script hop args=1 locals=1]
    push.v arg.argument0
    push.i 1000
    add.i.v
    pop.v.v local.h
    push.v arg.argument0
    call.i walk 1
    push.l.v local.h
    add.v.v
    ret.v

[script start]
    push.v global.depth
    call.i walk 1
    ret.v
)";

// A recursion that enters its unit again from another one, and goes on
// recursing from there, keeps every level's locals, with members added at a
// level that itself recursed or at one another unit entered; once it has
// returned both units' objects hold nothing, and nothing waits aside.
TEST_F(SharedLocals, ARecursionThroughAnotherUnitKeepsEachLevelsLocals) {
    ASSERT_TRUE(Load(kTurningSource)) << output;
    const struct {
        const char* name;
        int depth;
        int addAt;  // no level when negative
        double expected;
    } cases[] = {
        {"no call through the other unit", 2, -1, 3},
        {"twice through the other unit", 7, -1, 2035},
        {"a member added at a level that recursed", 7, 5, 2035},
        {"a member added at a level the other unit entered", 7, 2, 2035},
        {"ten times through, a member added at the top", 30, 30, 10620},
        {"ten times through, a member added at the bottom", 30, 0, 10620},
    };
    CCode* walk = Script_Get(Script_FindIdByName("walk") - FUNCTION_ID_SCRIPT_BASE)->GetCode();
    CCode* hop = Script_Get(Script_FindIdByName("hop") - FUNCTION_ID_SCRIPT_BASE)->GetCode();
    ASSERT_NE(walk, nullptr);
    ASSERT_NE(hop, nullptr);
    // Each case twice: the second run finds the added member in the shared
    // object already.
    for (int run = 0; run < 2; ++run) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (run == 0 ? "" : ", again"));
            GlobalObject->AddReal("depth", c.depth);
            GlobalObject->AddReal("add_at", c.addAt);
            EXPECT_EQ(Run("start").real, c.expected) << output;
            for (const CCode* code : {walk, hop}) {
                const LocalsHome* home = code->localsHome;
                if (home == nullptr) continue;  // hop never ran
                EXPECT_EQ(home->depth, 0u);
                EXPECT_EQ(Locals_SavedCount(home), 0);
                for (const char* name : {"k", "extra", "h"}) {
                    const RValue* cell = home->object->FindMember(name);
                    if (cell != nullptr) {
                        EXPECT_TRUE(RValue_IsUnset(cell)) << name;
                    }
                }
            }
        }
    }
}

// A recursion past the bound of calls stops with the error, which leaves
// every level: both units' objects hold nothing and nothing waits aside, and
// the next recursion keeps its levels' locals again.
TEST_F(SharedLocals, TheDepthErrorEndsEveryLevelOfARecursion) {
    ASSERT_TRUE(Load(kTurningSource)) << output;
    GlobalObject->AddReal("add_at", 40.0);
    GlobalObject->AddReal("depth", 2.0 * VM_MAX_CALL_DEPTH);
    EXPECT_THROW(Run("start"), ZZQXNException);
    for (const char* name : {"walk", "hop"}) {
        SCOPED_TRACE(name);
        const LocalsHome* home = Script_Get(Script_FindIdByName(name) - FUNCTION_ID_SCRIPT_BASE)->GetCode()->localsHome;
        ASSERT_NE(home, nullptr);
        EXPECT_EQ(home->depth, 0u);
        EXPECT_EQ(Locals_SavedCount(home), 0);
        for (const char* local : {"k", "extra", "h"}) {
            const RValue* cell = home->object->FindMember(local);
            if (cell != nullptr) {
                EXPECT_TRUE(RValue_IsUnset(cell)) << local;
            }
        }
    }
    GlobalObject->AddReal("depth", 7.0);
    EXPECT_EQ(Run("start").real, 2035.0) << output;
}

TEST_F(SharedLocals, AFreedCodeUnitGivesItsObjectsSlotBack) {
    ASSERT_TRUE(Load(kSource));
    int32_t before = GC_LiveObjectCount();
    {
        CCode code(-1, 0);
        code.locals = 2;
        uint64_t serials[3];
        ZZObjectBase* objects[3];
        for (int i = 0; i < 3; ++i) objects[i] = Locals_Take(&code, &serials[i]);
        EXPECT_EQ(GC_LiveObjectCount(), before + 1);
        for (int i = 2; i >= 0; --i) Locals_GiveBack(&code, objects[i]);
        EXPECT_EQ(GC_LiveObjectCount(), before + 1);
    }
    EXPECT_EQ(GC_LiveObjectCount(), before);
}

// keep_then_fail(n) keeps a new struct in a local at every depth and reads
// a local never set at the bottom, an error that leaves every call as a
// native exception.
const char* const kFailingSource = R"(
[script keep_then_fail args=1 locals=2]
    call.i @@NewObject@@ 0
    pop.v.v local.kept
    push.v arg.argument0
    push.i.e 0
    set.i.v gt
    bf bottom
    push.v arg.argument0
    push.i.e 1
    sub.i.v
    call.i keep_then_fail 1
    ret.v
bottom:
    push.l.v local.never
    ret.v

[script fail_deep]
    push.i.e 3
    conv.i.v
    call.i keep_then_fail 1
    ret.v
)";

// An exception that leaves a recursion ends every activation in it, in
// order: the unit's shared locals are free again and hold nothing of them,
// and no outer activation's values are left aside.
TEST_F(SharedLocals, AnExceptionLeavingARecursionEndsEveryActivation) {
    ASSERT_TRUE(Load(kFailingSource));
    CCode* code = Script_Get(Script_FindIdByName("keep_then_fail") - FUNCTION_ID_SCRIPT_BASE)->GetCode();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_THROW(Run("fail_deep"), ZZQXNException);
        const LocalsHome* home = code->localsHome;
        ASSERT_NE(home, nullptr);
        EXPECT_EQ(home->depth, 0u);
        EXPECT_EQ(Locals_SavedCount(home), 0);
        RValue* kept = home->object->FindMember("kept");
        ASSERT_NE(kept, nullptr);
        EXPECT_TRUE(RValue_IsUnset(kept));
    }
}

// grow(n) and letters(n) recurse from 0 to 3, keeping n and its letter of
// "abcd" in locals at every depth. Only grow's deepest activation writes
// four more locals, which the shared object gets as new members while every
// outer activation's values are kept aside (its map then lists its members
// in another order). Each outer activation must still find its own values:
// grow(0) = 25 * 4 + 3 + 2 + 1 + 0, and letters(0) = "ddcba" (the bottom's
// "d" twice, then each level's letter). The names of the bottom's locals
// come first in the code (order_names never runs), so that their members go
// before the outer ones in the map's order.
const char* const kGrowingSource = R"(
[script order_names locals=4]
    push.i.e 0
    conv.i.v
    pop.v.v local.w
    push.i.e 0
    conv.i.v
    pop.v.v local.x
    push.i.e 0
    conv.i.v
    pop.v.v local.y
    push.i.e 0
    conv.i.v
    pop.v.v local.z
    exit.i

[script grow args=1 locals=6]
    push.v arg.argument0
    pop.v.v local.n
    push.v arg.argument0
    push.i.e 1
    add.i.v
    push.s "abcd"
    conv.s.v
    call.i string_char_at 2
    pop.v.v local.letter
    push.v arg.argument0
    push.i.e 3
    set.i.v lt
    bf bottom
    push.v arg.argument0
    push.i.e 1
    add.i.v
    call.i grow 1
    push.l.v local.n
    add.v.v
    ret.v
bottom:
    push.i.e 25
    conv.i.v
    pop.v.v local.w
    push.i.e 25
    conv.i.v
    pop.v.v local.x
    push.i.e 25
    conv.i.v
    pop.v.v local.y
    push.i.e 25
    conv.i.v
    pop.v.v local.z
    push.l.v local.w
    push.l.v local.x
    add.v.v
    push.l.v local.y
    add.v.v
    push.l.v local.z
    add.v.v
    push.l.v local.n
    add.v.v
    ret.v

[script letters args=1 locals=1]
    push.v arg.argument0
    pop.v.v local.n
    push.v arg.argument0
    push.i.e 1
    add.i.v
    push.s "abcd"
    conv.s.v
    call.i string_char_at 2
    pop.v.v local.letter
    push.v arg.argument0
    push.i.e 3
    set.i.v lt
    bf last
    push.v arg.argument0
    push.i.e 1
    add.i.v
    call.i letters 1
    push.l.v local.letter
    add.v.v
    ret.v
last:
    push.l.v local.letter
    push.l.v local.letter
    add.v.v
    ret.v

[script run_grow]
    push.i.e 0
    conv.i.v
    call.i grow 1
    ret.v

[script run_letters]
    push.i.e 0
    conv.i.v
    call.i letters 1
    ret.v
)";

// The members a deeper activation adds to the shared object while outer
// activations wait leave each of them its own values, on the first run
// (the members appear mid-recursion) and on later ones.
TEST_F(SharedLocals, MembersAddedInADeeperActivationKeepOuterValues) {
    ASSERT_TRUE(Load(kGrowingSource)) << output;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(Run("run_grow").real, 106.0) << output;
        EXPECT_EQ(TextOf(Run("run_letters")), "ddcba") << output;
    }
}

// mix(n, 1) keeps, at every other level, the strings "A" and "B" in its two
// locals, and the number n and the string "B" at the levels between; each
// level adds its strings to what the deeper call returned. The return from a
// level of the second kind finds its first local plain and its second
// holding a string, while the level it returns to waits with a string in
// the first: that level's "A" must come back whole. mix(4, 1) = "" + "B" +
// "AB" + "B" + "AB".
const char* const kMixedSource = R"(
[script mix args=2 locals=2]
    push.v arg.argument0
    push.i.e 0
    set.i.v gt
    bf bottom
    push.v arg.argument1
    push.i.e 1
    set.i.v eq
    bf number
    push.i.e 1
    conv.i.v
    push.s "AB"
    conv.s.v
    call.i string_char_at 2
    pop.v.v local.a
    b second
number:
    push.v arg.argument0
    pop.v.v local.a
second:
    push.i.e 2
    conv.i.v
    push.s "AB"
    conv.s.v
    call.i string_char_at 2
    pop.v.v local.b
    push.i.e 1
    conv.i.v
    push.v arg.argument1
    sub.v.v
    push.v arg.argument0
    push.i.e 1
    sub.i.v
    call.i mix 2
    push.v arg.argument1
    push.i.e 1
    set.i.v eq
    bf tail
    push.l.v local.a
    add.v.v
tail:
    push.l.v local.b
    add.v.v
    ret.v
bottom:
    push.s ""
    conv.s.v
    ret.v

[script run_mix]
    push.i.e 1
    conv.i.v
    push.i.e 4
    conv.i.v
    call.i mix 2
    ret.v
)";

TEST_F(SharedLocals, AReturnOverAWaitingStringKeepsIt) {
    ASSERT_TRUE(Load(kMixedSource)) << output;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(TextOf(Run("run_mix")), "BABBAB") << output;
    }
}

// twice(v) keeps v and v + v in its locals, read back through the generic
// push, and returns v + v: its return gives the shared object back with
// numbers in it, or with texts (which the cells own) when v is one. Its
// callers are a unit without locals, units that read a local of their own
// after the call, and one that hands one call's value to the next.
const char* const kCallersSource = R"(
[script twice args=1 locals=2]
    push.v arg.argument0
    pop.v.v local.a
    push.v local.a
    push.v local.a
    add.v.v
    pop.v.v local.b
    push.v local.b
    ret.v

[script plain_number]
    push.i.e 5
    conv.i.v
    call.i twice 1
    ret.v

[script keeps_number locals=1]
    push.i.e 7
    conv.i.v
    pop.v.v local.x
    push.i.e 5
    conv.i.v
    call.i twice 1
    push.v local.x
    add.v.v
    ret.v

[script keeps_text locals=1]
    push.s "c"
    conv.s.v
    pop.v.v local.y
    push.s "ab"
    conv.s.v
    call.i twice 1
    push.v local.y
    add.v.v
    ret.v

[script nested_number]
    push.i.e 3
    conv.i.v
    call.i twice 1
    call.i twice 1
    ret.v

[script nested_text locals=1]
    push.s "x"
    conv.s.v
    pop.v.v local.z
    push.v local.z
    call.i twice 1
    call.i twice 1
    push.v local.z
    add.v.v
    ret.v
)";

// A call of another unit that declares locals gives them back and puts its
// caller's state back, whatever its locals held and whoever called: 5 + 5;
// (5 + 5) + 7; ("ab" + "ab") + "c"; twice(3 + 3); twice("xx") + "x".
TEST_F(SharedLocals, ACallOfAnotherUnitReturnsToEachKindOfCaller) {
    ASSERT_TRUE(Load(kCallersSource)) << output;
    const struct {
        const char* run;
        double number;     // the result, when it is a number
        const char* text;  // the result, when it is a text
    } cases[] = {
        {"plain_number", 10.0, nullptr}, {"keeps_number", 17.0, nullptr}, {"keeps_text", 0, "ababc"},
        {"nested_number", 12.0, nullptr}, {"nested_text", 0, "xxxxx"},
    };
    for (int round = 0; round < 3; ++round) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.run) + " round " + std::to_string(round));
            if (c.text != nullptr) {
                EXPECT_EQ(TextOf(Run(c.run)), c.text) << output;
            } else {
                EXPECT_EQ(Run(c.run).real, c.number) << output;
            }
        }
    }
}

} // namespace

// Node(n) is a constructor that keeps n in a local, makes Node(n - 1) (a
// native entry into the same unit while it runs) and only then reads the
// local back: total = n + child.total, so every activation must find its
// own value after the deeper one ended.
const char* const kConstructorSource = R"(
[script build]
    push.i.e 5
    conv.i.v
    push.i fn:qxn_Script_Node
    conv.i.v
    call.i @@NewQXNObject@@ 2
    push.v stacktop.total
    ret.v

[code qxn_Script_Node args=1 locals=1]
    push.v arg.argument0
    pop.v.v local.k
    push.v arg.argument0
    push.i.e 0
    set.i.v gt
    bf leaf
    push.v arg.argument0
    push.i.e 1
    sub.i.v
    push.i fn:qxn_Script_Node
    conv.i.v
    call.i @@NewQXNObject@@ 2
    pop.v.v self.child
    push.l.v local.k
    push.v self.child
    push.v stacktop.total
    add.v.v
    pop.v.v self.total
    exit.i
leaf:
    push.l.v local.k
    pop.v.v self.total
    exit.i

[scripts]
qxn_Script_Node = -2147483647
)";

// Methods run from native code (here constructors) share their unit's
// locals object as the VM's own calls do: nested runs keep their values
// apart, and every run gives the object back.
TEST_F(SharedLocals, ConstructorsRunFromNativeCodeShareOneObject) {
    ASSERT_TRUE(Load(kConstructorSource)) << output;
    CCode* code = Script_Get(Script_FindIdByName("qxn_Script_Node") - FUNCTION_ID_SCRIPT_BASE)->GetCode();
    ASSERT_NE(code, nullptr);
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(Run("build").real, 15.0) << output;
        ASSERT_NE(code->localsHome, nullptr);
        EXPECT_NE(code->localsHome->object, nullptr);
        EXPECT_EQ(code->localsHome->depth, 0u);
        EXPECT_EQ(Locals_SavedCount(code->localsHome), 0);
    }
}

namespace {

// dive(n) keeps n and 7 n + 1 in locals (and, with HOLD, a string in a
// third), opens a try block at the level where n is CATCH, and calls
// dive(n - 1) down to dive(0), which calls fail: a read of a variable never
// set, thrown as a script exception. Every level above the catching one
// gives dive(n - 1) + 1000 n + m, its locals read after the deeper call;
// the catching level gives 1000 n + m, read after the catch. The levels
// between the throw and the catch end on the throw's way up.
std::string DivingGame(int depth, int catchAt, bool hold) {
    std::string game = std::string(R"(
[script fail]
    push.v self.never
    ret.v

[script dive args=1 locals=3]
    b main
    pop.v.v global.caught
    call.i @@finish_catch@@ 0
    popz.v
    call.i @@try_unhook@@ 0
    popz.v
    push.l.v local.n
    push.i.e 1000
    mul.i.v
    push.l.v local.m
    add.v.v
    ret.v
main:
    push.v arg.argument0
    pop.v.v local.n
    push.v arg.argument0
    push.i.e 7
    mul.i.v
    push.i.e 1
    add.i.v
    pop.v.v local.m
HOLD    push.l.v local.n
    push.i.e CATCH
    set.i.v eq
    bf opened
)") + kTryCatchAtFour + R"(opened:
    push.l.v local.n
    push.i.e 0
    set.i.v gt
    bf bottom
    push.l.v local.n
    push.i.e 1
    sub.i.v
    call.i dive 1
    push.l.v local.n
    push.i.e 1000
    mul.i.v
    add.v.v
    push.l.v local.m
    add.v.v
    ret.v
bottom:
    call.i fail 0
    ret.v

[script start]
    push.i.e DEPTH
    conv.i.v
    call.i dive 1
    ret.v
)";
    auto replace = [&game](const std::string& what, const std::string& with) {
        game.replace(game.find(what), what.size(), with);
    };
    replace("HOLD", hold ? "    push.s \"held\"\n    conv.s.v\n    pop.v.v local.s\n" : "");
    replace("CATCH", std::to_string(catchAt));
    replace("DEPTH", std::to_string(depth));
    return game;
}

} // namespace

// A throw from the bottom of a recursion that keeps values in the shared
// locals object, caught by a try block of an activation higher up: the
// activations between end on its way, and the catching one and every one
// above it read back their own values (not a deeper one's), whether the
// locals own nothing (the in-place give-back) or one holds a string (the
// slow one). The unit's object is left free with nothing kept aside. The
// sums are those of 1000 n + 7 n + 1 over the levels from the catching one
// up (worked out apart from the runner).
TEST_F(SharedLocals, AThrowCaughtHigherInARecursionLeavesEachLevelItsLocals) {
    const struct {
        int depth;
        int catchAt;
        double expected;
    } cases[] = {
        {1, 1, 1008.0},     {5, 3, 12087.0},    {5, 5, 5036.0},
        {5, 0, 15111.0},    // caught in the activation that threw
        {40, 20, 634431.0}, // more levels kept aside than the first saved blocks hold
        {40, 1, 825780.0},
    };
    for (bool hold : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE("depth " + std::to_string(c.depth) + ", caught at " + std::to_string(c.catchAt) +
                         (hold ? ", holding a string" : ""));
            ASSERT_TRUE(Load(DivingGame(c.depth, c.catchAt, hold))) << output;
            CCode* code = Script_Get(Script_FindIdByName("dive") - FUNCTION_ID_SCRIPT_BASE)->GetCode();
            ASSERT_NE(code, nullptr);
            for (int run = 0; run < 2; ++run) {
                RValue result = Run("start");
                EXPECT_TRUE(RValue_IsNumber(&result)) << output;
                if (RValue_IsNumber(&result)) {
                    EXPECT_EQ(result.real, c.expected);
                }
                RValue_Free(&result);
                const LocalsHome* home = code->localsHome;
                ASSERT_NE(home, nullptr);
                EXPECT_EQ(home->depth, 0u);
                EXPECT_EQ(Locals_SavedCount(home), 0);
                for (const char* name : {"n", "m", "s"}) {
                    RValue* cell = home->object->FindMember(name);
                    if (cell != nullptr) {
                        EXPECT_TRUE(RValue_IsUnset(cell)) << name;
                    }
                }
            }
        }
    }
}

