// Calls through a value: a struct's method (o.f(...)), script_execute and a
// built-in's callback. Each case of the first two tables runs as prepared
// and with every instruction of `run` on its general handler, and both must
// end alike; the callbacks' table runs each walk with a method value (the
// repeated entry) and with the script's id (the general call), which must
// end alike too. Where the language gives the end, it is checked as well.
#include <string>

#include "Files/Code/Code_Unit.h"
#include "Files/Code/VM_Fused.h"
#include "Files/Option/Options.h"
#include "Platform/NativeStack.h"
#include "tests/unit/vm/ShortWayTest.h"

namespace {

// add_to(a): self.n += a, the new n. add_both(a, b): self.n += a + b.
// arg_count(): argument_count * 100 + argument0 (undefined reads as 0 in
// no case here: argument0 is always given). total_of(v, i): self.total +=
// v. grow(v, i) and shrink(v, i): total_of, then array_push or
// array_delete of the walked array, kept in global.walked. fail_at_two(v,
// i): total_of, then a throw of 7 once v is 2. count_args(v, i): self.total
// += argument_count. add_to_kept(a): add_to through a local of its own.
const char* const kScripts = R"(
[object thing]
[script add_to args=1]
    push.v self.n
    push.v arg.argument0
    add.v.v
    pop.v.v self.n
    push.v self.n
    ret.v

[script add_both args=2]
    push.v self.n
    push.v arg.argument0
    add.v.v
    push.v arg.argument1
    add.v.v
    pop.v.v self.n
    push.v self.n
    ret.v

[script arg_count args=1]
    push.v builtin.argument_count
    push.i.e 100
    mul.i.v
    push.v arg.argument0
    add.v.v
    ret.v

[script total_of args=2]
    push.v self.total
    push.v arg.argument0
    add.v.v
    pop.v.v self.total
    exit.i

[script grow args=2]
    push.v self.total
    push.v arg.argument0
    add.v.v
    pop.v.v self.total
    push.i.e 5
    conv.i.v
    push.v global.walked
    call.i array_push 2
    popz.v
    exit.i

[script shrink args=2]
    push.v self.total
    push.v arg.argument0
    add.v.v
    pop.v.v self.total
    push.i.e 1
    conv.i.v
    push.i.e 0
    conv.i.v
    push.v global.walked
    call.i array_delete 3
    popz.v
    exit.i

[script add_to_kept args=1 locals=1]
    push.v arg.argument0
    pop.v.v local.k
    push.v self.n
    push.l.v local.k
    add.v.v
    pop.v.v self.n
    push.v self.n
    ret.v

[script count_args args=2]
    push.v self.total
    push.v builtin.argument_count
    add.v.v
    pop.v.v self.total
    exit.i

[script fail_at_two args=2]
    push.v self.total
    push.v arg.argument0
    add.v.v
    pop.v.v self.total
    push.v arg.argument0
    push.i.e 2
    set.i.v eq
    bf fine
    push.i.e 7
    conv.i.v
    call.i @@throw@@ 1
fine:
    exit.i
)";

// local.o = {n: 0}, and local.o.f = the value the code `f` pushes.
std::string StructWith(const std::string& f) {
    return "    call.i @@NewObject@@ 0\n    pop.v.v local.o\n" + Number(0) +
           "    push.l.v local.o\n    pop.v.v stacktop.n\n" + f + "    push.l.v local.o\n    pop.v.v stacktop.f\n";
}

// method(target, script), `target` pushed by the code given.
std::string MethodOf(const char* script, const std::string& target) {
    return std::string("    push.i fn:") + script + "\n    conv.i.v\n" + target + "    call.i method 2\n";
}

// local.o.f(argument) as compiled code calls it; the struct is pushed by
// another instruction than a push of the local just before, so that the
// dup, member read and call are joined alone.
std::string CallOfF(int argument) {
    return Number(argument) + "    push.l.v local.o\n    push.i.e 0\n    popz.i\n    dup.v 0\n"
                              "    push.v stacktop.f\n    call.v 1\n";
}

