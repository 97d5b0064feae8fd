// An error that no try block takes leaves the run as an exception, and the
// code it interrupts lets go of what it had on the VM stack all the same:
// operands of an expression, arguments of a call being built, the items of
// every script call left on the way, items inside a with block, the operands
// of the instruction that raised it, and the items of each nested entry the
// exception passes. Each case keeps a string and an array of its own, hands
// copies of them to the code, and checks after the exception that every copy
// was released exactly once (a second release would take the counts below
// where they started).
#include <string>

#include "Files/Code/JSThrow.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/ZZQXNException.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/Variable_Global.h"
#include "tests/unit/vmtry/HeldCopiesTest.h"

namespace {

class UncaughtError : public HeldCopiesTest {
protected:
    // Runs script "run" of the loaded game, which must end in an exception:
    // its message ("(no exception)" when the run ended without one). The
    // throw state's copy of the exception is forgotten.
    std::string RunToException() {
        RValue result;
        RValue_InitUndefined(&result);
        auto* global = reinterpret_cast<CInstance*>(GlobalObject);
        std::string message = "(no exception)";
        try {
            Script_Run(Script_FindIdByName("run"), global, global, 0, &result, nullptr);
        } catch (const ZZQXNException& e) {
            RValue* text = RValue_IsObject(&e.value) ? e.value.obj->FindMember("message") : nullptr;
            message = text != nullptr && RValue_IsString(text) ? SharedString_Text(text->str) : "(exception)";
        }
        RValue_Free(&result);
        JS_ResetThrowState();
        return message;
    }
};

struct UncaughtCase {
    const char* what;
    std::string game;
    // The exception's message as the language words it: how it starts, and
    // how it ends after the names and numbers it quotes.
    const char* starts;
    const char* ends = "";
};

TEST_F(UncaughtError, EveryCopyOnTheStackIsReleasedOnce) {
    const UncaughtCase cases[] = {
        {"an expression's middle, items of every type beneath the failing read", R"(
[script run]
    call.i held_string 0
    call.i held_string 0
    conv.v.s
    call.i held_array 0
    push.i.e 3
    push.d 2.5
    push.s "typed"
    push.l 5
    call.i held_string 0
    push.v global.missing
    add.v.v
    exit.i
)", "Variable ", ", -2147483648) not set before reading it."},
        {"a call's arguments being built", R"(
[script run]
    call.i held_array 0
    call.i held_string 0
    push.v global.missing
    call.i show_debug_message 3
    popz.v
    exit.i
)", "Variable ", ", -2147483648) not set before reading it."},
        {"a text as the argument of a built-in that fails", R"(
[script run]
    call.i held_array 0
    call.i held_string 0
    call.i held_string 0
    call.i test_fail 1
    popz.v
    popz.v
    popz.v
    exit.i
)", "test_fail :: it fails"},
        {"a callee two levels down, every caller with items waiting", R"(
[script inner args=1 locals=1]
    push.v arg.argument0
    pop.v.v local.a
    call.i held_array 0
    call.i held_string 0
    conv.v.s
    push.v arg.argument0
    push.v global.missing
    add.v.v
    exit.i
)" + std::string(kMiddleCallingInner) + R"([script run]
    call.i held_string 0
    call.i held_array 0
    call.i held_string 0
    call.i middle 1
    popz.v
    popz.v
    popz.v
    exit.i
)", "Variable ", ", -2147483648) not set before reading it."},
        {"inside a with block", R"(
[script run]
    call.i held_string 0
    push.i.e -1
    pushenv wend
wbody:
    call.i held_array 0
    call.i held_string 0
    push.v global.missing
    add.v.v
    popz.v
    popz.v
wend:
    popenv wbody
    popz.v
    exit.i
)", "Variable ", ", -2147483648) not set before reading it."},
        // Each state's size is read back from the stack, so two states
        // beneath the failing read leave more sizes to tell apart.
        {"inside two nested with blocks", R"(
[script run]
    call.i held_string 0
    push.i.e -1
    pushenv oend
obody:
    call.i held_array 0
    push.i.e -1
    pushenv iend
ibody:
    call.i held_string 0
    call.i held_array 0
    push.v global.missing
    add.v.v
    popz.v
    popz.v
iend:
    popenv ibody
    popz.v
oend:
    popenv obody
    popz.v
    exit.i
)", "Variable ", ", -2147483648) not set before reading it."},
        // while (i < 10) { i = text } with a text beneath the loop: the test
        // reached by the jump back reads the text as an integer.
        {"a loop tested at the top comparing a text with a number", R"(
[script run locals=1]
    call.i held_string 0
    push.i.e 0
    conv.i.v
    pop.v.v local.i
top:
    push.v local.i
    push.i 10
    set.i.v lt
    bf done
    call.i held_string 0
    pop.v.v local.i
    b top
done:
    popz.v
    exit.i
)", "unable to convert string \"held text\" to int64"},
        {"a text that does not read as a number, subtracted from", R"(
[script run]
    call.i held_array 0
    call.i held_string 0
    push.i.e 1
    sub.i.v
    popz.v
    popz.v
    exit.i
)", "unable to convert string \"held text\" to float"},
        // Both texts are read as numbers, the right one first.
        {"two texts subtracted", R"(
[script run]
    call.i held_array 0
    call.i held_string 0
    call.i held_string 0
    sub.v.v
    popz.v
    popz.v
    exit.i
)", "unable to convert string \"held text\" to float"},
        // A text times a text is no pair "mul" takes, and an array is no
        // value "add" takes (":1:" names the right one): each raises
        // before its result is made.
        {"a text multiplied by a text", R"(
[script run]
    call.i held_array 0
    call.i held_string 0
    call.i held_string 0
    mul.v.v
    popz.v
    popz.v
    exit.i
)", "DoMul :: Execution Error"},
        {"a text and an array added", R"(
[script run]
    call.i held_string 0
    call.i held_string 0
    call.i held_array 0
    add.v.v
    popz.v
    popz.v
    exit.i
)", "DoAdd :1: illegal array use"},
        // number + text reads the text as a double, int32 + text as an
        // integer; an unreadable text is reported (and counts as 0).
        {"a text that does not read as a number, added to a number", R"(
[script run]
    call.i held_array 0
    push.d 1.5
    conv.d.v
    call.i held_string 0
    add.v.v
    popz.v
    popz.v
    exit.i
)", "unable to convert string \"held text\" to float"},
        {"a text that does not read as an integer, added to an int32", R"(
[script run]
    call.i held_array 0
    push.i.e 1
    call.i held_string 0
    add.v.i
    popz.v
    popz.v
    exit.i
)", "unable to convert string \"held text\" to int64"},
        // A conversion reads the text as the type it converts to.
        {"a text converted to a double", R"(
[script run]
    call.i held_array 0
    call.i held_string 0
    conv.v.d
    popz.d
    popz.v
    exit.i
)", "unable to convert string \"held text\" to float"},
        {"a typed text converted to an int64", R"(
[script run]
    call.i held_array 0
    call.i held_string 0
    conv.v.s
    conv.s.l
    popz.l
    popz.v
    exit.i
)", "unable to convert string \"held text\" to int64"},
        {"a text converted to a bool", R"(
[script run]
    call.i held_array 0
    call.i held_string 0
    conv.v.b
    popz.b
    popz.v
    exit.i
)", "unable to convert string \"held text\" to bool"},
        {"an error in a script a built-in ran, both entries with items waiting", R"(
[script nested]
    call.i held_array 0
    call.i held_string 0
    call.i held_string 0
    push.v global.missing
    add.v.v
    exit.i
[script run]
    call.i held_string 0
    call.i held_array 0
    call.i run_nested 1
    popz.v
    popz.v
    exit.i
)", "Variable ", ", -2147483648) not set before reading it."},
        {"an error in a callback a built-in ran for each item of an array", R"(
[script each args=2]
    call.i held_array 0
    call.i held_string 0
    push.v global.missing
    exit.i
[script run])" + std::string(kEachOverTwoItems) + R"(
    exit.i
)", "Variable ", ", -2147483648) not set before reading it."},
    };
    for (const UncaughtCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Load(c.game)) << output;
        const int32_t strings = StringRefs(), arrays = ArrayRefs();
        for (int round = 0; round < 2; ++round) {
            const std::string message = RunToException();
            EXPECT_TRUE(message.starts_with(c.starts) && message.ends_with(c.ends)) << message;
            EXPECT_EQ(StringRefs(), strings);
            EXPECT_EQ(ArrayRefs(), arrays);
        }
    }
}

} // namespace
