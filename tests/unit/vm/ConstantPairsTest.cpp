// A small number pushed and made a value at once (push.i.e; conv.i.v) runs
// as one instruction when the code is prepared, and inside a chain of
// pushes as one step of the chain; a branch to the conv alone still
// converts what it finds. Each case runs twice, once as prepared and
// once with every instruction given the general handler of its slot, and
// both runs must end with the same values and print the same messages.
#include <string>

#include "tests/unit/vm/ShortWayTest.h"

namespace {

// a * 100 + b * 10 + c, so that the order of the arguments shows.
const std::string kSum3 =
    "[script sum3 args=3]\n    push.v arg.argument0\n    push.i.e 100\n    mul.i.v\n    push.v arg.argument1\n"
    "    push.i.e 10\n    mul.i.v\n    add.v.v\n    push.v arg.argument2\n    add.v.v\n    ret.v\n\n";

class ConstantPairs : public ShortWayTest {
protected:
    std::string RunCase(const std::string& body, bool plain) override {
        return RunGame(kSum3 + "[script run locals=2]\n" + body + "\n    ret.v\n", plain, IsPush);
    }

    static bool IsPush(const VMBuffer* buffer, int32_t number) {
        uint8_t opcode = vm::OpcodeOf(buffer->ops[number].word);
        return opcode == vm::OP_PUSH || opcode == vm::OP_PUSHI;
    }
};

TEST_F(ConstantPairs, EveryPairEndsAsTheInstructionsOneByOne) {
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"negative, zero and largest numbers, summed as values",
         "    push.i.e -32768\n    conv.i.v\n    push.i.e 0\n    conv.i.v\n    add.v.v\n"
         "    push.i.e 32767\n    conv.i.v\n    add.v.v\n    push.i.e -1\n    conv.i.v\n    add.v.v\n"},
        {"a branch to the conv of a pair with another number on the stack",
         "    push.i.e 7\n    push.i.e 1\n    push.i.e 0\n    set.i.i gt\n    bt convert\n"
         "    popz.i\n    push.i.e 9\nconvert:\n    conv.i.v\n    push.i.e 2\n    conv.i.v\n    mul.v.v\n"},
        {"a pair whose value is stored and read back",
         "    push.i.e 12\n    conv.i.v\n    pop.v.v local.a\n    push.l.v local.a\n    push.i.e 3\n    conv.i.v\n"
         "    sub.v.v\n"},
        {"pairs between pushed locals, passed in a call",
         "    push.i.e 4\n    conv.i.v\n    pop.v.v local.a\n    push.v local.a\n    push.i.e -5\n    conv.i.v\n"
         "    push.v local.a\n    call.i sum3 3\n    push.i.e 7\n    conv.i.v\n    push.i.e 8\n    conv.i.v\n"
         "    push.i.e 9\n    conv.i.v\n    call.i sum3 3\n    add.v.v\n"},
    };
    ExpectSameEnds(cases);
}

// A real constant pushed and made a value at once (push.d; conv.d.v), as
// every real constant passed as a value is, runs the same way.
TEST_F(ConstantPairs, EveryRealConstantPairEndsAsTheInstructionsOneByOne) {
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"fractions, a negative zero and the largest reals, summed and multiplied as values",
         "    push.d 0.1\n    conv.d.v\n    push.d -0\n    conv.d.v\n    add.v.v\n    push.d 1.7976931348623157e308\n"
         "    conv.d.v\n    mul.v.v\n    push.d -2.5e-300\n    conv.d.v\n    add.v.v\n    push.d 0.25\n    conv.d.v\n"
         "    sub.v.v\n"},
        {"a branch to the conv of a pair with another real on the stack",
         "    push.d 7.5\n    push.i.e 1\n    push.i.e 0\n    set.i.i gt\n    bt convert\n"
         "    popz.d\n    push.d 9.25\nconvert:\n    conv.d.v\n    push.d 2.5\n    conv.d.v\n    mul.v.v\n"},
        {"pairs between pushed locals and small numbers, passed to a script and shown by a built-in",
         "    push.d 0.5\n    conv.d.v\n    pop.v.v local.a\n    push.v local.a\n    push.d -5.75\n    conv.d.v\n" +
             Number(3) + "    call.i sum3 3\n    push.d 4.125\n    conv.d.v\n    call.i show_debug_message 1\n"
                         "    popz.v\n    push.d 1e21\n    conv.d.v\n    call.i show_debug_message 1\n    popz.v\n"},
        {"a real value taken as a text's operand, which fails",
         "    push.d 2.5\n    conv.d.v\n" + Text("x") + "    mul.v.v\n"},
    };
    ExpectSameEnds(cases);
}

// A number beyond the short form pushed and made a value at once (push.i;
// conv.i.v), as a script's id handed to script_execute or a large count
// passed is, runs the same way.
TEST_F(ConstantPairs, EveryLongNumberPairEndsAsTheInstructionsOneByOne) {
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"the int32 extremes and numbers just past the short form, summed and multiplied as values",
         "    push.i 2147483647\n    conv.i.v\n    push.i -2147483648\n    conv.i.v\n    add.v.v\n"
         "    push.i 32768\n    conv.i.v\n    mul.v.v\n    push.i -32769\n    conv.i.v\n    add.v.v\n"
         "    push.i 2147483647\n    conv.i.v\n    push.i 2147483647\n    conv.i.v\n    mul.v.v\n    add.v.v\n"},
        {"a branch to the conv of a pair with another number on the stack",
         "    push.i 70000\n    push.i.e 1\n    push.i.e 0\n    set.i.i gt\n    bt convert\n"
         "    popz.i\n    push.i 90000\nconvert:\n    conv.i.v\n    push.i 40000\n    conv.i.v\n    sub.v.v\n"},
        {"a script's id handed to script_execute between pushed pairs",
         "    push.i 50000\n    conv.i.v\n    push.i.e 2\n    conv.i.v\n    push.i 40000\n    conv.i.v\n"
         "    push.i fn:sum3\n    conv.i.v\n    call.i script_execute 4\n"},
        {"a script's id stored in a local, then handed to script_execute",
         "    push.i fn:sum3\n    conv.i.v\n    pop.v.v local.a\n    push.i.e 1\n    conv.i.v\n"
         "    push.i 70000\n    conv.i.v\n    push.i.e 3\n    conv.i.v\n    push.l.v local.a\n"
         "    call.i script_execute 4\n"},
    };
    ExpectSameEnds(cases);
}

} // namespace
