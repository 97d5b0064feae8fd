/*
 * Moves typed values in and out of an IBuffer, with m_failed recording the first failure for good.
 * Writers wrap their value in an RValue and go through Put. ReadS32, ReadU32, ReadF32 and
 * ReadF64Value first try to take the bytes straight from the block and otherwise use Get, as the
 * other typed readers do at once. After a failure the typed reads yield zeros or null, so a caller
 * can read several fields and test once at the end. Put does not look at the flag first, so later
 * writes are still attempted.
 */
#include "Files/Buffer/Buffer_StateStream.h"

#include <cstring>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Code/SharedString.h"
#include "Platform/MemoryManager.h"

namespace {

// Only plain data survives a stream: a value of another kind read back is
// one of another run (an object, a pointer) and becomes undefined. False
// for a kind word no value has.
bool KeepPlainData(RValue* value) {
    switch (value->kind) {
    case KIND_NUMBER:
    case KIND_BOOL:
    case KIND_STRING:
    case KIND_INT32:
    case KIND_INT64:
    case KIND_REF:
    case KIND_UNDEFINED:
    case KIND_UNSET: return true;
    case KIND_ARRAY:
        // A value marked as an array but holding none becomes undefined like the foreign kinds,
        // which does not fail the stream.
        if (value->arr == nullptr) break;
        // Nested arrays are handled by recursion. The first unknown kind stops the walk and leaves
        // the later items unchecked.
        for (int32_t i = 0; i < value->arr->length; ++i)
            if (!KeepPlainData(&value->arr->items[i])) return false;
        return true;
    case KIND_PTR:
    case KIND_VEC3:
    case KIND_OBJECT:
    case KIND_VEC4:
    case KIND_VEC44:
    case KIND_ACCESSOR:
    case KIND_NULL:
    case KIND_ITERATOR: break;
    default:
        // The binary form leaves no payload for an unknown kind.
        RValue_InitUndefined(value);
        return false;
    }
    // Nor for these kinds, so nothing is lost.
    RValue_InitUndefined(value);
    return true;
}

}  // namespace

bool BufferStateStream::Put(int type, RValue* value) {
    if (m_buffer->Write(type, value) == BUFFER_OK) return true;
    m_failed = true;
    return false;
}

void BufferStateStream::S16(int32_t value) {
    RValue v;
    RValue_InitReal(&v, value);
    Put(BUFFER_S16, &v);
}

void BufferStateStream::S32(int32_t value) {
    RValue v;
    RValue_InitReal(&v, value);
    Put(BUFFER_S32, &v);
}

void BufferStateStream::U32(uint32_t value) {
    RValue v;
    // A double holds every 32-bit integer exactly, signed or unsigned, so passing the value as a
    // real loses nothing.
    RValue_InitReal(&v, value);
    Put(BUFFER_U32, &v);
}

void BufferStateStream::F32(float value) {
    RValue v;
    RValue_InitReal(&v, value);
    Put(BUFFER_F32, &v);
}

void BufferStateStream::F64(double value) {
    RValue v;
    RValue_InitReal(&v, value);
    Put(BUFFER_F64, &v);
}

void BufferStateStream::Text(const char* text) {
    RValue v;
    // Null is written as an empty string, so a reader cannot tell the two apart.
    RValue_InitString(&v, text != nullptr ? text : "");
    Put(BUFFER_STRING, &v);
    // Only the string value needs this; the numeric writers hold plain reals.
    RValue_Free(&v);
}

bool BufferStateStream::Get(int type, RValue* out) {
    // The buffer is not touched after a failure, so its position stays where the trouble was
    // found.
    if (m_failed) {
        RValue_InitReal(out, 0);
        return false;
    }
    const int32_t before = m_buffer->m_Position;
    // The position alone would miss a read that ran round the block and ended at or beyond its
    // starting point; the phase shows that.
    const int32_t phaseBefore = m_buffer->m_WrapPhase;
    if (m_buffer->Read(type, out) != BUFFER_OK) m_failed = true;
    // A wrap buffer would hand out its block again and again: a stream ends
    // where its block does.
    else if (m_buffer->m_Position < before || m_buffer->m_WrapPhase != phaseBefore) m_failed = true;
    if (!m_failed) return true;
    // The read may have delivered a string before the wrap was noticed, so it is released before
    // out becomes 0.
    RValue_Free(out);
    RValue_InitReal(out, 0);
    return false;
}

