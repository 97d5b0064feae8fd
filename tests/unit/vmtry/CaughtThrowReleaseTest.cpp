// A throw caught by a try block releases what the interrupted code had on
// the VM stack: operands of an expression, arguments of a call being built,
// the items of script calls left on the way, items inside a with block, and
// the operands of the instruction or built-in that raised it. Each case
// keeps a string and an array of its own, hands copies of them to the code,
// and checks after the catch that every copy was released exactly once.
#include <span>
#include <string>

#include "Files/Code/JSThrow.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/VM.h"
#include "Files/Code/ZZQXNException.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "Platform/MemoryManager.h"
#include "tests/unit/vm/TryHook.h"
#include "tests/unit/vmtry/HeldCopiesTest.h"

namespace {

void NativeThrow(RValue&, CInstance*, CInstance*, int, RValue*) {
    RValue value;
    RValue_InitReal(&value, 77);
    throw ZZQXNException(&value);
}

// Runs before the memory is measured: the runtime's tables and pools reach
// their size over the first runs (one grows once within the first thousand,
// depending on what earlier tests left), and only growth after that is a leak.
constexpr int kSettlingRuns = 1000;

// Bytes the memory manager has handed out and not yet taken back.
int64_t TotalUsed() {
    int64_t used = 0;
    MemoryManager::DumpMemory(
        [](void* context, const char* key, int64_t value) {
            if (std::string(key) == "totalUsed") *static_cast<int64_t*>(context) = value;
        },
        &used, true);
    return used;
}

struct Case {
    const char* what;
    std::string game;
};

class CaughtThrow : public HeldCopiesTest {
protected:
    void SetUp() override {
        HeldCopiesTest::SetUp();
        builtins.push_back({"native_throw", NativeThrow});
    }
    // Runs script "run" of the loaded game and forgets the thrown value
    // (the throw state keeps a copy of the last one).
    void RunToEnd() {
        RValue result = Run("run");
        RValue_Free(&result);
        JS_ResetThrowState();
    }
    // Loads and runs each case's game: its throw is caught, and every copy
    // of the held string and array that the code made is released again.
    void ExpectEachCatchReleasesItsCopies(std::span<const Case> cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            ASSERT_TRUE(Load(c.game)) << output;
            int32_t strings = StringRefs(), arrays = ArrayRefs();
            RunToEnd();
            EXPECT_NE(output.find("caught"), std::string::npos) << output;
            EXPECT_EQ(StringRefs(), strings);
            EXPECT_EQ(ArrayRefs(), arrays);
        }
    }
};

// A script whose try block runs `body`; its catch (at byte 4, right after the
// first branch) drops the thrown value, says "caught" unless `quiet`, and
// returns.
std::string TryScript(const char* name, const std::string& body, bool quiet = false) {
    std::string say = quiet ? "" : R"(
    push.s "caught"
    conv.s.v
    call.i show_debug_message 1
    popz.v)";
    return std::string("[script ") + name + R"( args=0]
    b main
    popz.v)" + say + R"(
    call.i @@finish_catch@@ 0
    popz.v
    call.i @@try_unhook@@ 0
    popz.v
    exit.i
main:
)" + kTryCatchAtFour + body + R"(
    call.i @@try_unhook@@ 0
    popz.v
    exit.i
)";
}

