// The text form of values: numbers, containers with quoted strings, the
// recursion guard, refs and structs.
#include <gtest/gtest.h>

#include <string>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RValueText.h"
#include "Files/Code/RValueRecursionGuard.h"
#include "Files/Code/RefKind.h"
#include "Files/Instance/GCArrayThing.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Platform/MemoryManager.h"
#include "ValuesTestSupport.h"

namespace {
// RValue_ToText hands over a text the caller must free, so it is copied before the release. A null
// result becomes a visible marker, because building a std::string from a null pointer is
// undefined.
std::string TextOf(const RValue& v) {
    char* text = RValue_ToText(&v);
    std::string s = text ? text : "<null>";
    MemoryManager::Free(text);
    return s;
}
}  // namespace

// A whole number within the 64-bit range prints without decimals, any other finite number with
// two. That is why -0.0 loses its sign, while 1e20 and 2 to the 63rd, whole but too large for
// int64, end in .00. Kinds without a text form give an empty text, not a null pointer.
TEST(TextForm, NumbersAndScalars) {
    struct Case {
        RValue v;
        const char* text;
    } cases[] = {
        {Real(3.0), "3"},
        {Real(2.5), "2.50"},
        {Real(-0.0), "0"},
        {Real(1e20), "100000000000000000000.00"},
        {Real(1.0 / 3), "0.33"},
        {Real(0.5), "0.50"},
        {Real(-12), "-12"},
        {Real(9.2233720368547758e18), "9223372036854775808.00"},
        {Real(__builtin_nan("")), "NaN"},
        {Real(__builtin_inf()), "inf"},
        {Real(-__builtin_inf()), "-inf"},
        {Int64(-5), "-5"},
        {Int32(2147483647), "2147483647"},
        {Boolean(true), "1"},
        {Boolean(false), "0"},
        {Undefined(), "undefined"},
        {Ptr(nullptr), "null"},
        {Ref(REFKIND_DS_MAP, 4), "ref ds_map 4"},
        {Ref(0x7777, -1), "ref unknown -1"},
        {Null(), ""},
        {OfKind(KIND_VEC3), ""},
        {OfKind(KIND_ACCESSOR), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(TextOf(c.v), c.text) << RValue_KindName(&c.v);
    // NaN fails every greater-than test, so a bool holding it would print 0 if its text came from
    // such a comparison alone.
    RValue nanBool = Boolean(false);
    nanBool.real = __builtin_nan("");
    EXPECT_EQ(TextOf(nanBool), "1");
}

// A number's text is printf's: "%lld" for a whole number, "%.2f" for any
// other, rounded from the exact binary value. The expected texts are
// Python's '%d' and '%.2f' of the same doubles.
TEST(TextForm, NumbersAreRoundedAsPrintfRoundsThem) {
    // 0.125 and 0.375 are exact ties and go to the even digit, 0.12 and 0.38; 2.675 is stored
    // slightly below its decimal form and gives 2.67. Small negatives keep their sign as -0.00,
    // unlike -0.0, which counts as whole. Doubles near 1e15 are 0.125 apart, so adding 0.3 stores
    // 0.25. The lowest int64, -2 to the 63rd, takes the two-decimal form although it would fit.
    // The largest double needs 309 digits plus .00, 312 characters before the terminator, which
    // any buffer for this form must hold.
    struct Case {
        double d;
        const char* text;
    } cases[] = {
        {0.125, "0.12"},
        {0.375, "0.38"},
        {2.675, "2.67"},
        {1.005, "1.00"},
        {99.995, "100.00"},
        {-0.001, "-0.00"},
        {-0.005, "-0.01"},
        {0.0049999, "0.00"},
        {1e-7, "0.00"},
        {5e-324, "0.00"},
        {-1e-320, "-0.00"},
        {-1234567.891, "-1234567.89"},
        {123456789.125, "123456789.12"},
        {1e15 + 0.3, "1000000000000000.25"},
        {4503599627370495.5, "4503599627370495.50"},
        {9007199254740993.0, "9007199254740992"},
        {-4611686018427387904.0, "-4611686018427387904"},
        {-9.2233720368547758e18, "-9223372036854775808.00"},
        {1.7976931348623157e308,
         "17976931348623157081452742373170435679807056752584499659891747680315726078002853876058955863276687817154045895"
         "35143824642343213268894641827684675467035375169860499105765512820762454900903893289440758685084551339423045832"
         "36903222948165808559332123348274797826204144723168738177180919299881250404026184124858368.00"},
    };
    for (const Case& c : cases) EXPECT_EQ(TextOf(Real(c.d)), c.text) << c.d;
}

TEST(TextForm, StringsAreQuotedOnlyInsideContainers) {
    RValue a;
    RValue_NewArray(&a);
    RValue s = Str("a");
    RValue one = Real(1);
    Array_SetElement(&a, &s, nullptr, 0);
    Array_SetElement(&a, &one, nullptr, 1);
    EXPECT_EQ(TextOf(s), "a");
    EXPECT_EQ(TextOf(a), "[ \"a\",1 ]");

    // The nested array is written by the same rule, so its string is quoted as well.
    RValue inner;
    RValue_NewArray(&inner);
    Array_SetElement(&inner, &s, nullptr, 0);
    Array_SetElement(&a, &inner, nullptr, 2);
    EXPECT_EQ(TextOf(a), "[ \"a\",1,[ \"a\" ] ]");

    RValue empty;
    RValue_NewArray(&empty);
    // The two spaces belong to the opening and the closing bracket, with no element between them.
    EXPECT_EQ(TextOf(empty), "[  ]");
    ZZObjectBase::Release(empty.arr->thing);
    ZZObjectBase::Release(a.arr->thing);  // containers before the arrays they hold
    ZZObjectBase::Release(inner.arr->thing);
    RValue_Free(&s);
}

TEST(TextForm, AnArrayThatContainsItselfIsNotFollowed) {
    RValue a;
    RValue_NewArray(&a);
    // The only element of the array is the array itself, so writing the element meets a record
    // that the guard already holds, and the warning takes its place.
    Array_SetElement(&a, &a, nullptr, 0);
    std::string text = TextOf(a);
    EXPECT_EQ(text, "[ \"Warning: recursive array found\" ]");
    // The quotes are part of the warning: 30 characters and two quotes.
    EXPECT_EQ(std::string("\"Warning: recursive array found\"").size(), 32u);
    EXPECT_FALSE(RecursionGuard_Contains(a.arr));  // the guard is empty again
    // An array value without a record gets the same quoted warning, even outside any container.
    RValue noRecord = OfKind(KIND_ARRAY);
    EXPECT_EQ(TextOf(noRecord), "\"Warning: recursive array found\"");
    ZZObjectBase::Release(a.arr->thing);
}

TEST(TextForm, StructsWithoutCallableToStringAddNothing) {
    RValue object;
    object.obj = ZZObjectBase::Alloc(4, KIND_UNSET, OBJKIND_STRUCT, false);
    object.flags = 0;
    object.kind = KIND_OBJECT;
    // The member exists but holds a number, so it cannot be called to make the text.
    object.obj->AddReal("toString", 5);
    EXPECT_EQ(TextOf(object), "");
    RValue nullObject = OfKind(KIND_OBJECT);
    EXPECT_EQ(TextOf(nullObject), "null");
    ZZObjectBase::Release(object.obj);
}

TEST(TextForm, UnsetIsReportedAndAddsNothing) {
    ErrorCapture errors;
    RValue unset = Unset();
    // The empty text rather than the <null> marker shows that a text is allocated even for an
    // unset value.
    EXPECT_EQ(TextOf(unset), "");
    EXPECT_EQ(errors.Take(), "STRING argument is unset");
}

TEST(TextForm, GrowableTextDoublesOrTakesWhatItNeeds) {
    // The append may replace the block, so start, cursor and capacity are passed by address and
    // updated together. The first text needs 6 + 1 = 7 bytes, and doubling gives 8. The second
    // needs 6 + 21 + 1 = 28, more than 16, so exactly 28 is taken.
    size_t capacity = 4;
    char* start = static_cast<char*>(MemoryManager::Alloc(capacity, __FILE__, __LINE__, true));
    char* cursor = start;
    RValue s = Str("abcdef");
    RValue_AppendText(&cursor, &start, &capacity, &s);
    EXPECT_EQ(capacity, 8u);  // twice 4 beats the 7 needed
    RValue longer = Str("abcdefghijklmnopqrstu");
    RValue_AppendText(&cursor, &start, &capacity, &longer);
    EXPECT_EQ(capacity, 28u);  // the 28 needed beat twice 8
    EXPECT_STREQ(start, "abcdefabcdefghijklmnopqrstu");
    // The cursor rests on the terminator, where the next append carries on.
    EXPECT_EQ(cursor, start + 27);
    RValue_Free(&longer);
    RValue_Free(&s);
    // Only the updated start may be freed; the address first allocated may be stale by now.
    MemoryManager::Free(start);
}

// Enter pushes a pointer that is not there and refuses one that is, until
// it has been popped.
TEST(RecursionGuard, EnterPushesOnlyWhatIsNotThere) {
    int cells[3] = {};
    // Entering the middle, the highest and then the lowest address makes the sorted list insert at
    // its end and at its front.
    EXPECT_TRUE(RecursionGuard_Enter(&cells[1]));
    EXPECT_TRUE(RecursionGuard_Enter(&cells[2]));
    EXPECT_TRUE(RecursionGuard_Enter(&cells[0]));
    for (int& cell : cells) EXPECT_FALSE(RecursionGuard_Enter(&cell));
    // Removing the middle entry while both neighbours stay checks that the search does not find a
    // leftover of it.
    RecursionGuard_Pop(&cells[1]);
    EXPECT_FALSE(RecursionGuard_Contains(&cells[1]));  // it was there once
    EXPECT_TRUE(RecursionGuard_Enter(&cells[1]));
    for (int& cell : cells) RecursionGuard_Pop(&cell);
    for (int& cell : cells) EXPECT_FALSE(RecursionGuard_Contains(&cell));
}

TEST(RecursionGuard, SortedInsertRemoveAndStrayRemoval) {
    int cells[4] = {};
    // Push returns the index at which the pointer was inserted, in address order. Cell 2 goes to
    // 0; cell 0 goes before it, also to 0; cell 3 goes to 2; the second cell 2 lands at 2, giving
    // the order 0, 2, 2, 3.
    EXPECT_EQ(RecursionGuard_Push(&cells[2]), 0);
    EXPECT_EQ(RecursionGuard_Push(&cells[0]), 0);
    EXPECT_EQ(RecursionGuard_Push(&cells[3]), 2);
    EXPECT_EQ(RecursionGuard_Push(&cells[2]), 2);  // after the equal entry
    EXPECT_TRUE(RecursionGuard_Contains(&cells[2]));
    EXPECT_FALSE(RecursionGuard_Contains(&cells[1]));
    RecursionGuard_Pop(&cells[1]);  // not there: reported, nothing changes
    // A pop removes one of two equal entries, so a pointer pushed twice must be popped twice
    // before it is gone.
    RecursionGuard_Pop(&cells[2]);
    EXPECT_TRUE(RecursionGuard_Contains(&cells[2]));
    RecursionGuard_Pop(&cells[2]);
    RecursionGuard_Pop(&cells[0]);
    RecursionGuard_Pop(&cells[3]);
    EXPECT_FALSE(RecursionGuard_Contains(&cells[3]));
    // Byte addresses one apart give 40 distinct entries in rising order; they are popped from the
    // highest down.
    for (int i = 0; i < 40; ++i) RecursionGuard_Push(reinterpret_cast<char*>(&cells) + i);  // grows past 10
    for (int i = 39; i >= 0; --i) RecursionGuard_Pop(reinterpret_cast<char*>(&cells) + i);
    EXPECT_FALSE(RecursionGuard_Contains(&cells[0]));
    // The lower address compares as less, which is the order the insert positions above rely on.
    EXPECT_EQ(Pointer_Compare(&cells[0], &cells[1]), -1);
    EXPECT_EQ(Pointer_Compare(&cells[1], &cells[1]), 0);
}