// Three rounds of `round`, each followed by `between` (local.i counts them).
std::string ThreeRounds(const std::string& round, const std::string& between) {
    return "    push.i.e 0\n    pop.v.i local.i\nagain:\n" + round + between +
           "    push.l.v local.i\n    push.i.e 1\n    add.i.v\n    pop.v.v local.i\n"
           "    push.l.v local.i\n    push.i.e 3\n    set.i.v lt\n    bt again\n";
}

const char* const kShowN = "    push.l.v local.o\n    push.v stacktop.n\n";

class ValueCall : public ShortWayTest {
protected:
    std::string RunCase(const std::string& body, bool plain) override {
        return RunGame(std::string(kScripts) + "[script run locals=8]\n" + body + "\n    ret.v\n", plain, caseKind);
    }

    // A dup whose prepared handler runs the member read and the call too.
    static bool IsJoinedDup(const VMBuffer* buffer, int32_t number) {
        return vm::OpcodeOf(buffer->ops[number].word) == vm::OP_DUP &&
               buffer->ops[number].handler != buffer->unfused[number];
    }

    // A call of a built-in or script whose prepared handler is not the
    // general one (script_execute's own).
    static bool IsDirectCall(const VMBuffer* buffer, int32_t number) {
        return vm::OpcodeOf(buffer->ops[number].word) == vm::OP_CALL &&
               buffer->ops[number].handler != GeneralHandler(buffer->ops[number].word);
    }

    bool (*caseKind)(const VMBuffer*, int32_t) = IsJoinedDup;

    template <typename Cases>
    void ExpectSameAndWorkedEnds(const Cases& cases) {
        ExpectSameEnds(cases);
        for (const CaseWithEnd& c : cases) {
            if (c.expected.empty()) continue;
            EXPECT_EQ(RunCase(c.body, false), c.expected) << c.what;
        }
    }
};

// The method's members as the call reads them: "length" beyond the
// arguments given, another member beside it, a member replaced by a method
// of another arity or bound elsewhere mid-loop, and a member deleted.
TEST_F(ValueCall, AStructsMethodIsCalledAsItsMembersSayAtEveryCall) {
    const std::string bound = StructWith(MethodOf("add_to", "    push.l.v local.o\n"));
    // local.g = local.o.f, a method value whose members the case then sets.
    const std::string methodInG = "    push.l.v local.o\n    push.v stacktop.f\n    pop.v.v local.g\n";
    const CaseWithEnd cases[] = {
        {"a method bound to its struct, three rounds: 1 + 1 + 1", bound + ThreeRounds(CallOfF(1), "    popz.v\n") + kShowN,
         ShownNumber(3)},
        {"a method bound to another struct runs with that one as self: p.n is 3, o.n stays 0 (p.n - o.n)",
         "    call.i @@NewObject@@ 0\n    pop.v.v local.p\n" + Number(0) + "    push.l.v local.p\n    pop.v.v stacktop.n\n" +
             StructWith(MethodOf("add_to", "    push.l.v local.p\n")) + ThreeRounds(CallOfF(1), "    popz.v\n") +
             "    push.l.v local.p\n    push.v stacktop.n\n" + kShowN + "    sub.v.v\n",
         ShownNumber(3)},
        {"the method's length beyond the one argument given: three arguments, argument0 4",
         StructWith(MethodOf("arg_count", "    push.l.v local.o\n")) + methodInG + Number(3) +
             "    push.l.v local.g\n    pop.v.v stacktop.length\n" + CallOfF(4),
         ShownNumber(304)},
        {"the length set between two calls of one site",
         StructWith(MethodOf("arg_count", "    push.l.v local.o\n")) + methodInG +
             ThreeRounds(CallOfF(4), "    pop.v.v local.r\n" + Number(2) + "    push.l.v local.g\n    pop.v.v stacktop.length\n") +
             "    push.l.v local.r\n",
         ShownNumber(204)},
        {"a member beside the length, given after the first call",
         StructWith(MethodOf("arg_count", "    push.l.v local.o\n")) + methodInG +
             ThreeRounds(CallOfF(4), "    pop.v.v local.r\n" + Number(1) + "    push.l.v local.g\n    pop.v.v stacktop.other\n") +
             "    push.l.v local.r\n",
         ShownNumber(104)},
        {"the member replaced mid-loop by a method taking two arguments: 1, then 1 + undefined",
         bound + ThreeRounds(CallOfF(1), "    popz.v\n" + MethodOf("add_both", "    push.l.v local.o\n") +
                                             "    push.l.v local.o\n    pop.v.v stacktop.f\n") +
             kShowN,
         ""},
        {"the member replaced mid-loop by a method of the running instance",
         Number(0) + "    pop.v.v self.n\n" + bound +
             ThreeRounds(CallOfF(2), "    popz.v\n" + MethodOf("add_to", "    call.i @@This@@ 0\n") +
                                         "    push.l.v local.o\n    pop.v.v stacktop.f\n") +
             kShowN + "    push.v self.n\n    add.v.v\n",
         ShownNumber(6)},
        {"the member deleted after the first call",
         bound + ThreeRounds(CallOfF(1), "    popz.v\n" + Text("f") +
                                             "    push.l.v local.o\n    call.i variable_struct_remove 2\n    popz.v\n"),
         ""},
        {"a number in place of the struct", Number(3) + "    pop.v.v local.o\n" + CallOfF(1), ""},
    };
    ExpectSameAndWorkedEnds(cases);
}

