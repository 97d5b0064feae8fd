// The binary form of values: every kind round trips, damaged data is refused
// without harm.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Files/Code/RValueArray.h"
#include "Files/Code/RValueBinary.h"
#include "Files/Instance/GCArrayThing.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Platform/MemoryManager.h"
#include "ValuesTestSupport.h"

namespace {
// A little-endian byte buffer with alignment 1; strings are zero-terminated
// after a type byte so that a missing string can be told apart.
class ByteBuffer : public IValueItemBuffer {
public:
    // Writes append to bytes and reads advance position, independently of each other, so a test
    // can write everything first and then read from the start. A read moves position only over
    // bytes that are there, so position never passes bytes.size().
    std::vector<uint8_t> bytes;
    size_t position = 0;

    bool WriteU32(uint32_t v) override { return Put(&v, 4); }
    bool WriteS32(int32_t v) override { return Put(&v, 4); }
    bool WriteF64(double v) override { return Put(&v, 8); }
    bool WriteU64(uint64_t v) override { return Put(&v, 8); }
    // Null becomes the single byte 0, an empty string the bytes 1 0, and "x" the bytes 1 'x' 0.
    bool WriteString(const char* text) override {
        uint8_t present = text ? 1 : 0;
        Put(&present, 1);
        if (text) Put(text, std::strlen(text) + 1);
        return true;
    }
    bool ReadS32(int32_t* v) override { return Get(v, 4); }
    bool ReadF64(double* v) override { return Get(v, 8); }
    bool ReadU64(uint64_t* v) override { return Get(v, 8); }
    // The search for the terminator stops at the end of the buffer, and the text is duplicated
    // only once a terminator is found, so a cut-off string cannot be read past the end. Null is
    // the answer both for a string written as missing and for one without its terminator.
    char* ReadString() override {
        uint8_t present = 0;
        if (!Get(&present, 1) || !present) return nullptr;
        const void* end = std::memchr(bytes.data() + position, 0, bytes.size() - position);
        if (!end) return nullptr;
        char* text = MemoryManager_StrDup(reinterpret_cast<const char*>(bytes.data() + position));
        // Continues just behind the terminator: with the type byte at 0, 'x' at 1 and the zero at
        // 2, position becomes 3.
        position = static_cast<const uint8_t*>(end) - bytes.data() + 1;
        return text;
    }
    uint64_t BytesLeft() const override { return bytes.size() - position; }

private:
    bool Put(const void* p, size_t n) {
        auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
        return true;
    }
    bool Get(void* p, size_t n) {
        // The subtraction cannot wrap because position never exceeds the size. A short read takes
        // nothing: with 2 bytes left, a 4-byte read fails and leaves both unread.
        if (bytes.size() - position < n) return false;
        std::memcpy(p, bytes.data() + position, n);
        position += n;
        return true;
    }
};

// The target starts as a different value with marked flags, so a kind or payload the reader failed
// to set would show. No bytes may remain, which proves that reader and writer agree on the length
// of each form. The caller has to release a string or array that comes back.
RValue RoundTrip(const RValue& v) {
    ByteBuffer buffer;
    EXPECT_TRUE(RValue_WriteToBuffer(&v, &buffer));
    RValue out = Real(12345);
    out.flags = 0x55;
    EXPECT_TRUE(RValue_ReadFromBuffer(&out, &buffer));
    EXPECT_EQ(buffer.BytesLeft(), 0u);
    EXPECT_EQ(out.flags, 0x55u);  // the flags word is not touched
    return out;
}

// Releases only the outermost array, through its thing. Nested arrays need their own release, and
// values of other kinds pass through untouched.
void ReleaseArrays(RValue* v) {
    if (RValue_Kind(v) != KIND_ARRAY || !v->arr) return;
    ZZObjectBase::Release(v->arr->thing);
}
}  // namespace

