// Typed writes and reads: growth, alignment, the wrap phase, conversions of
// every data type, peek and poke, seek, resize and fast buffers.
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "Platform/MemoryManager.h"

#include "BufferTestSupport.h"

namespace {

// Every number goes in as a real, so the conversion to the target width is done by Write. The
// result is its status.
int WriteU(IBuffer& b, int type, double value) {
    RValue v = Real(value);
    return b.Write(type, &v);
}

}  // namespace

TEST(BufferTypedTest, GrowBuffersDoubleFromFourAsWritesGoOn) {
    Buffer_Standard b(0, BUFFER_GROW, 1);
    // The block size after each byte. The first write takes the block from 0 to 4, the fifth byte
    // makes it 8 and the ninth 16, while the used size counts just the nine bytes written.
    const int expected[] = {4, 4, 4, 4, 8, 8, 8, 8, 16};
    for (int i = 0; i < 9; ++i) {
        ASSERT_EQ(WriteU(b, BUFFER_U8, i), BUFFER_OK);
        EXPECT_EQ(b.m_Size, expected[i]) << "after byte " << i;
    }
    EXPECT_EQ(b.m_UsedSize, 9);

    // A single write may need several steps: 4 bytes are too few for the 6 of the string, so the
    // block ends at 8.
    Buffer_Standard s(0, BUFFER_GROW, 1);
    ScopedValue text(Str("hello"));
    ASSERT_EQ(s.Write(BUFFER_STRING, text.p()), BUFFER_OK);
    EXPECT_EQ(s.m_Size, 8);  // 6 bytes with the terminator
    EXPECT_EQ(s.m_Position, 6);
}

TEST(BufferTypedTest, WritesAlignOnTheStreamOffsetAndWrapCarriesThePhase) {
    Buffer_Standard fixed(16, BUFFER_FIXED, 4);
    WriteU(fixed, BUFFER_U8, 0xAA);
    // After one byte the position is 1, and alignment 4 moves the u32 to 4. Bytes 1 to 3 are
    // skipped and stay 0, and the value is stored with its low byte first.
    WriteU(fixed, BUFFER_U32, 0x11223344);
    EXPECT_EQ(Bytes(fixed), (std::vector<int>{0xAA, 0, 0, 0, 0x44, 0x33, 0x22, 0x11, 0, 0, 0, 0, 0, 0, 0, 0}));

    // size 10, alignment 4: u32s at 0..3, 4..7, then 8, 9, 0, 1 (phase 2).
    Buffer_Standard wrap(10, BUFFER_WRAP, 4);
    WriteU(wrap, BUFFER_U32, 0x01010101);
    WriteU(wrap, BUFFER_U32, 0x02020202);
    WriteU(wrap, BUFFER_U32, 0x03030303);
    // The phase is what the completed lap adds to the stream offset, modulo the alignment: 10 mod
    // 4 = 2. Alignment is worked out on position plus phase. Here that is 2 + 2 = 4, already a
    // multiple of 4, so the next u32 starts at once. Aligning the bare position 2 would move it to
    // 4 and leave old bytes at 2 and 3.
    EXPECT_EQ(wrap.m_WrapPhase, 2);
    EXPECT_EQ(wrap.m_Position, 2);
    WriteU(wrap, BUFFER_U32, 0x04040404);  // stream offset 12 = position 2
    EXPECT_EQ(Bytes(wrap), (std::vector<int>{3, 3, 4, 4, 4, 4, 2, 2, 3, 3}));

    Buffer_Standard bytes(10, BUFFER_WRAP, 4);
    std::vector<int> positions;
    for (int i = 0; i < 3; ++i) {
        WriteU(bytes, BUFFER_U8, 9);
        // The position has already passed the byte, so one less is where it was stored: 0, then 1
        // padded to 4, then 5 padded to 8.
        positions.push_back(bytes.m_Position - 1);
    }
    EXPECT_EQ(positions, (std::vector<int>{0, 4, 8}));
}