template <typename T>
bool BufferStateStream::TakeInPlace(T* value) {
    if (m_failed) return false;
    const uint8_t* bytes = m_buffer->TakeAligned(static_cast<int32_t>(sizeof(T)));
    // Not a failure of the stream: the caller falls back to Get, which decides. That relies on the
    // position not having moved.
    if (bytes == nullptr) return false;
    std::memcpy(value, bytes, sizeof(T));  // the runner targets little-endian hosts
    return true;
}

int32_t BufferStateStream::ReadS16() {
    RValue v;
    Get(BUFFER_S16, &v);
    // The value can arrive as an int32 or a real, and the kind tells which member to read. A
    // failed Get leaves a real, so the answer is 0.
    return v.kind == KIND_INT32 ? v.v32 : static_cast<int32_t>(v.real);
}

int32_t BufferStateStream::ReadS32() {
    if (int32_t value; TakeInPlace(&value)) return value;
    RValue v;
    Get(BUFFER_S32, &v);
    return v.kind == KIND_INT32 ? v.v32 : static_cast<int32_t>(v.real);
}

uint32_t BufferStateStream::ReadU32() {
    if (uint32_t value; TakeInPlace(&value)) return value;
    RValue v;
    Get(BUFFER_U32, &v);
    return v.kind == KIND_INT64 ? static_cast<uint32_t>(v.v64) : static_cast<uint32_t>(v.real);
}

float BufferStateStream::ReadF32() {
    if (float value; TakeInPlace(&value)) return value;
    RValue v;
    Get(BUFFER_F32, &v);
    return static_cast<float>(v.real);
}

double BufferStateStream::ReadF64Value() {
    if (double value; TakeInPlace(&value)) return value;
    RValue v;
    Get(BUFFER_F64, &v);
    return v.real;
}

char* BufferStateStream::ReadText() {
    RValue v;
    if (!Get(BUFFER_STRING, &v)) return nullptr;
    // Copied because freeing the value gives up its string; the caller owns the copy and must free
    // it.
    char* text = MemoryManager_StrDup(SharedString_Text(v.str));
    RValue_Free(&v);
    return text;
}

// Bounds a count by the bytes that remain, so a damaged one cannot drive a huge allocation or
// loop. With 100 bytes left and 8 for each item, 12 passes and 13 fails the stream. bytesEach must
// not be 0, as it is the divisor.
int32_t BufferStateStream::ReadCount(int32_t bytesEach) {
    const int32_t count = ReadS32();
    if (m_failed) return 0;
    if (count < 0 || (count > 0 && static_cast<uint64_t>(count) > BytesLeft() / static_cast<uint64_t>(bytesEach))) {
        m_failed = true;
        return 0;
    }
    return count;
}

void BufferStateStream::ReadValue(RValue* out) {
    if (!RValue_ReadFromBuffer(out, this)) m_failed = true;
    // Runs even when the read failed, so out is still stripped of foreign kinds.
    if (!KeepPlainData(out)) m_failed = true;
}

bool BufferStateStream::WriteU32(uint32_t value) {
    U32(value);
    // Tells the state of the whole stream: false after an earlier failure even if this write went
    // through. WriteU64 differs, answering for its own write alone.
    return !m_failed;
}

bool BufferStateStream::WriteS32(int32_t value) {
    S32(value);
    return !m_failed;
}

bool BufferStateStream::WriteF64(double value) {
    F64(value);
    return !m_failed;
}

bool BufferStateStream::WriteU64(uint64_t value) {
    RValue v;
    // Goes in as an int64 because a double is exact only up to 2^53; the cast keeps all 64 bits,
    // and ReadU64 casts them back.
    RValue_InitInt64(&v, static_cast<int64_t>(value));
    return Put(BUFFER_U64, &v);
}

bool BufferStateStream::WriteString(const char* text) {
    Text(text);
    return !m_failed;
}

bool BufferStateStream::ReadS32(int32_t* value) {
    *value = ReadS32();
    return !m_failed;
}

bool BufferStateStream::ReadF64(double* value) {
    *value = ReadF64Value();
    return !m_failed;
}

bool BufferStateStream::ReadU64(uint64_t* value) {
    RValue v;
    Get(BUFFER_U64, &v);
    *value = v.kind == KIND_INT64 ? static_cast<uint64_t>(v.v64) : 0;
    return !m_failed;
}

char* BufferStateStream::ReadString() { return ReadText(); }

uint64_t BufferStateStream::BytesLeft() const {
    // Testing the position first keeps the difference from going negative and turning into a huge
    // unsigned number. A failed stream has nothing left.
    if (m_failed || m_buffer->m_Position >= m_buffer->m_Size) return 0;
    return static_cast<uint64_t>(m_buffer->m_Size - m_buffer->m_Position);
}
