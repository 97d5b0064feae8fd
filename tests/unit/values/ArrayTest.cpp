// Element access, growth, nested arrays, copy on write by owner and failed
// indices of script arrays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Files/Code/ArrayGrow.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Instance/GCArrayThing.h"
#include "Platform/MemoryManager.h"
#include "ValuesTestSupport.h"

namespace {
constexpr int64_t OWNER_A = 0xA000;
constexpr int64_t OWNER_B = 0xB000;

// Runs as code of one self: arrays made here belong to that owner.
class ArrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_ArrayCopyOnWrite = true;
        CurrentArrayOwner = OWNER_A;
        ArrayIndexError = ArrayIndexErrorRecord{false, 0, 0};
    }
    void TearDown() override {
        for (RValueArray* r : made) ZZObjectBase::Release(r->thing);
        CurrentArrayOwner = 0;
    }
    // Remembers every record the test makes so that it is freed at the end.
    void Track(const RValue& v) {
        if (RValue_Kind(&v) == KIND_ARRAY && v.arr && std::find(made.begin(), made.end(), v.arr) == made.end())
            made.push_back(v.arr);
    }
    void Set(RValue* variable, int32_t index, double value) {
        RValue v = Real(value);
        Array_SetElement(variable, &v, nullptr, index);
        Track(*variable);
    }
    double Get(RValue* variable, int32_t index) {
        RValue out = Undefined();
        EXPECT_TRUE(Array_AccessElement(&out, variable, nullptr, index, false, false));
        return RValue_ToReal(&out);
    }
    std::vector<RValueArray*> made;
    ErrorCapture errors;
};
}  // namespace

TEST_F(ArrayTest, WritingBeyondTheEndGrowsWithZeros) {
    RValue a = Undefined();
    Set(&a, 0, 10);
    Set(&a, 1, 11);
    Set(&a, 5, 15);
    ASSERT_EQ(a.arr->length, 6);
    for (int i = 2; i <= 4; ++i) {
        EXPECT_EQ(a.arr->items[i].kind, static_cast<uint32_t>(KIND_NUMBER));
        EXPECT_EQ(Get(&a, i), 0.0);
    }
    EXPECT_EQ(Get(&a, 5), 15.0);
}

// An array sized at once, as the built-ins make their results, whose storage
// reuses memory just freed with other contents: every element is the number
// 0. The lengths reach the small cell pools, the large blocks and the one
// pool of exactly 16384 bytes (1024 values).
TEST_F(ArrayTest, AnArraySizedAtOnceHoldsZerosOverReusedMemory) {
    for (int32_t length : {1, 3, 32, 33, 100, 1024, 5000}) {
        SCOPED_TRACE(length);
        // Short arrays get room for four values.
        const uint64_t bytes = sizeof(RValue) * static_cast<uint64_t>(std::max(length, 4));
        void* dirty = MemoryManager::Alloc(bytes, __FILE__, __LINE__, false);
        ASSERT_NE(dirty, nullptr);
        std::memset(dirty, 0xAB, bytes);
        MemoryManager::Free(dirty);
        RValue a = Undefined();
        RValue_NewArray(&a);
        Track(a);
        Array_Resize(a.arr, length);
        ASSERT_EQ(a.arr->length, length);
        int32_t zeros = 0;
        for (int32_t i = 0; i < length; ++i)
            zeros += a.arr->items[i].kind == static_cast<uint32_t>(KIND_NUMBER) && a.arr->items[i].v64 == 0 &&
                     a.arr->items[i].flags == 0;
        EXPECT_EQ(zeros, length);
    }
}