// The callee kept in a local, joined to its push: a method whose length asks
// for more arguments than given, one whose code declares locals, and one
// replaced by a script's id mid-loop (f(4), self the running instance).
TEST_F(ValueCall, AMethodKeptInALocalIsCalledAsItsMembersSay) {
    caseKind = [](const VMBuffer* buffer, int32_t number) {
        return vm::OpcodeOf(buffer->ops[number].word) == vm::OP_PUSHLOC &&
               buffer->ops[number].handler != buffer->unfused[number];
    };
    const std::string callF = Number(4) + "    push.i.e -1\n    conv.i.v\n    push.l.v local.f\n    call.v 1\n";
    const std::string argCountInF = MethodOf("arg_count", "    push.v builtin.undefined\n") + "    pop.v.v local.f\n";
    const CaseWithEnd cases[] = {
        {"the length beyond the one argument given: three arguments, argument0 4",
         argCountInF + Number(3) + "    push.l.v local.f\n    pop.v.v stacktop.length\n" + callF, ShownNumber(304)},
        {"the length set after the first call",
         argCountInF + ThreeRounds(callF, "    pop.v.v local.r\n" + Number(2) + "    push.l.v local.f\n    pop.v.v stacktop.length\n") +
             "    push.l.v local.r\n",
         ShownNumber(204)},
        {"a method whose code declares locals, three rounds: 4 + 4 + 4",
         Number(0) + "    pop.v.v self.n\n" + MethodOf("add_to_kept", "    push.v builtin.undefined\n") +
             "    pop.v.v local.f\n" + ThreeRounds(callF, "    popz.v\n") + "    push.v self.n\n",
         ShownNumber(12)},
        {"the method replaced by a script's id after the first call",
         Number(0) + "    pop.v.v self.n\n" + MethodOf("add_to", "    push.v builtin.undefined\n") + "    pop.v.v local.f\n" +
             ThreeRounds(callF, "    popz.v\n    push.i fn:add_to\n    conv.i.v\n    pop.v.v local.f\n") + "    push.v self.n\n",
         ShownNumber(12)},
        // Each error ends its run: one to a case.
        {"the running instance in the local", "    call.i @@This@@ 0\n    pop.v.v local.f\n" + callF, ""},
        {"a struct with members in the local",
         StructWith(Number(1)) + "    push.l.v local.o\n    pop.v.v local.f\n" + callF, ""},
    };
    ExpectSameAndWorkedEnds(cases);
}

// exec: script_execute(callee, i, 1) three times, the results summed into
// local.s, each call followed by `between`; then local.s.
std::string ExecuteThrice(const std::string& callee, int args = 2, const std::string& between = "") {
    std::string pushes;
    if (args >= 2) pushes += Number(1);
    if (args >= 1) pushes += "    push.l.v local.i\n";
    return "    push.i.e 0\n    pop.v.i local.s\n" +
           ThreeRounds("    push.l.v local.s\n" + pushes + callee + "    call.i script_execute " +
                           std::to_string(args + 1) + "\n    add.v.v\n    pop.v.v local.s\n",
                       between) +
           "    push.l.v local.s\n";
}

