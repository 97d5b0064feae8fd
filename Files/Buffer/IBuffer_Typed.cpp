// Typed values: Write, Read, Peek and Poke with the conversions of each
// data type. Values are converted through a small stack area and copied in
// one piece; only a wrap buffer copies byte by byte.
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Code/SharedString.h"
#include "Platform/MemoryManager.h"
#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// T alone decides how many bytes are stored, so callers cast to the exact width first. The copy
// goes through memcpy because `out` need not be aligned for T.
template <typename T>
void StoreLittle(uint8_t* out, T value) {
    std::memcpy(out, &value, sizeof value);  // the runner targets little-endian hosts
}

// The counterpart of StoreLittle: T must have the width of the data type, and `in` may have any
// alignment.
template <typename T>
T LoadLittle(const uint8_t* in) {
    T value;
    std::memcpy(&value, in, sizeof value);
    return value;
}

// The value a read of `type` produces from its width of bytes.
void DecodeValue(int type, const uint8_t* bytes, RValue* out) {
    // The C++ type of each load decides the sign: the byte 0xFF reads as 255 for BUFFER_U8 and as
    // -1 for BUFFER_S8. BUFFER_U32 needs a 64-bit value, since 4294967295 doesn't fit in an int32.
    // BUFFER_U64 is loaded as signed, so values from 2^63 up come out negative.
    switch (type) {
    case BUFFER_U8:
    case BUFFER_BOOL: RValue_InitInt32(out, bytes[0]); break;
    case BUFFER_S8: RValue_InitInt32(out, static_cast<int8_t>(bytes[0])); break;
    case BUFFER_U16: RValue_InitInt32(out, LoadLittle<uint16_t>(bytes)); break;
    case BUFFER_S16: RValue_InitInt32(out, LoadLittle<int16_t>(bytes)); break;
    case BUFFER_U32: RValue_InitInt64(out, LoadLittle<uint32_t>(bytes)); break;
    case BUFFER_S32: RValue_InitInt32(out, LoadLittle<int32_t>(bytes)); break;
    case BUFFER_F16:
        RValue_InitReal(out, std::bit_cast<float>(HalfToFloat(LoadLittle<uint16_t>(bytes))));
        break;
    case BUFFER_F32: RValue_InitReal(out, LoadLittle<float>(bytes)); break;
    case BUFFER_F64: RValue_InitReal(out, LoadLittle<double>(bytes)); break;
    case BUFFER_U64: RValue_InitInt64(out, LoadLittle<int64_t>(bytes)); break;
    default: RValue_InitReal(out, 0); break;
    }
}

// A string value of the bytes from `start` up to the first zero before
// `end`, or up to `end`; the text's length.
int32_t DecodeText(const uint8_t* start, const uint8_t* end, RValue* out) {
    // The search is bounded by `end`, so text without a terminator can't run past the buffer.
    const auto* zero = static_cast<const uint8_t*>(std::memchr(start, 0, static_cast<size_t>(end - start)));
    const auto length = static_cast<uint32_t>((zero != nullptr ? zero : end) - start);
    auto* text = static_cast<char*>(MemoryManager::Alloc(uint64_t{length} + 1, __FILE__, __LINE__, false));
    // Out of memory gives an empty string but still the real length, so that Read moves on by as
    // much as it would have done otherwise.
    if (text == nullptr) {
        RValue_InitString(out, "");
        return static_cast<int32_t>(length);
    }
    std::memcpy(text, start, length);
    text[length] = '\0';
    // The block now belongs to the shared string, which is why it isn't freed here.
    out->str = SharedString_Adopt(text, length);
    out->flags = 0;
    out->kind = KIND_STRING;
    return static_cast<int32_t>(length);
}

bool IsText(int type) { return type == BUFFER_STRING || type == BUFFER_TEXT; }

}  // namespace

