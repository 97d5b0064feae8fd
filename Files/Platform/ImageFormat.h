#pragma once
// What the image decoders share: the format codes that texture and sprite
// requests record, sniffing of encoded bytes, and the one allocation rule for
// decoded images.
//
// Decoded images are rows of 32-bit pixels, top row first, each row exactly
// width * 4 bytes, bytes R, G, B, A in memory order. They come from the memory
// manager and are released with MemoryManager::Free (the Free* functions of
// each decoder say so).
#include <cstdint>

enum ImageFormat : int32_t {
    IMAGE_FORMAT_UNKNOWN = -1,
    IMAGE_FORMAT_PNG = 1,
    IMAGE_FORMAT_QOIF = 2,
    IMAGE_FORMAT_GIF = 3,
    IMAGE_FORMAT_JPEG = 4,
    IMAGE_FORMAT_ASTC = 5,  // recognised, never decoded here
};

// Little-endian first words of the two QOIF forms and of ASTC files.
constexpr uint32_t kQOIFPlainMagic = 0x716F6966u;
constexpr uint32_t kQOIFCompressedMagic = 0x716F7A32u;
constexpr uint32_t kASTCMagic = 0x5CA1AB13u;

// The format the first four bytes announce; IMAGE_FORMAT_UNKNOWN for anything
// else, and for fewer than four bytes.
ImageFormat ImageFormat_Sniff(const void* data, int64_t size);

// Images above this many pixels are refused by every decoder: the byte count
// of the result must fit comfortably in memory and in 32-bit sizes.
constexpr int64_t kImageMaxPixels = int64_t{1} << 26;

// A pixel buffer of width * height * 4 bytes (cleared when asked), or null when
// a side is not positive, the image exceeds kImageMaxPixels or memory runs out.
unsigned char* ImageDecode_AllocPixels(int64_t width, int64_t height, bool clear);
