// The call of a struct's method as compiled code makes it (dup.v 0, push.v
// stacktop.f, call.v) runs as one handler when code is prepared. Each case
// runs twice, once as prepared and once with every instruction given the
// general handler of its slot, and both runs must end with the same values
// and print the same messages: methods bound to the struct, to nothing and
// read off its prototype, a branch into the middle of the three
// instructions, and members or containers that cannot be called.
#include <memory>
#include <string>
#include <vector>

#include "Files/Code/RValueArray.h"
#include "tests/support/AssembleCode.h"
#include "tests/unit/vm/ShortWayTest.h"

namespace {

// add_to(a): self.n = self.n + a; the new self.n. Counter's constructor
// gives its structs n = 0 and the static method add = add_to.
const char* const kScripts = R"(
[object thing]
[script add_to args=1]
    push.v self.n
    push.v arg.argument0
    add.v.v
    pop.v.v self.n
    push.v self.n
    ret.v

[code qxn_Script_Counter args=0]
    isstaticok
    bt body
    push.i fn:add_to
    conv.i.v
    push.v builtin.undefined
    call.i method 2
    pop.v.v static.add
    setstatic
body:
    push.i.e 0
    conv.i.v
    pop.v.v self.n
    exit.i

[script give_back args=1]
    push.v arg.argument0
    ret.v

# The constructor's script: unit 1, bit 31 for its static variables.
[scripts]
qxn_Script_Counter = -2147483647
)";

// text_refs(t): the references t's text has (-1 for no text), so that a
// text let go of by one way and not the other shows.
void CallTestTextRefs(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, RValue_IsString(&args[0]) ? SharedString_RefCount(args[0].str) : -1);
}

class MemberCall : public ShortWayTest {
protected:
    std::string RunCase(const std::string& body, bool plain) override {
        builtins = {{"text_refs", CallTestTextRefs}};
        return RunGame(std::string(kScripts) + "[script run locals=8]\n" + body + "\n    ret.v\n", plain, caseKind);
    }

    // A push.l.v whose prepared handler runs the call after it too.
    static bool IsJoinedLocalPush(const VMBuffer* buffer, int32_t number) {
        return vm::OpcodeOf(buffer->ops[number].word) == vm::OP_PUSHLOC &&
               buffer->ops[number].handler != buffer->unfused[number];
    }

    // A dup whose prepared handler runs more than the dup (the join took it).
    static bool IsJoinedDup(const VMBuffer* buffer, int32_t number) {
        return vm::OpcodeOf(buffer->ops[number].word) == vm::OP_DUP &&
               buffer->ops[number].handler != buffer->unfused[number];
    }

    bool (*caseKind)(const VMBuffer*, int32_t) = IsJoinedDup;
};

// local.o = {n: 0}, and local.o.f = the value the code `f` pushes.
std::string StructWith(const std::string& f) {
    return "    call.i @@NewObject@@ 0\n    pop.v.v local.o\n" + Number(0) +
           "    push.l.v local.o\n    pop.v.v stacktop.n\n" + f + "    push.l.v local.o\n    pop.v.v stacktop.f\n";
}

// method(target, add_to), `target` pushed by the code given.
std::string AddTo(const std::string& target) {
    return "    push.i fn:add_to\n    conv.i.v\n" + target + "    call.i method 2\n";
}

// local.o.MEMBER(argument) as compiled code calls it, its result kept on the stack.
std::string CallOf(const char* member, int argument, const char* container = "    push.l.v local.o\n") {
    return Number(argument) + container + "    dup.v 0\n    push.v stacktop." + member + "\n    call.v 1\n";
}

const char* const kShowN = "    popz.v\n    push.l.v local.o\n    push.v stacktop.n\n";

