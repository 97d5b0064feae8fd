// Value -> number, integer, bool and pointer for every kind, with the exact
// reports of the values that cannot be converted.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Files/Code/RValueArray.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Instance/GCArrayThing.h"
#include "Files/Instance/ZZObjectBase.h"
#include "ValuesTestSupport.h"

namespace {
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// One value of every kind a conversion can meet, freed at the end.
class EveryKind : public ::testing::Test {
protected:
    // The array comes from the value helper, while the object is put together by hand from an
    // allocated struct, its flags and its kind.
    void SetUp() override {
        RValue_NewArray(&array);
        object.obj = ZZObjectBase::Alloc(4, KIND_UNSET, OBJKIND_STRUCT, false);
        object.flags = 0;
        object.kind = KIND_OBJECT;
    }
    // The case tables hold plain copies of array and object and never free them, so the single
    // release here is the right number.
    void TearDown() override {
        ZZObjectBase::Release(array.arr->thing);
        ZZObjectBase::Release(object.obj);
    }
    RValue array{};
    RValue object{};
    ErrorCapture errors;
};
}  // namespace

TEST_F(EveryKind, ToRealOfEveryKind) {
    // Numeric kinds convert silently, a ref through its index (9). A pointer is refused even when
    // null, and an unset value has a wording of its own.
    struct Case {
        RValue v;
        double expected;
        const char* message;
    } cases[] = {
        {Real(2.5), 2.5, ""},
        {Boolean(true), 1.0, ""},
        {Int32(-7), -7.0, ""},
        {Int64(1LL << 40), 1099511627776.0, ""},
        {Ref(0x2000002, 9), 9.0, ""},
        {Ptr(nullptr), 0.0, "REAL argument incorrect type ptr"},
        {Undefined(), 0.0, "REAL argument incorrect type undefined"},
        {Null(), 0.0, "REAL argument incorrect type null"},
        {OfKind(KIND_VEC3), 0.0, "REAL argument incorrect type vec3"},
        {OfKind(KIND_ACCESSOR), 0.0, "REAL argument incorrect type accessor"},
        {OfKind(KIND_ITERATOR), 0.0, "REAL argument incorrect type iterator"},
        {OfKind(KIND_UNSET), 0.0, "REAL argument is unset"},
        {OfKind(42), 0.0, "REAL argument incorrect type unknown"},
        {array, 0.0, "REAL argument incorrect type array"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RValue_ToReal(&c.v), c.expected) << RValue_KindName(&c.v);
        // Take returns the message and clears it, so a report cannot leak into the next case.
        // Comparing with "" proves that a conversion stayed silent.
        EXPECT_EQ(errors.Take(), c.message) << RValue_KindName(&c.v);
    }
    // Checked outside the table because NaN is unequal to itself, so EXPECT_EQ could not match it.
    EXPECT_TRUE(std::isnan(RValue_ToReal(&object)));  // a struct without "valueOf" converts to NaN
    EXPECT_EQ(errors.Take(), "");
}

TEST_F(EveryKind, ToInt32OfEveryKind) {
    // Reals are cut toward zero, so -2.9 gives -2. Those beyond the range, such as 3e9, and NaN
    // give INT32_MIN without a report. An int64 keeps its low 32 bits: 0x100000005 becomes 5.
    // Unlike the real conversion, pointers are accepted, and the general message prints the kind
    // as a number.
    struct Case {
        RValue v;
        int32_t expected;
        const char* message;
    } cases[] = {
        {Real(2.9), 2, ""},
        {Real(-2.9), -2, ""},
        {Real(3e9), INT32_MIN, ""},
        {Real(kNaN), INT32_MIN, ""},
        {Boolean(true), 1, ""},
        {Int32(-7), -7, ""},
        {Int64(0x100000005LL), 5, ""},
        {Ref(0x2000002, 9), 9, ""},
        {Ptr(reinterpret_cast<void*>(0x1234)), 0x1234, ""},
        {Undefined(), 0, "I32 argument is undefined"},
        {Null(), 0, "I32 argument incorrect type 12"},
        {OfKind(KIND_VEC4), 0, "I32 argument incorrect type 8"},
        {OfKind(KIND_UNSET), 0, "I32 argument is unset"},
        {array, 0, "I32 argument is array"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RValue_ToInt32(&c.v), c.expected) << RValue_KindName(&c.v);
        EXPECT_EQ(errors.Take(), c.message) << RValue_KindName(&c.v);
    }
}