TEST(BufferTypedTest, EndOfBlockRulesPerType) {
    struct Case {
        int type;
        int status;
        std::vector<int> bytes;
        int position;
    };
    // A u32 written at position 8 of a 10-byte buffer.
    const Case cases[] = {
        {BUFFER_FIXED, BUFFER_ERR_NO_ROOM, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 8},
        {BUFFER_VBUFFER, BUFFER_ERR_NO_ROOM, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 8},
        {BUFFER_WRAP, BUFFER_OK, {0x33, 0x44, 0, 0, 0, 0, 0, 0, 0x11, 0x22}, 2},
        {BUFFER_GROW, BUFFER_OK, {0, 0, 0, 0, 0, 0, 0, 0, 0x11, 0x22, 0x33, 0x44, 0, 0, 0, 0, 0, 0, 0, 0}, 12},
    };
    for (const Case& c : cases) {
        Buffer_Standard b(10, c.type, 1);
        // Two bytes are left for a four-byte value. A refused write changes neither the bytes nor
        // the position, a wrap buffer splits the value over the end, and a grow buffer doubles to
        // 20 first.
        b.Seek(0, 8);
        EXPECT_EQ(WriteU(b, BUFFER_U32, 0x44332211), c.status) << "type " << c.type;
        EXPECT_EQ(Bytes(b), c.bytes) << "type " << c.type;
        EXPECT_EQ(b.m_Position, c.position) << "type " << c.type;
    }

    // Eight bytes then a wrapping u32: the bytes before the wrap are not counted.
    Buffer_Standard w(10, BUFFER_WRAP, 1);
    for (int i = 0; i < 8; ++i) WriteU(w, BUFFER_U8, 1);
    // Two bytes land at 8 and 9 and two at 0 and 1. The used size stays at the 8 that the single
    // bytes had reached.
    WriteU(w, BUFFER_U32, 7);
    EXPECT_EQ(w.m_UsedSize, 8);
    EXPECT_EQ(w.m_Position, 2);

    // An unknown type is refused after the room check.
    Buffer_Standard full(2, BUFFER_FIXED, 1);
    // With the position at the end the room error comes first, even for a type that does not
    // exist. Back at 0 there is room, and types 99 and 0 are refused as types.
    full.Seek(0, 2);
    EXPECT_EQ(WriteU(full, 99, 0), BUFFER_ERR_NO_ROOM);
    full.Seek(0, 0);
    EXPECT_EQ(WriteU(full, 99, 0), BUFFER_ERR_TYPE);
    EXPECT_EQ(WriteU(full, 0, 0), BUFFER_ERR_TYPE);
}

TEST(BufferTypedTest, ValuesReadBackWithTheirKinds) {
    struct Case {
        int type;
        double written;
        uint32_t kind;
        double read;
    };
    // Integers keep their low bits: 300 - 256 = 44 in a u8, 255 reads as -1 in an s8. A u32 reads
    // back as a 64-bit integer because 4294967295 does not fit a signed 32-bit one. A bool stores
    // any nonzero number as 1.
    const Case cases[] = {
        {BUFFER_U8, 300, KIND_INT32, 44},
        {BUFFER_S8, 255, KIND_INT32, -1},
        {BUFFER_U16, 65535, KIND_INT32, 65535},
        {BUFFER_S16, 40000, KIND_INT32, 40000 - 65536},
        {BUFFER_U32, 4294967295.0, KIND_INT64, 4294967295.0},
        {BUFFER_S32, -5, KIND_INT32, -5},
        {BUFFER_F32, 0.5, KIND_NUMBER, 0.5},
        {BUFFER_F64, 0.1, KIND_NUMBER, 0.1},
        {BUFFER_BOOL, 7, KIND_INT32, 1},
        {BUFFER_U64, 1e15, KIND_INT64, 1e15},
    };
    for (const Case& c : cases) {
        Buffer_Standard b(16, BUFFER_FIXED, 1);
        ASSERT_EQ(WriteU(b, c.type, c.written), BUFFER_OK) << c.type;
        EXPECT_EQ(b.m_Position, Buffer_SizeOf(c.type));
        b.Seek(0, 0);
        RValue out;
        ASSERT_EQ(b.Read(c.type, &out), BUFFER_OK);
        EXPECT_EQ(RValue_Kind(&out), c.kind) << "type " << c.type;
        // The kind decides which member holds the number, so it has to be looked at before the
        // value is taken.
        const double got = RValue_Kind(&out) == KIND_INT32 ? out.v32 : RValue_Kind(&out) == KIND_INT64 ? static_cast<double>(out.v64) : out.real;
        EXPECT_EQ(got, c.read) << "type " << c.type;
    }
}

