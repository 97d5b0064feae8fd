// Region operations: copying memory in under the grow and wrap rules,
// buffer-to-buffer and strided copies, and fills at the alignment.
#include <memory>

#include "BufferTestSupport.h"
#include "Files/Buffer/Buffer_Copy.h"

// The result checked here is the destination position just after the last byte written, or -1 when
// the copy is refused. A copy of length 0 is not refused: it returns its own destination offset
// and leaves the used size at 0.
TEST(BufferBulkTest, CopyMemoryInGrowsClipsOrWraps) {
    const uint8_t source[] = {1, 2, 3, 4, 5};
    struct Case {
        const char* what;
        int type;
        int size;
        int sourceOffset;
        int length;
        int destinationOffset;
        bool wrapSource;
        int result;
        std::vector<int> bytes;
        int used;
    };
    // In the wrap destination case offset 6 in 4 bytes becomes 2, so 1 and 2 land at 2 and 3, 3
    // and 4 at 0 and 1, and 5 replaces the 1 at 2. The next position is 3, yet the used size is 4
    // because the whole buffer was covered.
    const Case cases[] = {
        {"grow fits exactly", BUFFER_GROW, 0, 0, -1, 2, false, 7, {0, 0, 1, 2, 3, 4, 5}, 7},
        {"fixed clips", BUFFER_FIXED, 4, 1, -1, 1, false, 4, {0, 2, 3, 4}, 4},
        {"offset past the end", BUFFER_FIXED, 4, 0, 2, 4, false, -1, {0, 0, 0, 0}, 0},
        {"negative offsets count as 0", BUFFER_FIXED, 4, -3, 2, -1, false, 2, {1, 2, 0, 0}, 2},
        {"wrap destination", BUFFER_WRAP, 4, 0, 5, 6, false, 3, {3, 4, 5, 2}, 4},
        {"wrap source", BUFFER_FIXED, 6, 3, 6, 0, true, 6, {4, 5, 1, 2, 3, 4}, 6},
        {"source offset clamps", BUFFER_FIXED, 4, 9, -1, 0, false, 1, {5, 0, 0, 0}, 1},
        {"zero length", BUFFER_FIXED, 4, 0, 0, 3, false, 3, {0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        Buffer_Standard b(c.size, c.type, 1);
        // Growing and wrapping are passed as flags of their own, so the loop derives them from the
        // type to keep both in agreement.
        EXPECT_EQ(Buffer_CopyMemoryIn(&b, source, 5, c.sourceOffset, c.length, c.destinationOffset,
                                      c.type == BUFFER_GROW, c.type == BUFFER_WRAP, c.wrapSource),
                  c.result)
            << c.what;
        EXPECT_EQ(Bytes(b), c.bytes) << c.what;
        EXPECT_EQ(b.m_UsedSize, c.used) << c.what;
    }
    Buffer_Standard b(4, BUFFER_FIXED, 1);
    // A source of no bytes and a null source both give -1, unlike the zero length case above,
    // which has a source to read from.
    EXPECT_EQ(Buffer_CopyMemoryIn(&b, source, 0, 0, -1, 0, false, false, false), -1);
    EXPECT_EQ(Buffer_CopyMemoryIn(&b, nullptr, 5, 0, -1, 0, false, false, false), -1);
    uint8_t plain[3] = {};
    // Both sides wrap: the bytes read are 4, 5, 1, 2, and the final 2 overwrites the 4 at position
    // 2. The returned 0 is (2 + 4) mod 3.
    EXPECT_EQ(CopyMemoryWrapped(plain, 3, source, 5, 3, 4, 2, true, true), 0);
    EXPECT_EQ(std::vector<int>(plain, plain + 3), (std::vector<int>{5, 1, 2}));  // 4 at 2, 5 at 0, then 1, 2
}

TEST(BufferBulkTest, CopyReadsUpToTheSizeButStartsInsideTheUsedBytes) {
    std::unique_ptr<Buffer_Standard> source(Counting(16, BUFFER_FIXED));
    source->m_UsedSize = 4;
    Buffer_Standard destination(12, BUFFER_FIXED, 1);
    // Only 4 bytes count as used, but the copy of 10 goes on through the 16 that exist. The start
    // is held to the stricter limit: offset 4 below copies nothing.
    source->Copy(0, 10, &destination, 0);
    EXPECT_EQ(Bytes(destination), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0}));
    Buffer_Standard untouched(4, BUFFER_FIXED, 1);
    source->Copy(4, 2, &untouched, 0);
    EXPECT_EQ(untouched.m_UsedSize, 0);
    source->Copy(0, 0, &untouched, 0);
    EXPECT_EQ(untouched.m_UsedSize, 0);
    // Copying works from explicit offsets and must leave the read and write position of both
    // buffers alone.
    EXPECT_EQ(source->m_Position, 0);
    EXPECT_EQ(destination.m_Position, 0);
}