TEST(BinaryForm, ScalarsRoundTripWithKindAndPayload) {
    RValue cases[] = {Real(-2.75), Boolean(true), Int32(-5), Int64(INT64_MIN + 1), Ptr(reinterpret_cast<void*>(0xDEADBEEFCAFEull)),
                      Ref(0x4000001, 123), Ref(0x8000007, -2), OfKind(0x01000000u | KIND_NUMBER)};
    for (const RValue& c : cases) {
        RValue out = RoundTrip(c);
        EXPECT_EQ(out.kind, c.kind);
        // Only the low half of an int32 counts, and the high half must read back as zero: -5 is
        // expected as 0x00000000FFFFFFFB. The target held the real 12345 before, whose high word
        // is not zero, so a leftover half would be noticed.
        EXPECT_EQ(out.v64, c.kind == KIND_INT32 ? static_cast<int64_t>(static_cast<uint32_t>(c.v32)) : c.v64)
            << RValue_KindName(&c);
    }
    RValue zeroPayload[] = {Undefined(), Null(), Unset(), OfKind(KIND_VEC3), OfKind(KIND_ACCESSOR)};
    for (RValue c : zeroPayload) {
        // A payload is planted in kinds that carry none; it must come back as 0 and not as 0x1234.
        c.v64 = 0x1234;
        RValue out = RoundTrip(c);
        EXPECT_EQ(out.kind, c.kind);
        EXPECT_EQ(out.v64, 0);
    }
    // An object keeps its kind but not its identity: the reader yields a null pointer, so the
    // original is the one object to release.
    ZZObjectBase* object = ZZObjectBase::Alloc(2, KIND_UNSET, OBJKIND_STRUCT, false);
    RValue objectValue = OfKind(KIND_OBJECT);
    objectValue.obj = object;
    RValue out = RoundTrip(objectValue);
    EXPECT_EQ(out.kind, static_cast<uint32_t>(KIND_OBJECT));
    EXPECT_EQ(out.obj, nullptr);
    ZZObjectBase::Release(object);
}

TEST(BinaryForm, StringsRoundTripAndMissingTextsReadEmpty) {
    RValue s = Str("caf\xc3\xa9 \xff bytes");
    RValue out = RoundTrip(s);
    EXPECT_STREQ(SharedString_Text(out.str), "caf\xc3\xa9 \xff bytes");
    // The reader builds a record of its own, which is why both values are freed.
    EXPECT_NE(out.str, s.str);
    RValue_Free(&out);
    RValue_Free(&s);
    RValue missing = OfKind(KIND_STRING);
    out = RoundTrip(missing);
    ASSERT_NE(out.str, nullptr);
    EXPECT_STREQ(SharedString_Text(out.str), "");
    RValue_Free(&out);
}

TEST(BinaryForm, NestedArraysRoundTrip) {
    CurrentArrayOwner = 0;
    RValue a = Undefined();
    RValue inner = Undefined();
    RValue s = Str("x");
    RValue i64 = Int64(7);
    // Setting an element of an undefined value turns it into an array, so neither inner nor a is
    // created beforehand.
    Array_SetElement(&inner, &s, nullptr, 0);
    Array_SetElement(&inner, &i64, nullptr, 1);
    RValue n = Real(1.5);
    Array_SetElement(&a, &n, nullptr, 0);
    Array_SetElement(&a, &inner, nullptr, 1);
    RValue empty = Undefined();
    Array_SetElement(&a, &empty, nullptr, 3);  // element 2 stays the number 0

    RValue out = RoundTrip(a);
    ASSERT_EQ(RValue_Kind(&out), static_cast<uint32_t>(KIND_ARRAY));
    // Writing index 3 after two elements makes the length 4, and the gap is stored and read like
    // any other element.
    ASSERT_EQ(out.arr->length, 4);
    EXPECT_EQ(out.arr->refCount, 1);
    EXPECT_EQ(out.arr->owner, 0);
    EXPECT_EQ(out.arr->items[0].real, 1.5);
    EXPECT_EQ(out.arr->items[2].kind, static_cast<uint32_t>(KIND_NUMBER));
    EXPECT_EQ(out.arr->items[3].kind, static_cast<uint32_t>(KIND_UNDEFINED));
    RValue* copiedInner = &out.arr->items[1];
    ASSERT_EQ(RValue_Kind(copiedInner), static_cast<uint32_t>(KIND_ARRAY));
    EXPECT_STREQ(SharedString_Text(copiedInner->arr->items[0].str), "x");
    EXPECT_EQ(copiedInner->arr->items[1].v64, 7);

    // Containers first: their elements only drop a count on the inner arrays.
    RValueArray* copiedInnerRecord = copiedInner->arr;
    ReleaseArrays(&out);
    // This record was fetched before the outer release because copiedInner points into the outer
    // array's items.
    ZZObjectBase::Release(copiedInnerRecord->thing);
    ReleaseArrays(&a);
    ReleaseArrays(&inner);
    RValue_Free(&s);
}

