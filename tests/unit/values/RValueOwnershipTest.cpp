// Reference counts and ownership under every copy, assign and free path.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/SharedString.h"
#include "Files/Instance/GCArrayThing.h"
#include "ValuesTestSupport.h"

namespace {
// Each test takes a value through one ownership path and then reads the count in its record, so a
// missed or doubled release shows as a wrong number. Pointers have no count, so Tracked counts its
// live instances instead and shows whether its destructor ran. Arrays are freed through FreeArray,
// since releasing an array value only lowers the count. The copy-on-write switch and the current
// array owner are globals; tests that change them set them back for the next.
struct Tracked : RValueOwnedObject {
    static int alive;
    Tracked() { ++alive; }
    ~Tracked() override { --alive; }
};
int Tracked::alive = 0;

// The storage belongs to the holder object, so it is the holder that is released.
void FreeArray(RValueArray* record) { ZZObjectBase::Release(record->thing); }
}  // namespace

TEST(StringOwnership, CopyAssignAndFreeKeepTheCountExact) {
    RValue a = Str("hello");
    SharedString* s = a.str;
    EXPECT_EQ(SharedString_RefCount(s), 1);

    RValue b;
    RValue_CopyInto(&b, &a);
    EXPECT_EQ(b.str, s);
    EXPECT_EQ(SharedString_RefCount(s), 2);

    RValue c = Str("other");
    RValue_Assign(&c, &a);  // releases "other", shares "hello"
    EXPECT_EQ(SharedString_RefCount(s), 3);

    RValue_Assign(&c, &c);  // assigning a value to itself changes nothing
    EXPECT_EQ(SharedString_RefCount(s), 3);

    RValue_Free(&b);
    // RValue_Free also resets the kind, so the value can no longer be taken for a string;
    // RValue_Release leaves the kind in place.
    EXPECT_EQ(b.kind, static_cast<uint32_t>(KIND_UNDEFINED));
    RValue_Free(&c);
    EXPECT_EQ(SharedString_RefCount(s), 1);
    RValue_Free(&a);
}

TEST(StringOwnership, ReleaseKeepsTheKindAndNullsThePayload) {
    RValue a = Str("x");
    a.flags = 5;
    RValue_Release(&a);
    EXPECT_EQ(a.kind, static_cast<uint32_t>(KIND_STRING));
    EXPECT_EQ(a.flags, 5u);
    EXPECT_EQ(a.str, nullptr);
    RValue_Release(&a);  // a null record is released without harm
}

TEST(StringOwnership, BorrowedTextIsNeverFreedWithItsRecord) {
    char* owned = static_cast<char*>(std::malloc(4));
    std::memcpy(owned, "abc", 4);
    RValue v;
    v.flags = 0;
    // The record points at the caller's buffer instead of copying it, so the buffer must outlive
    // the value and is freed by the test.
    RValue_InitBorrowedString(&v, owned);
    EXPECT_TRUE(SharedString_IsBorrowed(v.str));
    EXPECT_EQ(SharedString_Length(v.str), 3u);
    EXPECT_EQ(v.str->text, owned);
    RValue_Free(&v);
    EXPECT_STREQ(owned, "abc");  // still ours
    std::free(owned);
}

TEST(StringOwnership, NullTextGivesAnEmptyRecord) {
    RValue v = Str(nullptr);
    ASSERT_NE(v.str, nullptr);
    // The text pointer itself is null, while the record exists and has length 0.
    EXPECT_EQ(v.str->text, nullptr);
    EXPECT_EQ(SharedString_Length(v.str), 0u);
    RValue_AssignString(&v, "again");
    EXPECT_STREQ(v.str->text, "again");
    EXPECT_EQ(v.flags, 0u);
    RValue_Free(&v);
}

TEST(StringOwnership, SetSharedStringRaisesTheStoredRecordsCount) {
    SharedString* stored = SharedString_Create("kept");
    RValue v = Str("old");
    RValue_SetSharedString(&v, stored);
    EXPECT_EQ(SharedString_RefCount(stored), 2);
    RValue_Free(&v);
    EXPECT_EQ(SharedString_RefCount(stored), 1);
    SharedString_Release(stored);
}

