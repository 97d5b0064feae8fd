/*
 * Settles which bytes to read and where they land, then moves them in contiguous runs that stop
 * where either block ends. Buffer_CopyMemoryIn and CopyMemoryWrapped pass one Region through
 * SettleSource, SettleDestination and CopyPieces; the source goes first because the destination
 * step shortens the length it set. IBuffer::Copy derives the grow and wrap flags from the buffer
 * types and hands over to Buffer_CopyMemoryIn. Buffer_CopyStride shares only FloorMod and checks
 * each byte by itself. Sums of offsets and lengths are held in 64 bits, as two large ints would
 * overflow.
 */
#include "Files/Buffer/Buffer_Copy.h"
#include "Files/Buffer/IBuffer.h"
#include <algorithm>
#include <cstring>

namespace {

// The % operator keeps the sign of the value, so -3 % 10 is -3; adding the modulus gives 7, an
// offset inside the block. The modulus must be positive, which callers check first.
int64_t FloorMod(int64_t value, int64_t modulus) {
    const int64_t r = value % modulus;
    return r < 0 ? r + modulus : r;
}

struct Region {
    int64_t sourceOffset;
    int64_t destinationOffset;
    int64_t length;
};

// Settles the source side (steps shared by both copies); false when there
// is nothing to read.
bool SettleSource(int sourceLength, int sourceOffset, int length, bool wrapSource, Region* region) {
    if (sourceLength <= 0) return false;
    // Negative means the full source length, not the rest after the offset: a wrapping source of
    // 10 read from 4 gives bytes 4 to 9, then 0 to 3.
    region->length = length < 0 ? sourceLength : length;
    if (wrapSource) {
        region->sourceOffset = FloorMod(sourceOffset, sourceLength);
    } else {
        // An offset past the end is pulled back to the last byte rather than refused: source
        // length 10, offset 25 and length 5 become offset 9 and length 1.
        region->sourceOffset = std::clamp(sourceOffset, 0, sourceLength - 1);
        region->length = std::min<int64_t>(region->length, sourceLength - region->sourceOffset);
    }
    return true;
}

// Settles a destination that does not grow; false when nothing fits.
bool SettleDestination(int destinationLength, int destinationOffset, bool wrapDestination, Region* region) {
    if (destinationLength <= 0) return false;
    if (wrapDestination) {
        region->destinationOffset = FloorMod(destinationOffset, destinationLength);
        return true;
    }
    // A negative offset moves to 0 without shortening the length, so the first source byte still
    // lands, at the start of the block.
    region->destinationOffset = std::max(destinationOffset, 0);
    if (region->destinationOffset >= destinationLength) return false;
    region->length = std::min<int64_t>(region->length, destinationLength - region->destinationOffset);
    return true;
}

// Copies in pieces bounded by both ends; `placed` hears of each piece.
template <typename Placed>
int CopyPieces(uint8_t* destination, int destinationLength, const uint8_t* source, int sourceLength, Region region,
               bool wrapDestination, Placed placed) {
    // Example: a wrapping destination of 8 from offset 6, a source of 5 from offset 3, length 5.
    // The first piece is min(5, 2, 2) = 2, both ends return to 0, the second is min(3, 8, 5) = 3,
    // and the answer is 3.
    int64_t d = region.destinationOffset;
    int64_t s = region.sourceOffset;
    for (int64_t remaining = region.length; remaining > 0;) {
        // Without wrapping the length must already fit the destination: d would otherwise stay at
        // the end, the piece would be 0 and the loop would not finish.
        const int64_t piece = std::min({remaining, destinationLength - d, sourceLength - s});
        // memmove, because a buffer copied onto itself can have overlapping ranges.
        std::memmove(destination + d, source + s, static_cast<size_t>(piece));
        // Reported before d returns to 0, so a piece that reaches the end of the block raises the
        // used size to the full size.
        placed(d + piece);
        remaining -= piece;
        d += piece;
        s += piece;
        if (wrapDestination && d >= destinationLength) d = 0;
        if (s >= sourceLength) s = 0;
    }
    if (wrapDestination) d %= destinationLength;
    return static_cast<int>(d);
}

}  // namespace