TEST(BinaryForm, DamagedDataIsRefusedWithoutHarm) {
    ByteBuffer shortKind;
    // Two bytes cannot hold the four-byte kind, and the old number in out must give way to
    // undefined.
    shortKind.bytes = {1, 0};
    RValue out = Real(1);
    EXPECT_FALSE(RValue_ReadFromBuffer(&out, &shortKind));
    EXPECT_EQ(out.kind, static_cast<uint32_t>(KIND_UNDEFINED));

    ByteBuffer shortNumber;
    shortNumber.WriteU32(KIND_NUMBER);
    // Gives the number 4 of its 8 payload bytes.
    shortNumber.WriteS32(1);
    EXPECT_FALSE(RValue_ReadFromBuffer(&out, &shortNumber));

    ByteBuffer negative;
    negative.WriteU32(KIND_ARRAY);
    // A negative length is not a failure: it reads as an empty array.
    negative.WriteS32(-5);
    EXPECT_TRUE(RValue_ReadFromBuffer(&out, &negative));
    ASSERT_EQ(RValue_Kind(&out), static_cast<uint32_t>(KIND_ARRAY));
    EXPECT_EQ(out.arr->length, 0);
    ReleaseArrays(&out);

    ByteBuffer huge;  // claims two billion elements in a few bytes
    huge.WriteU32(KIND_ARRAY);
    huge.WriteS32(2000000000);
    huge.WriteU32(KIND_NUMBER);
    // A refused read can still leave an array in out, here an empty one, so it has to be released
    // as after a success.
    EXPECT_FALSE(RValue_ReadFromBuffer(&out, &huge));
    EXPECT_EQ(out.arr->length, 0);
    ReleaseArrays(&out);

    ByteBuffer truncated;  // three elements announced, one and a half present
    truncated.WriteU32(KIND_ARRAY);
    truncated.WriteS32(3);
    truncated.WriteU32(KIND_INT32);
    truncated.WriteS32(9);
    truncated.WriteU32(KIND_STRING);
    truncated.WriteString(nullptr);
    truncated.WriteU32(KIND_NUMBER);
    // Cuts the third element's kind word to 2 bytes. The array keeps its announced length of 3,
    // the first two elements stay as read, and the unread one is undefined.
    truncated.bytes.resize(truncated.bytes.size() - 2);
    EXPECT_FALSE(RValue_ReadFromBuffer(&out, &truncated));
    ASSERT_EQ(out.arr->length, 3);
    EXPECT_EQ(out.arr->items[0].v32, 9);
    EXPECT_STREQ(SharedString_Text(out.arr->items[1].str), "");
    EXPECT_EQ(out.arr->items[2].kind, static_cast<uint32_t>(KIND_UNDEFINED));
    ReleaseArrays(&out);

    ByteBuffer deep;  // nesting far beyond any game's arrays
    for (int i = 0; i < 5000; ++i) {
        deep.WriteU32(KIND_ARRAY);
        deep.WriteS32(1);
    }
    deep.WriteU32(KIND_UNDEFINED);
    std::vector<RValueArray*> made;
    EXPECT_FALSE(RValue_ReadFromBuffer(&out, &deep));
    // Collects the records from the outside in before any is released, since each is reached
    // through its parent's items. An empty array leaves at the break, before the loop step could
    // hand RValue_Kind a null pointer.
    for (RValue* v = &out; RValue_Kind(v) == KIND_ARRAY && v->arr; v = v->arr->length ? &v->arr->items[0] : nullptr) {
        made.push_back(v->arr);
        if (!v->arr->length) break;
    }
    // The reader has to give up long before level 5000, having made at most 1001 arrays.
    EXPECT_LE(made.size(), 1001u);
    for (RValueArray* record : made) ZZObjectBase::Release(record->thing);
}