TEST(StringOwnership, ConcatWithItselfDoublesAndDropsTheOldRecord) {
    RValue a = Str("ab");
    RValue keep;
    RValue_CopyInto(&keep, &a);
    SharedString* old = a.str;
    // Source and destination are the same value, so the old text must be read in full before its
    // record is dropped. The result goes into a new record, and the old count falls from 2 to 1.
    RValue_ConcatString(&a, &a);
    EXPECT_STREQ(a.str->text, "abab");
    EXPECT_EQ(SharedString_Length(a.str), 4u);
    EXPECT_EQ(SharedString_RefCount(old), 1);  // only keep holds it now
    RValue_Free(&a);
    RValue_Free(&keep);
}

TEST(StringOwnership, RepeatIntoReplacesTheCountValue) {
    struct Case {
        double count;
        // Fractions are cut off, so 1.9 gives one copy, and a negative count gives an empty string
        // like zero does.
        const char* expected;
    } cases[] = {{3, "xyxyxy"}, {0, ""}, {-2, ""}, {1.9, "xy"}};
    RValue text = Str("xy");
    for (const Case& c : cases) {
        RValue count = Real(c.count);
        // The first argument is both input and output: it holds the count going in and the
        // repeated string coming out.
        String_RepeatInto(&count, &text);
        ASSERT_EQ(count.kind, static_cast<uint32_t>(KIND_STRING));
        EXPECT_STREQ(SharedString_Text(count.str), c.expected) << c.count;
        RValue_Free(&count);
    }
    RValue notText = Real(1);
    RValue count = Real(2);
    // A text that is not a string gives an empty string, whatever the count.
    String_RepeatInto(&count, &notText);
    EXPECT_STREQ(SharedString_Text(count.str), "");
    RValue_Free(&count);
    RValue_Free(&text);
}

TEST(StringOwnership, CountsStayExactWhenAnotherThreadReleases) {
    RValue original = Str("shared across threads");
    constexpr int kCopies = 200000;
    std::vector<RValue> copies(kCopies);
    // All copies exist before the second thread starts, so the threads share only the string's
    // record and not the vector's elements.
    for (RValue& c : copies) RValue_CopyInto(&c, &original);
    // The collector's thread releases half while the main thread copies and releases.
    std::thread releaser([&] {
        for (int i = 0; i < kCopies / 2; ++i) RValue_Free(&copies[i]);
    });
    // These 200000 pairs of copy and free run against 100000 releases in the other thread. An
    // update lost between them would leave the final count at something other than 1.
    for (int i = 0; i < kCopies; ++i) {
        RValue extra;
        RValue_CopyInto(&extra, &original);
        RValue_Free(&extra);
    }
    releaser.join();
    for (int i = kCopies / 2; i < kCopies; ++i) RValue_Free(&copies[i]);
    EXPECT_EQ(SharedString_RefCount(original.str), 1);
    RValue_Free(&original);
}

TEST(PointerOwnership, OwningPointerIsDestroyedOnReleaseOthersAreNot) {
    Tracked::alive = 0;
    RValue owning = Ptr(new Tracked);
    // This flag alone decides whether releasing the value destroys the object; the plain pointer
    // below has the same kind without it.
    owning.flags = RVFLAG_OWNS_OBJECT;
    auto* plainObject = new Tracked;
    RValue plain = Ptr(plainObject);
    EXPECT_EQ(Tracked::alive, 2);
    RValue_Free(&owning);
    RValue_Free(&plain);
    EXPECT_EQ(Tracked::alive, 1);
    delete plainObject;

    RValue assigned = Ptr(new Tracked);
    assigned.flags = RVFLAG_OWNS_OBJECT;
    RValue number = Real(1);
    RValue_Assign(&assigned, &number);  // overwriting an owning pointer destroys its object
    EXPECT_EQ(Tracked::alive, 0);
}

