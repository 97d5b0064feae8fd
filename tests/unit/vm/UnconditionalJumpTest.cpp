// An unconditional jump lands where its offset leads: on an instruction of
// the code (forward, back onto a loop's test, onto another jump, in a
// caller and in the script it calls), on the end of the code (which ends
// the script), or on no instruction (into an instruction's extra data, past
// the end, before the start), which is an error. Each case runs twice, once
// as prepared and once with every instruction given the general handler of
// its slot, and both runs must end with the same values and print the same
// messages.
#include <string>

#include "tests/unit/vm/ShortWayTest.h"

namespace {

class JumpTargets : public ShortWayTest {
protected:
    // A case's game: its `run`, then its `inner` (which every game has, so
    // that both scripts can be given the general handlers).
    std::string RunCase(const std::string& game, bool plain) override {
        const char* const tried[] = {"run", "inner"};
        return RunGame(game, plain, IsJump, std::span<const char* const>(tried));
    }

    static bool IsJump(const VMBuffer* buffer, int32_t number) {
        return vm::OpcodeOf(buffer->ops[number].word) == vm::OP_B;
    }

};

// local.NAME = n (as a number value).
std::string JtSet(const char* name, int n) { return Number(n) + "    pop.v.v local." + name + "\n"; }
// local.s = local.s + VALUE, for the code that pushes VALUE.
std::string JtAddToS(const std::string& value) {
    return "    push.l.v local.s\n" + value + "    add.v.v\n    pop.v.v local.s\n";
}
const std::string kJtIncrementI = "    push.l.v local.i\n    push.i.e 1\n    add.i.v\n    pop.v.v local.i\n";
// while (i < limit) { BODY; i++ } from i = 0, tested at the top (the label
// `top`) by a compare-and-branch that preparation fuses, left at `done`.
std::string JtLoop(int limit, const std::string& body) {
    return JtSet("i", 0) + "top:\n    push.l.v local.i\n    push.i " + std::to_string(limit) +
           "\n    set.i.v lt\n    bf done\n" + body + kJtIncrementI + "    b top\ndone:\n";
}
const std::string kJtReturnS = "    push.l.v local.s\n    ret.v\n";
// The inner script of a case that does not call it.
const std::string kJtNoInner = "[script inner]\n" + Number(0) + "    ret.v\n";

// The error of a jump to byte `target`, which is no instruction: the code
// stops there, with no value returned.
std::string OutsideTheCode(int target) {
    return "DoBranch :: Execution Error - branch target " + std::to_string(target) + " is outside the code";
}

TEST_F(JumpTargets, JumpsEndAsTheGeneralHandlersEndThem) {
    const std::string undefined = "kind " + std::to_string(KIND_UNDEFINED) + "\n";
    const CaseWithEnd cases[] = {
        // s = 1; the jump skips s = 2.
        {"forward onto an instruction",
         "[script run locals=4]\n" + JtSet("s", 1) + "    b skip\n" + JtSet("s", 2) + "skip:\n" + kJtReturnS + kJtNoInner,
         ShownNumber(1)},
        // 0 + 1 + ... + 999, the jump running the test itself each round.
        {"back onto a loop's test",
         "[script run locals=4]\n" + JtSet("s", 0) + JtLoop(1000, JtAddToS("    push.l.v local.i\n")) + kJtReturnS +
             kJtNoInner,
         ShownNumber(499500)},
        // Two jumps in a row, each over code that would change s.
        {"onto another jump",
         "[script run locals=4]\n" + JtSet("s", 3) + "    b first\n" + JtSet("s", 4) + "first:\n    b second\n" +
             JtSet("s", 5) + "second:\n" + kJtReturnS + kJtNoInner,
         ShownNumber(3)},
        // Ten rounds, each adding what inner's own loop of three rounds
        // counted: 10 * 3. The caller's jump runs after each return.
        {"in a loop that calls a script with a loop of its own",
         "[script run locals=4]\n" + JtSet("s", 0) +
             JtLoop(10, JtAddToS("    call.i inner 0\n")) + kJtReturnS +
             "[script inner locals=4]\n" + JtSet("s", 0) + JtLoop(3, JtAddToS(Number(1))) + kJtReturnS,
         ShownNumber(30)},
        // inner sets self.x to 5 and jumps over x = 9 to its end, which
        // returns to run.
        {"to the end of a called script",
         "[script run locals=4]\n    call.i inner 0\n    popz.v\n    push.v self.x\n    ret.v\n"
         "[script inner]\n" + Number(5) + "    pop.v.v self.x\n    b end\n" + Number(9) + "    pop.v.v self.x\nend:\n",
         ShownNumber(5)},
        // The end of run's code ends it with no value returned.
        {"to the end of the script that runs",
         "[script run locals=4]\n" + JtSet("s", 1) + "    b end\n" + kJtReturnS + "end:\n" + kJtNoInner, undefined},
        // push.i 30000000 takes words 0 and 1, conv.i.v word 2, popz.v
        // word 3; the jump at word 4 goes 3 words back, to byte 4: the
        // push's extra data.
        {"into an instruction's extra data",
         "[script run locals=4]\n    push.i 30000000\n    conv.i.v\n    popz.v\n    b *-3\n" + kJtReturnS + kJtNoInner,
         undefined + OutsideTheCode(4)},
        // The jump at word 0 goes 16 words on, to byte 64 of the code's 16.
        {"past the end", "[script run locals=4]\n    b *16\n" + kJtReturnS + kJtNoInner, undefined + OutsideTheCode(64)},
        // The jump at word 0 goes 1 word back, to byte -4.
        {"before the start", "[script run locals=4]\n    b *-1\n" + kJtReturnS + kJtNoInner,
         undefined + OutsideTheCode(-4)},
    };
    ExpectEachEndsAsExpectedAndAsTheGeneralHandlersEndIt(cases);
}


// A fused compare-and-branch and a return run the instruction they go on
// to themselves, the end of the code among them, which ends its script as
// the loop would.
class EndOfTheCode : public JumpTargets {
protected:
    std::string RunCase(const std::string& game, bool plain) override {
        const char* const tried[] = {"run", "inner"};
        return RunGame(game, plain, [](const VMBuffer*, int32_t) { return true; },
                       std::span<const char* const>(tried));
    }
};

TEST_F(EndOfTheCode, ReachedFromTheInstructionBeforeEndsAsTheGeneralHandlersEndIt) {
    const std::string undefined = "kind " + std::to_string(KIND_UNDEFINED) + "\n";
    const CaseWithEnd cases[] = {
        // s = 1 < 2: the branch to run's end is taken, which ends it with
        // no value returned.
        {"a compare-and-branch to the end of the script that runs",
         "[script run locals=4]\n" + JtSet("s", 1) + "    push.l.v local.s\n    push.i.e 2\n    set.i.v lt\n"
         "    bt end\n" + kJtReturnS + "end:\n" + kJtNoInner,
         undefined},
        // inner: self.x = x = 5; 5 < 9 jumps over self.x = 9 to its end,
        // which returns to run.
        {"a compare-and-branch to the end of a called script",
         "[script run locals=4]\n    call.i inner 0\n    popz.v\n    push.v self.x\n    ret.v\n"
         "[script inner locals=1]\n" + JtSet("x", 5) + "    push.l.v local.x\n    pop.v.v self.x\n"
         "    push.l.v local.x\n    push.i.e 9\n    set.i.v lt\n    bt end\n" + Number(9) + "    pop.v.v self.x\nend:\n",
         ShownNumber(5)},
        // inner's last instruction calls leaf (7): its return lands on
        // inner's end, which gives run 0; run returns 0 + 1.
        {"a call as the last instruction of a called script",
         "[script run locals=4]\n    call.i inner 0\n    push.i.e 1\n    add.i.v\n    ret.v\n"
         "[script inner]\n    call.i leaf 0\n[script leaf]\n" + Number(7) + "    ret.v\n",
         ShownNumber(1)},
        // run's last instruction calls inner, which sets self.x to 6 and
        // returns to run's end: no value returned.
        {"a call as the last instruction of the script that runs",
         "[script run locals=4]\n    call.i inner 0\n[script inner]\n" + Number(6) + "    pop.v.v self.x\n" +
             Number(0) + "    ret.v\n",
         undefined},
    };
    ExpectEachEndsAsExpectedAndAsTheGeneralHandlersEndIt(cases);
}

} // namespace
