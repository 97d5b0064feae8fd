// A join or repetition of strings past the longest string the runtime makes
// stops with an error naming the instruction and the length, instead of
// giving an empty string; one that reaches the limit exactly is made. The
// limit is lowered for the test so that it is reached in a few bytes.
#include "CaughtCase.h"
#include "VMTestEnv.h"
#include "tests/support/LoweredStringLimit.h"

namespace {

using StringLimit = VMTest;

TEST_F(StringLimit, AJoinOrRepetitionPastTheLimitStops) {
    LoweredStringLimit limit(8);
    struct {
        const char* what;
        const char* body;  // leaves the string made in local.s
        const char* caught;
        const char* made;
    } const cases[] = {
        {"a join at the limit", "    push.s \"abc\"\n    push.s \"defgh\"\n    add.s.s\n    pop.v.s local.s\n",
         "nothing caught", "abcdefgh"},
        {"a join past the limit", "    push.s \"abc\"\n    push.s \"defghi\"\n    add.s.s\n    pop.v.s local.s\n",
         "DoAdd :: the result would be 9 bytes long, more than a string can hold", "before"},
        {"a join of variables past the limit",
         "    push.s \"abcd\"\n    conv.s.v\n    push.s \"efghi\"\n    conv.s.v\n    add.v.v\n    pop.v.v local.s\n",
         "DoAdd :: the result would be 9 bytes long, more than a string can hold", "before"},
        {"a repetition at the limit", "    push.i.e 4\n    push.s \"ab\"\n    mul.s.i\n    pop.v.s local.s\n",
         "nothing caught", "abababab"},
        {"a repetition past the limit", "    push.i.e 3\n    push.s \"abc\"\n    mul.s.i\n    pop.v.s local.s\n",
         "DoMul :: the result would be 9 bytes long, more than a string can hold", "before"},
    };
    for (const auto& c : cases) {
        std::string body = std::string("    push.s \"before\"\n    conv.s.v\n    pop.v.v local.s\n") + c.body;
        ASSERT_TRUE(Load(CaseScript(body, "    push.l.v local.s\n"))) << c.what << output;
        Run("case");
        EXPECT_EQ(GlobalText("caught"), c.caught) << c.what;
        EXPECT_EQ(GlobalText("after"), c.made) << c.what;
    }
}

} // namespace
