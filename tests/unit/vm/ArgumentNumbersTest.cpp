// An argument read by a fused sequence is found by the number preparation
// gave its push: every argument from argument0 to argument15 in each place a
// sequence reads one (its first operand, its second, nested, added into a
// local, moved into a local, pushed in a chain), an argument past the count given, and one that
// is not a number. Each case runs as prepared and with the general handlers,
// which must end alike, and ends with the value the language gives.
#include <string>
#include <vector>

#include "Files/Variable/Variable_BuiltIn.h"
#include "tests/unit/vm/ShortWayTest.h"

namespace {

class ArgumentNumbers : public ShortWayTest {
protected:
    // A case is the caller's code (its pushes and the call of read), kSplit,
    // then the code of read.
    std::string RunCase(const std::string& text, bool plain) override {
        size_t split = text.find(kSplit);
        std::string game = "[script read args=" + std::to_string(declared) + " locals=2]\n" + text.substr(split + kSplit.size()) +
                           "    ret.v\n\n[script run]\n" + text.substr(0, split) + "    ret.v\n\n" + kPair;
        return RunGame(game, plain, IsArgumentPush, "read");
    }

    static bool IsArgumentPush(const VMBuffer* buffer, int32_t number) {
        uint32_t word = buffer->ops[number].word;
        return vm::OpcodeOf(word) == vm::OP_PUSH && vm::Low16Of(word) == vm::SCOPE_ARGUMENT;
    }

    // The arguments read declares.
    int declared = 16;