TEST(BufferBulkTest, StrideCopiesStopOrWrapBytewise) {
    struct Case {
        const char* what;
        int sourceType;
        int sourceOffset;
        std::vector<int> bytes;
    };
    // 3 items of 3 bytes, source stride 4, from a 10-byte source into a
    // 9-byte destination of stride 3.
    const Case cases[] = {
        {"fixed source stops at its end", BUFFER_FIXED, 0, {0, 1, 2, 4, 5, 6, 8, 9, 0}},
        {"wrap source wraps", BUFFER_WRAP, 0, {0, 1, 2, 4, 5, 6, 8, 9, 0}},
        {"negative source offset", BUFFER_WRAP, -2, {8, 9, 0, 2, 3, 4, 6, 7, 8}},
    };
    // Items start at source bytes 0, 4 and 8, so the last one needs byte 10. A wrapping source
    // supplies byte 0 for it; from offset -2 the starts are 8, 2 and 6.
    for (const Case& c : cases) {
        std::unique_ptr<Buffer_Standard> source(Counting(10, c.sourceType));
        Buffer_Standard destination(9, BUFFER_FIXED, 1);
        // The marker value tells a byte that was never written from one that was written as 0.
        std::fill(destination.m_pData, destination.m_pData + 9, 0xEE);
        Buffer_CopyStride(source.get(), c.sourceOffset, 3, 4, 3, &destination, 0, 3);
        std::vector<int> expected = c.bytes;
        if (c.sourceType == BUFFER_FIXED) expected[8] = 0xEE;  // byte 10 does not exist
        EXPECT_EQ(Bytes(destination), expected) << c.what;
        EXPECT_EQ(destination.m_UsedSize, c.sourceType == BUFFER_FIXED ? 8 : 9) << c.what;
    }
    // A grow destination grows to hold the last item.
    std::unique_ptr<Buffer_Standard> source(Counting(10, BUFFER_FIXED));
    Buffer_Standard grow(0, BUFFER_GROW, 1);
    // Items of 2 bytes go to 1, 5 and 9, so the buffer ends at 11 bytes, with zeros in the gaps
    // and no gap after the last item.
    Buffer_CopyStride(source.get(), 0, 2, 2, 3, &grow, 1, 4);
    EXPECT_EQ(Bytes(grow), (std::vector<int>{0, 0, 1, 0, 0, 2, 3, 0, 0, 4, 5}));
}

TEST(BufferBulkTest, FillPlacesItemsAtTheAlignment) {
    struct Case {
        const char* what;
        int size;
        int alignment;
        int offset;
        int type;
        double value;
        int itemSize;
        bool zeroPadding;
        std::vector<int> bytes;
        int used;
    };
    const int x = 0xEE;  // untouched
    // With alignment 4, offset 1 moves up to 4 and the next item to 8; padding also clears the
    // bytes before the first item. An item that does not fit whole is left out, so u32 in 10 bytes
    // stops at 8.
    const Case cases[] = {
        {"u8 from an unaligned offset, padded", 10, 4, 1, BUFFER_U8, 7, -1, true, {x, 0, 0, 0, 7, 0, 0, 0, 7, 0}, 10},
        {"u8 without padding still counts the gaps", 10, 4, 1, BUFFER_U8, 7, -1, false, {x, x, x, x, 7, x, x, x, 7, x}, 10},
        {"u32 leaves a short tail", 10, 1, 0, BUFFER_U32, 0x04030201, -1, true, {1, 2, 3, 4, 1, 2, 3, 4, x, x}, 8},
        {"item size cuts and spaces", 10, 1, 0, BUFFER_U32, 0x04030201, 3, true, {1, 2, 3, 1, 2, 3, 1, 2, 3, x}, 9},
        {"offset past the end", 4, 1, 4, BUFFER_U8, 7, -1, true, {x, x, x, x}, 0},
        {"unknown type", 4, 1, 0, 99, 7, -1, true, {x, x, x, x}, 0},
    };
    for (const Case& c : cases) {
        Buffer_Standard b(c.size, BUFFER_FIXED, c.alignment);
        std::fill(b.m_pData, b.m_pData + c.size, x);
        RValue v = Real(c.value);
        b.Fill(c.offset, -1, c.type, &v, c.itemSize, c.zeroPadding);
        EXPECT_EQ(Bytes(b), c.bytes) << c.what;
        EXPECT_EQ(b.m_UsedSize, c.used) << c.what;
    }
    Buffer_Standard wrap(6, BUFFER_WRAP, 1);
    RValue v = Real(0x0201);
    wrap.Fill(4, 6, BUFFER_U16, &v, -1, true);  // 4,5 then 0,1 then 2,3
    EXPECT_EQ(Bytes(wrap), (std::vector<int>{1, 2, 1, 2, 1, 2}));
    Buffer_Standard empty(4, BUFFER_FIXED, 1);
    ScopedValue none(Str(""));
    empty.Fill(0, -1, BUFFER_TEXT, none.p(), -1, true);
    EXPECT_EQ(empty.m_UsedSize, 0);
}