TEST(BufferTypedTest, HalfFloatsRoundAwayFromZeroAndSaturate) {
    const double inf = std::numeric_limits<double>::infinity();
    // The largest finite half is 65504 and the next step would be 65536. 65520 lies midway and
    // goes away from zero to infinity, while 65519 falls back to 65504. At the low end the
    // smallest half is about 5.96e-08, so 2.9e-08, just under half of it, becomes 0.
    const struct {
        double written;
        double read;
    } cases[] = {
        {65520, inf},  {100000, inf}, {65519, 65504}, {1.0, 1.0},        {0.1, 0.0999755859375},
        {1e-15, 0},    {-2.5, -2.5},  {-inf, -inf},   {5.960464477539063e-08, 5.960464477539063e-08},
        {2.9e-08, 0},  {-1e-9, -0.0},
    };
    for (const auto& c : cases) {
        Buffer_Standard b(2, BUFFER_FIXED, 1);
        WriteU(b, BUFFER_F16, c.written);
        RValue out;
        b.Seek(0, 0);
        ASSERT_EQ(b.Read(BUFFER_F16, &out), BUFFER_OK);
        EXPECT_EQ(out.real, c.read) << "written " << c.written;
    }
    EXPECT_EQ(FloatToHalf(0x7FC00000u), 0x7E00);  // NaN
    EXPECT_EQ(FloatToHalf(0xFFC00000u), 0xFE00);
    // 0x7C00 is the pattern of infinity, so the loop covers zero, the subnormals and the normal
    // numbers. Setting 0x8000 gives the same values with a minus sign.
    for (uint32_t h = 0; h < 0x7C00; ++h) {
        // Every finite half reads back and writes again to itself.
        ASSERT_EQ(FloatToHalf(HalfToFloat(static_cast<uint16_t>(h))), h) << h;
        ASSERT_EQ(FloatToHalf(HalfToFloat(static_cast<uint16_t>(h | 0x8000))), h | 0x8000) << h;
    }
}

