// What a script call from bytecode sets up for the callee and gives back to
// the caller: self's prototype around a function with statics, the locals
// object of each activation, and the frame's state after the return.
#include <string>
#include <vector>

#include "Files/Base/Profiler.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Code/RValue.h"
#include "Files/Code/VM.h"
#include "Files/Code/ZZQXNException.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Script/Script_Main.h"
#include "CaughtCase.h"
#include "VMTestEnv.h"

namespace {

using CallFrames = VMTest;

struct Seen {
    ZZObjectBase* prototype;
    ZZObjectBase* locals;
    int32_t callDepth;
    int32_t argCount;
    double mine;  // the local "mine" (or "kept"); -1 when there is none
};
std::vector<Seen> s_seen;

// Records what the running function sees of its frame.
void Probe(RValue& result, CInstance*, CInstance*, int, RValue*) {
    VMExecFrame* frame = g_VMCurrentFrame;
    ZZObjectBase* self = ObjectOf(frame->self);
    double mine = -1;
    for (const char* name : {"mine", "kept"}) {
        RValue* cell = frame->locals != nullptr ? frame->locals->FindMember(name) : nullptr;
        if (cell != nullptr && RValue_Kind(cell) == KIND_NUMBER) mine = cell->real;
    }
    s_seen.push_back(
        Seen{self != nullptr ? self->prototype : nullptr, frame->locals, frame->callDepth, frame->argCount, mine});
    RValue_InitReal(&result, 0);
}

CCode* CodeOf(const char* name) {
    int32_t index = Script_FindIndex(name);
    CScript* script = index >= 0 ? Script_Get(index) : nullptr;
    return script != nullptr ? script->code : nullptr;
}

// Takes the running self's prototype away, for a self that has none.
void Orphan(RValue& result, CInstance*, CInstance*, int, RValue*) {
    ObjectOf(g_VMCurrentFrame->self)->prototype = nullptr;
    RValue_InitReal(&result, 0);
}

} // namespace

TEST_F(CallFrames, StaticsReplaceSelfsPrototypeWhileTheFunctionRuns) {
    // The self is a struct with its prototype, or one that has none: after
    // the return it must have none again, not the function's statics. The
    // same with the profiler capturing, whose calls mark their returns to
    // close their sections: stat(1) and the stat(0) it calls are then two
    // nodes of the tree, one under the other, each called once.
    struct Case {
        const char* what;
        const char* before;  // run in the with, before the first probe
        bool profiled;
    };
    const Case cases[] = {
        {"a self with a prototype", "", false},
        {"a self without one", "    call.i orphan 0\n    popz.v\n", false},
        {"a self with a prototype, profiled", "", true},
        {"a self without one, profiled", "    call.i orphan 0\n    popz.v\n", true},
    };
    builtins.emplace_back("probe", Probe);
    builtins.emplace_back("orphan", Orphan);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string source = R"(
# stat(n): probes, calls stat(n - 1) while n > 0, probes again.
[script stat args=1]
    call.i probe 0
    popz.v
    push.v arg.argument0
    push.i.e 0
    set.i.v gt
    bf done
    push.v arg.argument0
    push.i.e 1
    sub.i.v
    call.i stat 1
    popz.v
    call.i probe 0
    popz.v
done:
    exit.i

[script start locals=1]
    call.i @@NewObject@@ 0
    pop.v.v local.s
    push.l.v local.s
    push.i.e -9
    pushenv pop
body:
)" + std::string(c.before) + R"(
    call.i probe 0
    popz.v
    push.i.e 1
    conv.i.v
    call.i stat 1
    popz.v
    call.i probe 0
    popz.v
pop:
    popenv body
    push.i.e 0
    conv.i.v
    ret.v

[init]
    push.i.e 0
    popz.i
)";
        ASSERT_TRUE(Load(source));
        CCode* stat = CodeOf("stat");
        ASSERT_NE(stat, nullptr);
        stat->codeFlags |= CODEFLAG_STATICS;
        s_seen.clear();
        if (c.profiled) {
            Profiler::Init(nullptr, 0);
            Profiler::SetEnabled(true);
            Profiler::BeginFrame();
        }
        RValue result = Run("start");
        RValue_Free(&result);
        if (c.profiled) {
            Profiler::EndFrame();
            const uint32_t code = (Profiler::KIND_CODE << 28) | static_cast<uint32_t>(stat->index);
            std::vector<int32_t> nodes;
            for (int32_t i = 0; i < Profiler::NodeCount(); ++i)
                if (Profiler::Nodes()[i].code == code) nodes.push_back(i);
            ASSERT_EQ(nodes.size(), 2u);
            // stat(0) among stat(1)'s children, beside the probe's node.
            int32_t child = Profiler::Nodes()[nodes[0]].firstChild;
            while (child >= 0 && child != nodes[1]) child = Profiler::Nodes()[child].nextSibling;
            EXPECT_EQ(child, nodes[1]);
            EXPECT_EQ(Profiler::Nodes()[nodes[0]].calls, 1u);
            EXPECT_EQ(Profiler::Nodes()[nodes[1]].calls, 1u);
            Profiler::Free();
        }

        ASSERT_EQ(s_seen.size(), 5u) << output;
        ZZObjectBase* statics = stat->statics;
        ASSERT_NE(statics, nullptr);
        EXPECT_STREQ(statics->className, stat->name);
        ZZObjectBase* original = s_seen[0].prototype;
        EXPECT_NE(original, statics);
        EXPECT_EQ(original == nullptr, c.before[0] != '\0');
        // In stat(1), in stat(0), back in stat(1) after the nested return.
        for (size_t i = 1; i <= 3; ++i) EXPECT_EQ(s_seen[i].prototype, statics) << "probe " << i;
        EXPECT_EQ(s_seen[4].prototype, original);
        EXPECT_EQ(s_seen[4].callDepth, s_seen[0].callDepth);
    }
}