// An array made at its size in one block with its holder, over memory just
// freed with other contents, reads as zeros; then it is resized: growth past
// the block moves the values out, shrinking keeps the first ones, and growth
// after a shrink gives zeros, never the values cut off. The lengths reach
// the small cell pools and the large blocks; the holder is freed at the end.
TEST_F(ArrayTest, AnArrayMadeAtItsSizeKeepsItsValuesThroughResizes) {
    const struct {
        int32_t made;
        int32_t first;   // length after the first resize
        int32_t second;  // and after the second
    } cases[] = {
        {1, 2, 2},  {3, 1, 3},   {5, 0, 4},     {21, 40, 10}, {100, 100, 101},
        {100, 50, 80}, {100, 0, 0}, {1024, 10, 2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.made << " -> " << c.first << " -> " << c.second);
        const uint64_t bytes = sizeof(GCArrayThing) + sizeof(RValue) * static_cast<uint64_t>(c.made);
        void* dirty = MemoryManager::Alloc(bytes, __FILE__, __LINE__, false);
        ASSERT_NE(dirty, nullptr);
        std::memset(dirty, 0xAB, bytes);
        MemoryManager::Free(dirty);
        RValue a = Undefined();
        RValue_NewSizedArray(&a, c.made);
        Track(a);
        ASSERT_EQ(a.arr->length, c.made);
        for (int32_t i = 0; i < c.made; ++i) ASSERT_EQ(Get(&a, i), 0.0) << i;
        for (int32_t i = 0; i < c.made; ++i) Set(&a, i, 1000 + i);
        // Index i holds 1000 + i while it was never cut off, else 0.
        int32_t kept = c.made;
        for (int32_t length : {c.first, c.second}) {
            Array_Resize(a.arr, length);
            ASSERT_EQ(a.arr->length, length);
            kept = std::min(kept, length);
            for (int32_t i = 0; i < length; ++i) ASSERT_EQ(Get(&a, i), i < kept ? 1000.0 + i : 0.0) << i;
        }
    }
}

// An array made to be filled, over memory just freed with other contents,
// still has a holder as made new: its record says the length, one reference,
// this code's owner unset and its items in the holder's block; once filled,
// it reads back its own values and grows with zeros. The lengths reach the
// small cell pools and the large blocks.
TEST_F(ArrayTest, AnArrayMadeToFillHasAFreshHolderOverUsedMemory) {
    for (int32_t length : {1, 7, 20, 100, 1024, 10000}) {
        SCOPED_TRACE(length);
        const uint64_t bytes = sizeof(GCArrayThing) + sizeof(RValue) * static_cast<uint64_t>(length);
        void* dirty = MemoryManager::Alloc(bytes, __FILE__, __LINE__, false);
        ASSERT_NE(dirty, nullptr);
        std::memset(dirty, 0xAB, bytes);
        MemoryManager::Free(dirty);
        RValue a = Undefined();
        RValue_NewArrayToFill(&a, length);
        Track(a);
        ASSERT_EQ(a.arr->length, length);
        EXPECT_EQ(a.arr->refCount, 1);
        EXPECT_EQ(a.arr->owner, 0);
        EXPECT_EQ(a.arr->thing->array, a.arr);
        EXPECT_TRUE(a.arr->thing->HoldsItemsInline());
        for (int32_t i = 0; i < length; ++i) RValue_InitReal(&a.arr->items[i], 2000 + i);
        Array_Resize(a.arr, length + 3);
        for (int32_t i = 0; i < length + 3; ++i) ASSERT_EQ(Get(&a, i), i < length ? 2000.0 + i : 0.0) << i;
    }
}

TEST_F(ArrayTest, AWriteByANonOwnerCopiesFirst) {
    RValue a = Undefined();
    Set(&a, 0, 1);
    Set(&a, 1, 2);
    RValue b;  // instance B's variable receives A's array
    RValue_CopyInto(&b, &a);
    RValueArray* shared = a.arr;
    EXPECT_EQ(shared->refCount, 2);

    CurrentArrayOwner = OWNER_B;
    Set(&b, 0, 99);
    Set(&b, 2, 3);
    EXPECT_NE(b.arr, shared);
    EXPECT_EQ(b.arr->owner, OWNER_B);
    EXPECT_EQ(shared->refCount, 1);
    CurrentArrayOwner = OWNER_A;
    EXPECT_EQ(a.arr->length, 2);  // A still sees its old elements and length
    EXPECT_EQ(Get(&a, 0), 1.0);
    EXPECT_EQ(Get(&b, 0), 99.0);
    EXPECT_EQ(b.arr->length, 3);
}

