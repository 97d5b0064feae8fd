// What the common return of a script call lets go of: the locals the callee
// took (every one unset for the next activation, a string among them
// released) and the arguments it was given (a string among them released),
// whichever of them holds the string and however many there are.
#include <string>

#include "Files/Code/Code_LocalsHome.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Code/SharedString.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Script/Script_Main.h"
#include "Files/Script/Script_Class.h"
#include "VMTestEnv.h"

namespace {

using ReturnRelease = VMTest;

// Makes "abcd" as a new string held by global.text alone.
const char* const kMakeText =
    "    push.s \"ab\"\n    conv.s.v\n    push.s \"cd\"\n    conv.s.v\n    add.v.v\n    pop.v.v global.text\n";

// The script's result is global.text: held by the global and the result,
// so two references when nothing else kept one.
void ExpectTextHeldTwice(RValue result) {
    ASSERT_EQ(RValue_Kind(&result), KIND_STRING);
    EXPECT_EQ(std::string(SharedString_Text(result.str)), "abcd");
    EXPECT_EQ(SharedString_RefCount(result.str), 2);
    RValue_Free(&result);
}

// keep declares `count` locals l0, l1, ...: the one at `text` gets
// global.text, every other a number. run calls it twice from bytecode.
std::string KeepSource(int count, int text) {
    std::string source = "[script keep locals=" + std::to_string(count) + "]\n";
    for (int i = 0; i < count; ++i) {
        if (i == text) source += "    push.v global.text\n";
        else source += "    push.i.e " + std::to_string(i + 1) + "\n    conv.i.v\n";
        source += "    pop.v.v local.l" + std::to_string(i) + "\n";
    }
    source += "    push.i.e 0\n    conv.i.v\n    ret.v\n\n[script run]\n";
    source += kMakeText;
    source += "    call.i keep 0\n    popz.v\n    call.i keep 0\n    popz.v\n    push.v global.text\n    ret.v\n";
    return source;
}

// Units of one to six locals, with the string in none of them or in each in
// turn: after the calls no local holds anything, none keeps the string, and
// no activation is left using the object.
TEST_F(ReturnRelease, EveryLocalIsUnsetAndAStringAmongThemReleased) {
    for (int count = 1; count <= 6; ++count) {
        for (int text = -1; text < count; ++text) {
            SCOPED_TRACE("locals " + std::to_string(count) + ", string in " + std::to_string(text));
            ASSERT_TRUE(Load(KeepSource(count, text))) << output;
            ExpectTextHeldTwice(Run("run"));
            CCode* code = Script_Get(Script_FindIdByName("keep") - FUNCTION_ID_SCRIPT_BASE)->GetCode();
            ASSERT_NE(code, nullptr);
            const LocalsHome* home = code->localsHome;
            ASSERT_NE(home, nullptr);
            EXPECT_EQ(home->depth, 0u);
            for (int i = 0; i < count; ++i) {
                const RValue* cell = home->object->FindMember(("l" + std::to_string(i)).c_str());
                ASSERT_NE(cell, nullptr) << i;
                EXPECT_TRUE(RValue_IsUnset(cell)) << i;
            }
        }
    }
}

// take declares `count` arguments (and `locals` locals it sets); run passes
// global.text as the argument pushed `text`-th, numbers as the others.
std::string TakeSource(int count, int locals, int text) {
    std::string source = "[script take args=" + std::to_string(count) + " locals=" + std::to_string(locals) + "]\n";
    for (int i = 0; i < locals; ++i) source += "    push.i.e 7\n    conv.i.v\n    pop.v.v local.k" + std::to_string(i) + "\n";
    source += "    push.i.e 0\n    conv.i.v\n    ret.v\n\n[script run]\n";
    source += kMakeText;
    for (int i = 0; i < count; ++i) {
        if (i == text) source += "    push.v global.text\n";
        else source += "    push.i.e " + std::to_string(i + 1) + "\n    conv.i.v\n";
    }
    source += "    call.i take " + std::to_string(count) + "\n    popz.v\n    push.v global.text\n    ret.v\n";
    return source;
}

// Calls of none to four arguments, into code with and without locals, the
// string in none of the arguments or in each in turn: the return lets go of
// it, whichever it is.
TEST_F(ReturnRelease, AStringArgumentIsReleasedWhereverItIs) {
    for (int locals : {0, 2}) {
        for (int count = 0; count <= 4; ++count) {
            for (int text = -1; text < count; ++text) {
                SCOPED_TRACE("locals " + std::to_string(locals) + ", arguments " + std::to_string(count) +
                             ", string pushed " + std::to_string(text));
                ASSERT_TRUE(Load(TakeSource(count, locals, text))) << output;
                for (int round = 0; round < 2; ++round) ExpectTextHeldTwice(Run("run"));
            }
        }
    }
}

// sum declares `count` arguments and `locals` locals, sets its locals to
// 1, 2, ... and returns what they and its arguments add up to; run pushes
// 1000 beneath two calls of it with the arguments 10, 20, ..., adding each
// result onto what lies beneath.
std::string SumSource(int count, int locals) {
    std::string source = "[script sum args=" + std::to_string(count) + " locals=" + std::to_string(locals) + "]\n";
    for (int i = 0; i < locals; ++i) {
        source += "    push.i.e " + std::to_string(i + 1) + "\n    conv.i.v\n    pop.v.v local.l" + std::to_string(i) + "\n";
    }
    source += "    push.i.e 0\n    conv.i.v\n";
    for (int i = 0; i < locals; ++i) source += "    push.l.v local.l" + std::to_string(i) + "\n    add.v.v\n";
    for (int i = 0; i < count; ++i) source += "    push.v arg.argument" + std::to_string(i) + "\n    add.v.v\n";
    source += "    ret.v\n\n[script run]\n    push.i.e 1000\n    conv.i.v\n";
    for (int call = 0; call < 2; ++call) {
        for (int i = 0; i < count; ++i) source += "    push.i.e " + std::to_string(10 * (i + 1)) + "\n    conv.i.v\n";
        source += "    call.i sum " + std::to_string(count) + "\n    add.v.v\n";
    }
    source += "    ret.v\n";
    return source;
}

// Whatever the count of arguments and of locals given back, each result
// lands where the caller's next item goes: on the 1000, then on the first
// sum added to it.
TEST_F(ReturnRelease, EachResultLandsOnTheCallersItems) {
    const struct {
        int count;
        int locals;
        double expected;  // 1000 + 2 * (the locals' 1 + 2 + ... and the arguments' 10 + 20 + ...)
    } cases[] = {
        {0, 0, 1000},
        {2, 0, 1000 + 2 * 30},
        {0, 1, 1000 + 2 * 1},
        {2, 1, 1000 + 2 * (1 + 30)},
        {1, 3, 1000 + 2 * (6 + 10)},
        {3, 3, 1000 + 2 * (6 + 60)},
        {2, 4, 1000 + 2 * (10 + 30)},
        {3, 6, 1000 + 2 * (21 + 60)},
        {4, 2, 1000 + 2 * (3 + 100)},
        {5, 4, 1000 + 2 * (10 + 150)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("arguments " + std::to_string(c.count) + ", locals " + std::to_string(c.locals));
        ASSERT_TRUE(Load(SumSource(c.count, c.locals))) << output;
        for (int round = 0; round < 2; ++round) {
            RValue result = Run("run");
            ASSERT_TRUE(RValue_IsNumber(&result)) << output;
            EXPECT_EQ(result.real, c.expected);
        }
    }
}

} // namespace
