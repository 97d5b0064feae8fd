// Numbers and bools read from text, and the hash keys of values.
#include <gtest/gtest.h>

#include <cmath>

#include "Files/Code/RValueConvert.h"
#include "Files/Code/StringParse.h"
#include "ValuesTestSupport.h"

// Both widths follow one rule, so each row runs through the 64-bit and the 32-bit reader. An
// underscore between digits is skipped, even a double one (7__8 is 78), and text after the number
// is ignored. The separator carries on before an upper-case hex digit but not before a lower-case
// one: 0xFF_FF is 65535, while 0xff_ff stops at 0xff, 255. The prefix must be lower case, so 0X10
// reads its 0 and stops at the X.
TEST(StringParse, IntegerRuleWithPrefixesAndSeparators) {
    struct Case {
        const char* text;
        int64_t value;
        bool ok;
    } cases[] = {
        {"0x1A", 26, true},      {"0b1_01", 5, true},     {"12abc", 12, true},   {"abc", 0, false},
        {"0x", 0, false},        {"1_000_000", 1000000, true}, {"0xFF_FF", 65535, true},
        {"0xff_ff", 255, true},  {"  -42", -42, true},    {"7_", 7, true},       {"7__8", 78, true},
        {"0b", 0, false},        {"", 0, false},          {"0X10", 0, true},
    };
    for (const Case& c : cases) {
        // Starting from -99 shows that a failed parse still writes 0 to its result.
        int64_t v = -99;
        EXPECT_EQ(String_ParseInt64(c.text, &v), c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
        int32_t w = -99;
        EXPECT_EQ(String_ParseInt32(c.text, &w), c.ok) << c.text;
        EXPECT_EQ(w, static_cast<int32_t>(c.value)) << c.text;
    }
}

TEST(StringParse, HugeRunsDoNotTrap) {
    // Both runs exceed the range of their type and still count as parsed; the resulting value is
    // deliberately not pinned down.
    int64_t v;
    EXPECT_TRUE(String_ParseInt64("9_999999999999999999999", &v));
    int32_t w;
    EXPECT_TRUE(String_ParseInt32("99999_99999_99999", &w));
    const char* end;
    // Z is the digit 35 in base 36, so the result is 1295, and an end on the terminator shows that
    // the separator was consumed too.
    EXPECT_EQ(String_ParseIntBase("Z_Z", &end, 36), 35 * 36 + 35);
    EXPECT_EQ(*end, 0);
    const char* noSuchBase = "1_0";
    EXPECT_EQ(String_ParseInt64Base(noSuchBase, &end, 40), 0);  // no such base: nothing read
    EXPECT_EQ(end, noSuchBase);
}

// Unlike in the integer rule, an underscore ends the number here, so 1_000 gives 1. A bare 0b
// fails although strtod would accept its 0, so a binary prefix without digits is not handed on to
// strtod.
TEST(StringParse, NumbersThroughStrtodOrBinaryOrRef) {
    struct Case {
        const char* text;
        double value;
        bool ok;
    } cases[] = {
        {"0x10", 16, true}, {"1_000", 1, true}, {"ref 3", 3, true}, {"ref x", 0, false}, {"0b101", 5, true},
        {"0b", 0, false},   {" 2e3x", 2000, true}, {"x", 0, false},
    };
    for (const Case& c : cases) {
        double d = 0;
        EXPECT_EQ(String_ToNumber(c.text, &d), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(d, c.value) << c.text;
        }
    }
    double d;
    EXPECT_TRUE(String_ToNumber("InFiNiTy", &d));
    EXPECT_TRUE(std::isinf(d));
}

TEST(StringParse, BoolsAndReportingForms) {
    ErrorCapture errors;
    bool b = true;
    // Cutting 0.6 to a whole number first would give 0, and so false.
    EXPECT_TRUE(String_ParseBool("0.6", &b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(String_ParseBool("FaLsE", &b));
    EXPECT_FALSE(b);
    b = true;
    EXPECT_FALSE(String_ParseBool("maybe", &b));
    EXPECT_TRUE(b);  // untouched

    // The second argument decides whether a failure is reported; the flag is set either way, as
    // the last call shows.
    bool failed = false;
    EXPECT_EQ(String_ToFloat("1.5", true, &failed), 1.5);
    EXPECT_FALSE(failed);
    EXPECT_EQ(String_ToFloat("q", true, &failed), 0.0);
    EXPECT_TRUE(failed);
    EXPECT_EQ(errors.Take(), "unable to convert string \"q\" to float");
    failed = false;
    EXPECT_FALSE(String_ToBool("q", true, &failed));
    EXPECT_TRUE(failed);
    EXPECT_EQ(errors.Take(), "unable to convert string \"q\" to bool");
    failed = false;
    EXPECT_EQ(String_ToInt64("q", true, &failed), 0);
    EXPECT_EQ(errors.Take(), "unable to convert string \"q\" to int64");
    failed = false;
    String_ToInt64("q", false, &failed);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(errors.Reported());
}

TEST(ValueHash, KeysAndHashesByKind) {
    ErrorCapture errors;
    RValue s = Str("123456789");
    EXPECT_EQ(RValue_ToHashKey(&s), 0x340BC6D9u);
    EXPECT_EQ(RValue_Hash32(&s), 0x340BC6D9u);
    RValue_Free(&s);
    RValue empty = Str(nullptr);
    EXPECT_EQ(RValue_ToHashKey(&empty), 0xFFFFFFFFu);
    RValue_Free(&empty);
    RValue noRecord = OfKind(KIND_STRING);
    EXPECT_EQ(RValue_ToHashKey(&noRecord), 0u);
    RValue undef = Undefined();
    EXPECT_EQ(RValue_ToHashKey(&undef), 1u);
    EXPECT_EQ(RValue_Hash32(&undef), 1u);
    // A negative 32-bit integer is sign-extended into the 64-bit key.
    RValue negative = Int32(-2);
    EXPECT_EQ(RValue_ToHashKey(&negative), 0xFFFFFFFFFFFFFFFEull);
    // For a real the two functions differ: the key is the bit pattern of the double, the 32-bit
    // hash is 1.
    RValue one = Real(1.0);
    EXPECT_EQ(RValue_ToHashKey(&one), 0x3FF0000000000000ull);
    EXPECT_EQ(RValue_Hash32(&one), 1u);
    // An unset value is reported, yet its raw 64-bit payload still serves as the key.
    RValue unset = Unset();
    unset.v64 = 77;
    EXPECT_EQ(RValue_ToHashKey(&unset), 77u);
    EXPECT_EQ(errors.Take(), "HASH argument is unset");
}
