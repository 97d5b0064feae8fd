// A small number pushed and made a value at once (push.i.e; conv.i.v) runs
// as one instruction when the code is prepared; a branch to the conv alone
// still converts what it finds. Each case runs twice, once as prepared and
// once with every instruction given the general handler of its slot, and
// both runs must end with the same values and print the same messages.
#include <string>

#include "tests/unit/vm/ShortWayTest.h"

namespace {

class ConstantPairs : public ShortWayTest {
protected:
    std::string RunCase(const std::string& body, bool plain) override {
        return RunGame("[script run locals=2]\n" + body + "\n    ret.v\n", plain, IsPush);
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
    };
    ExpectSameEnds(cases);
}

} // namespace
