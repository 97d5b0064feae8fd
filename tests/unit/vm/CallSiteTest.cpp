// A call site remembers that its script is the code running it, and only for
// that code: the same call site reached by another code unit over the same
// words still calls the script its id names.
#include <string>

#include "Files/Base/Profiler.h"
#include "Files/Code/RValue.h"
#include "Files/Option/Options.h"
#include "VMTestEnv.h"

namespace {

using CallSite = VMTest;

int s_prefixRuns = 0;

// Counts the runs of f's own first instructions.
void Tick(RValue& result, CInstance*, CInstance*, int, RValue*) {
    ++s_prefixRuns;
    RValue_InitReal(&result, 0);
}

// f(n) ticks, then counts down through calls of f; g enters the same code
// after f's tick, so g(n) ticks only in the calls of f it makes.
const char* const kSource = R"(
[code qxn_Script_f args=1]
    call.i tick 0
    popz.v
.entry qxn_Script_g args=1
    push.v arg.argument0
    push.i.e 0
    set.i.v gt
    bf bottom
    push.v arg.argument0
    push.i.e 1
    sub.i.v
    call.i f 1
    push.i.e 1
    add.i.v
    ret.v
bottom:
    push.i.e 0
    conv.i.v
    ret.v

[scripts]
f = qxn_Script_f
g = qxn_Script_g

[script run_f]
    push.i.e 3
    conv.i.v
    call.i f 1
    ret.v

[script run_g]
    push.i.e 3
    conv.i.v
    call.i g 1
    ret.v
)";

} // namespace

TEST_F(CallSite, TheSameSiteRunByAnotherCodeUnitCallsItsOwnScript) {
    builtins = {{"tick", Tick}};
    ASSERT_TRUE(Load(std::string(kSource)));
    // In every order, so that a site filled by either run meets the other.
    const struct {
        const char* script;
        int ticks;
    } runs[] = {{"run_g", 3}, {"run_f", 4}, {"run_g", 3}, {"run_f", 4}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.script);
        s_prefixRuns = 0;
        RValue result = Run(run.script);
        EXPECT_EQ(result.kind & KIND_MASK, static_cast<uint32_t>(KIND_NUMBER));
        EXPECT_EQ(result.real, 3.0);
        EXPECT_EQ(s_prefixRuns, run.ticks);
    }
}

// With tracing on (-trace, or the game's option), every entry from native
// code prints the code it runs and every script call the script it calls,
// the calls a site would otherwise enter directly too.
TEST_F(CallSite, TracingPrintsEveryEntryAndScriptCall) {
    builtins = {{"tick", Tick}};
    ASSERT_TRUE(Load(std::string(kSource)));
    output.clear();
    Options_SetScriptCallTrace(true);
    RValue result = Run("run_f");
    Options_SetScriptCallTrace(false);
    EXPECT_EQ(result.real, 3.0);
    const std::string line = "script call = f\n";
    size_t calls = 0;
    for (size_t at = output.find(line); at != std::string::npos; at = output.find(line, at + 1)) ++calls;
    EXPECT_EQ(calls, 4u) << output;
    EXPECT_EQ(output.rfind("script = ", 0), 0u) << output;
}

namespace {

// exec(f, a) runs f(a) through script_execute from one site, which meets a
// new script, or the same by another value, on every call of run_sites:
// one(a) = a + 1, two(a) = 2a (through a local), need(a) = 10a (it declares
// a second argument, which the call does not give). run_sites gives
// one(1), two(3), one(4), need(7) and one(8) (by a script reference) as the
// digit pairs of 02 06 05 70 09.
const char* const kScriptExecuteSource = R"(
[script one args=1]
    push.v arg.argument0
    push.i.e 1
    add.i.v
    ret.v

[script two args=1 locals=1]
    push.v arg.argument0
    pop.v.v local.t
    push.l.v local.t
    push.i.e 2
    mul.i.v
    ret.v

[script need args=2]
    push.v arg.argument0
    push.i.e 10
    mul.i.v
    ret.v

[script exec args=2]
    push.v arg.argument1
    push.v arg.argument0
    call.i script_execute 2
    ret.v

[script run_sites]
    push.i.e 1
    conv.i.v
    push.i fn:one
    conv.i.v
    call.i exec 2
    push.i.e 100
    mul.i.v
    push.i.e 3
    conv.i.v
    push.i fn:two
    conv.i.v
    call.i exec 2
    add.v.v
    push.i.e 100
    mul.i.v
    push.i.e 4
    conv.i.v
    push.i fn:one
    conv.i.v
    call.i exec 2
    add.v.v
    push.i.e 100
    mul.i.v
    push.i.e 7
    conv.i.v
    push.i fn:need
    conv.i.v
    call.i exec 2
    add.v.v
    push.i.e 100
    mul.i.v
    push.i.e 8
    conv.i.v
    pushref fn:one
    call.i exec 2
    add.v.v
    ret.v
)";

} // namespace

// A script_execute site that entered one script enters the script each
// later call names, whichever it ran before.
TEST_F(CallSite, AScriptExecuteSiteRunsTheScriptEachCallNames) {
    ASSERT_TRUE(Load(std::string(kScriptExecuteSource))) << output;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        RValue result = Run("run_sites");
        EXPECT_EQ(result.real, 206057009.0) << output;
    }
}