TEST_F(CaughtThrow, EveryCopyOnTheStackIsReleasedOnce) {
    const Case cases[] = {
        {"operands of an expression of every item type", TryScript("run", R"(
    call.i held_string 0
    call.i held_string 0
    conv.v.s
    call.i held_array 0
    push.i.e 3
    push.i.e 4
    push.d 2.5
    push.s "typed"
    push.l 5
    call.i held_string 0
    call.i @@throw@@ 1
    popz.v
    popz.l
    popz.s
    popz.d
    popz.i
    popz.i
    popz.v
    popz.s
    popz.v)")},
        {"arguments of a call being built", TryScript("run", R"(
    call.i held_array 0
    call.i held_string 0
    call.i held_string 0
    call.i @@throw@@ 1
    call.i show_debug_message 3
    popz.v)")},
        {"items of the script calls left on the way", R"(
[script inner args=1]
    call.i held_array 0
    call.i held_string 0
    conv.v.s
    push.v arg.argument0
    call.i @@throw@@ 1
    popz.v
    popz.s
    popz.v
    exit.i
)" + std::string(kMiddleCallingInner) + TryScript("run", R"(
    call.i held_string 0
    call.i held_array 0
    call.i middle 1
    popz.v
    popz.v)")},
        {"items inside a with block", TryScript("run", R"(
    call.i held_string 0
    push.i.e -1
    pushenv wend
wbody:
    call.i held_array 0
    call.i held_string 0
    call.i @@throw@@ 1
    popz.v
    popz.v
wend:
    popenv wbody
    popz.v)")},
        {"a runtime error reported by a built-in", TryScript("run", R"(
    call.i held_array 0
    call.i held_string 0
    call.i held_string 0
    call.i test_fail 1
    popz.v
    popz.v
    popz.v)")},
        {"an error raised by an instruction with its operands in place", TryScript("run", R"(
    call.i held_string 0
    call.i held_array 0
    push.i.e 1
    sub.i.v
    popz.v
    popz.v)")},
        {"a call of a script that does not exist, its arguments still in place", TryScript("run", R"(
    call.i held_string 0
    call.i held_array 0
    call.i held_string 0
    call.i 100077 2
    popz.v
    popz.v)")},
        {"a native exception out of a built-in", TryScript("run", R"(
    call.i held_string 0
    call.i held_array 0
    call.i held_string 0
    call.i native_throw 1
    popz.v
    popz.v
    popz.v)")},
        {"a throw in a script that a built-in ran", R"(
[script nested args=0]
    call.i held_array 0
    call.i held_string 0
    call.i held_string 0
    call.i @@throw@@ 1
    popz.v
    popz.v
    popz.v
    exit.i
)" + TryScript("run", R"(
    call.i held_string 0
    call.i held_array 0
    call.i run_nested 1
    popz.v
    popz.v)")},
        {"a throw in a callback that a built-in ran for an array", R"(
[script each args=2]
    call.i held_array 0
    call.i held_string 0
    call.i held_string 0
    call.i @@throw@@ 1
    popz.v
    popz.v
    exit.i
)" + TryScript("run", kEachOverTwoItems)},
        {"a finally block passing the throw on", R"(
[script passes args=0]
    b main
    popz.v
    call.i @@try_unhook@@ 0
    popz.v
    call.i @@finish_finally@@ 0
    popz.v
    exit.i
main:
    push.i.e 4
    conv.i.v
    push.i.e -1
    conv.i.v
    call.i @@try_hook@@ 2
    popz.v
    call.i held_array 0
    call.i held_string 0
    call.i @@throw@@ 1
    popz.v
    popz.v
    exit.i
)" + TryScript("run", R"(
    call.i held_string 0
    call.i passes 0
    popz.v
    popz.v)")},
    };
    ExpectEachCatchReleasesItsCopies(cases);
}

// The instruction that raises may have taken some of its operands off, or
// let go of them, before it reports: each kind leaves its operands as its
// handler does, and they are released exactly once (a string operand that
// an arithmetic handler let go of in place is not released again).
TEST_F(CaughtThrow, TheRaisingInstructionsOwnOperands) {
    const Case cases[] = {
        {"an ordering comparison of an array with a string", TryScript("run", R"(
    call.i held_array 0
    call.i held_string 0
    set.v.v lt
    popz.b)")},
        {"an array converted to a number", TryScript("run", R"(
    call.i held_string 0
    call.i held_array 0
    conv.v.d
    popz.d
    popz.v)")},
        {"an array negated", TryScript("run", R"(
    call.i held_array 0
    neg.v.v
    popz.v)")},
        {"a text that does not read as a number, subtracted from", TryScript("run", R"(
    call.i held_array 0
    call.i held_string 0
    push.i.e 1
    sub.i.v
    popz.v
    popz.v)")},
        {"a with block over a string", TryScript("run", R"(
    call.i held_array 0
    call.i held_string 0
    pushenv wend direct
wbody:
wend:
    popenv wbody
    popz.v)")},
        {"a nested array store into a string", TryScript("run", R"(
    call.i held_array 0
    call.i held_string 0
    push.i.e 0
    pushac
    popz.v
    popz.v)")},
        {"a negative array index", TryScript("run", R"(
    call.i held_string 0
    push.i.e -1
    chkindex
    popz.i
    popz.v)")},
    };
    ExpectEachCatchReleasesItsCopies(cases);
}

// Items beneath the try block's resume position belong to code that goes
// on after the catch: a with block around the try block still runs its end,
// and a value pushed before it is still there to be used.
TEST_F(CaughtThrow, ItemsBeneathTheTryBlockAreKept) {
    const std::string game = R"(
[script run args=0]
    b main
    popz.v
    call.i @@finish_catch@@ 0
    popz.v
    call.i @@try_unhook@@ 0
    popz.v
    b wend
main:
    call.i held_string 0
    push.i.e -1
    pushenv wend
wbody:
)" + std::string(kTryCatchAtFour) + R"(    call.i held_array 0
    call.i held_string 0
    call.i @@throw@@ 1
    popz.v
    popz.v
    call.i @@try_unhook@@ 0
    popz.v
wend:
    popenv wbody
    call.i show_debug_message 1
    popz.v
    exit.i
)";
    ASSERT_TRUE(Load(game)) << output;
    RunToEnd();
    EXPECT_NE(output.find("held text"), std::string::npos) << output;
    EXPECT_EQ(StringRefs(), 1);
    EXPECT_EQ(ArrayRefs(), 1);
}

// Catching many throws keeps nothing: the copies released per throw do not
// add up, and the kept analysis of the code is used again without growing.
TEST_F(CaughtThrow, RepeatedCatchesKeepNothing) {
    const std::string game = R"(
[script thrower args=0]
    call.i held_string 0
    call.i held_array 0
    call.i @@throw@@ 1
    popz.v
    popz.v
    exit.i
)" + TryScript("run", R"(
    call.i held_array 0
    call.i thrower 0
    popz.v
    popz.v)", true);
    ASSERT_TRUE(Load(game)) << output;
    for (int i = 0; i < kSettlingRuns; ++i) RunToEnd();
    int64_t used = TotalUsed();
    for (int i = 0; i < 1000; ++i) RunToEnd();
    EXPECT_EQ(TotalUsed(), used);
    EXPECT_EQ(StringRefs(), 1);
    EXPECT_EQ(ArrayRefs(), 1);
}

// An entry from native code that ends with a try block of its own still
// open (its code left without closing it) frees the block's record with
// the entry, and a throw that left an entry leaves nothing noted of it:
// running either for every item of an array many times keeps nothing.
TEST_F(CaughtThrow, EntriesEndingInsideATryBlockKeepNothing) {
    const std::string game = R"(
[script left_open args=2]
    b main
    popz.v
    call.i @@finish_catch@@ 0
    popz.v
    exit.i
main:
    push.i.e -1
    conv.i.v
    push.i.e 4
    conv.i.v
    call.i @@try_hook@@ 2
    popz.v
    exit.i

[script throws args=2]
    call.i held_string 0
    call.i @@throw@@ 1
    popz.v
    exit.i

# global.items = [1, 2, 3], made once: an array is freed by the collector,
# so the runs make none.
[script make_items]
    push.i.e 1
    conv.i.v
    push.i.e 2
    conv.i.v
    push.i.e 3
    conv.i.v
    call.i @@NewQXNArray@@ 3
    pop.v.v global.items
    exit.i

[script walk args=1]
    push.v arg.argument0
    push.v builtin.undefined
    call.i method 2
    push.v global.items
    call.i array_foreach 2
    popz.v
    exit.i
)" + TryScript("run", R"(
    push.i fn:left_open
    conv.i.v
    call.i walk 1
    popz.v
    push.i fn:throws
    conv.i.v
    call.i walk 1
    popz.v)", true);
    ASSERT_TRUE(Load(game)) << output;
    RValue items = Run("make_items");
    RValue_Free(&items);
    for (int i = 0; i < kSettlingRuns; ++i) RunToEnd();
    int64_t used = TotalUsed();
    for (int i = 0; i < 1000; ++i) RunToEnd();
    EXPECT_EQ(TotalUsed(), used);
    EXPECT_EQ(StringRefs(), 1);
}

} // namespace
