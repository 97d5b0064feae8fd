// The jump back onto a loop's test runs the test's handler itself. Each case
// runs twice, once as prepared and once with every instruction given the
// general handler of its slot, and both runs must end with the same values
// and print the same messages: loops tested at the top over locals, globals
// and variables of self and other, with break and continue, nested, entered
// in their middle, long enough to pass the handlers' bound of native stack, and
// with a test that fails on a text and one that meets an undefined value.
#include <string>

#include "Files/Code/JSThrow.h"
#include "Files/Code/RValueArray.h"
#include "tests/unit/vm/ShortWayTest.h"

namespace {

class BackJumps : public ShortWayTest {
protected:
    // The run's end, then the call stack of an exception that left it, a
    // line each.
    std::string RunCase(const std::string& body, bool plain) override {
        JS_ResetThrowState();
        std::string end = RunGame("[script run locals=4]\n" + body, plain, IsJump);
        const RValue* thrown = &g_JSThrow.thrown;
        RValue* stack = RValue_IsObject(thrown) ? thrown->obj->FindMember("stacktrace") : nullptr;
        if (stack != nullptr && RValue_IsArray(stack) && stack->arr != nullptr) {
            for (int32_t i = 0; i < stack->arr->length; ++i) {
                const RValue& line = stack->arr->items[i];
                if (RValue_IsString(&line)) end += "\n" + std::string(SharedString_Text(line.str));
            }
        }
        JS_ResetThrowState();
        return end;
    }

