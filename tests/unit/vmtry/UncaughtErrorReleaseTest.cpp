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
#include "Files/Code/RValueArray.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/VM.h"
#include "Files/Code/ZZQXNException.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/Variable_Global.h"
#include "tests/unit/vm/VMTestEnv.h"

namespace {

RValue s_uncaughtString;
RValue s_uncaughtArray;

void UncaughtHeldString(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_CopyInto(&result, &s_uncaughtString);
}
void UncaughtHeldArray(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_CopyInto(&result, &s_uncaughtArray);
}
void UncaughtFailBuiltin(RValue&, CInstance*, CInstance*, int, RValue*) { RuntimeError_Report("test_fail :: it fails"); }
// Runs the script "nested" as a nested VM entry (as a built-in that calls
// back into scripts does).
void UncaughtRunNested(RValue&, CInstance* self, CInstance* other, int, RValue*) {
    CScript* script = Script_Get(Script_FindIndex("nested"));
    if (script != nullptr) VM_ExecuteCode(script->GetCode(), self, other, nullptr, nullptr, 0, nullptr);
}

class UncaughtError : public VMTest {
protected:
    void SetUp() override {
        builtins = {{"held_string", UncaughtHeldString},
                    {"held_array", UncaughtHeldArray},
                    {"test_fail", UncaughtFailBuiltin},
                    {"run_nested", UncaughtRunNested}};
        RValue_InitString(&s_uncaughtString, "held text");
        RValue_InitArray(&s_uncaughtArray, Array_Create());
        m_arrayBase = s_uncaughtArray.arr->refCount;
    }
    void TearDown() override {
        RValue_Free(&s_uncaughtString);
        RValue_Free(&s_uncaughtArray);
        VMTest::TearDown();
    }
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
    int32_t StringRefs() const { return SharedString_RefCount(s_uncaughtString.str); }
    int32_t ArrayRefs() const { return s_uncaughtArray.arr->refCount - m_arrayBase + 1; }

private:
    int32_t m_arrayBase = 0;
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
[script middle args=1]
    call.i held_string 0
    push.v arg.argument0
    call.i inner 1
    popz.v
    popz.v
    exit.i
[script run]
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
[script run]
    call.i held_string 0
    push.i fn:each
    conv.i.v
    push.v builtin.undefined
    call.i method 2
    push.i.e 1
    conv.i.v
    push.i.e 2
    conv.i.v
    call.i @@NewQXNArray@@ 2
    call.i array_foreach 2
    popz.v
    popz.v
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