TEST_F(CallFrames, EachActivationHasItsOwnLocalsAndTheCallerGetsItsBack) {
    const std::string source = R"(
# down(n): keeps n in a local, probes, recurses while n > 0, probes again
# and gives back its own local.
[script down args=1 locals=1]
    push.v arg.argument0
    pop.v.v local.mine
    call.i probe 0
    popz.v
    push.v arg.argument0
    push.i.e 0
    set.i.v gt
    bf done
    push.v arg.argument0
    push.i.e 1
    sub.i.v
    call.i down 1
    popz.v
    call.i probe 0
    popz.v
done:
    push.l.v local.mine
    ret.v

# No locals of its own: the caller's locals come back after it returns.
[script plain args=2]
    call.i probe 0
    popz.v
    push.v arg.argument1
    ret.v

[script start locals=1]
    push.i.e 7
    conv.i.v
    pop.v.v local.kept
    call.i probe 0
    popz.v
    push.i.e 2
    conv.i.v
    call.i down 1
    popz.v
    push.s "b"
    conv.s.v
    push.s "a"
    conv.s.v
    call.i plain 2
    popz.v
    call.i probe 0
    popz.v
    push.l.v local.kept
    ret.v

[init]
    push.i.e 0
    popz.i
)";
    builtins.emplace_back("probe", Probe);
    ASSERT_TRUE(Load(source));
    s_seen.clear();
    RValue result = Run("start");
    ASSERT_EQ(RValue_Kind(&result), KIND_NUMBER) << output;
    EXPECT_EQ(result.real, 7.0);
    RValue_Free(&result);

    // start, down(2), down(1), down(0), down(1) again, down(2) again, plain, start again.
    ASSERT_EQ(s_seen.size(), 8u) << output;
    const Seen& start = s_seen[0];
    ASSERT_NE(start.locals, nullptr);
    EXPECT_EQ(s_seen[1].callDepth, start.callDepth + 1);
    EXPECT_EQ(s_seen[3].callDepth, start.callDepth + 3);
    EXPECT_EQ(start.mine, 7.0);
    for (size_t i = 1; i <= 3; ++i) {
        EXPECT_NE(s_seen[i].locals, nullptr);
        EXPECT_NE(s_seen[i].locals, start.locals);
        EXPECT_EQ(s_seen[i].argCount, 1);
        EXPECT_EQ(s_seen[i].mine, 3.0 - static_cast<double>(i)) << "probe " << i;
    }
    // After the nested returns each level sees its own local again.
    EXPECT_EQ(s_seen[4].mine, 1.0);
    EXPECT_EQ(s_seen[5].mine, 2.0);
    EXPECT_EQ(s_seen[6].locals, nullptr);
    EXPECT_EQ(s_seen[6].argCount, 2);
    EXPECT_EQ(s_seen[7].locals, start.locals);
    EXPECT_EQ(s_seen[7].mine, 7.0);
    EXPECT_EQ(s_seen[7].callDepth, start.callDepth);
}

