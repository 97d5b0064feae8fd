// Construction, memory, the position (alignment, wrap phase, seek) and resize.
#include "Files/Buffer/IBuffer.h"
#include "Platform/MemoryManager.h"
#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// size + alignment zero bytes; the data pointer is the first multiple of
// the alignment inside them. Null when the block cannot be had.
uint8_t* AllocateAligned(int32_t size, int32_t alignment, uint8_t** data, uint32_t* allocLength) {
    // The sum is made in 64 bits because a size near the int32 limit plus the alignment would
    // overflow. The extra bytes leave room to move the start up: a block at 0x1003 with alignment
    // 16 starts its data at 0x1010, 13 bytes in.
    const uint64_t length = static_cast<uint64_t>(size) + static_cast<uint64_t>(alignment);
    auto* block = static_cast<uint8_t*>(MemoryManager::Alloc(length, __FILE__, __LINE__, true));
    if (block == nullptr) return nullptr;
    // The mask works only because the alignment is a power of two.
    const uintptr_t mask = static_cast<uintptr_t>(alignment) - 1;
    *data = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(block) + mask) & ~mask);
    *allocLength = static_cast<uint32_t>(length);
    return block;
}

// C++ gives a remainder the sign of the dividend, so a negative one is lifted: -3 modulo 8 gives
// 5.
int64_t FloorMod(int64_t value, int64_t modulus) {
    const int64_t r = value % modulus;
    return r < 0 ? r + modulus : r;
}

}  // namespace

int32_t Buffer_DeriveAlignment(int32_t request) {
    // A request of 5 gives 8 and 300 gives 512, while 512 itself has no low bits set and gives 1.
    const int32_t low = request & 511;
    int32_t alignment = 1;
    while (alignment < low) alignment <<= 1;
    return alignment;
}

int Buffer_SizeOf(int type) {
    switch (type) {
    case BUFFER_U8:
    case BUFFER_S8:
    case BUFFER_BOOL: return 1;
    case BUFFER_U16:
    case BUFFER_S16:
    case BUFFER_F16: return 2;
    case BUFFER_U32:
    case BUFFER_S32:
    case BUFFER_F32: return 4;
    case BUFFER_F64:
    case BUFFER_U64: return 8;
    default: return 0;
    }
}

IBuffer::IBuffer()
    : m_pMemory(nullptr), m_AllocLength(0), m_pData(nullptr), m_Size(0), m_Alignment(1), m_Type(BUFFER_GROW),
      m_Position(0), m_UsedSize(0), m_WrapPhase(0), m_Scratch(), m_OwnsMemory(true), m_InUse(0) {
    RValue_InitReal(&m_Scratch, 0);
}

IBuffer::IBuffer(int size, int type, int alignment) : IBuffer() {
    m_Type = type;
    m_Alignment = Buffer_DeriveAlignment(alignment);
    m_pMemory = AllocateAligned(std::max(size, 0), m_Alignment, &m_pData, &m_AllocLength);
    // A block that cannot be had leaves an empty buffer rather than a broken one.
    if (m_pMemory != nullptr) m_Size = std::max(size, 0);
}

IBuffer::IBuffer(void* data, int size, int type, int alignment, bool owns) : IBuffer() {
    m_Type = type;
    m_Alignment = Buffer_DeriveAlignment(alignment);
    m_pMemory = static_cast<uint8_t*>(data);
    // The memory is used from its first byte as given, so the alignment here applies to offsets
    // and not to the address.
    m_pData = m_pMemory;
    m_Size = data != nullptr ? std::max(size, 0) : 0;
    m_AllocLength = static_cast<uint32_t>(m_Size) + static_cast<uint32_t>(m_Alignment);
    m_OwnsMemory = owns;
}

IBuffer::~IBuffer() {
    // The block is freed by its own start, since m_pData may point some bytes into it.
    if (m_OwnsMemory) MemoryManager::Free(m_pMemory);
    RValue_Free(&m_Scratch);
    m_pMemory = nullptr;
    m_pData = nullptr;
    m_Size = 0;
    m_UsedSize = 0;
}

void IBuffer::RaiseUsedSize(int64_t end) {
    m_UsedSize = static_cast<int32_t>(std::min<int64_t>(m_Size, std::max<int64_t>(m_UsedSize, end)));
}