TEST_F(ValueCall, ScriptExecuteRunsWhatItsFirstArgumentNames) {
    caseKind = IsDirectCall;
    // The site enters its script in the frame only once the thread's stack
    // bounds are known (a native entry's first check reads them), as they
    // are in a game; a test run first in its process would not know them.
    (void)NativeStack_Short(0);
    const CaseWithEnd cases[] = {
        {"a script's id: (0+1) + (1+1) + (2+1) for add_both", Number(0) + "    pop.v.v self.n\n" +
                                                                  ExecuteThrice("    push.i fn:add_both\n    conv.i.v\n"),
         ShownNumber(1 + 3 + 6)},
        {"a script's id given one argument: argument_count 1, argument0 i",
         ExecuteThrice("    push.i fn:arg_count\n    conv.i.v\n", 1), ShownNumber(100 * 3 + 0 + 1 + 2)},
        {"a script's id given two arguments where it declares one",
         ExecuteThrice("    push.i fn:arg_count\n    conv.i.v\n"), ShownNumber(200 * 3 + 0 + 1 + 2)},
        {"a method value bound to a struct", Number(0) + "    pop.v.v self.n\n" + StructWith(Number(0)) +
                                                 ExecuteThrice(MethodOf("add_both", "    push.l.v local.o\n")) + kShowN +
                                                 "    add.v.v\n",
         ""},
        // The site remembers a script from its second call on (the first
        // prepares the script's code); the third runs it in the frame.
        {"the id changed to another script after the third call: 1 + 3 + 6 from add_both, then 203 + 204",
         Number(0) + "    pop.v.v self.n\n    push.i fn:add_both\n    conv.i.v\n    pop.v.v local.f\n" +
             "    push.i.e 0\n    pop.v.i local.s\n    push.i.e 0\n    pop.v.i local.i\nagain:\n"
             "    push.l.v local.s\n" + Number(1) + "    push.l.v local.i\n    push.l.v local.f\n"
             "    call.i script_execute 3\n    add.v.v\n    pop.v.v local.s\n"
             "    push.l.v local.i\n    push.i.e 2\n    set.i.v eq\n    bf kept\n"
             "    push.i fn:arg_count\n    conv.i.v\n    pop.v.v local.f\nkept:\n"
             "    push.l.v local.i\n    push.i.e 1\n    add.i.v\n    pop.v.v local.i\n"
             "    push.l.v local.i\n    push.i.e 5\n    set.i.v lt\n    bt again\n    push.l.v local.s\n",
         ShownNumber(1 + 3 + 6 + 203 + 204)},
        // Each error ends its run: one to a case.
        {"a number that names no script", ExecuteThrice(Number(3)), ""},
        {"undefined as the script", ExecuteThrice("    push.v builtin.undefined\n"), ""},
        {"a struct as the script", ExecuteThrice("    call.i @@NewObject@@ 0\n"), ""},
        {"no argument at all", "    call.i script_execute 0\n", ""},
    };
    ExpectSameAndWorkedEnds(cases);
}

// calls_traced() turns the trace of script calls on until the run ends.
void TraceCallsFromNowOn(RValue& result, CInstance*, CInstance*, int, RValue*) {
    Options_SetScriptCallTrace(true);
    RValue_InitUndefined(&result);
}
// as_int32(x): the number x as an int32 value. same_bits_int64(x): an int64
// value whose 8 bytes are the number x's.
void AsInt32(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitInt32(&result, static_cast<int32_t>(args[0].real));
}
void SameBitsInt64(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitInt64(&result, args[0].v64);
}

class ScriptExecuteSite : public ValueCall {
protected:
    std::string RunCase(const std::string& body, bool plain) override {
        builtins = {{"calls_traced", TraceCallsFromNowOn}, {"as_int32", AsInt32}, {"same_bits_int64", SameBitsInt64}};
        std::string end = ValueCall::RunCase(body, plain);
        Options_SetScriptCallTrace(false);
        return end;
    }
};

// `code` run after the second of the three calls (i is still 1 then).
std::string AfterTheSecondCall(const std::string& code) {
    return "    push.l.v local.i\n    push.i.e 1\n    set.i.v eq\n    bf later\n" + code + "later:\n";
}