TEST_F(EveryKind, ToInt64OfEveryKind) {
    // Infinities go to the nearest limit and NaN to 0, but a finite real out of range gives
    // INT64_MIN even when positive, as 1e300 does. NaN therefore differs from the int32
    // conversion. A ref's index is sign-extended, so -4 stays -4, and pointers keep more than 32
    // bits. The array message says INT64 where the others say I64; the texts are compared exactly.
    struct Case {
        RValue v;
        int64_t expected;
        const char* message;
    } cases[] = {
        {Real(kInf), INT64_MAX, ""},
        {Real(-kInf), INT64_MIN, ""},
        {Real(kNaN), 0, ""},
        {Real(1e300), INT64_MIN, ""},
        {Real(-3.7), -3, ""},
        {Int32(-7), -7, ""},
        {Ref(0x2000002, -4), -4, ""},
        {Int64(INT64_MAX), INT64_MAX, ""},
        {Ptr(reinterpret_cast<void*>(0x123456789LL)), 0x123456789LL, ""},
        {Undefined(), 0, "I64 argument is undefined"},
        {OfKind(KIND_UNSET), 0, "I64 argument is unset"},
        {Null(), 0, "I64 argument incorrect type 12"},
        {array, 0, "INT64 argument is array"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RValue_ToInt64(&c.v), c.expected) << RValue_KindName(&c.v);
        EXPECT_EQ(errors.Take(), c.message) << RValue_KindName(&c.v);
    }
}

TEST_F(EveryKind, ToBoolOfEveryKind) {
    // Being nonzero is not enough: 0.6 is true, but 0.5 and -1 are false. Pointers are true unless
    // null, and a struct is true. Undefined is false without a report, unlike in the other
    // conversions, while unset, null and arrays are reported.
    struct Case {
        RValue v;
        bool expected;
        const char* message;
    } cases[] = {
        {Real(0.6), true, ""},
        {Real(0.5), false, ""},
        {Real(kNaN), false, ""},
        {Boolean(true), true, ""},
        {Int32(1), true, ""},
        {Int32(-1), false, ""},
        {Int64(2), true, ""},
        {Ref(0x2000002, 0), false, ""},
        {Ptr(&errors), true, ""},
        {Ptr(nullptr), false, ""},
        {Undefined(), false, ""},
        {OfKind(KIND_UNSET), false, "bool argument is unset"},
        {Null(), false, "bool argument incorrect type 12"},
        {array, false, "bool argument is array"},
        {object, true, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RValue_ToBool(&c.v), c.expected) << RValue_KindName(&c.v);
        EXPECT_EQ(errors.Take(), c.message) << RValue_KindName(&c.v);
    }
}

TEST_F(EveryKind, ToPtrOfEveryKind) {
    // Integers are widened with their sign, so an int32 of -1 becomes a pointer-sized -1, and
    // 255.9 is cut to 255.
    struct Case {
        RValue v;
        intptr_t expected;
        const char* message;
    } cases[] = {
        {Real(255.9), 255, ""},
        {Int32(-1), -1, ""},
        {Ref(0x2000002, 3), 3, ""},
        {Int64(1LL << 50), 1LL << 50, ""},
        {Undefined(), 0, "PTR argument is undefined"},
        {OfKind(KIND_UNSET), 0, "PTR argument is unset"},
        {Null(), 0, "PTR argument incorrect type 12"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RValue_ToPtr(&c.v), c.expected) << RValue_KindName(&c.v);
        EXPECT_EQ(errors.Take(), c.message) << RValue_KindName(&c.v);
    }
    // Arrays and objects convert to the address of their record, known only at run time, so they
    // are checked outside the table.
    EXPECT_EQ(RValue_ToPtr(&array), reinterpret_cast<intptr_t>(array.arr));
    EXPECT_EQ(RValue_ToPtr(&object), reinterpret_cast<intptr_t>(object.obj));
}