namespace {

// native_run(script, a, b...): runs the script from native code, as a
// built-in runs one (Script_Run), with the arguments after the first.
void NativeRun(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    std::vector<RValue> given(args + 1, args + argc);
    RValue_InitReal(&result, -1);
    Script_Run(static_cast<int32_t>(args[0].real), self, other, argc - 1, &result, given.data());
}

// The number the assembler lines below leave: argument_count * 100 +
// argument1 * 10 + argument0, as the `argument` variables read them.
constexpr char kArgumentsSeen[] =
    "    push.v builtin.argument_count\n    push.i.e 100\n    mul.i.v\n"
    "    push.v builtin.argument1\n    push.i.e 10\n    mul.i.v\n    add.v.v\n"
    "    push.v builtin.argument0\n    add.v.v\n";

double GlobalNumber(const char* name) {
    RValue* cell = ZZObjectBase::FindOwnSlot(GlobalObject, Variable_FindSlotId(name));
    return cell != nullptr && RValue_Kind(cell) == KIND_NUMBER ? cell->real : -1;
}

} // namespace

// The `argument` variables read the running function's own arguments: a
// callee's while it runs and the caller's again after its return, those a
// built-in hands to a script it runs (also at a depth of that script's own
// calls), and the caller's again after that run, whether it returned or its
// error was caught by the caller's try block. The same with the profiler
// capturing, whose script calls take the general way and whose sections
// close however the calls end: after each run no section is left open.
TEST_F(CallFrames, TheArgumentVariablesReadTheRunningFunctionsArguments) {
    struct Case {
        const char* what;
        const char* body;   // leaves the value kept in global.inner
        double inner;
        bool caught;
    };
    // inner(1, 2) sees 2 * 100 + 2 * 10 + 1; middle(3, 4) calls inner(1, 2)
    // and then sees 2 * 100 + 4 * 10 + 3 of its own.
    const Case cases[] = {
        {"a script call", "    push.i.e 2\n    conv.i.v\n    push.i.e 1\n    conv.i.v\n    call.i inner 2\n", 221, false},
        {"a built-in's run",
         "    push.i.e 2\n    conv.i.v\n    push.i.e 1\n    conv.i.v\n    push.i fn:inner\n    conv.i.v\n"
         "    call.i native_run 3\n",
         221, false},
        {"a built-in's run that calls a script",
         "    push.i.e 4\n    conv.i.v\n    push.i.e 3\n    conv.i.v\n    push.i fn:middle\n    conv.i.v\n"
         "    call.i native_run 3\n",
         221243, false},
        {"a built-in's run that fails",
         "    push.i.e 0\n    conv.i.v\n    pop.v.v global.inner\n"
         "    push.i.e 2\n    conv.i.v\n    push.i.e 1\n    conv.i.v\n    push.i fn:fail\n    conv.i.v\n"
         "    call.i native_run 3\n",
         0, true},
        {"a script call that fails",
         "    push.i.e 0\n    conv.i.v\n    pop.v.v global.inner\n"
         "    push.i.e 2\n    conv.i.v\n    push.i.e 1\n    conv.i.v\n    call.i fail 2\n",
         0, true},
    };
    builtins.emplace_back("native_run", NativeRun);
    for (const bool profiled : {false, true})
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (profiled ? ", profiled" : ""));
        const std::string source = CaseScript(std::string(c.body) + "    pop.v.v global.inner\n", kArgumentsSeen) +
                                   "\n[script inner]\n" + kArgumentsSeen + "    ret.v\n" +
                                   R"(
