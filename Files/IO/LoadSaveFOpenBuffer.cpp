/*
 * Keeps a file's contents in one heap block, with a position that reads and writes advance and a
 * mark for how far content reaches. Seeking moves the position alone, even past the end; a write
 * there grows the block.
 */
#include "Files/IO/LoadSaveFOpenBuffer.h"
#include "Platform/MemoryManager.h"
#include <cstring>

namespace {

// Total bytes of an fread/fwrite-style request, or -1 when it overflows.
int64_t RequestBytes(size_t itemSize, size_t count) {
    // Dividing the limit avoids a product that could wrap, and the zero test keeps 0 from being
    // the divisor.
    if (itemSize != 0 && count > static_cast<size_t>(INT64_MAX) / itemSize) return -1;
    return static_cast<int64_t>(itemSize * count);
}

}  // namespace

bool LoadSaveBuffer::Load(const uint8_t* bytes, uint32_t length) {
    // The old block goes first, so a failed allocation leaves the buffer empty, and bytes must not
    // point into the current data.
    Release();
    if (length > 0) {
        data = static_cast<uint8_t*>(MemoryManager::Alloc(length, __FILE__, __LINE__, false));
        if (data == nullptr) return false;
        std::memcpy(data, bytes, length);
    }
    size = length;
    used = length;
    return true;
}

void LoadSaveBuffer::Release() {
    MemoryManager::Free(data);
    data = nullptr;
    size = position = used = 0;
}

int64_t LoadSaveBuffer::Seek(int base, int64_t offset) {
    switch (base) {
        case 0: position = offset > 0 ? offset : 0; break;
        case 1: position = position + offset > 0 ? position + offset : 0; break;
        case 2: {
            int64_t back = offset > 0 ? offset : 0;
            // With size 10, an offset of 3 lands on 7 and one of 25 on 0.
            if (back > size) back = size;
            position = size - back;
            break;
        }
        default: break;
    }
    return position;
}

void LoadSaveBuffer::RaiseUsedToPosition() {
    if (position > used) used = position;
    if (used > size) used = size;
}

size_t LoadSaveBuffer::ReadRaw(void* destination, size_t itemSize, size_t count) {
    int64_t n = RequestBytes(itemSize, count);
    if (destination == nullptr || n <= 0 || data == nullptr || position >= size) return 0;
    // Size 10, position 8 and a 4-byte request give 2: the result counts bytes, not items.
    if (n > size - position) n = size - position;
    std::memcpy(destination, data + position, static_cast<size_t>(n));
    position += n;
    return static_cast<size_t>(n);
}

size_t LoadSaveBuffer::WriteRaw(const void* source, size_t itemSize, size_t count) {
    const int64_t n = RequestBytes(itemSize, count);
    if (source == nullptr || n < 0) return 0;
    if (n == 0) {
        if (position > used) used = position;
        return 0;
    }
    if (position + n > size) {
        const int64_t newSize = position + n;
        auto* grown = static_cast<uint8_t*>(MemoryManager::ReAlloc(data, static_cast<uint64_t>(newSize), __FILE__, __LINE__));
        if (grown == nullptr) return 0;
        // Zeroes the gap left by a seek past the end: size 4, position 6 and 2 bytes give size 8,
        // with bytes 4 and 5 zero.
        std::memset(grown + size, 0, static_cast<size_t>(newSize - size));
        data = grown;
        size = newSize;
    }
    std::memcpy(data + position, source, static_cast<size_t>(n));
    position += n;
    if (position > used) used = position;
    return static_cast<size_t>(n);
}