    static bool IsJump(const VMBuffer* buffer, int32_t number) {
        return vm::OpcodeOf(buffer->ops[number].word) == vm::OP_B;
    }
};

// local.NAME = n (as a number value).
std::string BjSetLocal(const char* name, int n) { return Number(n) + "    pop.v.v local." + name + "\n"; }
// VAR = VAR + 1 for a variable VAR given in the push's form (local.i, global.g, self.x).
std::string BjIncrement(const std::string& var) {
    return "    push.v " + var + "\n    push.i.e 1\n    add.i.v\n    pop.v.v " + var + "\n";
}
// if !(VAR < limit) goto done, at the label `label`.
std::string BjTopTest(const char* label, const std::string& var, int limit, const char* done = "done") {
    return std::string(label) + ":\n    push.v " + var + "\n    push.i " + std::to_string(limit) +
           "\n    set.i.v lt\n    bf " + done + "\n";
}
// s = s + VAR.
std::string BjAddToS(const std::string& var) {
    return "    push.l.v local.s\n    push.v " + var + "\n    add.v.v\n    pop.v.v local.s\n";
}
const std::string kBjEnd = "done:\n    push.l.v local.s\n    ret.v\n";

// for (VAR = 0; VAR < limit; VAR++) s += VAR; return s.
std::string BjSumLoop(const std::string& var, int limit) {
    return BjSetLocal("s", 0) + Number(0) + "    pop.v.v " + var + "\n" + BjTopTest("top", var, limit) + BjAddToS(var) +
           BjIncrement(var) + "    b top\n" + kBjEnd;
}

TEST_F(BackJumps, LoopsTestedAtTheTopEndAsTheGeneralHandlersEndThem) {
    // A case's end as the language's rules give it; "" for a case that only
    // compares the two runs, and kError for one that must end in an error,
    // whose message and call stack `error` gives.
    struct Case {
        const char* what;
        std::string body;
        std::string expected;
        std::string error = "";
    };
    const std::string kError = "(error)";
    const Case cases[] = {
        {"a local counter", BjSumLoop("local.i", 10), ShownNumber(45)},
        {"a global counter", BjSumLoop("global.g", 10), ShownNumber(45)},
        {"a counter of self", BjSumLoop("self.x", 10), ShownNumber(45)},
        {"a counter of other", BjSumLoop("other.y", 10), ShownNumber(45)},
        // 1,000,000 rounds: where the handlers' calls of the next are no tail
        // calls (the sanitizers' build), only their bound keeps the chain
        // from taking more native stack than there is.
        {"a long loop", BjSumLoop("local.i", 1000000), ShownNumber(499999500000.0)},
        {"a loop that never runs its body", BjSumLoop("local.i", 0), ShownNumber(0)},
        // while (i < 100) { if (i == 5) break; s += i; i++ } -> 0+1+2+3+4.
        {"break out of the body",
         BjSetLocal("s", 0) + BjSetLocal("i", 0) + BjTopTest("top", "local.i", 100) +
             "    push.l.v local.i\n    push.i.e 5\n    set.i.v eq\n    bt done\n" + BjAddToS("local.i") +
             BjIncrement("local.i") + "    b top\n" + kBjEnd,
         ShownNumber(10)},
        // while (i < 10) { i++; if (i < 5) continue; s += i } -> 5+6+7+8+9+10:
        // two jumps land on the one test.
        {"continue onto the test",
         BjSetLocal("s", 0) + BjSetLocal("i", 0) + BjTopTest("top", "local.i", 10) + BjIncrement("local.i") +
             "    push.l.v local.i\n    push.i.e 5\n    set.i.v lt\n    bf add\n    b top\nadd:\n" +
             BjAddToS("local.i") + "    b top\n" + kBjEnd,
         ShownNumber(45)},
        // The loop's body is entered first, past its test: i starts at 20.
        {"a loop entered in its middle",
         BjSetLocal("s", 0) + BjSetLocal("i", 20) + "    b body\n" + BjTopTest("top", "local.i", 3) + "body:\n" +
             BjAddToS("local.i") + BjIncrement("local.i") + "    b top\n" + kBjEnd,
         ShownNumber(20)},
        // for i < 4: for j < 3: s += j -> 4 * 3.
        {"nested loops",
         BjSetLocal("s", 0) + BjSetLocal("i", 0) + BjTopTest("outer", "local.i", 4) + BjSetLocal("j", 0) +
             BjTopTest("inner", "local.j", 3, "next") + BjAddToS("local.j") + BjIncrement("local.j") +
             "    b inner\nnext:\n" + BjIncrement("local.i") + "    b outer\n" + kBjEnd,
         ShownNumber(12)},
        // The third test compares a text with a number: an int32 against a
        // text reads the text as a 64-bit integer, and "t" reads as none.
        // The error leaves the run with its result undefined; the code has
        // no line table, so its one call stack line gives line 0.
        {"a test on a text",
         BjSetLocal("s", 0) + BjSetLocal("i", 0) + BjTopTest("top", "local.i", 10) + "    push.l.v local.s\n" +
             Number(1) + "    add.v.v\n    pop.v.v local.s\n    push.l.v local.s\n    push.i.e 2\n    set.i.v eq\n"
             "    bf top2\n" + Text("t") + "    pop.v.v local.i\n    b top\ntop2:\n" + BjIncrement("local.i") +
             "    b top\n" + kBjEnd,
         kError, "unable to convert string \"t\" to int64\nqxn_Script_run (line 0)"},
        // Undefined against a number is ordered, not an error: the loop ends.
        {"a test on an undefined value",
         BjSetLocal("s", 0) + BjSetLocal("i", 0) + BjTopTest("top", "local.i", 10) + BjIncrement("local.i") +
             "    push.l.v local.i\n    push.i.e 3\n    set.i.v eq\n    bf top\n"
             "    push.v builtin.undefined\n    pop.v.v local.i\n    b top\n" + kBjEnd,
         ""},
    };
    for (const Case& c : cases) {
        std::string general = RunCase(c.body, true);
        std::string fast = RunCase(c.body, false);
        EXPECT_GT(specialised, 0) << c.what;
        EXPECT_EQ(fast, general) << c.what;
        if (c.expected == kError) {
            EXPECT_EQ(fast, "kind " + std::to_string(KIND_UNDEFINED) + "\n" + c.error) << c.what;
        } else if (!c.expected.empty()) {
            EXPECT_EQ(fast, c.expected) << c.what;
        }
    }
}

} // namespace