// The script add_both or arg_count as a reference to it (method_get_index of
// a method value of it).
std::string ReferenceTo(const char* script) {
    return MethodOf(script, "    push.v builtin.undefined\n") + "    call.i method_get_index 1\n";
}

// A site that remembered its script after the first two calls meets, at the
// third, a change the remembered call must see: calls traced (every call
// then enters the script from native code and is printed), or argument 0 of
// another kind, naming the same script, another, or none though its bytes
// are the number's.
TEST_F(ScriptExecuteSite, TheThirdCallSeesWhatChangedAfterTheSecond) {
    caseKind = IsDirectCall;
    (void)NativeStack_Short(0);
    const std::string local = "    push.l.v local.f\n";
    const std::string addBothAsNumber = "    push.i fn:add_both\n    conv.i.v\n";
    const CaseWithEnd cases[] = {
        {"calls traced: the third call's entry printed, 1 + 3 + 6 from add_both", Number(0) + "    pop.v.v self.n\n" +
                             ExecuteThrice(addBothAsNumber, 2, AfterTheSecondCall("    call.i calls_traced 0\n    popz.v\n")),
         ShownNumber(1 + 3 + 6) + "script = qxn_Script_add_both\n"},
        {"a number, then a reference to the same script: 1 + 3 + 6 from add_both",
         Number(0) + "    pop.v.v self.n\n" + addBothAsNumber + "    pop.v.v local.f\n" +
             ExecuteThrice(local, 2, AfterTheSecondCall(ReferenceTo("add_both") + "    pop.v.v local.f\n")),
         ShownNumber(1 + 3 + 6)},
        {"a reference, then the number of the same script: 1 + 3 + 6 from add_both",
         Number(0) + "    pop.v.v self.n\n" + ReferenceTo("add_both") + "    pop.v.v local.f\n" +
             ExecuteThrice(local, 2, AfterTheSecondCall(addBothAsNumber + "    pop.v.v local.f\n")),
         ShownNumber(1 + 3 + 6)},
        {"a number, then an int32 of the same script: 1 + 3 + 6 from add_both",
         Number(0) + "    pop.v.v self.n\n" + addBothAsNumber + "    pop.v.v local.f\n" +
             ExecuteThrice(local, 2,
                           AfterTheSecondCall(addBothAsNumber + "    call.i as_int32 1\n    pop.v.v local.f\n")),
         ShownNumber(1 + 3 + 6)},
        // An int64 names the script of its value, which is no script's.
        {"a number, then an int64 with the number's bytes",
         Number(0) + "    pop.v.v self.n\n" + addBothAsNumber + "    pop.v.v local.f\n" +
             ExecuteThrice(local, 2,
                           AfterTheSecondCall(addBothAsNumber + "    call.i same_bits_int64 1\n    pop.v.v local.f\n")),
         ""},
        {"a number, then a reference to another script: 1 + 3 from add_both, then 200 + 2 from arg_count",
         Number(0) + "    pop.v.v self.n\n" + addBothAsNumber + "    pop.v.v local.f\n" +
             ExecuteThrice(local, 2, AfterTheSecondCall(ReferenceTo("arg_count") + "    pop.v.v local.f\n")),
         ShownNumber(1 + 3 + 202)},
    };
    ExpectSameAndWorkedEnds(cases);
}

// weighK(a0, ..., aK-1) for K from 0 to 4: 7 + argument_count * 100000 +
// the sum of argument m * 10^m.
std::string Weigh(int count) {
    std::string script = "[script weigh" + std::to_string(count) + " args=" + std::to_string(count) +
                         "]\n    push.v builtin.argument_count\n    push.i 100000\n    mul.i.v\n"
                         "    push.i.e 7\n    add.i.v\n";
    for (int m = 0, scale = 1; m < count; ++m, scale *= 10) {
        script += "    push.v arg.argument" + std::to_string(m) + "\n    push.i " + std::to_string(scale) +
                  "\n    mul.i.v\n    add.v.v\n";
    }
    return script + "    ret.v\n";
}