TEST(BufferTypedTest, ReadsPastTheEndFailWithMinusThreeExceptInWrapBuffers) {
    Buffer_Standard fixed(4, BUFFER_FIXED, 1);
    // A u16 at position 3 would need byte 4 of a 4-byte block. The refused read puts
    // BUFFER_READ_OUTSIDE in the result and leaves the position alone.
    fixed.Seek(0, 3);
    RValue out;
    EXPECT_EQ(fixed.Read(BUFFER_U16, &out), BUFFER_ERR_TYPE);
    EXPECT_EQ(out.real, BUFFER_READ_OUTSIDE);
    EXPECT_EQ(fixed.m_Position, 3);

    std::unique_ptr<Buffer_Standard> wrap(Counting(4, BUFFER_WRAP));
    wrap->Seek(0, 3);
    ASSERT_EQ(wrap->Read(BUFFER_U16, &out), BUFFER_OK);
    EXPECT_EQ(out.v32, 0x0003);  // bytes 3 then 0
    EXPECT_EQ(wrap->m_Position, 1);

    // A string without a terminator runs to the end; the position passes it.
    Buffer_Standard text(3, BUFFER_FIXED, 1);
    std::memcpy(text.m_pData, "abc", 3);
    // The position moves by the three characters and one more for the terminator that is not
    // there, so it ends at 4 in a 3-byte block. The write that follows must cope with a position
    // beyond the end, and finds no room.
    ASSERT_EQ(text.Read(BUFFER_STRING, &out), BUFFER_OK);
    EXPECT_EQ(Text(out), "abc");
    // The string read belongs to out and has to be released before out is used for the next read.
    RValue_Free(&out);
    EXPECT_EQ(text.m_Position, 4);
    EXPECT_EQ(WriteU(text, BUFFER_U8, 1), BUFFER_ERR_NO_ROOM);

    // An empty wrap buffer behaves as an empty fixed one.
    Buffer_Standard empty(0, BUFFER_WRAP, 1);
    // With size 0 there is no block to go round, so the write and the read must be refused rather
    // than wrapped, and a seek backwards stops at 0.
    EXPECT_EQ(WriteU(empty, BUFFER_U8, 1), BUFFER_ERR_NO_ROOM);
    EXPECT_EQ(empty.Read(BUFFER_U8, &out), BUFFER_ERR_TYPE);
    EXPECT_EQ(out.real, BUFFER_READ_OUTSIDE);
    EXPECT_EQ(empty.Seek(1, -5), 0);
}

TEST(BufferTypedTest, PeekAndPokeStayInsideAndNeverMove) {
    Buffer_Standard fixed(8, BUFFER_FIXED, 1);
    RValue v = Real(0x1234);
    // 7 + 2 = 9 passes the 8-byte block, so nothing is stored, not even the first byte. At offset
    // 6 the value ends exactly at 8; it is stored and raises the used size to 8 without moving the
    // position.
    fixed.Poke(7, BUFFER_U16, &v);  // would reach past the end
    EXPECT_EQ(fixed.m_UsedSize, 0);
    fixed.Poke(6, BUFFER_U16, &v);
    EXPECT_EQ(fixed.m_UsedSize, 8);
    EXPECT_EQ(fixed.m_Position, 0);
    RValue out = Undefined();
    fixed.Peek(7, BUFFER_U16, &out);
    EXPECT_TRUE(RValue_IsUndefined(&out));
    fixed.Peek(-1, BUFFER_U8, &out);
    EXPECT_TRUE(RValue_IsUndefined(&out));
    fixed.Peek(6, BUFFER_U16, &out);
    EXPECT_EQ(out.v32, 0x1234);

    Buffer_Standard grow(0, BUFFER_GROW, 1);
    grow.Poke(0, BUFFER_U16, &v);  // pokes never grow
    EXPECT_EQ(grow.m_Size, 0);

    Buffer_Standard wrap(4, BUFFER_WRAP, 1);
    RValue w = Real(0x44332211);
    // Offsets are taken modulo the size: 6 mod 4 = 2, so 0x11 and 0x22 go to 2 and 3, then 0x33
    // and 0x44 to 0 and 1. The peek at 5 starts at 1 and reads 0x44 as the low byte and 0x11 as
    // the high one.
    wrap.Poke(6, BUFFER_U32, &w);  // offset 2, then wraps
    EXPECT_EQ(Bytes(wrap), (std::vector<int>{0x33, 0x44, 0x11, 0x22}));
    wrap.Peek(5, BUFFER_U16, &out);
    EXPECT_EQ(out.v32, 0x1144);
}