TEST_F(MemberCall, EveryCallEndsAsTheGeneralHandlersEndIt) {
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"a method bound to its struct, called twice",
         StructWith(AddTo("    push.l.v local.o\n")) + CallOf("f", 2) + "    popz.v\n" + CallOf("f", 5)},
        {"a method bound to nothing runs with the struct it was read off as self",
         StructWith(AddTo("    push.v builtin.undefined\n")) + CallOf("f", 3) + kShowN},
        {"a static method read off the struct's prototype",
         "    push.i fn:qxn_Script_Counter\n    conv.i.v\n    call.i @@NewQXNObject@@ 1\n    pop.v.v local.o\n" +
             CallOf("add", 4) + "    popz.v\n" + CallOf("add", 6)},
        {"a branch into the member read, then the whole call",
         StructWith(AddTo("    push.l.v local.o\n")) + "    push.i.e 0\n    pop.v.i local.i\n" + Number(3) +
             "    push.l.v local.o\n    push.l.v local.o\n    b mid\nagain:\n" + Number(4) +
             "    push.l.v local.o\n    dup.v 0\nmid:\n    push.v stacktop.f\n    call.v 1\n    popz.v\n"
             "    push.l.v local.i\n    push.i.e 1\n    add.i.v\n    pop.v.v local.i\n"
             "    push.l.v local.i\n    push.i.e 2\n    set.i.v lt\n    bt again\n" +
             "    push.l.v local.o\n    push.v stacktop.n\n"},
        {"a method replaced by another between two calls of one site",
         StructWith(AddTo("    push.l.v local.o\n")) + "    push.i.e 0\n    pop.v.i local.i\nagain:\n" +
             CallOf("f", 1) + "    popz.v\n" + AddTo("    push.v builtin.undefined\n") +
             "    push.l.v local.o\n    pop.v.v stacktop.f\n"
             "    push.l.v local.i\n    push.i.e 1\n    add.i.v\n    pop.v.v local.i\n"
             "    push.l.v local.i\n    push.i.e 3\n    set.i.v lt\n    bt again\n"
             "    push.l.v local.o\n    push.v stacktop.n\n"},
        // Each error ends its run: one to a case.
        {"a member that holds a number", StructWith(Number(5)) + CallOf("f", 1)},
        {"a member that holds a struct", StructWith("    call.i @@NewObject@@ 0\n") + CallOf("f", 1)},
        {"a member the struct lacks", StructWith(Number(5)) + CallOf("g", 1)},
        {"a number in place of the struct", CallOf("f", 1, "    push.i.e 3\n    conv.i.v\n")},
        {"undefined in place of the struct", CallOf("f", 1, "    push.v builtin.undefined\n")},
    };
    ExpectSameEnds(cases);
}