TEST(StringConversion, TextsToNumbersIntegersBoolsAndPointers) {
    ErrorCapture errors;
    // The five conversions parse the same text differently. "1_000" is 1 as a real, which stops at
    // the underscore, but 1000 as an integer, which skips it. The pointer column reads bare digits
    // as hex: "12abc" is 0x12abc, "0b1_01" is 0xb1, and "false" is 0xfa because 'l' ends the
    // digits. "ref 3" gives its index as a real but 0 as an integer. "  -3.5" is false because it
    // is negative.
    struct Case {
        const char* text;
        double real;
        int32_t i32;
        int64_t i64;
        bool boolean;
        intptr_t ptr;
    } cases[] = {
        {"12abc", 12, 12, 12, true, 0x12abc},
        {"0x1A", 26, 26, 26, true, 26},
        {"  -3.5", -3.5, -3, -3, false, -3},
        {"1_000", 1, 1000, 1000, true, 0x1},
        {"0b1_01", 5, 5, 5, true, 0xb1},
        {"ref 3", 3, 0, 0, true, 0},
        {"TRUE", 0, 0, 0, true, 0},
        {"false", 0, 0, 0, false, 0xfa},
    };
    for (const Case& c : cases) {
        RValue v = Str(c.text);
        // Lives for one pass of the loop and keeps failures quiet, such as "TRUE" read as a
        // number, where only the default result matters.
        ErrorProbe probe;  // failures of single conversions are checked below
        EXPECT_EQ(RValue_ToReal(&v), c.real) << c.text;
        EXPECT_EQ(RValue_ToInt32(&v), c.i32) << c.text;
        EXPECT_EQ(RValue_ToInt64(&v), c.i64) << c.text;
        EXPECT_EQ(RValue_ToBool(&v), c.boolean) << c.text;
        EXPECT_EQ(RValue_ToPtr(&v), c.ptr) << c.text;
        RValue_Free(&v);
    }
    // Not a word the bool conversion knows, so all four conversions fail, and each message names
    // its own target type.
    RValue yes = Str("yes");
    EXPECT_EQ(RValue_ToReal(&yes), 0.0);
    EXPECT_EQ(errors.Take(), "unable to convert string \"yes\" to number");
    EXPECT_EQ(RValue_ToInt32(&yes), 0);
    EXPECT_EQ(errors.Take(), "unable to convert string \"yes\" to integer");
    EXPECT_EQ(RValue_ToInt64(&yes), 0);
    EXPECT_EQ(errors.Take(), "unable to convert string \"yes\" to int64");
    EXPECT_FALSE(RValue_ToBool(&yes));
    EXPECT_EQ(errors.Take(), "unable to convert string \"yes\" to bool");
    RValue_Free(&yes);

    RValue empty = Str(nullptr);  // a record without text converts silently to the defaults
    EXPECT_EQ(RValue_ToReal(&empty), 0.0);
    EXPECT_EQ(RValue_ToInt64(&empty), 0);
    EXPECT_FALSE(RValue_ToBool(&empty));
    EXPECT_EQ(errors.Take(), "");
    RValue_Free(&empty);
}

TEST(StringConversion, InvalidUtf8IsReadWithoutHarm) {
    ErrorCapture errors;
    // In order: bytes that never occur in UTF-8, a two-byte lead after digits with nothing behind
    // it, a three-byte sequence lacking its last byte, and an overlong form of '/'.
    const char* texts[] = {"\xff\xfe", "12\xc3", "\xe2\x82", "\xc0\xaf"};
    for (const char* text : texts) {
        RValue v = Str(text);
        // The results are not compared; the loop only requires that each call returns without
        // reading past the text.
        RValue_ToReal(&v);
        RValue_ToBool(&v);
        RValue_ToInt64(&v);
        RValue_Free(&v);
    }
    // Drops whatever the loop reported, so that the message taken below can only come from the
    // last conversion.
    errors.Reset();
    RValue digits = Str("12\xc3");
    // Digits in front of a broken sequence still count.
    EXPECT_EQ(RValue_ToReal(&digits), 12.0);
    RValue_Free(&digits);
    RValue garbage = Str("\xff");
    RValue_ToReal(&garbage);
    // The message repeats the invalid byte unchanged.
    EXPECT_EQ(errors.Take(), "unable to convert string \"\xff\" to number");
    RValue_Free(&garbage);
}

TEST(Suppression, SuppressedConversionsOnlyMarkTheError) {
    ErrorCapture errors;
    RValue unset = Unset();
    {
        // The inner block ends the probe before the outer checks, so Raised has to be asked inside
        // it.
        ErrorProbe probe;
        EXPECT_EQ(RValue_ToReal(&unset), 0.0);
        EXPECT_TRUE(probe.Raised());
    }
    EXPECT_FALSE(ErrorRaised);  // the probe restores the flag
    EXPECT_FALSE(errors.Reported());
    // A suppressed error leaves no text behind either; the flag seen by the probe is its only
    // trace.
    EXPECT_EQ(Error_LastText(), nullptr);
}
