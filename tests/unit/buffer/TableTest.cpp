// The buffer table and the built-ins' handle checks, results and messages.
#include "BufferTestSupport.h"
#include "Files/Buffer/Buffer.h"
#include "Files/Buffer/Buffer_Table.h"

namespace {

// The buffer table is shared by the whole program, so the fixture empties it before and after each
// test. The tests rely on that when they expect index 0 for a first buffer and exact live counts.
// Taking a message from errors also clears it, so a later Reported() looks at what came after.
class BufferTableTest : public ::testing::Test {
protected:
    void SetUp() override { Buffer_FreeAll(); }
    void TearDown() override { Buffer_FreeAll(); }
    ErrorCapture errors;
};

// Goes through the built-in rather than the table, so the argument checks run too. A success
// answers a buffer reference, a refusal the real -1.
RValue Create(int size, int type, int alignment) {
    return CallBuiltin("buffer_create", {Real(size), Real(type), Real(alignment)});
}

}  // namespace

TEST_F(BufferTableTest, SlotsAreReusedLowestFirstAndTheTableDoubles) {
    RValue first = Create(4, BUFFER_FIXED, 1);
    ASSERT_TRUE(RValue_IsRef(&first));
    EXPECT_EQ(RValue_RefKindOf(&first), REFKIND_BUFFER);
    EXPECT_EQ(RValue_RefIndexOf(&first), 0);
    CallBuiltin("buffer_delete", {first});
    RValue again = Create(4, BUFFER_FIXED, 1);
    EXPECT_EQ(RValue_RefIndexOf(&again), 0);
    // Slot 0 is held by again, so 31 more buffers fill the table's 32 slots exactly. The next
    // creation finds none empty and doubles the table to 64.
    for (int i = 1; i < 32; ++i) Create(1, BUFFER_GROW, 1);
    EXPECT_EQ(Buffer_TableCount(), 32);
    RValue thirtyThird = Create(1, BUFFER_GROW, 1);
    EXPECT_EQ(RValue_RefIndexOf(&thirtyThird), 32);
    EXPECT_EQ(Buffer_TableCount(), 64);
    int32_t last = 0, count = 0;
    // Three different numbers: the result counts the live buffers (33), last is the highest index
    // in use (32), and count is the table's size with its empty slots (64).
    EXPECT_EQ(Buffer_CountLive(&last, &count), 33);
    EXPECT_EQ(last, 32);
    EXPECT_EQ(count, 64);
    EXPECT_FALSE(errors.Reported());
}

TEST_F(BufferTableTest, CreationChecksItsArguments) {
    struct Case {
        int size, type, alignment;
        const char* message;
    };
    // The amount in the two allocation messages is size plus alignment: 2147483647 + 1 and
    // 2147483647 + 8. Both sums pass the largest 32-bit signed integer, so they must be formed in
    // a wider type.
    const Case cases[] = {
        {-1, BUFFER_FIXED, 1, "buffer_create: Illegal size -1"},
        {16, BUFFER_GROW, 0, "buffer_create: Illegal alignment size 0"},
        {16, BUFFER_GROW, 1025, "buffer_create: Illegal alignment size 1025"},
        {16, 7, 1, "Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, buffer_vbuffer"},
        // With its alignment the block would pass the largest the memory
        // manager hands out: its failure is reported, and no empty buffer
        // passes for the one asked for.
        {2147483647, BUFFER_FIXED, 1, "Memory allocation failed: Attempting to allocate 2147483648 bytes"},
        {2147483647, BUFFER_FAST, 8, "Memory allocation failed: Attempting to allocate 2147483655 bytes"},
    };
    for (const Case& c : cases) {
        RValue result = Create(c.size, c.type, c.alignment);
        EXPECT_EQ(errors.Take(), c.message);
        EXPECT_EQ(result.real, -1);
    }
    EXPECT_EQ(Buffer_CountLive(nullptr, nullptr), 0);  // the unknown type gave its slot back
    // 1024 passes the range check, whose last value it is, but the derived alignment keeps the low
    // nine bits of the request. 1024 has none of them set, so the buffer reports 1.
    RValue big = Create(16, BUFFER_GROW, 1024);
    RValue alignment = CallBuiltin("buffer_get_alignment", {big});
    EXPECT_EQ(alignment.real, 1);
    EXPECT_FALSE(errors.Reported());
}