// The same calls with the struct read from a local just before them, which
// preparation joins to the call as well: locals that hold no struct, a
// local unset or replaced between two calls of one site, members that are
// no method, a struct whose members are kept in a table, an instance as
// the receiver, and a branch onto the dup after the push. Where the
// language gives the end, it is checked too.
TEST_F(MemberCall, EveryCallOfALocalsMethodEndsAsTheGeneralHandlersEndIt) {
    caseKind = IsJoinedLocalPush;
    const std::string bound = StructWith(AddTo("    push.l.v local.o\n"));
    // Three rounds of local.o.f(1), then local.o.n, with `between` run after
    // each call.
    auto rounds = [](const std::string& between) {
        return "    push.i.e 0\n    pop.v.i local.i\nagain:\n" + CallOf("f", 1) + "    popz.v\n" + between +
               "    push.l.v local.i\n    push.i.e 1\n    add.i.v\n    pop.v.v local.i\n"
               "    push.l.v local.i\n    push.i.e 3\n    set.i.v lt\n    bt again\n"
               "    push.l.v local.o\n    push.v stacktop.n\n";
    };
    const std::string twelveMembers = [] {
        std::string code;
        for (int i = 0; i < 12; ++i) code += Number(i) + "    push.l.v local.o\n    pop.v.v stacktop.m" + std::to_string(i) + "\n";
        return code;
    }();
    const CaseWithEnd cases[] = {
        {"a method bound to its struct, called twice: 2 + 5", bound + CallOf("f", 2) + "    popz.v\n" + CallOf("f", 5),
         ShownNumber(7)},
        {"a method bound to nothing runs with the struct it was read off as self",
         StructWith(AddTo("    push.v builtin.undefined\n")) + CallOf("f", 3) + kShowN, ShownNumber(3)},
        {"a static method read off the struct's prototype",
         "    push.i fn:qxn_Script_Counter\n    conv.i.v\n    call.i @@NewQXNObject@@ 1\n    pop.v.v local.o\n" +
             CallOf("add", 4) + "    popz.v\n" + CallOf("add", 6),
         ShownNumber(10)},
        {"a site called three times", bound + rounds(""), ShownNumber(3)},
        {"the method replaced by one bound to another struct after the first call: o.n is 1, p.n 2",
         bound + "    call.i @@NewObject@@ 0\n    pop.v.v local.p\n" + Number(0) +
             "    push.l.v local.p\n    pop.v.v stacktop.n\n" +
             rounds("    push.l.v local.i\n    push.i.e 0\n    set.i.v eq\n    bf kept\n" +
                    AddTo("    push.l.v local.p\n") + "    push.l.v local.o\n    pop.v.v stacktop.f\nkept:\n") +
             "    popz.v\n    push.l.v local.p\n    push.v stacktop.n\n",
         ShownNumber(2)},
        {"the local given another struct between the calls, each with n = 0 and f bound to nothing",
         StructWith(AddTo("    push.v builtin.undefined\n")) +
             rounds("    push.l.v local.o\n    push.v stacktop.f\n    pop.v.v local.g\n"
                    "    call.i @@NewObject@@ 0\n    pop.v.v local.o\n" + Number(0) +
                    "    push.l.v local.o\n    pop.v.v stacktop.n\n    push.l.v local.g\n"
                    "    push.l.v local.o\n    pop.v.v stacktop.f\n"),
         ShownNumber(0)},
        {"a struct whose members are kept in a table", StructWith(AddTo("    push.l.v local.o\n")) + twelveMembers +
                                                             CallOf("f", 2) + "    popz.v\n" + CallOf("f", 3),
         ShownNumber(5)},
        {"a branch onto the dup after the push, then the whole call",
         bound + "    push.i.e 0\n    pop.v.i local.i\n" + Number(3) + "    push.l.v local.o\n    b mid\nagain:\n" +
             Number(4) + "    push.l.v local.o\nmid:\n    dup.v 0\n    push.v stacktop.f\n    call.v 1\n    popz.v\n"
             "    push.l.v local.i\n    push.i.e 1\n    add.i.v\n    pop.v.v local.i\n"
             "    push.l.v local.i\n    push.i.e 2\n    set.i.v lt\n    bt again\n" +
             "    push.l.v local.o\n    push.v stacktop.n\n",
         ShownNumber(7)},
        {"an instance whose variable holds a method bound to nothing, self the instance",
         "    call.i @@This@@ 0\n    pop.v.v local.o\n" + Number(0) + "    pop.v.v self.n\n" +
             AddTo("    push.v builtin.undefined\n") + "    pop.v.v self.f\n" + CallOf("f", 2) + "    popz.v\n" +
             CallOf("f", 3) + "    popz.v\n    push.v self.n\n",
         ShownNumber(5)},
        // Each error ends its run: one to a case. No error row leaves a text on
        // the stack: an error no try block catches leaves such texts
        // unreleased, on both ways alike, which the leak checker reports.
        {"an instance without the variable", "    call.i @@This@@ 0\n    pop.v.v local.o\n" + CallOf("f", 1), ""},
        {"a member that holds a number", StructWith(Number(5)) + CallOf("f", 1), ""},
        {"a member that holds a struct", StructWith("    call.i @@NewObject@@ 0\n") + CallOf("f", 1), ""},
        {"a member the struct lacks", StructWith(Number(5)) + CallOf("g", 1), ""},
        {"a member that holds undefined", StructWith("    push.v builtin.undefined\n") + CallOf("f", 1), ""},
        {"a number in the local", Number(3) + "    pop.v.v local.o\n" + CallOf("f", 1), ""},
        {"undefined in the local", "    push.v builtin.undefined\n    pop.v.v local.o\n" + CallOf("f", 1), ""},
        {"the local never set", CallOf("f", 1), ""},
        {"a method value in the local", AddTo("    push.v builtin.undefined\n") + "    pop.v.v local.o\n" + CallOf("f", 1),
         ""},
        {"the struct's method given way to a number after the first call",
         bound + rounds(Number(9) + "    push.l.v local.o\n    pop.v.v stacktop.f\n"), ""},
    };
    ExpectSameEnds(cases);
    for (const CaseWithEnd& c : cases) {
        if (c.expected.empty()) continue;
        EXPECT_EQ(RunCase(c.body, false), c.expected) << c.what;
    }
}

// f(ARGUMENT) with the callee read from local.f and SELF as the self value
// (-1: the running instance), its result kept on the stack.
std::string LocalCallOf(int argument, const char* self = "    push.i.e -1\n    conv.i.v\n") {
    return Number(argument) + self + "    push.l.v local.f\n    call.v 1\n";
}

