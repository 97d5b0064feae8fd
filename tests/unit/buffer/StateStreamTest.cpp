// A saved-state stream's number reads over every kind of buffer: the value,
// the position after it and the point where the stream fails must be those
// of the buffer's own typed read (a read it refuses, or one that wraps the
// block, fails the stream, and a failed stream reads 0).
#include <cmath>
#include <memory>
#include <vector>

#include "Files/Buffer/Buffer_StateStream.h"

#include "BufferTestSupport.h"

namespace {

// A read of the stream and the typed read it stands for.
double StreamRead(BufferStateStream& s, int type) {
    switch (type) {
    case BUFFER_S32: return s.ReadS32();
    case BUFFER_U32: return s.ReadU32();
    case BUFFER_F32: return s.ReadF32();
    case BUFFER_F64: return s.ReadF64Value();
    }
    return -1;
}

double TypedValue(const RValue& v) {
    if (v.kind == KIND_INT32) return v.v32;
    if (v.kind == KIND_INT64) return static_cast<double>(v.v64);
    return v.real;
}

struct StreamCase {
    const char* name;
    int kind;       // buffer kind
    int size;
    int alignment;
    int skipBytes;  // u8 reads before the stream starts (position and wrap phase)
    std::vector<int> reads;
};

IBuffer* Made(const StreamCase& c) {
    IBuffer* b = c.kind == BUFFER_FAST ? static_cast<IBuffer*>(new Buffer_Fast(c.size, c.kind, c.alignment))
                                       : new Buffer_Standard(c.size, c.kind, c.alignment);
    // Bytes that make different numbers of every width at every offset.
    for (int i = 0; i < c.size; ++i) b->m_pData[i] = static_cast<uint8_t>(i * 37 + 11);
    b->m_UsedSize = c.size;
    RValue ignored;
    for (int i = 0; i < c.skipBytes; ++i) b->Read(BUFFER_U8, &ignored);
    return b;
}

TEST(StateStreamTest, NumbersReadAsTheBuffersTypedReadReadsThem) {
    const StreamCase cases[] = {
        {"grow, byte alignment, odd offsets", BUFFER_GROW, 40, 1, 1,
         {BUFFER_S32, BUFFER_F32, BUFFER_U32, BUFFER_F64, BUFFER_S32}},
        {"fixed, alignment 4 pads after a byte", BUFFER_FIXED, 32, 4, 1,
         {BUFFER_S32, BUFFER_F64, BUFFER_U32, BUFFER_F32}},
        {"alignment 8", BUFFER_FIXED, 48, 8, 3, {BUFFER_F32, BUFFER_F64, BUFFER_S32, BUFFER_F64}},
        {"one byte short at the end of a fixed block", BUFFER_FIXED, 11, 1, 0,
         {BUFFER_S32, BUFFER_S32, BUFFER_S32, BUFFER_S32}},
        {"the padding runs past the end", BUFFER_FIXED, 12, 8, 1, {BUFFER_S32, BUFFER_S32}},
        {"a value crossing a wrap block's end", BUFFER_WRAP, 11, 1, 0, {BUFFER_U32, BUFFER_U32, BUFFER_U32}},
        {"a value ending at a wrap block's end", BUFFER_WRAP, 12, 1, 0, {BUFFER_U32, BUFFER_U32, BUFFER_U32}},
        {"a wrap block past its first lap", BUFFER_WRAP, 10, 4, 11, {BUFFER_S32, BUFFER_S32}},
        {"padding that wraps", BUFFER_WRAP, 12, 8, 9, {BUFFER_S32}},
        {"a fast buffer has no typed numbers", BUFFER_FAST, 16, 1, 0, {BUFFER_S32}},
        {"an empty grow buffer", BUFFER_GROW, 0, 1, 0, {BUFFER_F64}},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<IBuffer> read(Made(c)), typed(Made(c));
        BufferStateStream s(read.get());
        bool failed = false;
        for (size_t i = 0; i < c.reads.size(); ++i) {
            SCOPED_TRACE(i);
            const int32_t before = typed->m_Position, phase = typed->m_WrapPhase;
            RValue v;
            const bool refused = typed->Read(c.reads[i], &v) != BUFFER_OK;
            failed = failed || refused || typed->m_Position < before || typed->m_WrapPhase != phase;
            const double value = StreamRead(s, c.reads[i]);
            EXPECT_EQ(s.Ok(), !failed);
            const double expected = failed ? 0 : TypedValue(v);
            EXPECT_TRUE(value == expected || (std::isnan(value) && std::isnan(expected))) << value << " " << expected;
            if (!failed) {
                EXPECT_EQ(read->m_Position, typed->m_Position);
            }
        }
    }
}

}  // namespace
