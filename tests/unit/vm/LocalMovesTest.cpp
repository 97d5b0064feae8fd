// A local's or an argument's value stored into a local takes one short way
// when the code is prepared: a set value that owns nothing over one that
// owns nothing. Each case runs twice, once as prepared and once with every
// instruction given the general handler of its slot, and both runs must end
// with the same values and print the same messages: texts, structs and
// arrays moved or moved over, undefined values, arguments not given and
// locals never set.
#include <string>

#include "tests/unit/vm/ShortWayTest.h"

namespace {

class LocalMoves : public ShortWayTest {
protected:
    // A case is the code that pushes the arguments of move(a, b)
    // (argument1 first), kSplit, then the code of move.
    std::string RunCase(const std::string& text, bool plain) override {
        size_t split = text.find(kSplit);
        std::string game = "[script move args=2 locals=4]\n" + text.substr(split + kSplit.size()) +
                           "\n    ret.v\n\n[script run locals=2]\n" + text.substr(0, split) +
                           "    call.i move 2\n    ret.v\n";
        return RunGame(game, plain, IsPushOrPop, "move");
    }

    static bool IsPushOrPop(const VMBuffer* buffer, int32_t number) {
        uint8_t opcode = vm::OpcodeOf(buffer->ops[number].word);
        return opcode == vm::OP_PUSH || opcode == vm::OP_PUSHLOC || opcode == vm::OP_POP;
    }

    static inline const std::string kSplit = "; move\n";
};

// local.NAME = argumentN, then local.other = local.NAME.
std::string MoveArgumentOn(int argument, const char* name, const char* other) {
    return "    push.v arg.argument" + std::to_string(argument) + "\n    pop.v.v local." + name +
           "\n    push.l.v local." + name + "\n    pop.v.v local." + other + "\n";
}

// string(local.a) + string(local.b) + ... for every local named.
std::string Show(std::initializer_list<const char*> locals) {
    std::string code = Text("");
    for (const char* local : locals) code += std::string("    push.l.v local.") + local + "\n    call.i string 1\n    add.v.v\n";
    return code;
}

TEST_F(LocalMoves, EveryValueEndsAsTheGeneralStoresEndIt) {
    struct Case {
        const char* what;
        std::string body;
        Case(const char* w, const std::string& arguments, const std::string& move)
            : what(w), body(arguments + kSplit + move) {}
    };
    const Case cases[] = {
        {"numbers moved over numbers and over texts", Number(2) + Number(1),
         Text("t") + "    pop.v.v local.d\n" + MoveArgumentOn(0, "a", "b") + MoveArgumentOn(1, "c", "d") +
             MoveArgumentOn(0, "c", "d") + Show({"a", "b", "c", "d"})},
        {"texts moved, over numbers and over texts", Text("y") + Text("x"),
         Number(5) + "    pop.v.v local.b\n" + MoveArgumentOn(0, "a", "b") + MoveArgumentOn(1, "a", "b") +
             Show({"a", "b"})},
        {"a struct and an array moved", "    push.i.e 9\n    conv.i.v\n    push.i.e 1\n    pop.v.v local.a[]\n"
                                        "    push.l.v local.a\n    call.i @@NewObject@@ 0\n",
         MoveArgumentOn(0, "a", "b") + MoveArgumentOn(1, "c", "d") + MoveArgumentOn(0, "c", "a") + Show({"a", "b", "c", "d"})},
        {"undefined moved", "    push.v builtin.undefined\n    push.v builtin.undefined\n",
         MoveArgumentOn(0, "a", "b") + Show({"a", "b"})},
        // Each error ends its run: one to a case.
        {"an argument not given", Number(1) + Number(2),
         "    push.v arg.argument3\n    pop.v.v local.a\n" + Show({"a"})},
        {"a local never set", Number(1) + Number(2), "    push.l.v local.c\n    pop.v.v local.a\n" + Show({"a"})},
    };
    ExpectSameEnds(cases);
}

} // namespace