// A resize whose block the memory manager cannot hand out is reported, and
// the buffer keeps its size.
TEST_F(BufferTableTest, AResizePastTheLargestBlockIsReported) {
    RValue b = Create(4, BUFFER_FIXED, 1);
    // Alignment 1 adds one byte to the request, giving the 2147483648 in the message. The smaller
    // resize afterwards shows that the refused one left a working buffer behind.
    CallBuiltin("buffer_resize", {b, Real(2147483647)});
    EXPECT_EQ(errors.Take(), "Memory allocation failed: Attempting to allocate 2147483648 bytes");
    EXPECT_EQ(CallBuiltin("buffer_get_size", {b}).real, 4);
    CallBuiltin("buffer_resize", {b, Real(16)});
    EXPECT_EQ(CallBuiltin("buffer_get_size", {b}).real, 16);
    EXPECT_FALSE(errors.Reported());
}

TEST_F(BufferTableTest, HandlesOfDeletedOrMissingBuffersAreReported) {
    RValue b = Create(4, BUFFER_FIXED, 1);
    CallBuiltin("buffer_delete", {b});
    // b still carries index 0 after the deletion. A write looks the index up again, finds the slot
    // empty, names the index in its message and answers -1.
    RValue status = CallBuiltin("buffer_write", {b, Real(BUFFER_U8), Real(1)});
    EXPECT_EQ(errors.Take(), "Illegal Buffer Index 0");
    EXPECT_EQ(status.real, -1);
    CallBuiltin("buffer_delete", {b});  // an empty slot: nothing
    EXPECT_FALSE(errors.Reported());

    RValue array = OfKind(KIND_ARRAY);
    // A value of the wrong kind, a deleted buffer's handle and an index past the table are
    // ordinary questions here. buffer_exists answers false and buffer_get_type -1, both without a
    // message, unlike the write above.
    for (RValue v : {Undefined(), array, b, Real(500)}) {
        RValue exists = CallBuiltin("buffer_exists", {v});
        EXPECT_EQ(RValue_Kind(&exists), KIND_BOOL);
        EXPECT_EQ(exists.real, 0);
        EXPECT_EQ(CallBuiltin("buffer_get_type", {v}).real, -1);
    }
    EXPECT_FALSE(errors.Reported());

    // Slot 0 is empty again, so one gets index 0 and two index 1. The stride copies below name
    // these buffers by plain numbers.
    RValue one = Create(4, BUFFER_FIXED, 1);
    RValue two = Create(4, BUFFER_FIXED, 1);
    CallBuiltin("buffer_copy", {one, Real(0), Real(4), one, Real(0)});
    EXPECT_EQ(errors.Take(), "Source and Destination buffers can't be the same");
    // The arguments are source, offset, size, stride and count, then destination, offset and
    // stride. Each of the three calls has one bad value: size -1, count -1, then destination 9,
    // where no buffer exists.
    CallBuiltin("buffer_copy_stride", {Real(0), Real(0), Real(-1), Real(1), Real(1), Real(1), Real(0), Real(1)});
    EXPECT_EQ(errors.Take(), "Size cannot be a negative number");
    CallBuiltin("buffer_copy_stride", {Real(0), Real(0), Real(1), Real(1), Real(-1), Real(1), Real(0), Real(1)});
    EXPECT_EQ(errors.Take(), "Count cannot be a negative number");
    CallBuiltin("buffer_copy_stride", {Real(0), Real(0), Real(1), Real(1), Real(1), Real(9), Real(0), Real(1)});
    EXPECT_EQ(errors.Take(), "Illegal Destination Buffer Index 9");
    CallBuiltin("buffer_set_used_size", {two, Real(-2)});
    EXPECT_EQ(errors.Take(), "Illegal size passed to buffer_set_used_size -2");
}