TEST_F(ArrayTest, TheOwnersWriteChangesTheSharedArrayInPlace) {
    RValue a = Undefined();
    Set(&a, 0, 1);
    RValue b;
    RValue_CopyInto(&b, &a);
    Set(&b, 0, 7);
    EXPECT_EQ(b.arr, a.arr);
    EXPECT_EQ(Get(&a, 0), 7.0);
    RValue_Release(&b);
}

TEST_F(ArrayTest, ANonOwnerHoldingTheOnlyReferenceWritesInPlace) {
    RValue a = Undefined();
    Set(&a, 0, 1);
    CurrentArrayOwner = OWNER_B;
    RValueArray* record = a.arr;
    Set(&a, 0, 2);
    EXPECT_EQ(a.arr, record);  // refCount 1: no copy
}

TEST_F(ArrayTest, WithCopyOnWriteOffNothingIsCopied) {
    g_ArrayCopyOnWrite = false;
    RValue a = Undefined();
    Set(&a, 0, 1);
    RValue b;
    RValue_CopyInto(&b, &a);
    CurrentArrayOwner = OWNER_B;
    Set(&b, 0, 5);
    EXPECT_EQ(b.arr, a.arr);
    EXPECT_EQ(Get(&a, 0), 5.0);
    g_ArrayCopyOnWrite = true;
}

TEST_F(ArrayTest, NestedWriteAccessMakesTwoDimensionalArrays) {
    RValue a = Real(3);  // a[2][1] = 8 on a variable holding a number
    RValue element = Undefined();
    ASSERT_TRUE(Array_AccessElement(&element, &a, nullptr, 2, true, true));
    Track(a);
    ASSERT_EQ(element.kind, static_cast<uint32_t>(KIND_PTR));
    auto* inner = static_cast<RValue*>(element.ptr);
    EXPECT_EQ(LastElementHolder, a.arr->thing);
    Set(inner, 1, 8);
    ASSERT_EQ(RValue_Kind(&a.arr->items[2]), static_cast<uint32_t>(KIND_ARRAY));
    EXPECT_EQ(Get(&a.arr->items[2], 1), 8.0);
    EXPECT_EQ(a.arr->items[2].arr->length, 2);
    EXPECT_EQ(a.arr->length, 3);

    RValue out = Undefined();  // a read leaves no element holder
    Array_AccessElement(&out, &a, nullptr, 0, false, false);
    EXPECT_EQ(LastElementHolder, nullptr);
}

TEST_F(ArrayTest, NoIndexReadsAndAssignsTheWholeVariable) {
    RValue a = Undefined();
    Set(&a, 0, 4);
    RValue whole = Undefined();
    ASSERT_TRUE(Array_AccessElement(&whole, &a, nullptr, NO_INDEX, false, false));
    EXPECT_EQ(whole.arr, a.arr);
    EXPECT_EQ(a.arr->refCount, 2);

    RValue b = Real(1);  // whole-variable assignment of an array
    Array_SetElement(&b, &a, nullptr, NO_INDEX);
    EXPECT_EQ(b.arr, a.arr);
    EXPECT_EQ(a.arr->refCount, 3);
    RValue five = Real(5);
    Array_SetElement(&b, &five, nullptr, NO_INDEX);  // b was an array: released, now 5
    EXPECT_EQ(RValue_ToReal(&b), 5.0);
    EXPECT_EQ(a.arr->refCount, 2);
    RValue_Release(&whole);
}