TEST(ArrayOwnership, CopiesCountReferencesAndTheFirstCopyGivesAnOwner) {
    g_ArrayCopyOnWrite = true;
    CurrentArrayOwner = 0x1000;
    RValue a;
    RValue_NewArray(&a);
    RValueArray* record = a.arr;
    EXPECT_EQ(record->refCount, 1);
    EXPECT_EQ(record->owner, 0);

    RValue b;
    RValue_CopyInto(&b, &a);
    EXPECT_EQ(record->refCount, 2);
    // A new array has owner 0, and the first copy fills in the current owner.
    EXPECT_EQ(record->owner, 0x1000);

    // Changed before the release to show that the record keeps the owner it was given.
    CurrentArrayOwner = 0x2000;
    RValue_Release(&b);
    EXPECT_EQ(record->refCount, 1);
    EXPECT_EQ(record->owner, 0x1000);  // an owner, once given, stays
    EXPECT_EQ(b.arr, record);          // release leaves the payload
    FreeArray(record);
    CurrentArrayOwner = 0;
}

TEST(ArrayOwnership, WithCopyOnWriteOffArraysAreSharedUncounted) {
    g_ArrayCopyOnWrite = false;
    RValue a;
    RValue_NewArray(&a);
    RValueArray* record = a.arr;
    RValue b;
    RValue_CopyInto(&b, &a);
    // With the switch off the count stays at 0 through creation, copy and release, so it says
    // nothing about how many values share the array.
    EXPECT_EQ(record->refCount, 0);
    RValue_Release(&b);
    EXPECT_EQ(record->refCount, 0);
    g_ArrayCopyOnWrite = true;
    FreeArray(record);
}

TEST(ArrayOwnership, DuplicatingCopyMakesANewArrayAndKeepsTheSourceCount) {
    CurrentArrayOwner = 0x3000;
    RValue a;
    RValue_NewArray(&a);
    RValue s = Str("shared");
    Array_SetElement(&a, &s, nullptr, 0);
    RValue copy;
    // Makes a second array with its own count of 1 and the current owner. The elements are shared
    // rather than duplicated, so the string has one reference more.
    RValue_CopyDuplicatingArrays(&copy, &a);
    ASSERT_EQ(copy.kind, static_cast<uint32_t>(KIND_ARRAY));
    EXPECT_NE(copy.arr, a.arr);
    EXPECT_EQ(copy.arr->owner, 0x3000);
    EXPECT_EQ(a.arr->refCount, 1);
    EXPECT_EQ(copy.arr->refCount, 1);
    EXPECT_EQ(copy.arr->items[0].str, s.str);
    EXPECT_EQ(SharedString_RefCount(s.str), 3);  // s, a[0], copy[0]

    RValue text;
    // Only arrays are duplicated; a string is shared as in an ordinary copy, which takes the count
    // from 3 to 4.
    RValue_CopyDuplicatingArrays(&text, &s);
    EXPECT_EQ(SharedString_RefCount(s.str), 4);
    RValue_Free(&text);
    FreeArray(copy.arr);
    FreeArray(a.arr);
    EXPECT_EQ(SharedString_RefCount(s.str), 1);
    RValue_Free(&s);
    CurrentArrayOwner = 0;
}

TEST(KindNames, EveryKindHasItsName) {
    struct Case {
        uint32_t kind;
        const char* name;
    } cases[] = {{KIND_NUMBER, "number"},     {KIND_STRING, "string"}, {KIND_ARRAY, "array"},
                 {KIND_PTR, "ptr"},           {KIND_VEC3, "vec3"},     {KIND_UNDEFINED, "undefined"},
                 {KIND_OBJECT, "struct"},     {KIND_INT32, "int32"},   {KIND_VEC4, "vec4"},
                 {KIND_VEC44, "vec44"},       {KIND_INT64, "int64"},   {KIND_ACCESSOR, "accessor"},
                 {KIND_NULL, "null"},         {KIND_BOOL, "bool"},     {KIND_ITERATOR, "iterator"},
                 {KIND_REF, "ref"},           {KIND_UNSET, "unknown"}, {16, "unknown"},
                 {0x01000000u | KIND_BOOL, "bool"}};
    // The last case sets a bit above the kind number, and the name must still be that of the plain
    // kind.
    for (const Case& c : cases) {
        RValue v = OfKind(c.kind);
        EXPECT_STREQ(RValue_KindName(&v), c.name) << c.kind;
    }
}