// A callee kept in a local, read by the push just before the call.v, which
// preparation joins: methods bound to a struct, to nothing (self the
// running instance), a script's id as a number, the local replaced between
// two calls of one site, and locals that cannot be called.
TEST_F(MemberCall, EveryCallOfALocalCalleeEndsAsTheGeneralHandlersEndIt) {
    caseKind = IsJoinedLocalPush;
    const std::string selfN = Number(0) + "    pop.v.v self.n\n";
    const std::string boundToO = StructWith(Number(0)) + AddTo("    push.l.v local.o\n") + "    pop.v.v local.f\n";
    const CaseWithEnd cases[] = {
        {"a method bound to a struct, called twice: 2 + 5",
         boundToO + LocalCallOf(2) + "    popz.v\n" + LocalCallOf(5), ShownNumber(7)},
        {"a method bound to nothing runs with the running instance as self",
         selfN + AddTo("    push.v builtin.undefined\n") + "    pop.v.v local.f\n" + LocalCallOf(3) + "    popz.v\n" +
             LocalCallOf(4) + "    popz.v\n    push.v self.n\n",
         ShownNumber(7)},
        {"a method bound to nothing, a struct given as the self value",
         StructWith(Number(0)) + AddTo("    push.v builtin.undefined\n") + "    pop.v.v local.f\n" +
             LocalCallOf(6, "    push.l.v local.o\n") + "    popz.v\n    push.l.v local.o\n    push.v stacktop.n\n",
         ShownNumber(6)},
        {"a script's id as a number",
         selfN + "    push.i fn:add_to\n    conv.i.v\n    pop.v.v local.f\n" + LocalCallOf(2) + "    popz.v\n" +
             LocalCallOf(9),
         ShownNumber(11)},
        {"the local given a method bound to another struct after the first call: o.n is 1, p.n 2",
         boundToO + "    call.i @@NewObject@@ 0\n    pop.v.v local.p\n" + Number(0) +
             "    push.l.v local.p\n    pop.v.v stacktop.n\n    push.i.e 0\n    pop.v.i local.i\nagain:\n" +
             LocalCallOf(1) + "    popz.v\n" + AddTo("    push.l.v local.p\n") + "    pop.v.v local.f\n"
             "    push.l.v local.i\n    push.i.e 1\n    add.i.v\n    pop.v.v local.i\n"
             "    push.l.v local.i\n    push.i.e 3\n    set.i.v lt\n    bt again\n"
             "    push.l.v local.o\n    push.v stacktop.n\n    push.l.v local.p\n    push.v stacktop.n\n    add.v.v\n"
             "    push.l.v local.p\n    push.v stacktop.n\n    add.v.v\n",
         ShownNumber(5)},
        {"results of every kind dropped: a made text's references after three calls",
         "    push.i fn:give_back\n    conv.i.v\n    push.v builtin.undefined\n    call.i method 2\n    pop.v.v local.f\n" +
             Text("a") + Text("b") + "    add.v.v\n    pop.v.v local.t\n" +
             [] {
                 std::string code;
                 for (const char* value : {"    push.l.v local.t\n", "    push.l.v local.t\n", "    push.l.v local.t\n",
                                           "    push.v builtin.undefined\n", "    call.i @@NewObject@@ 0\n",
                                           "    push.i.e 1\n    conv.i.v\n"}) {
                     code += std::string(value) + "    push.i.e -1\n    conv.i.v\n    push.l.v local.f\n    call.v 1\n    popz.v\n";
                 }
                 return code;
             }() +
             "    push.l.v local.t\n    call.i text_refs 1\n",
         ""},
        // Each error ends its run: one to a case.
        {"undefined in the local", "    push.v builtin.undefined\n    pop.v.v local.f\n" + LocalCallOf(1), ""},
        {"a struct in the local", "    call.i @@NewObject@@ 0\n    pop.v.v local.f\n" + LocalCallOf(1), ""},
        {"the local never set", LocalCallOf(1), ""},
        {"the method given way to undefined after the first call",
         boundToO + LocalCallOf(1) + "    popz.v\n    push.v builtin.undefined\n    pop.v.v local.f\n" + LocalCallOf(1),
         ""},
    };
    ExpectSameEnds(cases);
    for (const CaseWithEnd& c : cases) {
        if (c.expected.empty()) continue;
        EXPECT_EQ(RunCase(c.body, false), c.expected) << c.what;
    }
}

