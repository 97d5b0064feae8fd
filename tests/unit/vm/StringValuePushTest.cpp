// A string constant pushed as a value (push.s, then conv.s.v) runs as one
// handler when code is prepared, and struct literals push their names so.
// Each case runs twice, once as prepared and once with every instruction
// given the general handler of its slot, and both runs must end with the
// same values and print the same messages: literals in loops whose names
// repeat or differ per site, a name given twice, a value whose code throws
// after names were pushed, names that are no strings or no constants, an
// unpaired argument, and a branch to the conversion from a push elsewhere.
#include <string>

#include "tests/unit/vm/ShortWayTest.h"
#include "tests/unit/vm/TryHook.h"

namespace {

class StringValuePush : public ShortWayTest {
protected:
    std::string RunCase(const std::string& body, bool plain) override {
        return RunGame("[script run locals=8]\n" + body + "\n    ret.v\n", plain, IsJoinedPush);
    }

    // A push.s whose prepared handler runs more than the push.
    static bool IsJoinedPush(const VMBuffer* buffer, int32_t number) {
        uint32_t word = buffer->ops[number].word;
        return vm::OpcodeOf(word) == vm::OP_PUSH && vm::Type1Of(word) == vm::TYPE_STRING &&
               buffer->ops[number].handler != buffer->unfused[number];
    }
};

const std::string kCatchAtFour = std::string(kShowCaughtAtFour) + kTryCatchAtFour;

// local.i counts from 0 while the body runs, `times` times.
std::string Loop(const std::string& body, int times) {
    return "    push.i.e 0\n    pop.v.i local.i\nagain:\n" + body +
           "    push.l.v local.i\n    push.i.e 1\n    add.i.v\n    pop.v.v local.i\n"
           "    push.l.v local.i\n    push.i " + std::to_string(times) + "\n    set.i.v lt\n    bt again\n";
}

// local.s = 0.
const char* const kZeroSum = "    push.i.e 0\n    pop.v.i local.s\n";
// local.s += the value the code `f` pushes.
std::string AddToSum(const std::string& f) { return "    push.l.v local.s\n" + f + "    add.v.v\n    pop.v.v local.s\n"; }

TEST_F(StringValuePush, EveryPushEndsAsTheGeneralHandlersEndIt) {
    const CaseWithEnd cases[] = {
        {"a literal of three made in a loop: s += o.b, b = i",
         kZeroSum + Loop(Number(2) + Text("c") + "    push.l.v local.i\n" + Text("b") + Number(1) + Text("a") +
                             "    call.i @@NewObject@@ 6\n    pop.v.v local.o\n" + AddToSum(MemberOfO("b")),
                         4) +
             "    push.l.v local.s\n",
         ShownNumber(0 + 1 + 2 + 3)},
        {"two sites naming different members in one loop: s += o.a + p.b",
         kZeroSum + Loop("    push.l.v local.i\n" + Text("a") + "    call.i @@NewObject@@ 2\n    pop.v.v local.o\n" +
                             Number(5) + Text("b") + "    call.i @@NewObject@@ 2\n    pop.v.v local.p\n" +
                             AddToSum(MemberOfO("a")) + AddToSum("    push.l.v local.p\n    push.v stacktop.b\n"),
                         3) +
             "    push.l.v local.s\n",
         ShownNumber((0 + 5) + (1 + 5) + (2 + 5))},
        {"a name given twice keeps its last value: {a: 1, b: 2, a: 3}, a * 10 + b",
         Number(3) + Text("a") + Number(2) + Text("b") + Number(1) + Text("a") +
             "    call.i @@NewObject@@ 6\n    pop.v.v local.o\n" + MemberOfO("a") + Number(10) + "    mul.v.v\n" +
             MemberOfO("b") + "    add.v.v\n",
         ShownNumber(32)},
        {"an unpaired last argument is left out: {a: 4} and a lone name",
         Text("z") + Number(4) + Text("a") + "    call.i @@NewObject@@ 3\n    pop.v.v local.o\n" + MemberOfO("a"),
         ShownNumber(4)},
        {"a name held in a local, not pushed as a constant",
         Text("k") + "    pop.v.v local.k\n" + Number(9) + "    push.l.v local.k\n    call.i @@NewObject@@ 2\n" +
             "    pop.v.v local.o\n" + MemberOfO("k"),
         ShownNumber(9)},
        {"a name that is a number", Number(1) + Number(7) + "    call.i @@NewObject@@ 2\n    pop.v.v local.o\n" +
                                        Text("done"),
         ""},
        {"a value whose code throws after a name was pushed, caught: the names left on the stack are let go of",
         std::string(kCatchAtFour) + Number(1) + Text("b") + Text("boom") + "    call.i @@throw@@ 1\n" + Text("a") +
             "    call.i @@NewObject@@ 4\n    pop.v.v local.o\n" + Text("not reached"),
         "caught\nboom\n"},
        {"a text printed, then returned", Text("shown") + "    call.i show_debug_message 1\n    popz.v\n" + Text("kept"),
         "kept\nshown\n"},
        {"a branch to the conversion from another push: the texts of two rounds joined",
         Text("") + "    pop.v.v local.t\n" +
             Loop("    push.l.v local.i\n    push.i.e 0\n    set.i.v eq\n    bt first\n    push.s \"y\"\n    b mid\n"
                  "first:\n    push.s \"x\"\nmid:\n    conv.s.v\n    push.l.v local.t\n    add.v.v\n"
                  "    pop.v.v local.t\n",
                  2) +
             "    push.l.v local.t\n",
         "yx\n"},
    };
    ExpectSameEnds(cases);
    for (const CaseWithEnd& c : cases) {
        if (c.expected.empty()) continue;
        EXPECT_EQ(RunCase(c.body, false), c.expected) << c.what;
    }
}

} // namespace