    static inline const std::string kSplit = "; read\n";
    // pair(a, b) = a * 10 + b.
    static inline const std::string kPair =
        "[script pair args=2]\n    push.v arg.argument0\n    push.i.e 10\n    mul.i.v\n"
        "    push.v arg.argument1\n    add.v.v\n    ret.v\n";
};

// read(1, 11, 21, ...): the `count` arguments, argumentN = 10 * N + 1 (the
// last pushed first).
std::string CallWith(int count) {
    std::string code;
    for (int n = count - 1; n >= 0; --n) code += Number(10 * n + 1);
    return code + "    call.i read " + std::to_string(count) + "\n";
}

std::string Arg(int n) { return "    push.v arg.argument" + std::to_string(n) + "\n"; }

TEST_F(ArgumentNumbers, EachArgumentIsReadWhereverASequenceReadsIt) {
    std::vector<CaseWithEnd> cases;
    for (int n = 0; n < 16; ++n) {
        const int m = 15 - n;
        const double value = 10 * n + 1, other = 10 * m + 1;
        const std::string call = CallWith(16) + kSplit;
        cases.push_back({"first operand", call + Arg(n) + "    push.i.e 1\n    add.i.v\n", ShownNumber(value + 1)});
        cases.push_back({"second operand",
                         call + "    push.i.e 7\n    pop.v.i local.a\n    push.l.v local.a\n" + Arg(n) + "    sub.v.v\n",
                         ShownNumber(7 - value)});
        cases.push_back({"nested", call + Arg(n) + Arg(m) + "    push.i.e 2\n    mul.i.v\n    add.v.v\n",
                         ShownNumber(value + 2 * other)});
        cases.push_back({"nested, third", call + Arg(n) + Arg(m) + Arg(n) + "    mul.v.v\n    add.v.v\n",
                         ShownNumber(value + other * value)});
        // a = 0; do a = a + argumentN until a >= 200: the least multiple of
        // the argument from 200 up.
        const int step = 10 * n + 1;
        cases.push_back({"added into a local in a loop",
                         call + "    push.i.e 0\n    pop.v.i local.a\nloop:\n    push.l.v local.a\n" + Arg(n) +
                             "    add.v.v\n    pop.v.v local.a\n    push.l.v local.a\n    push.i 200\n    set.i.v lt\n"
                             "    bt loop\n    push.l.v local.a\n",
                         ShownNumber((200 + step - 1) / step * step)});
        cases.push_back({"moved into a local", call + Arg(n) + "    pop.v.v local.b\n    push.l.v local.b\n",
                         ShownNumber(value)});
        // pair(3, argumentN): the argument's push runs the constant's.
        cases.push_back({"pushed in a chain", call + Arg(n) + Number(3) + "    call.i pair 2\n",
                         ShownNumber(30 + value)});
    }
    for (const CaseWithEnd& c : cases) {
        std::string general = RunCase(c.body, true);
        std::string fast = RunCase(c.body, false);
        EXPECT_GT(specialised, 0) << c.what << "\n" << c.body;
        EXPECT_EQ(fast, general) << c.what << "\n" << c.body;
        EXPECT_EQ(general, c.expected) << c.what << "\n" << c.body;
    }
}

// Arguments the call does not give, one that is not a number, and the
// indexed form, which reads the same arguments by the general push.
TEST_F(ArgumentNumbers, ArgumentsNotGivenOrNotNumbersEndAsTheGeneralPushEndsThem) {
    struct Case {
        CaseWithEnd c;
        int declared = 16;
    };
    const std::string past = "    push.i.e 7\n    pop.v.i local.a\n    push.l.v local.a\n";
    const Case cases[] = {
        // Given as many as declared, the next reads as undefined (adding to
        // it is an error); given fewer, those not given are undefined.
        {{"an argument past the count, pushed", CallWith(2) + kSplit + Arg(2) + "    push.i.e 1\n    add.i.v\n", ""}, 2},
        {{"an argument past the count, moved", CallWith(2) + kSplit + Arg(2) + "    pop.v.v local.b\n    push.l.v local.b\n",
          ""},
         2},
        {{"an argument past the count, second", CallWith(1) + kSplit + past + Arg(1) + "    add.v.v\n", ""}, 1},
        {{"an argument not given, pushed", CallWith(2) + kSplit + Arg(2) + "    push.i.e 1\n    add.i.v\n", ""}},
        {{"an argument not given, moved", CallWith(2) + kSplit + Arg(5) + "    pop.v.v local.b\n    push.l.v local.b\n",
          ""}},
        {{"an argument not given, second", CallWith(1) + kSplit + past + Arg(1) + "    add.v.v\n", ""}},
        {{"the last argument given", CallWith(3) + kSplit + Arg(2) + "    push.i.e 1\n    add.i.v\n", ShownNumber(22)}, 3},
        {{"a text added to", Text("x") + "    call.i read 1\n" + kSplit + Arg(0) + "    push.i.e 1\n    add.i.v\n", ""}},
        {{"a text moved", Text("x") + "    call.i read 1\n" + kSplit + Arg(0) + "    pop.v.v local.b\n    push.l.v local.b\n",
          "x\n"}},
        {{"a text in a nested sum",
          Number(2) + Text("x") + "    call.i read 2\n" + kSplit + Arg(1) + Arg(0) + "    push.i.e 2\n    mul.i.v\n    add.v.v\n",
          ""}},
        {{"argument[3]", CallWith(16) + kSplit + "    push.i.e 3\n    push.v arg.argument[]\n" + Arg(1) + "    add.v.v\n",
          ShownNumber(31 + 11)}},
    };
    for (const auto& [c, count] : cases) {
        declared = count;
        std::string general = RunCase(c.body, true);
        std::string fast = RunCase(c.body, false);
        EXPECT_EQ(fast, general) << c.what;
        EXPECT_EQ(general.find("load failed"), std::string::npos) << c.what << "\n" << general;
        if (!c.expected.empty()) {
            EXPECT_EQ(general, c.expected) << c.what;
        }
    }
}

// The ids of the arguments follow the instance built-ins, so code prepared
// while they were registered reads other arguments once they are freed, as
// the general push does: argument0's id then names argument 93, past the 16
// read is given, which reads as undefined, and undefined + 1 is an error. A
// test may do this; a game registers them before it prepares any code.
TEST_F(ArgumentNumbers, CodePreparedBeforeTheBuiltInsChangeReadsTheArgumentsTheyNowName) {
    const std::string game = "[script read args=16]\n" + Arg(0) + "    push.i.e 1\n    add.i.v\n    ret.v\n\n"
                             "[script run]\n" + CallWith(16) + "    ret.v\n";
    for (bool plain : {true, false}) {
        ASSERT_TRUE(Load(game));
        VMBuffer* buffer = Script_Get(Script_FindIdByName("read") - 100000)->GetCode()->codeBuffer;
        buffer->Prepare();
        if (plain) {
            for (int32_t i = 0; i < buffer->instructionCount; ++i) {
                buffer->ops[i].handler = buffer->unfused[i] = GeneralHandler(buffer->ops[i].word);
            }
        }
        const int32_t registered = g_BuiltinInstanceVariableCount;
        Variable_BuiltIn_Free();
        RValue result;
        RValue_InitUndefined(&result);
        bool thrown = false;
        try {
            Script_Run(Script_FindIdByName("run"), nullptr, nullptr, 0, &result, nullptr);
        } catch (const ZZQXNException&) {
            thrown = true;
        }
        Variable_BuiltIn_Init();
        EXPECT_EQ(g_BuiltinInstanceVariableCount, registered);
        EXPECT_TRUE(thrown) << (plain ? "general" : "prepared") << " run ended with kind " << RValue_Kind(&result);
        RValue_Free(&result);
    }
}

// The numbers move with the built-ins' count from what preparation read,
// never from the code's words again: a prepared form may outlive its words
// (a game's image is freed before its last prepared code), and a word
// written over the code later does not change what prepared code does. The
// push of argument3 is made to name argument0 in the words after preparation;
// the built-ins freed and registered again, the prepared read still gives
// argument3 (31) + 1.
TEST_F(ArgumentNumbers, NumbersMoveWithTheBuiltInsWithoutReadingTheWordsAgain) {
    const std::string game = "[script read args=16]\n" + Arg(3) + "    push.i.e 1\n    add.i.v\n    ret.v\n\n"
                             "[script run]\n" + CallWith(16) + "    ret.v\n";
    ASSERT_TRUE(Load(game));
    VMBuffer* buffer = Script_Get(Script_FindIdByName("read") - 100000)->GetCode()->codeBuffer;
    buffer->Prepare();
    ASSERT_NE(buffer->ops, nullptr);
    auto* reference = const_cast<uint32_t*>(buffer->ops[0].extra);
    const uint32_t id = *reference & vm::VARREF_ID_MASK;
    *reference = (*reference & ~vm::VARREF_ID_MASK) | (id - 3);
    const int32_t registered = g_BuiltinInstanceVariableCount;
    Variable_BuiltIn_Free();
    Variable_BuiltIn_Init();
    ASSERT_EQ(g_BuiltinInstanceVariableCount, registered);
    RValue result;
    RValue_InitUndefined(&result);
    Script_Run(Script_FindIdByName("run"), nullptr, nullptr, 0, &result, nullptr);
    EXPECT_TRUE(RValue_IsNumber(&result));
    EXPECT_EQ(result.real, 32.0);
    RValue_Free(&result);
    *reference = (*reference & ~vm::VARREF_ID_MASK) | id;
}

} // namespace