[script middle]
    push.i.e 2
    conv.i.v
    push.i.e 1
    conv.i.v
    call.i inner 2
    push.i 1000
    mul.i.v
)" + kArgumentsSeen + R"(    add.v.v
    ret.v

[script fail]
    push.v self.never
    ret.v

# bare(): runs fail(1, 2) from native code with no try block to catch it.
[script bare]
    push.i.e 2
    conv.i.v
    push.i.e 1
    conv.i.v
    push.i fn:fail
    conv.i.v
    call.i native_run 3
    ret.v

# outer(): case(7, 8), whose own arguments global.after keeps.
[script outer]
    push.i.e 8
    conv.i.v
    push.i.e 7
    conv.i.v
    call.i case 2
    popz.v
    push.i.e 0
    conv.i.v
    ret.v
)";
        ASSERT_TRUE(Load(source)) << output;
        if (profiled) {
            Profiler::Init(nullptr, 0);
            Profiler::SetEnabled(true);
            Profiler::BeginFrame();
        }
        RValue result = Run("outer");
        RValue_Free(&result);
        if (profiled) {
            // A section opened now is the root's child: nothing left open.
            Profiler::Begin(Profiler::KIND_RUNNER, 0);
            Profiler::End();
            const int32_t last = Profiler::NodeCount() - 1;
            int32_t child = Profiler::Nodes()[0].firstChild;
            while (child >= 0 && child != last) child = Profiler::Nodes()[child].nextSibling;
            EXPECT_EQ(child, last);
            Profiler::Free();
        }
        EXPECT_EQ(GlobalText("caught") != "nothing caught", c.caught) << GlobalText("caught") << output;
        EXPECT_EQ(GlobalNumber("inner"), c.inner) << output;
        EXPECT_EQ(GlobalNumber("after"), 287.0) << output;
    }
    // An error no try block catches ends the run of bare() and every entry
    // under it, and so the runs of native code under it; the next run reads
    // its own arguments again.
    bool thrown = false;
    try {
        RValue result = Run("bare");
        RValue_Free(&result);
    } catch (const ZZQXNException&) {
        thrown = true;
    }
    EXPECT_TRUE(thrown);
    // Outside every run, no arguments (not those of the run the error ended,
    // which are gone).
    EXPECT_EQ(VM_CurrentArgCount(), 0);
    EXPECT_EQ(VM_CurrentArgs(), nullptr);
    RValue result = Run("outer");
    RValue_Free(&result);
    EXPECT_EQ(GlobalNumber("after"), 287.0) << output;
}

// A call site called again while the profiler captures enters its callee
// the common way and opens the callee's section there; the return closes
// it, and a call that ends in an error closes it as well. Each case calls
// `callee` from one site in a loop (or recursively), run once plain and
// once profiled: the results agree, the callee's nodes hold every call
// (a recursion one node a level), and no section is left open.
TEST_F(CallFrames, ACallSiteCalledAgainProfilesEveryCall) {
    struct Case {
        const char* what;
        std::string source;
        double result;      // global.result after the run
        uint64_t calls;     // calls of `callee` over all its nodes
        size_t nodes;       // nodes of `callee`
        bool caught;
    };
    // The loop: result = callee(result) five times.
    const std::string loop = R"(
[script outer locals=1]
    push.i.e 0
    conv.i.v
    pop.v.v global.result
    push.i.e 0
    pop.v.i local.i
again:
    push.v global.result
    call.i callee 1
    pop.v.v global.result
    push.l.v local.i
    push.i.e 1
    add.i.v
    pop.v.v local.i
    push.l.v local.i
    push.i.e 5
    set.i.v lt
    bt again
    push.i.e 0
    conv.i.v
    ret.v
)";
    // callee(n) = fib(n), called once with 6: 8, in 25 calls over 6 levels.
    const std::string fib = R"(
[script outer]
    push.i.e 6
    conv.i.v
    call.i callee 1
    pop.v.v global.result
    push.i.e 0
    conv.i.v
    ret.v
)";
    const std::string fibBody = R"(
    push.i.e 2
    set.i.v lt
    bf recurse
    ARG
    ret.v
recurse:
    ARG
    push.i.e 1
    sub.i.v
    call.i callee 1
    ARG
    push.i.e 2
    sub.i.v
    call.i callee 1
    add.v.v
    ret.v
)";
    auto withArg = [](std::string body, const char* arg) {
        for (size_t at = body.find("ARG"); at != std::string::npos; at = body.find("ARG")) body.replace(at, 3, arg);
        return body;
    };
    // The method loop: m = method(undefined, callee); result = m(result)
    // five times.
    const std::string methodLoop = R"(
