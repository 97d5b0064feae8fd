// Truncation of doubles toward zero, at the edges of each width: a value
// just inside the range truncates, anything outside it, infinities and NaN
// give the most negative integer of the width. Expected values worked out
// with Python's math.trunc.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "Files/Code/DoubleTrunc.h"

namespace {
const double kNotANumber = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

TEST(DoubleTrunc, Int32TruncatesInsideTheRangeAndGivesTheLeastOutside) {
    struct Case {
        double in;
        int32_t out;
    } cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {-0.0, 0},
        {0.49, 0},
        {2147483647.99, 2147483647},
        {-2147483648.5, INT32_MIN},  // truncates to the least value, inside the range
        {2147483648.0, INT32_MIN},
        {-2147483649.0, INT32_MIN},
        {4294967296.0, INT32_MIN},
        {kInfinity, INT32_MIN},
        {-kInfinity, INT32_MIN},
        {kNotANumber, INT32_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(Double_TruncToInt32(c.in), c.out) << c.in;
}

TEST(DoubleTrunc, Int64TruncatesInsideTheRangeAndGivesTheLeastOutside) {
    struct Case {
        double in;
        int64_t out;
    } cases[] = {
        {-2.9, -2},
        {4294967296.5, 4294967296LL},
        {9223372036854774784.0, 9223372036854774784LL},  // the largest double below 2^63
        {-9223372036854775808.0, INT64_MIN},
        {9223372036854775808.0, INT64_MIN},
        {-1e300, INT64_MIN},
        {kInfinity, INT64_MIN},
        {kNotANumber, INT64_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(Double_TruncToInt64(c.in), c.out) << c.in;
}
}  // namespace
