// Rounding, roots, logarithms, trigonometry, the variadic built-ins, the
// conversions and the random built-ins.
#include <cmath>

#include "CoreLibCalls.h"
#include "Files/Code/VM_Compare.h"
#include "Files/Support/Support_Random.h"
#include "multiplayer/Rollback.h"

namespace {
using MathsTest = CoreLibTest;

struct OneArgCase {
    const char* name;
    double x;
    double expected;
};

// Rows cover ties, signs and values just outside a domain. Rounding takes a tie to the even
// neighbour, so 0.5 gives 0 while both 1.5 and 2.5 give 2.
TEST_F(MathsTest, OneArgumentResults) {
    const double PI = 3.141592653589793;
    // sqrt of -0.000001 and arcsin of 1.000001 are treated as 0 and 1, being within the tolerance.
    // The row for arcsin of 0.1 expects the argument to have been narrowed to float first, which
    // changes the result by far more than the comparison allows.
    const OneArgCase cases[] = {
        {"round", 0.5, 0},      {"round", 1.5, 2},           {"round", 2.5, 2},          {"round", -1.5, -2},
        {"round", 1e300, 1e300}, {"sign", -0.0, 0},           {"sign", NAN, -1},          {"sign", 3, 1},
        {"sign", -2, -1},        {"frac", -1.25, -0.25},      {"frac", 2.75, 0.75},       {"abs", -3, 3},
        {"floor", -1.5, -2},     {"ceil", -1.5, -1},          {"sqr", -3, 9},             {"sqrt", 16, 4},
        {"sqrt", -0.000001, 0},  {"log2", 8, 3},              {"log10", 1000, 3},         {"ln", 1, 0},
        {"exp", 0, 1},           {"degtorad", 180, PI},       {"radtodeg", PI, 180},      {"dsin", 90, 1},
        {"dcos", 180, -1},       {"darctan", 1, 45},          {"arcsin", 1.000001, std::asin(1.0)},
        {"arcsin", 0.1, std::asin(static_cast<double>(0.1f))}, {"darcsin", 1, 90},        {"darccos", -1, 180},
        {"arccos", 1, 0},        {"arctan", 0, 0},
    };
    for (const OneArgCase& c : cases) {
        Val result = CallBuiltin(c.name, {R(c.x)});
        EXPECT_EQ(result.Kind(), KIND_NUMBER) << c.name;
        // This comparison accepts a difference of four units in the last place, enough for the
        // rounding in the degree conversions.
        EXPECT_DOUBLE_EQ(result.Number(), c.expected) << c.name << "(" << c.x << ")";
    }
    // The slightly out-of-range arguments above must be accepted silently, not just give the right
    // number.
    EXPECT_FALSE(reports.Reported());
    Val negativeHalf = CallBuiltin("round", {R(-0.5)});
    // Negative zero compares equal to 0.0, so this line passes for either sign and the signbit
    // check is needed as well.
    EXPECT_EQ(negativeHalf.Number(), 0.0);
    EXPECT_FALSE(std::signbit(negativeHalf.Number()));  // through an integer: a positive zero
    EXPECT_TRUE(std::isinf(CallBuiltin("round", {R(INFINITY)}).Number()));
    EXPECT_TRUE(std::isnan(CallBuiltin("round", {R(NAN)}).Number()));
    // isinf accepts both signs, so this asks only for an infinite result.
    EXPECT_TRUE(std::isinf(CallBuiltin("ln", {R(0)}).Number()));
}

// The degree forms report under the name of the radian ones, so darcsin of -1.1 names arcsin().
// NaN has its own message in sqrt but shares the range message in darccos.
TEST_F(MathsTest, DomainErrorsReportAndGiveZero) {
    struct {
        const char* name;
        double x;
        const char* message;
    } const cases[] = {
        {"sqrt", -1, "Cannot apply sqrt to negative number."},
        {"sqrt", NAN, "Cannot apply sqrt to NaN"},
        {"arcsin", 1.1, "Error in function arcsin()."},
        {"darcsin", -1.1, "Error in function arcsin()."},
        {"arccos", 2, "Error in function arccos()."},
        {"darccos", NAN, "Error in function arccos()."},
    };
    for (const auto& c : cases) {
        Val result = CallBuiltin(c.name, {R(c.x)});
        EXPECT_EQ(reports.Take(), c.message) << c.name;
        EXPECT_EQ(result.Kind(), KIND_NUMBER);
        EXPECT_EQ(result.Number(), 0.0) << c.name;
    }
    // A larger epsilon widens the accepted range.
    g_MathEpsilon = 0.2;
    // With the epsilon at 0.2, 1.1 lies within 1 + 0.2 and counts as 1, whose arc cosine is 0.
    // Under the default, arcsin refuses the same 1.1 above.
    EXPECT_DOUBLE_EQ(CallBuiltin("arccos", {R(1.1)}).Number(), 0.0);
    EXPECT_FALSE(reports.Reported());
}

// clamp applies the upper bound last: 5 with bounds 10 and 0 is raised to 10, then cut to 0. The
// median of an even count is the upper of the middle two, so 1, 2, 3, 4 gives 3 and not 2.5. logn
// takes the base first, and arctan2 takes y before x.
TEST_F(MathsTest, TwoAndThreeArgumentResults) {
    struct {
        const char* name;
        std::vector<double> args;
        double expected;
    } const cases[] = {
        {"clamp", {5, 10, 0}, 0},   {"clamp", {5, 0, 10}, 5},  {"clamp", {-1, 0, 10}, 0}, {"lerp", {2, 4, 0.5}, 3},
        {"logn", {2, 8}, 3},        {"power", {2, 10}, 1024},  {"arctan2", {1, 0}, std::atan2(1.0, 0.0)},
        {"darctan2", {-1, 0}, -90}, {"mean", {}, 0},           {"mean", {1, 2, 6}, 3},    {"median", {4, 1, 3, 2}, 3},
        {"median", {5}, 5},         {"median", {}, 0},         {"median", {3, 1, 2}, 2},  {"min", {}, 0},
        {"max", {}, 0},             {"max", {1, 7, 3}, 7},     {"min", {4, -2, 9}, -2},
    };
    for (const auto& c : cases) {
        std::vector<Val> args;
        for (double d : c.args) args.push_back(R(d));
        EXPECT_DOUBLE_EQ(CallBuiltin(c.name, args).Number(), c.expected) << c.name;
    }
}

TEST_F(MathsTest, MinAndMaxReturnTheArgumentItself) {
    // The string is compared as the number 3 but comes back still a string.
    Val largest = CallBuiltin("max", {R(1), S("3"), R(2)});
    EXPECT_EQ(largest.StringText(), "3");
    // On a tie the earlier argument stays, and the int64 kind shows which of the two equal values
    // was returned.
    Val first = CallBuiltin("min", {Val::Int64(2), R(2.0)});
    EXPECT_EQ(first.Kind(), KIND_INT64);
    // Comparing 5 with NaN does not replace the NaN held from the first argument.
    Val nanFirst = CallBuiltin("max", {R(NAN), R(5)});
    EXPECT_TRUE(std::isnan(nanFirst.Number()));
    // Arguments are counted from one in the message, so "abc" is argument 2.
    CallBuiltin("min", {R(1), S("abc")});
    EXPECT_EQ(reports.Take(), "min argument 2 incorrect type (string) expecting a Number (ZZWR)");
}

TEST_F(MathsTest, ConversionsSetTheirKind) {
    Val real = CallBuiltin("real", {S("12.5")});
    EXPECT_EQ(real.Kind(), KIND_NUMBER);
    EXPECT_EQ(real.Number(), 12.5);
    Val boolean = CallBuiltin("bool", {R(0.7)});
    EXPECT_EQ(boolean.Kind(), KIND_BOOL);
    EXPECT_EQ(boolean.Number(), 1.0);
    // The fraction is dropped, not rounded: 3.9 becomes 3.
    Val wide = CallBuiltin("int64", {R(3.9)});
    EXPECT_EQ(wide.Kind(), KIND_INT64);
    EXPECT_EQ(wide.v.v64, 3);
    Val pointer = CallBuiltin("ptr", {R(16)});
    EXPECT_EQ(pointer.Kind(), KIND_PTR);
    EXPECT_EQ(pointer.v.ptr, reinterpret_cast<void*>(16));
    CallBuiltin("real", {S("abc")});
    EXPECT_TRUE(reports.Reported());
    reports.Take();
}

// The same seed reproduces the same draws; ranges hold whichever order the
// bounds come in.
TEST_F(MathsTest, RandomRangesAndSeeds) {
    EXPECT_EQ(CallBuiltin("random_set_seed", {R(7)}).Number(), 0.0);
    EXPECT_EQ(CallBuiltin("random_get_seed", {}).Number(), 7.0);
    // Twenty draws are kept, then the generator is seeded again and must repeat them one for one.
    std::vector<double> first;
    for (int i = 0; i < 20; ++i) first.push_back(CallBuiltin("irandom", {R(100)}).Number());
    CallBuiltin("random_set_seed", {R(7)});
    for (int i = 0; i < 20; ++i) EXPECT_EQ(CallBuiltin("irandom", {R(100)}).Number(), first[size_t(i)]);

    struct {
        const char* name;
        std::vector<double> args;
        double low, high;
        bool whole;
    } const cases[] = {
        {"irandom", {-3}, -3, 0, true},          {"irandom", {0}, 0, 0, true},
        {"irandom_range", {5, 2}, 2, 5, true},   {"irandom_range", {-2, -2}, -2, -2, true},
        {"random_range", {3, 1}, 1, 3, false},   {"random", {10}, 0, 10, false},
    };
    for (const auto& c : cases) {
        for (int i = 0; i < 200; ++i) {
            std::vector<Val> args;
            for (double d : c.args) args.push_back(R(d));
            double v = CallBuiltin(c.name, args).Number();
            EXPECT_GE(v, c.low) << c.name;
            // Whole-number draws may equal the upper bound, while fractional ones must stay below
            // it.
            EXPECT_TRUE(c.whole ? v <= c.high : v < c.high) << c.name << " " << v;
            EXPECT_TRUE(!c.whole || v == std::floor(v)) << c.name << " " << v;
        }
    }
    // INT64_MIN has no positive counterpart in 64 bits, so its magnitude cannot be had by plain
    // negation. Only the sign of the result is checked.
    Val extreme = CallBuiltin("irandom", {Val::Int64(INT64_MIN)});
    EXPECT_LE(extreme.Number(), 0.0);
}

// irandom draws twice (low word, then high 31 bits); random draws before
// reading its argument and choose once.
TEST_F(MathsTest, DrawOrderFollowsTheGenerator) {
    CallBuiltin("random_set_seed", {R(99)});
    // The two draws are separate statements because their order decides which becomes the low
    // word. Together they form a 63-bit number, and the remainder by 1001 gives 0 to 1000, as the
    // bound itself can be drawn.
    uint64_t low = Random_Next();
    uint64_t high = Random_Next() & 0x7FFFFFFFu;
    double expected = static_cast<double>(((high << 32) | low) % 1001);
    // Seeding again puts the generator back where the prediction began; without it the built-in
    // would continue after the two draws made here.
    CallBuiltin("random_set_seed", {R(99)});
    EXPECT_EQ(CallBuiltin("irandom", {R(1000)}).Number(), expected);

    CallBuiltin("random_set_seed", {R(5)});
    uint32_t pick = Random_Next() % 3;
    CallBuiltin("random_set_seed", {R(5)});
    Val chosen = CallBuiltin("choose", {S("a"), S("b"), S("c")});
    // A pick of 0, 1 or 2 maps to "a", "b" or "c", the argument at that position.
    EXPECT_EQ(chosen.StringText(), std::string(1, static_cast<char>('a' + pick)));
    EXPECT_EQ(CallBuiltin("choose", {}).Number(), 0.0);
}

// The lock must refuse both an explicit seed and randomize, and leave the old seed in force.
TEST_F(MathsTest, ReseedingRefusedWhileTheSeedIsLocked) {
    CallBuiltin("random_set_seed", {R(11)});
    g_RandomSeedReadOnly = true;
    CallBuiltin("random_set_seed", {R(12)});
    EXPECT_EQ(reports.Take(), "The random number seed is set to be read-only");
    CallBuiltin("randomize", {});
    EXPECT_EQ(reports.Take(), "The random number seed is set to be read-only");
    g_RandomSeedReadOnly = false;
    // Still 11, so neither refused call changed the seed.
    EXPECT_EQ(CallBuiltin("random_get_seed", {}).Number(), 11.0);
    // Once unlocked, the other spelling works and returns the seed it has just set.
    double seed = CallBuiltin("randomise", {}).Number();
    EXPECT_EQ(CallBuiltin("random_get_seed", {}).Number(), seed);
}
}  // namespace