// The callees of the calls with a constant script id, beside kScripts:
// second(a, b): b. with_statics(a): a + 1, given statics once loaded.
// countdown(k): k + script_execute(countdown, k - 1) while k > 0, else 0,
// through a local of its own.
const std::string kConstantCallees = Weigh(0) + Weigh(1) + Weigh(2) + Weigh(3) + Weigh(4) + R"(
[script second args=2]
    push.v arg.argument1
    ret.v

[script with_statics args=1]
    push.v arg.argument0
    push.i.e 1
    add.i.v
    ret.v

[script countdown args=1 locals=1]
    push.v arg.argument0
    pop.v.v local.k
    push.l.v local.k
    push.i.e 0
    set.i.v gt
    bt more
    push.i.e 0
    conv.i.v
    ret.v
more:
    push.l.v local.k
    push.i.e 1
    sub.i.v
    push.i fn:countdown
    conv.i.v
    call.i script_execute 2
    push.l.v local.k
    add.v.v
    ret.v
)";

// script_execute(script, i, 2, 3, ...) with `count` arguments after the
// script's id, pushed as a constant just before the call, three times: the
// results summed into local.s, each call followed by `between`; then local.s.
std::string ExecuteConstantThrice(const std::string& script, int count, const std::string& between = "") {
    std::string pushes;
    for (int m = count - 1; m >= 1; --m) pushes += Number(m + 1);
    if (count >= 1) pushes += "    push.l.v local.i\n";
    return "    push.i.e 0\n    pop.v.i local.s\n" +
           ThreeRounds("    push.l.v local.s\n" + pushes + "    push.i fn:" + script + "\n    conv.i.v\n" +
                           "    call.i script_execute " + std::to_string(count + 1) + "\n    add.v.v\n    pop.v.v local.s\n",
                       between) +
           "    push.l.v local.s\n";
}

// The push of the script's id, its conversion and the call run as one
// instruction; their general handlers run them one by one, in `run` and in
// countdown, which calls itself so.
class ConstantScriptExecute : public ScriptExecuteSite {
protected:
    std::string RunCase(const std::string& body, bool plain) override {
        builtins = {{"calls_traced", TraceCallsFromNowOn}};
        const char* const tried[] = {"run", "countdown"};
        std::string end =
            RunGame(std::string(kScripts) + kConstantCallees + "[script run locals=8]\n" + body + "\n    ret.v\n", plain,
                    IsCallOfConstant, std::span<const char* const>(tried));
        Options_SetScriptCallTrace(false);
        return end;
    }

    void Loaded() override {
        Script_Get(Script_FindIdByName("with_statics") - 100000)->GetCode()->codeFlags |= CODEFLAG_STATICS;
        s_countdown = Script_Get(Script_FindIdByName("countdown") - 100000)->GetCode()->codeBuffer;
    }

    // The joined instruction in `run` (countdown always has its own).
    static bool IsCallOfConstant(const VMBuffer* buffer, int32_t number) {
        return buffer != s_countdown && buffer->ops[number].handler == VM_CallScriptExecuteOfConstant;
    }
    static inline const VMBuffer* s_countdown = nullptr;
};