TEST(BufferTypedTest, SeekResizeAndGrowingPastTheEnd) {
    Buffer_Standard b(10, BUFFER_FIXED, 1);
    // Base 2 counts back from the end, 10 - 3 = 7, and base 1 from the current position. Results
    // below 0 become 0, but there is no upper limit: 100 is kept in a 10-byte buffer, and the next
    // write fails instead. An unknown base leaves the position as it is.
    EXPECT_EQ(b.Seek(2, 3), 7);
    EXPECT_EQ(b.Seek(2, 20), 0);
    EXPECT_EQ(b.Seek(1, -5), 0);
    EXPECT_EQ(b.Seek(1, 100), 100);
    EXPECT_EQ(WriteU(b, BUFFER_U8, 1), BUFFER_ERR_NO_ROOM);
    EXPECT_EQ(b.Seek(7, 3), 100);  // unknown base

    Buffer_Standard grow(4, BUFFER_GROW, 1);
    // A byte at position 10 needs 11 bytes, so the block doubles twice, from 4 to 8 to 16. The
    // bytes jumped over read as 0.
    grow.Seek(1, 10);
    ASSERT_EQ(WriteU(grow, BUFFER_U8, 9), BUFFER_OK);
    EXPECT_EQ(grow.m_Size, 16);
    EXPECT_EQ(grow.m_pData[10], 9);
    EXPECT_EQ(grow.m_pData[5], 0);

    std::unique_ptr<Buffer_Standard> r(Counting(16, BUFFER_FIXED));
    r->Seek(0, 12);
    // The old position 12 lies outside the new 8 bytes, so it goes back to 0, and the used size is
    // cut to the new size. A negative size changes nothing and answers the current one.
    EXPECT_EQ(r->Resize(8), 8);
    EXPECT_EQ(r->m_Position, 0);
    EXPECT_EQ(r->m_UsedSize, 8);
    EXPECT_EQ(Bytes(*r), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(r->Resize(-1), 8);

    // A relative seek round a wrap buffer keeps the stream's alignment.
    Buffer_Standard wrap(10, BUFFER_WRAP, 4);
    EXPECT_EQ(wrap.Seek(1, 23), 3);
    EXPECT_EQ(wrap.m_WrapPhase, 0);  // two laps of 10 = 20, a multiple of 4
    // 3 - 5 = -2 becomes 8 by going one lap back. The phase loses 10, and -10 modulo 4 is 2, so it
    // stays in the range 0 to 3.
    EXPECT_EQ(wrap.Seek(1, -5), 8);
    EXPECT_EQ(wrap.m_WrapPhase, 2);  // one lap back
}

TEST(BufferTypedTest, AlignmentRequestsKeepNineBitsRoundedUp) {
    // The low nine bits are kept first and then rounded up to a power of two: 600 keeps 88 and
    // gives 128. 1024 keeps 0 and gives 1, the smallest alignment. Rounding comes last, so 511 can
    // still give 512.
    const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 4}, {5, 8}, {8, 8}, {100, 128},
                                         {600, 128}, {511, 512}, {1024, 1}};
    for (auto [request, alignment] : cases) EXPECT_EQ(Buffer_DeriveAlignment(request), alignment) << request;
    // The alignment also holds for the address of the block itself, even when the block is smaller
    // than the alignment.
    Buffer_Standard b(3, BUFFER_FIXED, 64);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b.m_pData) % 64, 0u);
}

