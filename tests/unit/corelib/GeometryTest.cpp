// Distances, directions, dot products, the angle difference, the math
// epsilon, and the registration order of the core built-ins.
#include <cmath>

#include "CoreLibCalls.h"
#include "Files/Function/CoreLibrary.h"

namespace {
using GeometryTest = CoreLibTest;

// One call and the exact number it must give. The arguments are a vector because the built-ins
// here take two, four or six.
struct NumberCase {
    const char* name;
    std::vector<double> args;
    double expected;
};

// Wraps plain doubles as owned real values, the form CallBuiltin takes.
std::vector<Val> Numbers(const std::vector<double>& values) {
    std::vector<Val> out;
    for (double d : values) out.push_back(R(d));
    return out;
}

// The y axis points down, so going from (0,0) to (0,-1) is 90 degrees and lengthdir_y(10, 90) is
// -10. Angle differences are wrapped into -180 up to but not including 180: 10 - 350 = -340
// becomes 20, and both half turns give -180. Two equal points have direction 0.
TEST_F(GeometryTest, ResultsInSingleOrDoublePrecision) {
    const NumberCase cases[] = {
        {"point_direction", {0, 0, 1, 0}, 0},
        {"point_direction", {0, 0, 0, -1}, 90},
        {"point_direction", {0, 0, -1, 0}, 180},
        {"point_direction", {0, 0, 0, 1}, 270},
        {"point_direction", {0, 0, 1, -1}, 45},
        {"point_direction", {0, 0, 0, 0}, 0},
        {"point_direction", {0, 0, 1, 1}, 315},
        {"lengthdir_y", {10, 90}, -10},
        {"lengthdir_x", {10, 0}, 10},
        {"lengthdir_x", {10, 180}, -10},
        {"angle_difference", {10, 350}, 20},
        {"angle_difference", {350, 10}, -20},
        {"angle_difference", {180, 0}, -180},
        {"angle_difference", {0, 180}, -180},
        {"angle_difference", {720, -30}, 30},
        {"point_distance", {0, 0, 3, 4}, 5},
        {"point_distance", {0, 0, 0.1, 0}, static_cast<double>(0.1f)},
        {"point_distance_3d", {1, 2, 3, 1, 2, 5}, 2},
        {"dot_product", {1, 2, 3, 4}, 11},
        {"dot_product", {0.1, 0, 0.1, 0}, 0.1 * 0.1},
        {"dot_product_3d", {1, 2, 3, 4, 5, 6}, 32},
        {"dot_product_normalised", {2, 0, 3, 0}, 1},
        {"dot_product_normalized", {0, 5, 3, 0}, 0},
        {"dot_product_3d_normalised", {0, 0, 2, 0, 0, -7}, -1},
    };
    // Numbers are compared exactly, with no tolerance, so precision is part of each expectation:
    // point_distance gives 0.1 rounded to a float, while dot_product gives the full double 0.1 *
    // 0.1. Switching a routine between the two breaks its row.
    for (const NumberCase& c : cases) {
        Val result = CallBuiltin(c.name, Numbers(c.args));
        EXPECT_EQ(result.Kind(), KIND_NUMBER) << c.name;
        EXPECT_EQ(result.Number(), c.expected) << c.name << " " << testing::PrintToString(c.args);
    }
    EXPECT_FALSE(reports.Reported());
}

TEST_F(GeometryTest, SnappedRightAngleGivesNegativeZeroAndZeroVectorsDivideByZero) {
    Val x = CallBuiltin("lengthdir_x", Numbers({10, 90}));
    EXPECT_EQ(x.Number(), 0.0);
    // Negative zero compares equal to 0.0, so the check above can't tell them apart; only the sign
    // bit can.
    EXPECT_TRUE(std::signbit(x.Number()));
    // Just below a whole positive value stays as it is; just above snaps.
    EXPECT_NE(CallBuiltin("lengthdir_x", Numbers({9.99995, 0})).Number(), 10.0);
    EXPECT_EQ(CallBuiltin("lengthdir_x", Numbers({10.00005, 0})).Number(), 10.0);
    // A zero vector has length 0, which makes the division 0 / 0. NaN equals nothing, itself
    // included, hence isnan.
    EXPECT_TRUE(std::isnan(CallBuiltin("dot_product_normalised", Numbers({0, 0, 1, 0})).Number()));
    EXPECT_TRUE(std::isnan(CallBuiltin("dot_product_3d_normalized", Numbers({0, 0, 0, 1, 0, 0})).Number()));
}

TEST_F(GeometryTest, EpsilonAcceptsOnlyZeroToOne) {
    struct {
        double set;
        double expected;
    } const cases[] = {{0.001, 0.001}, {0, 1e-11}, {1, 1e-11}, {-0.5, 1e-11}, {NAN, 1e-11}, {0.25, 0.25}, {2, 0.25}};
    for (const auto& c : cases) {
        Val ignored = CallBuiltin("math_set_epsilon", {R(c.set)});
        EXPECT_EQ(ignored.Kind(), KIND_UNDEFINED);
        EXPECT_EQ(CallBuiltin("math_get_epsilon", {}).Number(), c.expected) << c.set;
    }
}

// Messages count arguments from 1, so the string at index 1 is argument 2. An argument that was
// not passed is reported as undefined. Take also clears the error state, so the second message
// can't be mistaken for the first.
TEST_F(GeometryTest, WrongArgumentsReportThroughTheGetters) {
    CallBuiltin("point_distance", {R(0), S("abc"), R(1), R(1)});
    EXPECT_EQ(reports.Take(), "point_distance argument 2 incorrect type (string) expecting a Number (ZZWF)");
    CallBuiltin("dot_product", {R(1), R(2), R(3)});
    EXPECT_EQ(reports.Take(), "dot_product argument 4 incorrect type (undefined) expecting a Number (ZZWR)");
}

// Ids follow the rows: the first and last names of each area, the names
// that share a routine, and the count (the type tests and weak references
// are registered by their own area inside the same driver).
TEST_F(GeometryTest, RegistrationOrderAndSharedRoutines) {
    const char* ordered[] = {"array_length", "array_length_1d", "array_get", "@@array_set_owner@@", "random",
                             "randomise", "abs", "logn", "min", "lerp", "real", "bool", "string", "int64", "ptr",
                             "handle_parse", "string_format", "chr", "string_foreach", "point_distance",
                             "dot_product_3d_normalized", "math_set_epsilon", "math_get_epsilon",
                             "angle_difference"};
    // Starting at -1 makes the first name prove it is registered as well, since a name not found
    // has a negative id.
    int32_t previous = -1;
    for (const char* name : ordered) {
        int32_t id = Builtin_FindId(name);
        EXPECT_GT(id, previous) << name;
        previous = id;
    }
    EXPECT_EQ(Builtin_FindId("array_length_1d"), Builtin_FindId("array_length") + 1);
    // Both ends are counted, hence the + 1. Adding or removing a row between these two names
    // changes the 153; a row after angle_difference does not.
    EXPECT_EQ(Builtin_FindId("angle_difference") - Builtin_FindId("array_length") + 1, 153);
    const char* shared[][2] = {{"array_length", "array_length_1d"},
                               {"randomize", "randomise"},
                               {"dot_product_normalised", "dot_product_normalized"},
                               {"dot_product_3d_normalised", "dot_product_3d_normalized"}};
    // Each spelling has its own id and table entry, so it is the routine pointers that must match.
    for (const auto& pair : shared)
        EXPECT_EQ(Builtin_Entry(Builtin_FindId(pair[0]))->routine, Builtin_Entry(Builtin_FindId(pair[1]))->routine)
            << pair[0];
    struct {
        const char* name;
        int32_t count;
    } const counts[] = {{"array_create", -1}, {"array_copy", 5}, {"random_get_seed", 0}, {"arctan2", 2},
                        {"clamp", 3}, {"string_trim", 1}, {"point_distance_3d", 6}, {"array_get", 2}};
    // The registered argument count is checked, not a call. array_create carries -1 where the
    // others have a fixed number.
    for (const auto& c : counts) EXPECT_EQ(Builtin_Entry(Builtin_FindId(c.name))->argCount, c.count) << c.name;
}
}  // namespace