TEST_F(ConstantScriptExecute, RunsAsThePushAndTheCallOneByOne) {
    (void)NativeStack_Short(0);
    // Per call: 7 + argument_count * 100000 + i + the sum of (m + 1) * 10^m
    // for the arguments m from 1 on; i is 0, 1 and 2.
    const CaseWithEnd cases[] = {
        {"no argument after the id", ExecuteConstantThrice("weigh0", 0), ShownNumber(3 * 7)},
        {"one", ExecuteConstantThrice("weigh1", 1), ShownNumber(3 * (7 + 100000) + 0 + 1 + 2)},
        {"two", ExecuteConstantThrice("weigh2", 2), ShownNumber(3 * (7 + 200000 + 2 * 10) + 0 + 1 + 2)},
        {"three", ExecuteConstantThrice("weigh3", 3), ShownNumber(3 * (7 + 300000 + 2 * 10 + 3 * 100) + 0 + 1 + 2)},
        {"four", ExecuteConstantThrice("weigh4", 4),
         ShownNumber(3 * (7 + 400000 + 2 * 10 + 3 * 100 + 4 * 1000) + 0 + 1 + 2)},
        {"a struct and a text as the arguments: the text back",
         "    call.i @@NewObject@@ 0\n    pop.v.v local.o\n" +
             ThreeRounds(Text("ab") + "    push.l.v local.o\n    push.i fn:second\n    conv.i.v\n"
                                      "    call.i script_execute 3\n    pop.v.v local.s\n",
                         "") +
             "    push.l.v local.s\n",
         "ab\n"},
        // Rounds 2 and 3 branch to the call with arg_count's id pushed
        // instead, which the site then remembers; round 4 comes through
        // add_both's push again. add_both adds i + 1 to self.n: 1, 3, then
        // 202 and 203 from arg_count, then 3 + 5.
        {"a branch that lands on the call with another script's id",
         Number(0) + "    pop.v.v self.n\n    push.i.e 0\n    pop.v.i local.s\n    push.i.e 0\n    pop.v.i local.i\n"
                     "again:\n    push.l.v local.s\n" +
             Number(1) +
             "    push.l.v local.i\n"
             "    push.l.v local.i\n    push.i.e 1\n    set.i.v gt\n    bf own\n"
             "    push.l.v local.i\n    push.i.e 4\n    set.i.v lt\n    bf own\n"
             "    push.i fn:arg_count\n    conv.i.v\n    b call\n"
             "own:\n    push.i fn:add_both\n    conv.i.v\n"
             "call:\n    call.i script_execute 3\n    add.v.v\n    pop.v.v local.s\n"
             "    push.l.v local.i\n    push.i.e 1\n    add.i.v\n    pop.v.v local.i\n"
             "    push.l.v local.i\n    push.i.e 5\n    set.i.v lt\n    bt again\n    push.l.v local.s\n",
         ShownNumber(1 + 3 + 202 + 203 + 8)},
        // Rounds 0 and 1 branch to the call with arg_count's id pushed,
        // which the site remembers; from round 2 on add_both's push comes
        // first, while the site still names arg_count: 200 and 201, then
        // add_both's 3, 7 and 12.
        {"a branch that lands on the call with another script's id before the push's own",
         Number(0) + "    pop.v.v self.n\n    push.i.e 0\n    pop.v.i local.s\n    push.i.e 0\n    pop.v.i local.i\n"
                     "again:\n    push.l.v local.s\n" +
             Number(1) +
             "    push.l.v local.i\n"
             "    push.l.v local.i\n    push.i.e 2\n    set.i.v lt\n    bf own\n"
             "    push.i fn:arg_count\n    conv.i.v\n    b call\n"
             "own:\n    push.i fn:add_both\n    conv.i.v\n"
             "call:\n    call.i script_execute 3\n    add.v.v\n    pop.v.v local.s\n"
             "    push.l.v local.i\n    push.i.e 1\n    add.i.v\n    pop.v.v local.i\n"
             "    push.l.v local.i\n    push.i.e 5\n    set.i.v lt\n    bt again\n    push.l.v local.s\n",
         ShownNumber(200 + 201 + 3 + 7 + 12)},
        // add_to_kept adds i to self.n through a local and gives the new n.
        {"a script that declares locals: 0 + 1 + 3",
         Number(0) + "    pop.v.v self.n\n" + ExecuteConstantThrice("add_to_kept", 1), ShownNumber(0 + 1 + 3)},
        {"a script with statics, which the built-in runs: (0 + 1) + (1 + 1) + (2 + 1)",
         ExecuteConstantThrice("with_statics", 1), ShownNumber(1 + 2 + 3)},
        {"calls traced after the second call: the third call's entry printed",
         ExecuteConstantThrice("weigh3", 3, AfterTheSecondCall("    call.i calls_traced 0\n    popz.v\n")),
         ShownNumber(3 * (7 + 300000 + 2 * 10 + 3 * 100) + 0 + 1 + 2) + "script = qxn_Script_weigh3\n"},
        // Each activation of countdown holds its local while the next runs.
        {"a script that calls itself so: (0) + (1 + 0) + (2 + 1 + 0)", ExecuteConstantThrice("countdown", 1),
         ShownNumber(0 + 1 + 3)},
        // Deeper than the room kept for the outer activations' locals at
        // first, so that some calls take the general way after all.
        {"a script that calls itself so 40 deep, three times: 3 x (40 + 39 + ... + 0)",
         "    push.i.e 0\n    pop.v.i local.s\n" +
             ThreeRounds("    push.l.v local.s\n" + Number(40) +
                             "    push.i fn:countdown\n    conv.i.v\n    call.i script_execute 2\n"
                             "    add.v.v\n    pop.v.v local.s\n",
                         "") +
             "    push.l.v local.s\n",
         ShownNumber(3 * 820)},
        {"an id in the scripts' range that names no script", ExecuteThrice("    push.i 123456\n    conv.i.v\n"), ""},
        {"a negative id", ExecuteThrice("    push.i -70000\n    conv.i.v\n"), ""},
    };
    ExpectSameAndWorkedEnds(cases);
}

