// Conversions of the object model: texts read as numbers, numbers written
// in their shortest form, structs through "valueOf" and "toString".
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Files/Code/JSConvert.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/RValueArray.h"
#include "ObjModelTestSupport.h"

using namespace objmodel_test;

namespace {
// Compares doubles by their exact bits. A NaN is unequal even to itself, and these tests must also
// tell one NaN pattern from another.
uint64_t BitsOf(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}
// The NaN given for text that is no number: sign clear and every other bit set. It differs from
// the NaN 0x7FF8000000000000 that a struct without valueOf gives.
constexpr uint64_t UNREADABLE = 0x7FFFFFFFFFFFFFFFull;
}  // namespace

// Blank text reads as 0, but otherwise the whole trimmed text must be a number, so "42px" and a
// bare "0x" fail. The escaped bytes around the 7 are UTF-8 for U+00A0 and U+3000, which count as
// white space like tabs and line ends.
TEST(Conversions, TextToNumber) {
    struct Case {
        const char* text;
        double expected;  // NaN means the unreadable-text NaN
    } cases[] = {
        {" 42 ", 42},       {"42px", NAN},       {"", 0},          {"   ", 0},       {"0x1F", 31},
        {"0xG", NAN},       {"0x", NAN},         {"-Infinity", -INFINITY},          {"Infinityx", NAN},
        {"+1e3", 1000},     {"\xC2\xA0" "7\xE3\x80\x80", 7}, {".5", 0.5},  {"abc", NAN}, {"\t-3\n", -3},
    };
    for (const Case& c : cases) {
        Value text(c.text);
        RValue out;
        EXPECT_EQ(JS_ToNumber(&out, &text.v, false), 0) << c.text;
        EXPECT_EQ(out.kind, KIND_NUMBER) << c.text;
        if (std::isnan(c.expected))
            EXPECT_EQ(BitsOf(out.real), UNREADABLE) << c.text;
        else
            EXPECT_EQ(out.real, c.expected) << c.text;
    }
}

// 0xFFFFFFFF is 4294967295, above the int32 maximum of 2147483647, so it comes back as int64 even
// with the last argument false. With true, even the small 0x10 is an int64.
TEST(Conversions, HexOutsideInt32IsInt64) {
    Value text("0xFFFFFFFF");
    RValue out;
    JS_ToNumber(&out, &text.v, false);
    EXPECT_EQ(out.kind, KIND_INT64);
    EXPECT_EQ(out.v64, 4294967295LL);
    Value small("0x10");
    JS_ToNumber(&out, &small.v, true);
    EXPECT_EQ(out.kind, KIND_INT64);
}

// Negative zero loses its sign, and exponents have no plus but at least two digits: 1e21 stays
// "1e21" while 1e-7 becomes "1e-07".
TEST(Conversions, NumberToText) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0.1, "0.1"},   {-0.0, "0"},           {1e21, "1e21"},     {7, "7"},         {NAN, "NaN"},
        {INFINITY, "Infinity"}, {-INFINITY, "-Infinity"}, {123456, "123456"}, {1e-7, "1e-07"}, {-2.5, "-2.5"},
        {0.001, "0.001"}, {1.5e300, "1.5e300"},
    };
    for (const Case& c : cases) {
        RValue number;
        RValue_InitReal(&number, c.value);
        Value out;
        EXPECT_EQ(JS_ToString(&out.v, &number), 0);
        EXPECT_EQ(out.Text(), c.text) << c.value;
    }
    // An int32 value is a different kind from the doubles above, and it must give the same text as
    // the double 7.
    RValue seven;
    RValue_InitInt32(&seven, 7);
    Value out;
    JS_ToString(&out.v, &seven);
    EXPECT_EQ(out.Text(), "7");
}

TEST(Conversions, OtherKindsToText) {
    Value array;
    RValue_NewArray(&array.v);
    Value out;
    JS_ToString(&out.v, &array.v);
    EXPECT_EQ(out.Text(), "[[unknown]]");
    RValue b;
    RValue_InitBool(&b, true);
    Value t;
    JS_ToString(&t.v, &b);
    EXPECT_EQ(t.Text(), "true");
}

namespace {
void ReturnFive(RValue& result, CInstance*, CInstance*, int, RValue*) { RValue_InitReal(&result, 5); }
}  // namespace

// The same struct is converted twice. Without valueOf the result is a NaN, checked by its bits;
// once a callable valueOf is added, its return value 5 becomes the number.
TEST(Conversions, StructsUseValueOfNeverToString) {
    Value object;
    JS_NewObject(&object.v);
    RValue out;
    JS_ToNumber(&out, &object.v, false);
    EXPECT_EQ(BitsOf(out.real), 0x7FF8000000000000ull);
    object.v.obj->AddObject("valueOf", JS_CreateNativeFunction(ReturnFive, 0, false));
    JS_ToNumber(&out, &object.v, false);
    EXPECT_EQ(out.real, 5);
}

TEST(Conversions, StructTextForm) {
    Value object;
    JS_NewObject(&object.v);
    Value s;
    JS_ToString(&s.v, &object.v);
    EXPECT_EQ(s.Text(), "{  }");
    object.v.obj->AddReal("a", 1);
    Value name("x");
    object.v.obj->AddValue("b", &name.v);
    // The struct holds itself, so writing members out recursively would never end. The inner
    // reference must become the warning text instead.
    object.v.obj->AddObject("self", object.v.obj);
    Value t;
    JS_ToString(&t.v, &object.v);
    // Each member is searched for on its own, so the test does not depend on the order in which
    // members are written. Strings appear in quotes, numbers do not.
    EXPECT_NE(t.Text().find("a : 1"), std::string::npos) << t.Text();
    EXPECT_NE(t.Text().find("b : \"x\""), std::string::npos) << t.Text();
    EXPECT_NE(t.Text().find("self : \"Warning: recursive struct found\""), std::string::npos) << t.Text();
}

TEST(Conversions, Callable) {
    ResetErrors();
    Value n(1.0);
    EXPECT_FALSE(JS_IsCallable(&n.v));
    RValue method;
    // The value is put together by hand from the function object and the object kind, which is
    // what makes it callable; the array further down is refused and also reports an error.
    method.obj = JS_CreateNativeFunction(ReturnFive, 0, false);
    method.kind = KIND_OBJECT;
    EXPECT_TRUE(JS_IsCallable(&method));
    Value array;
    RValue_NewArray(&array.v);
    EXPECT_FALSE(JS_IsCallable(&array.v));
    EXPECT_NE(LastError().find("unhandled type for JS_IsCallable 2"), std::string::npos);
    EXPECT_TRUE(Double_IsNonFinite(NAN));
    EXPECT_FALSE(Double_IsNonFinite(1e308));
}