// Turns a value into the bytes Write and Poke copy. For numbers `bytes` points into `out` itself,
// for text into the value's own string, so the value must stay alive and unchanged until the bytes
// are used, and `out` must not be copied. False means the type is unknown.
bool Buffer_EncodeValue(int type, RValue* value, BufferValueBytes* out) {
    out->bytes = out->small;
    out->length = Buffer_SizeOf(type);
    switch (type) {
    case BUFFER_U8:
    // The cast keeps the low byte, so 300 is stored as 44 and -1 as 255; nothing is clamped.
    case BUFFER_S8: out->small[0] = static_cast<uint8_t>(Arg_GetInt32(value, 0)); break;
    case BUFFER_U16: StoreLittle(out->small, static_cast<uint16_t>(Arg_GetUint32(value, 0))); break;
    case BUFFER_S16: StoreLittle(out->small, static_cast<uint16_t>(Arg_GetInt32(value, 0))); break;
    case BUFFER_U32: StoreLittle(out->small, Arg_GetUint32(value, 0)); break;
    case BUFFER_S32: StoreLittle(out->small, Arg_GetInt32(value, 0)); break;
    case BUFFER_F16:
        // FloatToHalf works on the bit pattern of a float, so the value is narrowed to float and
        // then reinterpreted, not converted to an integer.
        StoreLittle(out->small, FloatToHalf(std::bit_cast<uint32_t>(static_cast<float>(Arg_GetReal(value, 0)))));
        break;
    case BUFFER_F32: StoreLittle(out->small, Arg_GetFloat(value, 0)); break;
    case BUFFER_F64: StoreLittle(out->small, Arg_GetReal(value, 0)); break;
    case BUFFER_BOOL: out->small[0] = Arg_GetBool(value, 0) ? 1 : 0; break;
    case BUFFER_U64: StoreLittle(out->small, RValue_ToInt64(value)); break;
    case BUFFER_STRING:
    case BUFFER_TEXT: {
        const char* text = Arg_GetString(value, 0);
        if (text == nullptr) text = "";
        out->bytes = reinterpret_cast<const uint8_t*>(text);
        // The string form keeps its terminating zero.
        out->length = static_cast<int32_t>(std::strlen(text)) + (type == BUFFER_STRING ? 1 : 0);
        break;
    }
    default: return false;
    }
    return true;
}

// Encodes before it grows the buffer, so an unknown type never causes a resize. A value that
// doesn't fit is refused whole, except in a wrap buffer, where it continues at the start.
int IBuffer::Write(int type, RValue* value) {
    AlignAndWrapPosition();
    // Past this check a buffer that can't grow has at least one byte at the position, which the
    // wrap loop below relies on for its first store.
    if (m_Position >= m_Size && m_Type != BUFFER_GROW) return BUFFER_ERR_NO_ROOM;
    BufferValueBytes encoded;
    if (!Buffer_EncodeValue(type, value, &encoded)) return BUFFER_ERR_TYPE;
    const int64_t end = static_cast<int64_t>(m_Position) + encoded.length;
    if (end > m_Size) {
        if (m_Type == BUFFER_GROW) {
            // Starts from 4 when the buffer is empty, as doubling zero would never end. With size
            // 16 and end 36 it goes through 32 to 64.
            int64_t size = m_Size > 0 ? m_Size : 4;
            while (size < end) size *= 2;
            if (size > INT32_MAX || Resize(static_cast<int>(size)) != size) return BUFFER_ERR_NO_ROOM;
        } else if (m_Type != BUFFER_WRAP) {
            return BUFFER_ERR_NO_ROOM;
        }
    }
    if (m_Type == BUFFER_WRAP) {
        for (int32_t i = 0; i < encoded.length; ++i) {
            m_pData[m_Position] = encoded.bytes[i];
            if (++m_Position >= m_Size) {
                m_Position = 0;
                AdvancePhase(1);
            }
        }
    } else if (encoded.length > 0) {
        std::memcpy(m_pData + m_Position, encoded.bytes, static_cast<size_t>(encoded.length));
        m_Position += encoded.length;
    }
    RaiseUsedSize(m_Position);
    return BUFFER_OK;
}

