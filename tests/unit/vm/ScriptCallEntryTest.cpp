// A direct script call (call.i) enters its callee and the callee's `ret`
// returns to the caller on short ways that call nothing, where every other
// call and return is the general one's. Each case runs twice, once as
// prepared and once with every instruction of every script given the general
// handler of its slot, and both runs must end with the same values and print
// the same messages: arguments below, at and above the declared count, the
// `argument` variables, calls in a call's arguments, recursion to the bound
// of depth and past it, a throw caught by the caller, `exit` in the callee,
// and callees that return a text or a struct.
#include <string>
#include <vector>

#include "Files/Code/SharedString.h"
#include "tests/unit/vm/ShortWayTest.h"
#include "tests/unit/vm/TryHook.h"

namespace {

// three(a, b, c) = argument_count * 1000 + a * 100 + b * 10 + c.
// count(a, b) = argument_count; third(a, b) = argument[2] (beyond the two
//   declared); second(a, b) = argument[1], read by index.
// twice(x) = x + x; add3(a, b, c) = a + b + c.
// down(n) = n <= 0 ? 0 : 1 + down(n - 1).
// raise(n) throws the text "boom" when n is 1 and returns n otherwise.
// leave() ends itself by `exit`; word(n) = string(n) + "w";
// pair(a, b) = {a: a, b: b}; echo(v) = v; seven() returns 7 as an integer
// item (ret.i); hold(n) keeps global.g in its local k and returns 0.
// dive() calls itself as its first instruction, without end.
const char* const kCallees = R"(
[script dive]
    call.i dive 0
    ret.v
[script seven]
    push.i.e 7
    ret.i

[script hold args=1 locals=1]
    push.v global.g
    pop.v.v local.k
    push.i.e 0
    conv.i.v
    ret.v
[script echo args=1]
    push.v arg.argument0
    ret.v

[script three args=3]
    push.v builtin.argument_count
    push.i 1000
    mul.i.v
    push.v arg.argument0
    push.i.e 100
    mul.i.v
    add.v.v
    push.v arg.argument1
    push.i.e 10
    mul.i.v
    add.v.v
    push.v arg.argument2
    add.v.v
    ret.v

[script count args=2]
    push.v builtin.argument_count
    ret.v

[script third args=2]
    push.v arg.argument2
    ret.v

[script second args=2]
    push.i.e 1
    push.v arg.argument[]
    ret.v

[script twice args=1]
    push.v arg.argument0
    push.v arg.argument0
    add.v.v
    ret.v

[script add3 args=3]
    push.v arg.argument0
    push.v arg.argument1
    add.v.v
    push.v arg.argument2
    add.v.v
    ret.v

[script down args=1]
    push.v arg.argument0
    push.i.e 0
    set.i.v le
    bf deeper
    push.i.e 0
    conv.i.v
    ret.v
deeper:
    push.v arg.argument0
    push.i.e 1
    sub.i.v
    call.i down 1
    push.i.e 1
    add.i.v
    ret.v

[script raise args=1]
    push.v arg.argument0
    push.i.e 1
    set.i.v eq
    bf fine
    push.s "boom"
    conv.s.v
    call.i @@throw@@ 1
fine:
    push.v arg.argument0
    ret.v

[script leave]
    push.s "left"
    conv.s.v
    call.i show_debug_message 1
    popz.v
    exit.i

[script word args=1]
    push.v arg.argument0
    call.i string 1
    push.s "w"
    conv.s.v
    add.v.v
    ret.v

[script pair args=2]
    push.v arg.argument1
    push.s "b"
    conv.s.v
    push.v arg.argument0
    push.s "a"
    conv.s.v
    call.i @@NewObject@@ 4
    ret.v
)";

const char* const kScriptNames[] = {"run", "three", "count", "third", "second", "twice",
                                    "add3", "down", "raise", "leave", "word", "pair", "echo", "seven", "hold", "dive"};

// text_refs(t): the references t's text has (-1 for no text), so that a
// text let go of by one way and not the other shows.
void EntryTestTextRefs(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, RValue_IsString(&args[0]) ? SharedString_RefCount(args[0].str) : -1);
}

class ScriptCallEntry : public ShortWayTest {
protected:
    std::string RunCase(const std::string& body, bool plain) override {
        builtins = {{"text_refs", EntryTestTextRefs}};
        std::string game = std::string(kCallees) + "\n[script run locals=4]\n" + body + "    ret.v\n";
        return RunGame(game, plain, IsCallOrReturn, std::span<const char* const>(kScriptNames));
    }

    static bool IsCallOrReturn(const VMBuffer* buffer, int32_t i) {
        uint32_t opcode = vm::OpcodeOf(buffer->ops[i].word);
        return opcode == vm::OP_CALL || opcode == vm::OP_RET;
    }
};

// The code that calls `script` with the number arguments `values` (the
// first pushed last, so that it is argument 0).
std::string CallWith(const char* script, const std::vector<int>& values) {
    std::string code;
    for (auto it = values.rbegin(); it != values.rend(); ++it) {
        code += *it < 32768 ? Number(*it) : "    push.i " + std::to_string(*it) + "\n    conv.i.v\n";
    }
    return code + "    call.i " + script + " " + std::to_string(values.size()) + "\n";
}

