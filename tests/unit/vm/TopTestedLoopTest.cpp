// Loops tested at the top (while (x < n) { ...; x += 1 }): the step's jump
// back lands on the test, which prepared code runs with the step. Each case
// runs twice, once as prepared and once with every instruction given the
// general handler of its slot; both runs must end with the same values and
// messages, and with the value the loop's rounds give.
#include <string>

#include "tests/unit/vm/ShortWayTest.h"

namespace {

class TopTestedLoops : public ShortWayTest {
protected:
    // The instructions counted are the steps: those four before a jump.
    std::string RunCase(const std::string& game, bool plain) override {
        return RunGame(game, plain, [](const VMBuffer* buffer, int32_t number) {
            return number + 4 < buffer->instructionCount && vm::OpcodeOf(buffer->ops[number + 4].word) == vm::OP_B;
        });
    }
};

// local.NAME = the code that pushes a value.
std::string TlSet(const char* name, const std::string& value) { return value + "    pop.v.v local." + name + "\n"; }
// local.s = local.s + VALUE.
std::string TlAddToS(const std::string& value) {
    return "    push.l.v local.s\n" + value + "    add.v.v\n    pop.v.v local.s\n";
}
// local.NAME = local.NAME op CONSTANT, the constant pushed by `constant`.
std::string TlStep(const char* name, const std::string& constant, const char* op) {
    return std::string("    push.l.v local.") + name + "\n" + constant + "    " + op + "\n    pop.v.v local." + name +
           "\n";
}
const std::string kTlUp = TlStep("x", "    push.i.e 1\n", "add.i.v");
// The test of local.NAME (pushed by `push`) against CONSTANT by `set`.
std::string TlTest(const char* name, const std::string& constant, const char* set, const char* push = "push.l.v") {
    return std::string("    ") + push + " local." + name + "\n" + constant + "    " + set + "\n";
}
// LABEL_top: TEST; BRANCH LABEL_done; BODY; STEP; b LABEL_top; LABEL_done:
std::string TlLoop(const char* label, const std::string& test, const char* branch, const std::string& body,
                   const std::string& step) {
    const std::string l = label;
    return l + "_top:\n" + test + "    " + branch + " " + l + "_done\n" + body + step + "    b " + l + "_top\n" + l +
           "_done:\n";
}
// s = 0; x = START; the loop over x; return s.
std::string TlRun(int start, const std::string& test, const char* branch, const std::string& body,
                  const std::string& step = kTlUp) {
    return "[script run locals=4]\n" + TlSet("s", Number(0)) + TlSet("x", Number(start)) +
           TlLoop("a", test, branch, body, step) + "    push.l.v local.s\n    ret.v\n";
}
const std::string kTlSumX = TlAddToS("    push.l.v local.x\n");

TEST_F(TopTestedLoops, EndAsTheirRoundsAndTheGeneralHandlersEndThem) {
    const std::string inner = TlSet("y", Number(0)) + TlLoop("inner", TlTest("y", "    push.i.e 4\n", "set.i.v lt"), "bf",
                                                             TlAddToS(Number(1)), TlStep("y", "    push.i.e 1\n", "add.i.v"));
    const CaseWithEnd cases[] = {
        // 0 + 1 + ... + 9.
        {"up to a short constant", TlRun(0, TlTest("x", "    push.i.e 10\n", "set.i.v lt"), "bf", kTlSumX),
         ShownNumber(45)},
        // 100,000 rounds, the test's local read by the generic push.
        {"up to a long constant by the generic push",
         TlRun(0, TlTest("x", "    push.i 100000\n", "set.i.v lt", "push.v"), "bf", TlAddToS(Number(1))),
         ShownNumber(100000)},
        // 10 + 9 + ... + 1.
        {"down while above zero",
         TlRun(10, TlTest("x", "    push.i.e 0\n", "set.i.v gt"), "bf", kTlSumX,
               TlStep("x", "    push.i.e 1\n", "sub.i.v")),
         ShownNumber(55)},
        // x = 0, 2, 4, 6, 8.
        {"by twos while at most nine",
         TlRun(0, TlTest("x", "    push.i.e 9\n", "set.i.v le"), "bf", TlAddToS(Number(1)),
               TlStep("x", "    push.i.e 2\n", "add.i.v")),
         ShownNumber(5)},
        // Ten steps of 0.1 leave 0.9999999999999999, which compares equal
        // to 1 within the comparisons' epsilon: ten rounds, not eleven.
        {"by a real step to a real limit",
         TlRun(0, TlTest("x", "    push.d 1.0\n", "set.d.v lt"), "bf", TlAddToS(Number(1)),
               TlStep("x", "    push.d 0.1\n", "add.d.v")),
         ShownNumber(10)},
        // Seven rounds of s + 2.
        {"while not equal", TlRun(0, TlTest("x", "    push.i.e 7\n", "set.i.v ne"), "bf", TlAddToS(Number(2))),
         ShownNumber(14)},
        // Left by bt once x >= 4: four rounds of s + 3.
        {"left by a branch when true", TlRun(0, TlTest("x", "    push.i.e 4\n", "set.i.v ge"), "bt", TlAddToS(Number(3))),
         ShownNumber(12)},
        // Three rounds of an outer loop, each running four of an inner one.
        {"one inside another", TlRun(0, TlTest("x", "    push.i.e 3\n", "set.i.v lt"), "bf", inner), ShownNumber(12)},
        // The body sets x past the limit in its first round: one round.
        {"a body that moves the local past the limit",
         TlRun(0, TlTest("x", "    push.i.e 10\n", "set.i.v lt"), "bf", TlAddToS(Number(1)) + TlSet("x", Number(20))),
         ShownNumber(1)},
    };
    ExpectEachEndsAsExpectedAndAsTheGeneralHandlersEndIt(cases);
}

// A step over a local that is no number runs its instructions one by one:
// the add's own error stops the script, with no value returned, in either
// run.
TEST_F(TopTestedLoops, AStepOverAValueThatIsNoNumberStopsAsTheGeneralHandlersStop) {
    const std::string game = TlRun(0, TlTest("x", "    push.i.e 10\n", "set.i.v lt"), "bf",
                                   TlAddToS(Number(1)) + TlSet("x", Text("ten")));
    std::string general = RunCase(game, true);
    std::string fast = RunCase(game, false);
    EXPECT_EQ(fast, general);
    EXPECT_EQ(fast, "kind " + std::to_string(KIND_UNDEFINED) + "\nDoAdd :: Execution Error");
}

} // namespace
