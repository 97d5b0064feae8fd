/*
 * Recognises an encoded image by its first four bytes and allocates pixel buffers under the shared
 * size limit.
 */
#include "Files/Platform/ImageFormat.h"

#include "Platform/MemoryManager.h"

#include <cstring>

ImageFormat ImageFormat_Sniff(const void* data, int64_t size) {
    if (data == nullptr || size < 4) return IMAGE_FORMAT_UNKNOWN;
    const auto* bytes = static_cast<const unsigned char*>(data);
    uint32_t word;
    // Copied rather than read through a cast pointer, because data may not be aligned for 32-bit
    // access.
    std::memcpy(&word, bytes, 4);
    if (std::memcmp(bytes, "GIF8", 4) == 0) return IMAGE_FORMAT_GIF;
    if (std::memcmp(bytes, "\x89PNG", 4) == 0) return IMAGE_FORMAT_PNG;
    if (word == kQOIFPlainMagic || word == kQOIFCompressedMagic) return IMAGE_FORMAT_QOIF;
    if (bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return IMAGE_FORMAT_JPEG;
    if (word == kASTCMagic) return IMAGE_FORMAT_ASTC;
    return IMAGE_FORMAT_UNKNOWN;
}

unsigned char* ImageDecode_AllocPixels(int64_t width, int64_t height, bool clear) {
    // Bounding each side first keeps the product within 2^52, so it cannot overflow. An image of
    // 8192 x 8192 is exactly at the limit and passes.
    if (width <= 0 || height <= 0 || width > kImageMaxPixels || height > kImageMaxPixels) return nullptr;
    if (width * height > kImageMaxPixels) return nullptr;
    return static_cast<unsigned char*>(
        MemoryManager::Alloc(static_cast<uint64_t>(width * height * 4), __FILE__, __LINE__, clear));
}