int Buffer_CopyMemoryIn(IBuffer* destination, const uint8_t* source, int sourceLength, int sourceOffset, int length,
                        int destinationOffset, bool grow, bool wrapDestination, bool wrapSource) {
    if (destination == nullptr || source == nullptr) return -1;
    Region region;
    if (!SettleSource(sourceLength, sourceOffset, length, wrapSource, &region)) return -1;
    bool wrap = false;
    if (grow && destination->m_Type == BUFFER_GROW) {
        destinationOffset = std::max(destinationOffset, 0);
        const int64_t end = destinationOffset + region.length;
        // The INT32_MAX test comes before Resize so that the cast cannot cut the value. With size
        // 16, offset 10 and length 20 the end is 30 and the buffer is resized to 30.
        if (end > destination->m_Size && (end > INT32_MAX || destination->Resize(static_cast<int>(end)) != end)) {
            // No room to grow into: take what fits.
            if (!SettleDestination(destination->m_Size, destinationOffset, false, &region)) return -1;
        } else {
            region.destinationOffset = destinationOffset;
        }
    } else {
        wrap = wrapDestination;
        if (!SettleDestination(destination->m_Size, destinationOffset, wrap, &region)) return -1;
    }
    // A length of zero is no failure: it answers the settled offset, not -1.
    if (region.length <= 0) return static_cast<int>(region.destinationOffset);
    return CopyPieces(destination->m_pData, destination->m_Size, source, sourceLength, region, wrap,
                      [destination](int64_t end) { destination->RaiseUsedSize(end); });
}

int CopyMemoryWrapped(uint8_t* destination, int destinationLength, const uint8_t* source, int sourceLength,
                      int sourceOffset, int length, int destinationOffset, bool wrapDestination, bool wrapSource) {
    if (destination == nullptr || source == nullptr) return -1;
    Region region;
    if (!SettleSource(sourceLength, sourceOffset, length, wrapSource, &region)) return -1;
    if (!SettleDestination(destinationLength, destinationOffset, wrapDestination, &region)) return -1;
    if (region.length <= 0) return static_cast<int>(region.destinationOffset);
    return CopyPieces(destination, destinationLength, source, sourceLength, region, wrapDestination, [](int64_t) {});
}

void IBuffer::Copy(int sourceOffset, int size, IBuffer* destination, int destinationOffset) {
    if (destination == nullptr) return;
    // The used size only decides whether to copy at all; the copy itself is bounded by m_Size, so
    // it can include bytes past the used size. A negative size makes the minimum below negative,
    // passes the test and asks for the whole source.
    const int64_t available = static_cast<int64_t>(m_UsedSize) - std::min(sourceOffset, m_UsedSize);
    if (std::min<int64_t>(size, available) == 0) return;
    Buffer_CopyMemoryIn(destination, m_pData, m_Size, sourceOffset, size, destinationOffset,
                        destination->m_Type == BUFFER_GROW, destination->m_Type == BUFFER_WRAP, m_Type == BUFFER_WRAP);
}

void Buffer_CopyStride(IBuffer* source, int sourceOffset, int itemSize, int sourceStride, int count,
                       IBuffer* destination, int destinationOffset, int destinationStride) {
    if (itemSize <= 0 || count <= 0 || source->m_Size <= 0) return;
    int64_t s0 = sourceOffset < 0 ? FloorMod(sourceOffset, source->m_Size) : sourceOffset;
    int64_t d0 = destinationOffset;
    if (d0 < 0) {
        if (destination->m_Size <= 0) return;
        d0 = FloorMod(d0, destination->m_Size);
    }
    if (destination->m_Type == BUFFER_GROW) {
        // With a negative stride the first item ends furthest out, hence the maximum of first and
        // last. Offset 0, items of 4, stride 16 and count 3 need 4 + 2 * 16 = 36 bytes.
        const int64_t need = std::max(d0 + itemSize, d0 + itemSize + static_cast<int64_t>(count - 1) * destinationStride);
        if (need > destination->m_Size && need <= INT32_MAX) destination->Resize(static_cast<int>(need));
    }
    // Sizes are read after Resize, so the loop sees the grown destination; if it did not grow, the
    // copy stops at the first byte that does not fit.
    const int64_t sourceSize = source->m_Size;
    const int64_t destinationSize = destination->m_Size;
    const bool wrapSource = source->m_Type == BUFFER_WRAP;
    const bool wrapDestination = destination->m_Type == BUFFER_WRAP && destinationSize > 0;
    for (int32_t item = 0; item < count; ++item) {
        const int64_t sItem = s0 + static_cast<int64_t>(item) * sourceStride;
        const int64_t dItem = d0 + static_cast<int64_t>(item) * destinationStride;
        for (int32_t j = 0; j < itemSize; ++j) {
            int64_t si = sItem + j;
            int64_t di = dItem + j;
            if (si < 0 || si >= sourceSize) {
                // Ends the whole copy, not just this item; bytes already placed stay.
                if (!wrapSource) return;
                si = FloorMod(si, sourceSize);
            }
            if (di < 0 || di >= destinationSize) {
                if (!wrapDestination) return;
                di = FloorMod(di, destinationSize);
            }
            destination->m_pData[di] = source->m_pData[si];
            destination->RaiseUsedSize(di + 1);
        }
    }
}