// An error raised inside a method called the joined ways, or by the call
// itself, leaves the same message and the same call stack as the
// instructions run one by one, and the caller's line in it is the call.v's:
// each instruction of both scripts has a source line of its own ("I<n>",
// n its number in the script), so a stack that named the push or the dup
// instead would show.
class MemberCallStacks : public MemberCall {
protected:
    // The exception's message, then its call stack a line each; `callAt`
    // is set to the number of the run script's last call.v.
    std::string StackOfRun(const std::string& body, bool plain, int32_t* callAt) {
        const std::string game = std::string(kScripts) +
                                 "[script fails_inside args=1]\n    push.v self.missing\n    ret.v\n"
                                 "[script run locals=8]\n" + body + "    ret.v\n";
        if (!Load(game)) return "(load failed) " + output;
        const uint32_t callWord = AssembleCode("call.v 1").words.at(0);
        std::vector<std::vector<uint32_t>> tables;
        std::vector<std::string> sources;
        tables.reserve(2);
        sources.reserve(2);
        std::vector<std::unique_ptr<VMBuffer>> lines;
        for (const char* name : {"run", "fails_inside"}) {
            CCode* code = Script_Get(Script_FindIdByName(name) - 100000)->GetCode();
            VMBuffer* buffer = code->codeBuffer;
            buffer->Prepare();
            std::vector<uint32_t> pairs;
            std::string source;
            for (int32_t i = 0; i < buffer->instructionCount; ++i) {
                pairs.push_back(static_cast<uint32_t>(buffer->positions[i]));
                pairs.push_back(static_cast<uint32_t>(source.size()));
                source += "I" + std::to_string(i) + "\n";
                if (buffer->ops[i].word == callWord && std::string(name) == "run") *callAt = i;
                if (plain) buffer->ops[i].handler = buffer->unfused[i] = GeneralHandler(buffer->ops[i].word);
            }
            tables.push_back(pairs);
            sources.push_back(source);
            lines.push_back(std::make_unique<VMBuffer>(tables.back().data(), static_cast<int32_t>(4 * tables.back().size()),
                                                       0, 0, false));
            code->lineBuffer = lines.back().get();
            code->source = sources.back().c_str();
        }
        InstanceWorld world(true);
        CInstance* self = world.AddInstance(100001, 0);
        CInstance* other = world.AddInstance(100002, 0);
        RValue result;
        RValue_InitUndefined(&result);
        std::string seen = "(no exception)";
        try {
            Script_Run(Script_FindIdByName("run"), self, other, 0, &result, nullptr);
        } catch (const ZZQXNException& e) {
            seen = "";
            ZZObjectBase* thrown = RValue_IsObject(&e.value) ? e.value.obj : nullptr;
            RValue* text = thrown != nullptr ? thrown->FindMember("message") : nullptr;
            if (text != nullptr && RValue_IsString(text)) seen = SharedString_Text(text->str);
            RValue* stack = thrown != nullptr ? thrown->FindMember("stacktrace") : nullptr;
            if (stack != nullptr && RValue_IsArray(stack) && stack->arr != nullptr) {
                for (int32_t i = 0; i < stack->arr->length; ++i) {
                    const RValue& line = stack->arr->items[i];
                    if (RValue_IsString(&line)) seen += "\n" + std::string(SharedString_Text(line.str));
                }
            }
        }
        RValue_Free(&result);
        for (const char* name : {"run", "fails_inside"}) {
            CCode* code = Script_Get(Script_FindIdByName(name) - 100000)->GetCode();
            code->lineBuffer = nullptr;
            code->source = "";
        }
        return seen;
    }
};

TEST_F(MemberCallStacks, AnErrorInOrAtAJoinedCallNamesTheCallsLine) {
    const std::string failing = "    push.i fn:fails_inside\n    conv.i.v\n    push.v builtin.undefined\n    call.i method 2\n";
    const struct {
        const char* what;
        std::string body;
        bool inside;  // raised in fails_inside, which the stack then names first
    } cases[] = {
        {"a struct's method read off the local's struct", StructWith(failing) + CallOf("f", 1), true},
        {"a struct's method, the struct pushed by another instruction",
         StructWith(failing) + CallOf("f", 1, "    push.v builtin.undefined\n    popz.v\n    push.l.v local.o\n    push.i.e 0\n    popz.i\n"), true},
        {"a callee kept in a local", failing + "    pop.v.v local.f\n" + LocalCallOf(1), true},
        {"a local callee that is undefined", "    push.v builtin.undefined\n    pop.v.v local.f\n" + LocalCallOf(1), false},
        {"a member of the local's struct that is undefined", StructWith("    push.v builtin.undefined\n") + CallOf("f", 1),
         false},
    };
    for (const auto& c : cases) {
        int32_t callAt = -1;
        const std::string general = StackOfRun(c.body, true, &callAt);
        const std::string fast = StackOfRun(c.body, false, &callAt);
        EXPECT_EQ(fast, general) << c.what;
        // The frame that raised the error shows its line alone, each caller
        // its line's text as well; a text's lines count from 1.
        const std::string callLine = "\nqxn_Script_run (line " + std::to_string(callAt + 1) + ")";
        const std::string expectedEnd = c.inside ? "\nqxn_Script_fails_inside (line 1)" + callLine + " - I" + std::to_string(callAt)
                                                 : callLine;
        ASSERT_GE(fast.size(), expectedEnd.size()) << c.what << "\n" << fast;
        EXPECT_EQ(fast.substr(fast.size() - expectedEnd.size()), expectedEnd) << c.what << "\n" << fast;
    }
}

} // namespace
