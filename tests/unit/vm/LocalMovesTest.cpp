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
                           "    call.i move 2\n    ret.v\n\n" + kJoin;
        return RunGame(game, plain, IsPushOrPop, "move");
    }

    static bool IsPushOrPop(const VMBuffer* buffer, int32_t number) {
        uint8_t opcode = vm::OpcodeOf(buffer->ops[number].word);
        return opcode == vm::OP_PUSH || opcode == vm::OP_PUSHLOC || opcode == vm::OP_POP;
    }

    static inline const std::string kSplit = "; move\n";
    // join(a, b, c): string(a) + string(b) + string(c), for the pushes of
    // three values.
    static inline const std::string kJoin =
        "[script join args=3]\n" + Text("") +
        "    push.v arg.argument0\n    call.i string 1\n    add.v.v\n"
        "    push.v arg.argument1\n    call.i string 1\n    add.v.v\n"
        "    push.v arg.argument2\n    call.i string 1\n    add.v.v\n    ret.v\n";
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
        {"a local moved onto itself, a number and a text",
         Text("x") + Number(3),
         MoveArgumentOn(0, "a", "a") + MoveArgumentOn(1, "b", "b") + "    push.v arg.argument0\n    pop.v.v local.a\n" +
             Show({"a", "b"})},
        // Texts made as the run goes, whose counts free them.
        {"a text moved from an argument into a local that holds one, then dropped",
         Text("y") + Text("z") + "    add.v.v\n" + Text("x") + Text("w") + "    add.v.v\n",
         MoveArgumentOn(0, "a", "b") + MoveArgumentOn(1, "a", "b") + Number(0) + "    pop.v.v local.a\n" +
             Number(0) + "    pop.v.v local.b\n    push.v arg.argument0\n    push.v arg.argument1\n    add.v.v\n"},
    };
    ExpectSameEnds(cases);
}

// Locals and arguments pushed as they are passed on (join(local, 2,
// argument), each push running the next itself): every kind a push copies
// as it stands, counts or leaves to the general push.
TEST_F(LocalMoves, PushedValuesEndAsTheGeneralPushesEndThem) {
    struct Case {
        const char* what;
        std::string body;
        std::string expected;
        Case(const char* w, const std::string& arguments, const std::string& move, const char* e)
            : what(w), body(arguments + kSplit + move), expected(e) {}
    };
    // local.a = argument0, then join(local.a, 2, argumentN) + join(argumentN,
    // 2, local.a): the local's push and the argument's each run the next.
    auto pushes = [](int argument) {
        std::string pushed = "    push.v arg.argument" + std::to_string(argument) + "\n";
        std::string local = "    push.l.v local.a\n";
        return "    push.v arg.argument0\n    pop.v.v local.a\n" + pushed + Number(2) + local +
               "    call.i join 3\n" + local + Number(2) + pushed + "    call.i join 3\n    add.v.v\n";
    };
    const Case cases[] = {
        {"numbers", Number(2) + Number(1), pushes(1), "122221"},
        {"texts, counted", Text("y") + Text("x"), pushes(1), "x2yy2x"},
        {"undefined", "    push.v builtin.undefined\n    push.v builtin.undefined\n", pushes(1),
         "undefined2undefinedundefined2undefined"},
        {"a struct and a boolean", "    push.v builtin.true\n    call.i @@NewObject@@ 0\n", pushes(1), ""},
        {"an argument not given", Number(1) + Number(2), pushes(3), ""},
        {"a local never set", Number(1) + Number(2),
         "    push.l.v local.c\n" + Number(2) + "    push.v arg.argument0\n    call.i join 3\n", ""},
    };
    for (const Case& c : cases) {
        std::string general = RunCase(c.body, true);
        std::string fast = RunCase(c.body, false);
        EXPECT_GT(specialised, 0) << c.what;
        EXPECT_EQ(fast, general) << c.what;
        if (!c.expected.empty()) {
            EXPECT_EQ(general, c.expected + "\n") << c.what;
        }
    }
}

// Sequences that each run the next at once, in a row: three locals pushed
// one after another for join(a, b, c) (the last argument first: each push
// runs the next push, the last the call), and a = argument0 * 2; b = a + argument1; c = b - argument0
// (each sequence runs the next sequence), then both results joined. Every
// sequence must hand the next its own instruction and the stack top it
// left, and leave the frame at the instruction after that one.
TEST_F(LocalMoves, SequencesRunInARowEndAsTheGeneralHandlersEndThem) {
    struct Case {
        const char* what;
        std::string body;
        const char* expected;
        Case(const char* w, const std::string& arguments, const std::string& move, const char* e)
            : what(w), body(arguments + kSplit + move), expected(e) {}
    };
    const std::string sums =
        "    push.v arg.argument0\n    push.i.e 2\n    mul.i.v\n    pop.v.v local.a\n"
        "    push.v local.a\n    push.v arg.argument1\n    add.v.v\n    pop.v.v local.b\n"
        "    push.v local.b\n    push.v arg.argument0\n    sub.v.v\n    pop.v.v local.c\n";
    const std::string joined = "    push.v local.c\n    push.v local.b\n    push.v local.a\n    call.i join 3\n";
    auto set = [](const char* local, const std::string& value) { return value + "    pop.v.v local." + local + "\n"; };
    const Case cases[] = {
        // 5 * 2 = 10, 10 + 3 = 13, 13 - 5 = 8: "10" "13" "8".
        {"numbers worked out and pushed", Number(3) + Number(5), sums + joined, "10138"},
        // 0 * 2 = 0, 0 + 9 = 9, 9 - 0 = 9.
        {"a zero worked out and pushed", Number(9) + Number(0), sums + joined, "099"},
        {"texts, counted", Number(1) + Number(2),
         set("a", Text("x")) + set("b", Text("yz")) + set("c", Text("")) + joined, "xyz"},
        {"a text between numbers", Number(1) + Number(2),
         set("a", Number(4)) + set("b", Text("q")) + set("c", Number(6)) + joined, "4q6"},
        {"a local never set, in the middle", Number(1) + Number(2),
         set("a", Number(4)) + set("c", Number(6)) + joined, ""},
    };
    for (const Case& c : cases) {
        std::string general = RunCase(c.body, true);
        std::string fast = RunCase(c.body, false);
        EXPECT_GT(specialised, 0) << c.what;
        EXPECT_EQ(fast, general) << c.what;
        if (c.expected[0] != '\0') {
            EXPECT_EQ(general, std::string(c.expected) + "\n") << c.what;
        }
    }
}

} // namespace
