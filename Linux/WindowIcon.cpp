/*
 * Converts RGBA bytes into the array of longs that Xlib expects for 32-bit property data, even
 * where a long has 64 bits.
 */
#include "Linux/WindowIcon.h"
#include "Platform/MemoryManager.h"
#include <cstdint>

long* WindowIcon_Build(const unsigned char* rgba, int width, int height, long* count) {
    *count = 0;
    if (rgba == nullptr || width <= 0 || height <= 0) return nullptr;
    const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    const uint64_t total = 2 + pixels;
    auto* data = static_cast<long*>(MemoryManager::Alloc(total * sizeof(long), __FILE__, __LINE__, false));
    if (data == nullptr) return nullptr;
    data[0] = width;
    data[1] = height;
    for (uint64_t i = 0; i < pixels; ++i) {
        const unsigned char* p = rgba + i * 4;
        // Bytes 11 22 33 FF become 0xFF112233. Each byte is widened first, so that shifting a high
        // alpha by 24 stays unsigned.
        const uint32_t argb = (static_cast<uint32_t>(p[3]) << 24) | (static_cast<uint32_t>(p[0]) << 16) |
                              (static_cast<uint32_t>(p[1]) << 8) | p[2];
        data[2 + i] = static_cast<long>(argb);
    }
    *count = static_cast<long>(total);
    return data;
}