TEST(BufferTypedTest, FastBuffersTakeBytesOnly) {
    Buffer_Fast b(2, BUFFER_FAST, 8);
    EXPECT_EQ(WriteU(b, BUFFER_S16, 1), BUFFER_ERR_NOT_BYTE);
    EXPECT_EQ(WriteU(b, BUFFER_U8, 7), BUFFER_OK);
    EXPECT_EQ(WriteU(b, BUFFER_U8, 8), BUFFER_OK);  // no alignment
    EXPECT_EQ(WriteU(b, BUFFER_U8, 9), BUFFER_ERR_NO_ROOM);
    b.Seek(0, 0);
    RValue out;
    ASSERT_EQ(b.Read(BUFFER_U8, &out), BUFFER_OK);
    // A fast buffer reads its bytes as reals, where a Buffer_Standard gives a 32-bit integer for a
    // u8.
    EXPECT_EQ(RValue_Kind(&out), KIND_NUMBER);
    EXPECT_EQ(out.real, 7);
    b.Seek(0, 2);
    // At the end a fast buffer differs from a standard one: the status is BUFFER_ERR_NO_ROOM and
    // the value 0, not BUFFER_READ_OUTSIDE. A peek outside gives 0 too, not undefined.
    EXPECT_EQ(b.Read(BUFFER_U8, &out), BUFFER_ERR_NO_ROOM);
    EXPECT_EQ(out.real, 0);
    b.Peek(5, BUFFER_U8, &out);
    EXPECT_EQ(out.real, 0);
    EXPECT_EQ(b.WriteBlock(BUFFER_U8, "ab", 2), BUFFER_ERR_NO_ROOM);
}

TEST(BufferTypedTest, RawTransfersAndStrings) {
    Buffer_Standard grow(0, BUFFER_GROW, 1);
    // Three elements of two bytes: the result counts bytes, not elements. A raw write grows the
    // block to the exact need, while the block write below doubles it, from 6 to 12 for 8 bytes.
    EXPECT_EQ(grow.WriteRaw("abcdef", 2, 3), 6);
    EXPECT_EQ(grow.m_Size, 6);  // exactly what was needed
    // The block write takes BUFFER_U8 and refuses BUFFER_S8, though both are one byte wide.
    EXPECT_EQ(grow.WriteBlock(BUFFER_S8, "x", 1), BUFFER_ERR_NOT_BYTE);
    EXPECT_EQ(grow.WriteBlock(BUFFER_U8, "gh", 2), BUFFER_OK);
    EXPECT_EQ(grow.m_Size, 12);  // doubled

    Buffer_Standard wrap(4, BUFFER_WRAP, 1);
    wrap.Seek(0, 3);
    // From position 3 the characters go to 3, 0, 1, 2 and 3 again. Five bytes in a 4-byte block
    // are more than one lap, so the last one replaces the first. The position is 3 + 5 = 8, modulo
    // 4 = 0.
    EXPECT_EQ(wrap.WriteRaw("12345", 1, 5), 5);
    EXPECT_EQ(Bytes(wrap), (std::vector<int>{'2', '3', '4', '5'}));  // '1' at 3 was overwritten by '5'
    EXPECT_EQ(wrap.m_Position, 0);
    char back[6] = {};
    wrap.Seek(0, 3);
    // The read goes round as well and meets byte 3 twice, so '5' comes first and last. back has a
    // sixth zero byte that ends the string for the comparison.
    EXPECT_EQ(wrap.ReadRaw(back, 1, 5), 5);
    EXPECT_STREQ(back, "52345");

    Buffer_Standard fixed(4, BUFFER_FIXED, 1);
    fixed.Seek(0, 2);
    // A raw write to a fixed block stores what fits and answers that count: two of three bytes,
    // then none. A typed write would be refused as a whole.
    EXPECT_EQ(fixed.WriteRaw("xyz", 1, 3), 2);
    EXPECT_EQ(fixed.WriteRaw("xyz", 1, 3), 0);

    Buffer_Standard strings(0, BUFFER_GROW, 1);
    strings.WriteString("one");
    strings.WriteString("two");
    strings.Seek(0, 0);
    // ReadString hands over a block of its own, which the caller must release with
    // MemoryManager::Free. The second call starts after the first string's terminator.
    char* first = strings.ReadString();
    char* second = strings.ReadString();
    EXPECT_STREQ(first, "one");
    EXPECT_STREQ(second, "two");
    MemoryManager::Free(first);
    MemoryManager::Free(second);
    EXPECT_TRUE(RValue_IsUndefined(&strings.m_Scratch));
}