TEST_F(ArrayTest, FailedIndicesAreRecordedAndReadAsZero) {
    RValue a = Undefined();
    Set(&a, 2, 1);
    struct Case {
        int32_t index;
        bool forWrite;
        bool grow;
    } cases[] = {{10, false, false}, {-1, false, false}, {-1, true, true}, {NO_INDEX + 1, true, true},
                 {2147483647, true, true}, {ARRAY_MAX_LENGTH, true, true}};
    for (const Case& c : cases) {
        ArrayIndexError = ArrayIndexErrorRecord{false, 0, 0};
        RValue out = Undefined();
        EXPECT_FALSE(Array_AccessElement(&out, &a, nullptr, c.index, c.forWrite, c.grow)) << c.index;
        EXPECT_TRUE(ArrayIndexError.set);
        EXPECT_EQ(ArrayIndexError.index, c.index);
        EXPECT_EQ(ArrayIndexError.length, 3);
        EXPECT_EQ(out.kind, static_cast<uint32_t>(KIND_NUMBER));
        EXPECT_EQ(out.v64, 0);
    }
    EXPECT_EQ(a.arr->length, 3);  // nothing grew
    ArrayIndexError = ArrayIndexErrorRecord{false, 0, 0};
    RValue v = Real(1);
    Array_SetElement(&a, &v, nullptr, -5);
    EXPECT_TRUE(ArrayIndexError.set);
    EXPECT_EQ(ArrayIndexError.index, -5);
    Array_SetElement(&a, &v, nullptr, 2147483646);
    EXPECT_EQ(ArrayIndexError.index, 2147483646);
    EXPECT_EQ(a.arr->length, 3);
}

TEST_F(ArrayTest, IndexingANonArrayReportsAndYieldsTheValue) {
    RValue n = Real(7);
    RValue out = Undefined();
    EXPECT_TRUE(Array_AccessElement(&out, &n, nullptr, 0, false, false));
    EXPECT_EQ(errors.Take(), "trying to index a variable which is not an array");
    EXPECT_EQ(RValue_ToReal(&out), 7.0);
}

TEST_F(ArrayTest, ImmutableArraysRefuseWrites) {
    RValue a = Undefined();
    Set(&a, 0, 1);
    a.arr->flags |= RVARRAY_IMMUTABLE;
    Set(&a, 0, 2);
    EXPECT_EQ(errors.Take(), "Unable to write to immutable array");
    EXPECT_EQ(Get(&a, 0), 1.0);
}

TEST_F(ArrayTest, SelfAssignmentWhileGrowingKeepsTheSourceValid) {
    RValue a = Undefined();
    RValue s = Str("moved");
    Array_SetElement(&a, &s, nullptr, 0);
    Track(a);
    RValue_Free(&s);
    for (int32_t i = 1; i < 64; i *= 2) Array_SetElement(&a, &a.arr->items[0], nullptr, i * 50);
    EXPECT_STREQ(SharedString_Text(a.arr->items[400].str), "moved");
    EXPECT_EQ(SharedString_RefCount(a.arr->items[0].str), 7);
}

TEST_F(ArrayTest, CopyRangeCopiesAllAndDropsTheCallersReference) {
    RValue a = Undefined();
    Set(&a, 0, 1);
    Set(&a, 1, 2);
    RValue_CopyInto(&a, &a);  // the caller holds a second reference
    RValueArray* copy = Array_CopyRange(a.arr, OWNER_B, 0, ARRAY_COPY_ALL);
    Track(RValue{.arr = copy, .flags = 0, .kind = KIND_ARRAY});
    EXPECT_EQ(copy->length, 2);
    EXPECT_EQ(copy->owner, OWNER_B);
    EXPECT_EQ(a.arr->refCount, 1);
    RValueArray* part = Array_CopyRange(copy, OWNER_B, 1, 1);
    Track(RValue{.arr = part, .flags = 0, .kind = KIND_ARRAY});
    EXPECT_EQ(part->length, 1);
    EXPECT_EQ(part->items[0].real, 2.0);
    EXPECT_EQ(Array_CopyRange(nullptr, OWNER_B, 0, 1), nullptr);
}

TEST_F(ArrayTest, ElementPointers) {
    RValue a = Undefined();
    Set(&a, 0, 1);
    EXPECT_EQ(Array_ElementPtr(&a, 0), &a.arr->items[0]);
    EXPECT_EQ(Array_ElementPtr(&a, 1), nullptr);
    EXPECT_EQ(Array_ElementPtr(&a, -1), nullptr);
    RValue n = Real(1);
    EXPECT_EQ(Array_ElementPtr(&n, 0), nullptr);
    EXPECT_FALSE(errors.Reported());
    RValue unset = Unset();
    EXPECT_EQ(Array_ElementPtr(&unset, 0), nullptr);
    EXPECT_EQ(errors.Take(), "ARRAY argument is unset");
}
