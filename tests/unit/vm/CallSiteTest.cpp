// A call site remembers that its script is the code running it, and only for
// that code: the same call site reached by another code unit over the same
// words still calls the script its id names.
#include <string>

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
    g_ScriptCallTrace = true;
    RValue result = Run("run_f");
    g_ScriptCallTrace = false;
    EXPECT_EQ(result.real, 3.0);
    const std::string line = "script call = f\n";
    size_t calls = 0;
    for (size_t at = output.find(line); at != std::string::npos; at = output.find(line, at + 1)) ++calls;
    EXPECT_EQ(calls, 4u) << output;
    EXPECT_EQ(output.rfind("script = ", 0), 0u) << output;
}