// On failure `out` still holds a number: BUFFER_READ_OUTSIDE when the bytes aren't there, 0 when
// the type is unknown. Both return BUFFER_ERR_TYPE, so only the value tells them apart.
int IBuffer::Read(int type, RValue* out) {
    RValue_InitReal(out, 0);
    AlignAndWrapPosition();
    if (m_Position >= m_Size) {
        RValue_InitReal(out, BUFFER_READ_OUTSIDE);
        return BUFFER_ERR_TYPE;
    }
    if (IsText(type)) {
        // Strings never wrap; a missing terminator still counts as read.
        const int32_t length = DecodeText(m_pData + m_Position, m_pData + m_Size, out);
        // The extra one skips the terminator. Unterminated text in the last 2 bytes of an 8-byte
        // buffer moves the position from 6 to 9, past the end, so a fixed buffer's next read is
        // outside.
        m_Position = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(m_Position) + length + 1, INT32_MAX));
        return BUFFER_OK;
    }
    const int32_t width = Buffer_SizeOf(type);
    if (width == 0) return BUFFER_ERR_TYPE;
    // Eight bytes hold the widest numbers decoded here, BUFFER_F64 and BUFFER_U64. A wider type
    // would need a larger area here and in Peek.
    uint8_t bytes[8];
    if (static_cast<int64_t>(m_Position) + width > m_Size) {
        if (m_Type != BUFFER_WRAP) {
            RValue_InitReal(out, BUFFER_READ_OUTSIDE);
            return BUFFER_ERR_TYPE;
        }
        for (int32_t i = 0; i < width; ++i) {
            bytes[i] = m_pData[m_Position];
            if (++m_Position >= m_Size) {
                m_Position = 0;
                AdvancePhase(1);
            }
        }
    } else {
        std::memcpy(bytes, m_pData + m_Position, static_cast<size_t>(width));
        m_Position += width;
    }
    DecodeValue(type, bytes, out);
    return BUFFER_OK;
}

// Reads at an absolute offset without aligning or moving the position. An offset that is negative
// or out of range leaves `out` untouched, so the caller must have initialised it.
void IBuffer::Peek(int offset, int type, RValue* out) {
    if (offset < 0) return;
    const int32_t width = Buffer_SizeOf(type);
    if (IsWrapping()) {
        offset %= m_Size;
    } else if (offset > static_cast<int64_t>(m_Size) - width) {
        return;
    }
    if (IsText(type)) {
        DecodeText(m_pData + offset, m_pData + m_Size, out);
        return;
    }
    if (width == 0) {
        RValue_InitReal(out, 0);
        return;
    }
    uint8_t bytes[8];
    // In an 8-byte wrap buffer a 2-byte value at offset 7 takes bytes 7 and 0. Otherwise the range
    // check above keeps the modulo from having any effect.
    for (int32_t i = 0; i < width; ++i) bytes[i] = m_pData[(static_cast<int64_t>(offset) + i) % m_Size];
    DecodeValue(type, bytes, out);
}

// Never resizes: even in a grow buffer a value that doesn't fit is dropped silently. The type is
// checked first because the result of Buffer_EncodeValue is ignored.
void IBuffer::Poke(int offset, int type, RValue* value) {
    if (offset < 0 || !Buffer_IsKnownDataType(type)) return;
    BufferValueBytes encoded;
    Buffer_EncodeValue(type, value, &encoded);
    if (IsWrapping()) {
        offset %= m_Size;
        // Text goes round the end here as well, whereas Peek reads text only up to the end.
        for (int32_t i = 0; i < encoded.length; ++i) m_pData[(static_cast<int64_t>(offset) + i) % m_Size] = encoded.bytes[i];
    } else {
        if (offset > static_cast<int64_t>(m_Size) - encoded.length) return;
        if (encoded.length > 0) std::memcpy(m_pData + offset, encoded.bytes, static_cast<size_t>(encoded.length));
    }
    RaiseUsedSize(static_cast<int64_t>(offset) + encoded.length);
}
