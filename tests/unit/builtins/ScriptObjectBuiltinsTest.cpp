// The script and object built-ins on bad input a game file cannot give:
// an ancestry walk over a parent chain that loops back on itself, and
// script_execute_ext handing a built-in no negative count whatever count it
// is asked for.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Files/Code/RValueArray.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Object/Object_Class.h"
#include "Files/Run/Run.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/support/LoadedGameTest.h"
#include "tests/support/ValueMakers.h"

namespace {

// The argument counts the probe built-in was called with.
std::vector<int> g_probeCounts;
void F_Probe(RValue& result, CInstance*, CInstance*, int argc, RValue*) {
    g_probeCounts.push_back(argc);
    RValue_InitReal(&result, argc);
}

class ScriptObjectBuiltinsTest : public LoadedGameTest {
protected:
    ScriptObjectBuiltinsTest() : LoadedGameTest({.objects = true, .showErrors = true}) {
        builtins.push_back({"probe_count", F_Probe});
    }
    void SetUp() override {
        Error_SetLastText(nullptr);
        g_probeCounts.clear();
    }

    // The number the built-in answers (-999 for anything else); the
    // arguments are the call's own.
    static double Call(const char* name, std::vector<RValue> args) {
        RValue result = CallBuiltinNamed(name, std::move(args), {.clearShownError = true, .freeArgs = true});
        const double value = RValue_IsNumber(&result) ? result.real : -999;
        RValue_Free(&result);
        return value;
    }
    static RValue Items(std::initializer_list<double> items) {
        RValue v;
        RValue_NewArray(&v);
        int32_t i = 0;
        for (double d : items) {
            RValue item = Real(d);
            Array_WriteSlot(&v, &item, nullptr, i++);
        }
        return v;
    }
};

constexpr const char* kFamily = R"(
[object obj_a]
[object obj_b]
parent = obj_a
[object obj_c]
parent = obj_b
[object obj_d]
)";

TEST_F(ScriptObjectBuiltinsTest, AncestryWalkEndsOnAParentLoop) {
    ASSERT_TRUE(Load(std::string(kFamily))) << output;
    // A loop a game file cannot hold (its loader refuses one): a -> c -> b -> a.
    ObjectMap_Find(0)->m_ParentIndex = 2;
    const struct {
        int object, ancestor;
        double want;
    } cases[] = {
        {2, 1, 1},  // the parent
        {2, 0, 1},  // further up
        {0, 1, 1},  // round the loop
        {2, 2, 1},  // round the loop back to itself
        {2, 3, 0},  // never met: the walk must end
        {3, 0, 0},  // no parent at all
    };
    for (const auto& c : cases)
        EXPECT_EQ(Call("object_is_ancestor", {Real(c.object), Real(c.ancestor)}), c.want)
            << c.object << " of " << c.ancestor;
    EXPECT_EQ(LastErrorMessage(), "");
}

TEST_F(ScriptObjectBuiltinsTest, ExecuteExtNeverPassesANegativeCount) {
    ASSERT_TRUE(Load(std::string(""))) << output;
    const double probe = Builtin_FindId("probe_count");
    const struct {
        double offset, count;
        int want;
    } cases[] = {{0, -1, 0}, {0, -1000000, 0}, {1, -2, 0}, {3, 5, 0}, {1, 1, 1}, {0, 2147483647.0, 3}};
    for (const auto& c : cases) {
        g_probeCounts.clear();
        Call("script_execute_ext", {Real(probe), Items({1, 2, 3}), Real(c.offset), Real(c.count)});
        EXPECT_EQ(g_probeCounts, std::vector<int>{c.want}) << c.offset << ", " << c.count;
        EXPECT_EQ(LastErrorMessage(), "");
    }
}

TEST_F(ScriptObjectBuiltinsTest, ExecuteExtReportsANonArrayAndCallsNothing) {
    ASSERT_TRUE(Load(std::string(""))) << output;
    const double probe = Builtin_FindId("probe_count");
    Call("script_execute_ext", {Real(probe), Real(7)});
    EXPECT_EQ(LastErrorMessage(), "script_execute_ext : argument 2 is not an array");
    Call("script_execute_ext", {Real(probe), Real(7), Real(1), Real(-3)});
    EXPECT_EQ(LastErrorMessage(), "array base offset 1 is out of range 0..0");
    EXPECT_TRUE(g_probeCounts.empty());
}

}  // namespace
