// The number text of JSON output against the text the library itself
// writes for the same double.
#include <gtest/gtest.h>

#include <json-c/json.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "Files/Function/JSON_Number.h"

namespace {

// Gives the reference text. The returned pointer belongs to the json_object, so it is copied into
// a std::string before json_object_put drops the only reference and frees the text with the
// object.
std::string LibraryText(double value) {
    json_object* number = json_object_new_double(value);
    std::string text = json_object_to_json_string_ext(number, JSON_C_TO_STRING_PLAIN);
    json_object_put(number);
    return text;
}

std::string Formatted(double value) {
    char text[JSON_NUMBER_TEXT_SIZE];
    // The return value fixes where the string ends, so the comparison does not depend on a
    // terminating zero in the buffer.
    return std::string(text, JSON_FormatDouble(value, text));
}

}  // namespace

TEST(JsonNumber, MatchesTheLibraryAtEveryBoundary) {
    // Some literals are not the double they seem to spell: 9007199254740993.0 is 2^53 + 1, which
    // has no double of its own and rounds to 9007199254740992. Doubles near 1e17 are 16 apart, so
    // 1e17 - 16 is the closest one below it. The nextafter entries need the most digits to tell
    // them from their round neighbour.
    const double cases[] = {0.0,
                            -0.0,
                            1.0,
                            -1.0,
                            0.1,
                            2.5,
                            -5000.0,
                            1e15 - 1,
                            1e15,
                            -1e15,
                            1e16,
                            1e17 - 16,
                            1e17,
                            1e21,
                            9007199254740993.0,
                            123456789012345678.0,
                            1e-5,
                            9.9999999999999995e-06,
                            1.1e-05,
                            -1.5e-05,
                            1.0000000000000001e-05,
                            0.0001,
                            99999999999999.99,
                            999999999999999.9,
                            0.30000000000000004,
                            1.0 / 3,
                            -2.0 / 3,
                            std::nextafter(1.0, 2.0),
                            std::nextafter(1e15, 0.0),
                            std::nextafter(10.0, 0.0),
                            std::nextafter(0.001, 1.0),
                            0.5,
                            -0.25,
                            12.5,
                            0.0625,
                            0.001953125,
                            0.00006103515625,
                            std::ldexp(1.0, -20),
                            std::ldexp(3.0, -30),
                            std::ldexp(9007199254740991.0, -1),
                            std::ldexp(9007199254740991.0, -24),
                            std::ldexp(1.0, -1074),
                            1e-7,
                            0.000123,
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::lowest(),
                            std::numeric_limits<double>::min(),
                            std::numeric_limits<double>::denorm_min(),
                            9.2233720368547758e18,
                            -9.2233720368547758e18};
    for (double value : cases) EXPECT_EQ(Formatted(value), LibraryText(value)) << value;
}

// The constant seed lets the same build draw the same values on each run, so a failure can be
// repeated.
TEST(JsonNumber, MatchesTheLibraryForManyValues) {
    std::mt19937_64 random(20261214);
    std::uniform_real_distribution<double> everyday(-1e6, 1e6);
    for (int i = 0; i < 200000; ++i) {
        // Random bits, rather than a random number, spread the exponent evenly, so huge, tiny and
        // subnormal values all turn up.
        uint64_t bits = random();
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        // An exponent field of all ones means infinity or NaN, about one draw in 2048. Skipping it
        // also skips the shaped values of this pass.
        if (!std::isfinite(value)) continue;
        // The raw bits are printed because they identify the failing double exactly.
        ASSERT_EQ(Formatted(value), LibraryText(value)) << bits;
        double near = everyday(random);
        // Whole numbers, and fractions with few digits, as games store them;
        // binary fractions, whose decimal expansion ends.
        const auto odd = static_cast<double>(random() % 100000 * 2 + 1);
        // An odd number divided by 2^k has exactly k digits after the point: 3 / 2^2 is 0.75. The
        // shift therefore sets the length of the expansion. The last entry shifts by up to 1079,
        // far enough to reach subnormals and even negative zero.
        double shaped[] = {near,
                           std::trunc(near),
                           std::round(near * 1000) / 1000,
                           std::round(near * 8) / 8,
                           std::round(near * 1024) / 1024,
                           std::ldexp(odd, -static_cast<int>(random() % 40)),
                           std::ldexp(static_cast<double>(random() % 64 * 2 + 1), -static_cast<int>(random() % 26)),
                           std::ldexp(static_cast<double>(random() % (1u << 30) * 2 + 1), -static_cast<int>(random() % 40)),
                           near * 1e-9,
                           near * 1e8,
                           std::nextafter(std::round(near), 0.0),
                           -std::ldexp(odd, -static_cast<int>(random() % 1080))};
        for (double v : shaped) ASSERT_EQ(Formatted(v), LibraryText(v)) << v;
    }
}

// Checks the number as an element of a container, where the library's own writer puts it out among
// brackets and indentation. For 3.0 the whole text is "[", a line with two spaces and 3.0, then
// "]".
TEST(JsonNumber, LibraryWritesTheDoubleWithThisText) {
    const double cases[] = {3.0, -0.0, 0.1, 1e300, 12345.678};
    for (double value : cases) {
        json_object* number = JSON_NewDouble(value);
        json_object* array = json_object_new_array();
        // The array takes over the reference to the number, so the single put of the array below
        // releases both.
        json_object_array_add(array, number);
        EXPECT_EQ(json_object_to_json_string_ext(array, JSON_C_TO_STRING_PRETTY), "[\n  " + LibraryText(value) + "\n]");
        json_object_put(array);
    }
}