[script outer locals=2]
    push.i fn:callee
    conv.i.v
    push.v builtin.undefined
    call.i method 2
    pop.v.v local.m
    push.i.e 0
    conv.i.v
    pop.v.v global.result
    push.i.e 0
    pop.v.i local.i
again:
    push.v global.result
    push.v builtin.undefined
    push.l.v local.m
    call.v 1
    pop.v.v global.result
    push.l.v local.i
    push.i.e 1
    add.i.v
    pop.v.v local.i
    push.l.v local.i
    push.i.e 5
    set.i.v lt
    bt again
    push.i.e 0
    conv.i.v
    ret.v
)";
    const std::string plusOne = "\n[script callee args=1]\n    push.v arg.argument0\n    push.i.e 1\n    add.i.v\n    ret.v\n";
    const std::string plusOneLocal = "\n[script callee args=1 locals=1]\n    push.v arg.argument0\n    pop.v.v local.n\n"
                                     "    push.l.v local.n\n    push.i.e 1\n    add.i.v\n    ret.v\n";
    // The third call (argument 2) reads a variable no one set: the error
    // leaves the call and the loop, into case's try block.
    const std::string failing = CaseScript(R"(
    push.i.e 0
    pop.v.i local.i
again:
    push.l.v local.i
    call.i callee 1
    pop.v.v global.result
    push.l.v local.i
    push.i.e 1
    add.i.v
    pop.v.v local.i
    push.l.v local.i
    push.i.e 5
    set.i.v lt
    bt again
)", "    push.i.e 0\n    conv.i.v\n") + R"(
[script callee args=1]
    push.v arg.argument0
    push.i.e 2
    set.i.v eq
    bf fine
    push.v self.never
    ret.v
fine:
    push.v arg.argument0
    ret.v

[script outer]
    call.i case 0
    popz.v
    push.i.e 0
    conv.i.v
    ret.v
)";
    const std::vector<Case> cases = {
        {"a script", loop + plusOne, 5, 5, 1, false},
        {"a script with locals", loop + plusOneLocal, 5, 5, 1, false},
        {"a recursion", fib + "\n[script callee args=1]\n    push.v arg.argument0\n" + withArg(fibBody, "    push.v arg.argument0"),
         8, 25, 6, false},
        {"a recursion with locals",
         fib + "\n[script callee args=1 locals=1]\n    push.v arg.argument0\n    pop.v.v local.n\n    push.l.v local.n\n" +
             withArg(fibBody, "    push.l.v local.n"),
         8, 25, 6, false},
        {"a method", methodLoop + plusOne, 5, 5, 1, false},
        {"a call that fails on its third round", failing, 1, 3, 1, true},
    };
    for (const Case& c : cases) {
    for (const bool profiled : {false, true}) {
        SCOPED_TRACE(std::string(c.what) + (profiled ? ", profiled" : ""));
        ASSERT_TRUE(Load(c.source)) << output;
        if (profiled) {
            Profiler::Init(nullptr, 0);
            Profiler::SetEnabled(true);
            Profiler::BeginFrame();
        }
        RValue result = Run("outer");
        RValue_Free(&result);
        EXPECT_EQ(GlobalNumber("result"), c.result) << output;
        if (c.caught) {
            EXPECT_NE(GlobalText("caught"), "nothing caught") << output;
        }
        if (!profiled) continue;
        const uint32_t code = (Profiler::KIND_CODE << 28) | static_cast<uint32_t>(CodeOf("callee")->index);
        uint64_t calls = 0;
        size_t nodes = 0;
        for (int32_t i = 0; i < Profiler::NodeCount(); ++i) {
            if (Profiler::Nodes()[i].code != code) continue;
            calls += Profiler::Nodes()[i].calls;
            ++nodes;
        }
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(nodes, c.nodes);
        // A section opened now is the root's child: nothing left open.
        Profiler::Begin(Profiler::KIND_RUNNER, 0);
        Profiler::End();
        const int32_t last = Profiler::NodeCount() - 1;
        int32_t child = Profiler::Nodes()[0].firstChild;
        while (child >= 0 && child != last) child = Profiler::Nodes()[child].nextSibling;
        EXPECT_EQ(child, last);
        Profiler::EndFrame();
        Profiler::Free();
    }
    }
}
