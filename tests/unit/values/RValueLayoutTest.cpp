// The value layout is an interface shared with native code: check it byte by byte.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/SharedString.h"

// Pins the sizes, field offsets and bit patterns of values and string records, since code that
// reads them by offset would break silently if a field moved.
TEST(RValueLayout, SixteenBytesPayloadFlagsKind) {
    EXPECT_EQ(sizeof(RValue), 16u);
    EXPECT_EQ(offsetof(RValue, flags), 8u);
    EXPECT_EQ(offsetof(RValue, kind), 12u);
    EXPECT_EQ(sizeof(SharedString), 16u);
    EXPECT_EQ(offsetof(SharedString, refCount), 8u);
    EXPECT_EQ(offsetof(SharedString, length), 12u);
}

TEST(RValueLayout, Int32LivesInTheLowHalfAndRefSplitsCodeAndIndex) {
    RValue v;
    RValue_InitInt32(&v, -2);
    uint32_t low;
    // Copies the first four bytes, which are the low half on a little-endian machine; -2 is
    // 0xFFFFFFFE there.
    std::memcpy(&low, &v, 4);
    EXPECT_EQ(low, 0xFFFFFFFEu);
    RValue_InitRef(&v, 0x2000002, -7);
    uint64_t payload;
    std::memcpy(&payload, &v, 8);
    // The code 0x2000002 fills the high half and the index -7 the low half, as 0xFFFFFFF9, without
    // its sign spilling into the code.
    EXPECT_EQ(payload, 0x02000002FFFFFFF9ull);
    EXPECT_EQ(RValue_RefKindOf(&v), 0x2000002u);
    EXPECT_EQ(RValue_RefIndexOf(&v), -7);
}

TEST(RValueLayout, OnlyStringArrayAndObjectNeedWork) {
    for (uint32_t kind = 0; kind <= 15; ++kind)
        EXPECT_EQ(RValue_KindNeedsWork(kind), kind == KIND_STRING || kind == KIND_ARRAY || kind == KIND_OBJECT) << kind;
    EXPECT_FALSE(RValue_KindNeedsWork(KIND_UNSET));
    EXPECT_EQ(NO_INDEX, static_cast<int32_t>(0x80000000u));
}
