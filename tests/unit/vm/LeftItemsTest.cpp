// A function that returns or exits while items of its own are still on the
// VM stack beneath (the value of a switch it returned from inside) lets go of
// them: the kept string counts its references, and each run must leave the
// count as it found it, at the top level and inside a call.
#include "Files/Code/RValue.h"
#include "Files/Code/SharedString.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Variable/Variable_Global.h"
#include "VMTestEnv.h"

namespace {

constexpr const char* kGame = R"(
[script init]
    push.s "kept text"
    conv.s.v
    pop.v.v global.kept
    exit.i

# switch (kept) { case kept: exit }
[script exit_in_switch]
    push.v global.kept
    dup.v 0
    push.v global.kept
    set.v.v eq
    bt matched
    popz.v
    exit.i
matched:
    exit.i

# switch (kept) { case kept: return 1 }
[script return_in_switch]
    push.v global.kept
    dup.v 0
    push.v global.kept
    set.v.v eq
    bt matched
    popz.v
    exit.i
matched:
    push.i.e 1
    conv.i.v
    ret.v

# The same with a string left beneath a returned string.
[script return_string_over_string]
    push.v global.kept
    push.s "returned"
    ret.s

[script calls_them]
    call.i exit_in_switch 0
    popz.v
    call.i return_in_switch 0
    popz.v
    call.i return_string_over_string 0
    popz.v
    exit.i
)";

TEST_F(VMTest, ReturnsAndExitsLetGoOfTheItemsLeftBeneath) {
    ASSERT_TRUE(Load(kGame)) << output;
    RValue none = Run("init");
    RValue_Free(&none);
    const RValue* kept = GlobalObject->FindMember("kept");
    ASSERT_TRUE(kept != nullptr && RValue_Kind(kept) == KIND_STRING);
    const int32_t references = SharedString_RefCount(kept->str);
    for (const char* script : {"exit_in_switch", "return_in_switch", "return_string_over_string", "calls_them"}) {
        SCOPED_TRACE(script);
        for (int round = 0; round < 2; ++round) {
            RValue result = Run(script);
            RValue_Free(&result);
            EXPECT_EQ(SharedString_RefCount(kept->str), references);
        }
    }
}

} // namespace