// Opens a try block whose catch shows the thrown value and ends the run
// with "caught".
const std::string kCaught = std::string(kShowCaughtAtFour) + kTryCatchAtFour;

// local.r = string(the value on the stack) + local.r.
const char* const kAppendToR = "    call.i string 1\n    push.l.v local.r\n    add.v.v\n    pop.v.v local.r\n";

TEST_F(ScriptCallEntry, EveryCallAndReturnEndsAsTheGeneralHandlersEndThem) {
    // The run, then 99,999 levels of a recursion, are the 100,000 calls that
    // may run at once: the next call is refused, and the run ends undefined.
    auto refused = [](const char* script) {
        return "kind " + std::to_string(KIND_UNDEFINED) + "\nExecution Error - recursion too deep: qxn_Script_" +
               script + " called at depth 100001 (at most 100000 calls may run at once)";
    };
    const CaseWithEnd cases[] = {
        {"the declared count of arguments", CallWith("three", {1, 2, 3}), ShownNumber(3123)},
        {"more arguments than declared: argument_count counts them all", CallWith("three", {1, 2, 3, 4}),
         ShownNumber(4123)},
        {"an argument beyond the declared ones", CallWith("third", {4, 5, 6}), ShownNumber(6)},
        {"an argument read by index", CallWith("second", {7, 8}), ShownNumber(8)},
        {"fewer arguments than declared", CallWith("count", {1}), ""},
        {"no arguments to a script that declares two", CallWith("count", {}), ""},
        {"fewer arguments than declared, three rounds of one site",
         Number(0) + "    pop.v.v local.i\nagain:\n" + CallWith("count", {1}) + "    pop.v.v local.r\n" +
             "    push.l.v local.i\n    push.i.e 1\n    add.i.v\n    pop.v.v local.i\n"
             "    push.l.v local.i\n    push.i.e 3\n    set.i.v lt\n    bt again\n    push.l.v local.r\n",
         ""},
        {"calls in a call's arguments: add3(twice(1), 5, twice(3 + 1))",
         Number(3) + "    push.i.e 1\n    add.i.v\n    call.i twice 1\n" + Number(5) + Number(1) +
             "    call.i twice 1\n    call.i add3 3\n",
         ShownNumber(2 + 5 + 8)},
        {"the same call made again from one site", CallWith("twice", {3}) + CallWith("twice", {4}) + "    add.v.v\n",
         ShownNumber(14)},
        {"a recursion to the bound of depth: run and 99,999 levels of down", CallWith("down", {99998}),
         ShownNumber(99998)},
        {"a recursion one level past the bound", CallWith("down", {99999}), refused("down")},
        {"a recursion whose first instruction is the recursive call, without end: the stack grows under the "
         "calls that run one another's first instruction",
         "    call.i dive 0\n",
         refused("dive")},
        {"a throw in the callee, caught by the caller",
         kCaught + CallWith("raise", {2}) + "    popz.v\n" + CallWith("raise", {1}), "caught\nboom\n"},
        {"exit from the callee, then the caller goes on",
         "    call.i leave 0\n    popz.v\n" + Text("after"), "after\nleft\n"},
        {"callees returning texts, kept and joined",
         Text("") + "    pop.v.v local.r\n" + CallWith("word", {1}) + kAppendToR + CallWith("word", {2}) + kAppendToR +
             "    push.l.v local.r\n",
         "2w1w\n"},
        {"a text given and returned, dropped three times and kept once: local.t, local.u and text_refs' "
         "argument hold it",
         CallWith("word", {5}) + "    pop.v.v local.t\n" +
             [] {
                 std::string code;
                 for (int i = 0; i < 3; ++i) code += "    push.l.v local.t\n    call.i echo 1\n    popz.v\n";
                 return code;
             }() +
             "    push.l.v local.t\n    call.i echo 1\n    pop.v.v local.u\n    push.l.v local.t\n"
             "    call.i text_refs 1\n",
         ShownNumber(3)},
        {"a text kept in a callee's local, three calls: the local lets go of it at each return, so that "
         "global.g and text_refs' argument hold it",
         CallWith("word", {6}) + "    pop.v.v global.g\n" +
             [] {
                 std::string code;
                 for (int i = 0; i < 3; ++i) code += CallWith("hold", {i}) + "    popz.v\n";
                 return code;
             }() +
             "    push.v global.g\n    call.i text_refs 1\n",
         ShownNumber(2)},
        {"a callee returning an integer item", "    call.i seven 0\n", ShownNumber(7)},
        {"a callee returning a struct, its member read",
         CallWith("pair", {3, 4}) + "    pop.v.v local.o\n    push.l.v local.o\n    push.v stacktop.b\n",
         ShownNumber(4)},
    };
    ExpectSameEnds(cases);
    for (const CaseWithEnd& c : cases) {
        if (c.expected.empty()) continue;
        EXPECT_EQ(RunCase(c.body, false), c.expected) << c.what;
    }
}

} // namespace