bool IBuffer::UsedRegion(int* offset, int* length) const {
    if (m_UsedSize <= 0) return false;
    // The early return keeps the clamp's upper bound from going below 0. With 10 used bytes,
    // offset 8 and length -1, the region becomes the 2 bytes from 8.
    const int32_t start = std::clamp(*offset, 0, m_UsedSize - 1);
    int32_t n = *length < 0 ? m_UsedSize : *length;
    n = std::min(n, m_UsedSize - start);
    *offset = start;
    *length = n;
    return n > 0;
}

void IBuffer::AdvancePhase(int64_t laps) {
    // Each lap shifts the stream by the size: with size 10 and alignment 4, one lap from phase 0
    // gives phase 2. Reducing the laps first keeps the product small.
    m_WrapPhase = static_cast<int32_t>(FloorMod(m_WrapPhase + FloorMod(laps, m_Alignment) * m_Size, m_Alignment));
}

void IBuffer::AlignAndWrapPosition() {
    const int64_t a = m_Alignment;
    // Rounds the stream offset, not the block offset. With size 10, alignment 4, phase 0 and
    // position 9 it gives 12, which wraps to position 2 with phase 2.
    int64_t position = ((static_cast<int64_t>(m_Position) + m_WrapPhase + a - 1) / a) * a - m_WrapPhase;
    if (IsWrapping() && position >= m_Size) {
        AdvancePhase(position / m_Size);
        position %= m_Size;
    }
    m_Position = static_cast<int32_t>(std::min<int64_t>(position, INT32_MAX));
}

const uint8_t* IBuffer::TakeAligned(int32_t width) {
    const int64_t a = m_Alignment;
    const int64_t position = ((static_cast<int64_t>(m_Position) + m_WrapPhase + a - 1) / a) * a - m_WrapPhase;
    // Tested before m_Position is stored, so a refusal leaves the position for Read to start from.
    if (position + width > m_Size) return nullptr;
    m_Position = static_cast<int32_t>(position + width);
    return m_pData + position;
}

int IBuffer::Seek(int base, int offset) {
    switch (base) {
    case 0:
        m_Position = std::max(offset, 0);
        m_WrapPhase = 0;
        break;
    case 1: {
        int64_t position = static_cast<int64_t>(m_Position) + offset;
        if (IsWrapping()) {
            // Laps are rounded down for negative positions too: with size 10, position -3 is lap
            // -1 and lands on 7.
            const int64_t laps = position >= 0 ? position / m_Size : -((-position + m_Size - 1) / m_Size);
            AdvancePhase(laps);
            position -= laps * m_Size;
        }
        m_Position = static_cast<int32_t>(std::clamp<int64_t>(position, 0, INT32_MAX));
        break;
    }
    case 2:
        // Offset 0 lands on the size itself, one past the last byte, and an offset beyond the size
        // lands on 0.
        m_Position = m_Size - std::min(std::max(offset, 0), m_Size);
        m_WrapPhase = 0;
        break;
    default: break;
    }
    return m_Position;
}

int IBuffer::Resize(int newSize) {
    if (newSize < 0) return m_Size;
    uint8_t* data = nullptr;
    uint32_t allocLength = 0;
    uint8_t* block = AllocateAligned(newSize, m_Alignment, &data, &allocLength);
    // The old block is still untouched here, so a failed resize changes nothing.
    if (block == nullptr) return m_Size;
    // The whole capacity is copied, not only the used part; bytes added by growing stay zero from
    // the allocation.
    if (m_pData != nullptr) std::memcpy(data, m_pData, static_cast<size_t>(std::min(m_Size, newSize)));
    if (m_OwnsMemory) MemoryManager::Free(m_pMemory);
    m_pMemory = block;
    m_pData = data;
    m_AllocLength = allocLength;
    // The new block belongs to the buffer even when the old one was the caller's, which was left
    // unfreed.
    m_OwnsMemory = true;
    m_Size = newSize;
    if (m_Position >= newSize) {
        m_Position = 0;
        m_WrapPhase = 0;
    }
    // Must follow the position reset. Used size 3 with position 6 and a new size of 20 gives 6;
    // used size 15 cut to a size of 8 gives 8.
    m_UsedSize = std::min(newSize, std::max(m_UsedSize, m_Position));
    return newSize;
}
