// A recursion of a unit whose activations share one locals object moves
// each waiting activation's values aside and puts them back at the return:
// strings and structs held in locals across it must come back whole and be
// let go of exactly once, however the recursion ends, through deep
// recursions, members added on the way and collections run at every level.
#include <string>

#include "Files/Code/Builtin.h"
#include "Files/Code/Code_LocalsHome.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Code/GCCollector.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/RValue.h"
#include "Files/Code/SharedString.h"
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

} // namespace recursion_locals
