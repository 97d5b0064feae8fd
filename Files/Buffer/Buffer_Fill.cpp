// Filling a region with copies of one value, placed at the buffer's
// alignment (or every itemSize bytes), the gaps optionally zeroed.
#include "Files/Buffer/IBuffer.h"
#include <algorithm>
#include <cstring>

namespace {

int64_t RoundUp(int64_t value, int64_t alignment) { return ((value + alignment - 1) / alignment) * alignment; }

}  // namespace

void IBuffer::Fill(int offset, int size, int type, RValue* value, int itemSize, bool zeroPadding) {
    if (m_Size <= 0 || !Buffer_IsKnownDataType(type)) return;
    BufferValueBytes encoded;
    Buffer_EncodeValue(type, value, &encoded);
    int64_t itemLength = encoded.length;
    if (itemSize > 0 && itemSize < itemLength) itemLength = itemSize;
    if (itemLength <= 0) return;

    int64_t start = offset;
    int64_t length = size < 0 ? m_Size : size;
    const bool wrap = m_Type == BUFFER_WRAP;
    if (wrap) {
        start = ((start % m_Size) + m_Size) % m_Size;
    } else {
        if (start < 0 || start >= m_Size) return;
        length = std::min<int64_t>(length, m_Size - start);
    }
    if (length < itemLength) return;
    // Positions count on from the start of the block, past its end for a
    // region that wraps; only a wrapping region is copied byte by byte.
    const int64_t end = start + length;
    auto put = [&](int64_t at, const uint8_t* bytes, int64_t n) {
        if (!wrap) {
            std::memcpy(m_pData + at, bytes, static_cast<size_t>(n));
            return;
        }
        for (int64_t i = 0; i < n; ++i) m_pData[(at + i) % m_Size] = bytes[i];
    };
    auto skip = [&](int64_t from, int64_t to) {
        to = std::min(to, end);
        if (!zeroPadding || from >= to) return;
        if (!wrap) {
            std::memset(m_pData + from, 0, static_cast<size_t>(to - from));
            return;
        }
        for (int64_t at = from; at < to; ++at) m_pData[at % m_Size] = 0;
    };
    const int64_t alignment = m_Alignment;
    int64_t at = start;
    int64_t last = start;  // the end of the items and gaps passed over
    if (itemSize <= 0 && at % alignment != 0) {
        const int64_t next = RoundUp(at, alignment);
        skip(at, next);
        last = std::min(next, end);
        at = next;
    }
    // Items side by side (each starts where the previous one ends) leave no
    // gaps: one memset for single bytes, else the first item copied onto its
    // successors in doubling runs.
    const bool packed = itemSize > 0 ? itemSize == itemLength : itemLength % alignment == 0;
    if (packed && !wrap && end - at >= itemLength) {
        const int64_t bytes = (end - at) / itemLength * itemLength;
        if (itemLength == 1) {
            std::memset(m_pData + at, encoded.bytes[0], static_cast<size_t>(bytes));
        } else {
            std::memcpy(m_pData + at, encoded.bytes, static_cast<size_t>(itemLength));
            for (int64_t done = itemLength; done < bytes;) {
                const int64_t run = std::min(done, bytes - done);
                std::memcpy(m_pData + at + done, m_pData + at, static_cast<size_t>(run));
                done += run;
            }
        }
        last = at + bytes;
    } else {
        while (end - at >= itemLength) {
            const int64_t itemStart = at;
            put(at, encoded.bytes, itemLength);
            at += itemLength;
            last = at;
            if (end - at < itemLength) break;
            const int64_t next = itemSize > 0 ? itemStart + itemSize : RoundUp(at, alignment);
            skip(at, next);
            last = std::min(next, end);
            at = next;
        }
    }
    // Also gaps left as they were count as used. A region that ran round
    // the end has touched the last byte of the block.
    RaiseUsedSize(std::min<int64_t>(last, m_Size));
}