// With tracing on, a site that calls the same script again, directly or
// through script_execute, traces every call as its first: run_sites makes
// five calls of exec from five sites, and exec's one script_execute site
// enters a script for each (an entry from native code, as the built-in
// runs it), on every run, though the sites remembered their callees in an
// untraced run first (tracing and the profiler start in the middle of a
// run). The results stay those of the untraced calls.
TEST_F(CallSite, TracingPrintsEveryCallOfARepeatedSite) {
    ASSERT_TRUE(Load(std::string(kScriptExecuteSource))) << output;
    auto count = [this](const std::string& line) {
        size_t found = 0;
        for (size_t at = output.find(line); at != std::string::npos; at = output.find(line, at + 1)) ++found;
        return found;
    };
    RValue untraced = Run("run_sites");
    EXPECT_EQ(untraced.real, 206057009.0) << output;
    Options_SetScriptCallTrace(true);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        output.clear();
        RValue result = Run("run_sites");
        EXPECT_EQ(result.real, 206057009.0) << output;
        EXPECT_EQ(count("script call = exec\n"), 5u) << output;
        // run_sites' own entry, then the five of script_execute.
        EXPECT_EQ(count("script = "), 6u) << output;
    }
    Options_SetScriptCallTrace(false);
}

namespace {

// Units with and without locals, entered at their code's start and at an
// entry further on; the recursions call themselves from their own sites.
// la(n) = n + 10, lb(n) = n + 20 (each through a local), pa(n) = n + 30,
// pb(n) = n + 40, and ra(n) = rb(n) = n + (n - 1) + ... + 1, keeping n in a
// local across the call.
const char* const kEntriesSource = R"(
[code qxn_Script_la args=1 locals=1]
    push.v arg.argument0
    push.i.e 10
    add.i.v
    pop.v.v local.k
    push.v local.k
    ret.v
.entry qxn_Script_lb args=1 locals=1
    push.v arg.argument0
    push.i.e 20
    add.i.v
    pop.v.v local.k
    push.v local.k
    ret.v

[code qxn_Script_pa args=1]
    push.v arg.argument0
    push.i.e 30
    add.i.v
    ret.v
.entry qxn_Script_pb args=1
    push.v arg.argument0
    push.i.e 40
    add.i.v
    ret.v

[code qxn_Script_ra args=1 locals=1]
    push.v arg.argument0
    pop.v.v local.m
    push.v local.m
    push.i.e 0
    set.i.v gt
    bf abottom
    push.v local.m
    push.i.e 1
    sub.i.v
    call.i ra 1
    push.v local.m
    add.v.v
    ret.v
abottom:
    push.i.e 0
    conv.i.v
    ret.v
.entry qxn_Script_rb args=1 locals=1
    push.v arg.argument0
    pop.v.v local.m
    push.v local.m
    push.i.e 0
    set.i.v gt
    bf bbottom
    push.v local.m
    push.i.e 1
    sub.i.v
    call.i rb 1
    push.v local.m
    add.v.v
    ret.v
bbottom:
    push.i.e 0
    conv.i.v
    ret.v

[scripts]
la = qxn_Script_la
lb = qxn_Script_lb
pa = qxn_Script_pa
pb = qxn_Script_pb
ra = qxn_Script_ra
rb = qxn_Script_rb

[script run_la]
    push.i.e 1
    conv.i.v
    call.i la 1
    ret.v

[script run_lb]
    push.i.e 1
    conv.i.v
    call.i lb 1
    ret.v

[script run_pa]
    push.i.e 1
    conv.i.v
    call.i pa 1
    ret.v

[script run_pb]
    push.i.e 1
    conv.i.v
    call.i pb 1
    ret.v

[script run_ra]
    push.i.e 4
    conv.i.v
    call.i ra 1
    ret.v

[script run_rb]
    push.i.e 5
    conv.i.v
    call.i rb 1
    ret.v

[script run_mixed]
    push.i.e 2
    conv.i.v
    call.i lb 1
    push.i.e 3
    conv.i.v
    call.i pa 1
    add.v.v
    push.i.e 3
    conv.i.v
    call.i rb 1
    add.v.v
    push.i.e 4
    conv.i.v
    call.i la 1
    add.v.v
    ret.v
)";

} // namespace

// A site remembers where it enters its unit and whether the unit declares
// locals: every entry, at the code's start or further on, with or without
// locals, gives its unit's result on the run that fills the site and on the
// runs that take its memory, also while the profiler captures (whose calls
// enter the remembered start their own way).
TEST_F(CallSite, ASiteEntersUnitsWithAndWithoutLocalsAtEveryStart) {
    ASSERT_TRUE(Load(std::string(kEntriesSource))) << output;
    const struct {
        const char* script;
        double result;
    } cases[] = {
        {"run_la", 11.0},    {"run_lb", 21.0}, {"run_pa", 31.0},
        {"run_pb", 41.0},    {"run_ra", 10.0}, {"run_rb", 15.0},
        // lb(2) + pa(3) + rb(3) + la(4) = 22 + 33 + 6 + 14
        {"run_mixed", 75.0},
    };
    for (int round = 0; round < 4; ++round) {
        const bool profiled = round >= 2;
        if (profiled) {
            Profiler::Init(nullptr, 0);
            Profiler::SetEnabled(true);
            Profiler::BeginFrame();
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.script) + " round " + std::to_string(round));
            RValue result = Run(c.script);
            EXPECT_EQ(result.kind & KIND_MASK, static_cast<uint32_t>(KIND_NUMBER));
            EXPECT_EQ(result.real, c.result) << output;
        }
        if (profiled) {
            Profiler::EndFrame();
            Profiler::Free();
        }
    }
}