TEST_F(BufferTableTest, ReadsPeeksAndUsedSizeThroughTheBuiltins) {
    RValue b = Create(16, BUFFER_FIXED, 1);
    EXPECT_EQ(CallBuiltin("buffer_write", {b, Real(BUFFER_U16), Real(513)}).real, 0);
    // Position 15 leaves one byte of the 16, and a u16 needs two. The read is refused with a
    // message and a result of 0, and the position stays at 15, as buffer_tell shows below.
    CallBuiltin("buffer_seek", {b, Real(0), Real(15)});
    RValue outside = CallBuiltin("buffer_read", {b, Real(BUFFER_U16)});
    EXPECT_EQ(errors.Take(), "Attempting to read from outside the buffer, returning 0");
    EXPECT_EQ(outside.real, 0);
    // A peek outside the block answers undefined without a message, so a caller can tell it from a
    // stored 0. The failed read above gives 0.
    RValue missing = CallBuiltin("buffer_peek", {b, Real(16), Real(BUFFER_U8)});
    EXPECT_TRUE(RValue_IsUndefined(&missing));
    RValue peeked = CallBuiltin("buffer_peek", {b, Real(0), Real(BUFFER_U16)});
    EXPECT_EQ(peeked.v32, 513);
    EXPECT_EQ(CallBuiltin("buffer_tell", {b}).real, 15);

    // The u16 write left a used size of 2. Asking for 1 is below that and changes nothing, while
    // asking for 100 is cut to the block's 16 bytes.
    CallBuiltin("buffer_set_used_size", {b, Real(1)});
    IBuffer* buffer = Buffer_Get(RValue_RefIndexOf(&b));
    EXPECT_EQ(buffer->m_UsedSize, 2);  // never lowered
    CallBuiltin("buffer_set_used_size", {b, Real(100)});
    EXPECT_EQ(buffer->m_UsedSize, 16);

    // A string has no fixed width, so its size is 0. The unknown type 99 gives the same 0 and no
    // message.
    const std::pair<int, int> sizes[] = {{BUFFER_STRING, 0}, {BUFFER_F16, 2}, {BUFFER_U64, 8}, {99, 0}};
    for (auto [type, width] : sizes) EXPECT_EQ(CallBuiltin("buffer_sizeof", {Real(type)}).real, width);
    EXPECT_FALSE(errors.Reported());
}

TEST_F(BufferTableTest, CompressAndBase64BuiltinsMakeNewBuffers) {
    RValue fast = Create(64, BUFFER_FAST, 1);
    CallBuiltin("buffer_fill", {fast, Real(0), Real(BUFFER_U8), Real(65), Real(64)});
    // A size of -1 stands for all the bytes from the offset on: the 64 filled bytes come back
    // after the round trip.
    RValue packed = CallBuiltin("buffer_compress", {fast, Real(0), Real(-1)});
    ASSERT_TRUE(RValue_IsRef(&packed));
    IBuffer* p = Buffer_Get(RValue_RefIndexOf(&packed));
    EXPECT_EQ(p->m_Type, BUFFER_FAST);
    EXPECT_EQ(p->m_Position, p->m_Size);  // the copy was written in
    RValue unpacked = CallBuiltin("buffer_decompress", {packed});
    ASSERT_TRUE(RValue_IsRef(&unpacked));
    EXPECT_EQ(Buffer_Get(RValue_RefIndexOf(&unpacked))->m_Size, 64);

    RValue plain = Create(8, BUFFER_FIXED, 1);
    // These bytes are no compressed data. Decompression answers -1 and reports nothing, so a
    // script has to test the result.
    CallBuiltin("buffer_write", {plain, Real(BUFFER_U32), Real(12345)});
    RValue failed = CallBuiltin("buffer_decompress", {plain});
    EXPECT_EQ(failed.real, -1);
    EXPECT_FALSE(errors.Reported());

    ScopedValue text(Str("AQID"));
    RValue decoded = CallBuiltin("buffer_base64_decode", {text.v});
    ASSERT_TRUE(RValue_IsRef(&decoded));
    EXPECT_EQ(Bytes(*Buffer_Get(RValue_RefIndexOf(&decoded))), (std::vector<int>{1, 2, 3}));
    ScopedValue bad(Str("*"));
    EXPECT_EQ(CallBuiltin("buffer_base64_decode", {bad.v}).real, -1);
    // The five are fast, packed, unpacked, plain and decoded.
    EXPECT_EQ(Buffer_CountLive(nullptr, nullptr), 5);  // the failed decode kept no buffer
}