// array_foreach(global.walked, callee) with acc = {total: 0} the callee's
// self when it is a method bound to acc, and the running instance's total
// otherwise; the walk's end is acc.total + self.total.
class Callbacks : public ValueCall {
protected:
    // `length`: the method's "length" member set to it (0: not set).
    std::string Walk(const char* items, const char* script, bool asMethod, int length = 0) {
        std::string callee = asMethod ? MethodOf(script, "    push.l.v local.acc\n")
                                      : std::string("    push.i fn:") + script + "\n    conv.i.v\n";
        if (length > 0) {
            callee += "    pop.v.v local.m\n" + Number(length) + "    push.l.v local.m\n    pop.v.v stacktop.length\n"
                      "    push.l.v local.m\n";
        }
        return std::string(items) + "    pop.v.v global.walked\n" + Number(0) + "    pop.v.v self.total\n" +
               "    call.i @@NewObject@@ 0\n    pop.v.v local.acc\n" + Number(0) +
               "    push.l.v local.acc\n    pop.v.v stacktop.total\n" + callee +
               "    push.v global.walked\n    call.i array_foreach 2\n    popz.v\n"
               "    push.l.v local.acc\n    push.v stacktop.total\n    push.v self.total\n    add.v.v\n";
    }
};

// [1, 2, 3], made by array_push.
const char* const kOneTwoThree =
    "    push.i.e 0\n    conv.i.v\n    call.i array_create 1\n    pop.v.v local.a\n"
    "    push.i.e 1\n    conv.i.v\n    push.l.v local.a\n    call.i array_push 2\n    popz.v\n"
    "    push.i.e 2\n    conv.i.v\n    push.l.v local.a\n    call.i array_push 2\n    popz.v\n"
    "    push.i.e 3\n    conv.i.v\n    push.l.v local.a\n    call.i array_push 2\n    popz.v\n"
    "    push.l.v local.a\n";

TEST_F(Callbacks, ACallbackRunsAsTheGeneralCallRunsIt) {
    const struct {
        const char* what;
        const char* script;
        std::string expected;  // "" where only the two ways are compared
    } cases[] = {
        {"a sum of the items: 1 + 2 + 3", "total_of", ShownNumber(6)},
        {"an array grown by its callback", "grow", ""},
        {"an array shrunk by its callback", "shrink", ""},
        {"a callback that throws at the second item (caught outside)", "fail_at_two", ""},
    };
    // A method whose length asks for more arguments than a walk gives runs
    // with them, as its call.v does (the first table): three a call.
    EXPECT_EQ(RunCase(Walk(kOneTwoThree, "count_args", true, 3), false), ShownNumber(9));
    EXPECT_EQ(RunCase(Walk(kOneTwoThree, "count_args", true, 2), false), ShownNumber(6));
    for (const auto& c : cases) {
        const std::string byEntry = RunCase(Walk(kOneTwoThree, c.script, true), false);
        const std::string byGeneralCall = RunCase(Walk(kOneTwoThree, c.script, false), false);
        EXPECT_EQ(byEntry, byGeneralCall) << c.what;
        EXPECT_EQ(byEntry.find("load failed"), std::string::npos) << c.what << "\n" << byEntry;
        if (!c.expected.empty()) {
            EXPECT_EQ(byEntry, c.expected) << c.what;
        }
    }
}

} // namespace
