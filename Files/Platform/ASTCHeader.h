#pragma once
// The 16-byte header of an ASTC texture file: the magic word, the block's
// three dimensions in texels (one byte each), then the image's width, height
// and depth (24-bit little-endian each). The blocks follow, 16 bytes each,
// row by row.
#include <cstddef>
#include <cstdint>

struct ASTCHeader {
    int32_t blockWidth, blockHeight, blockDepth;
    int32_t width, height, depth;
};

constexpr size_t kASTCHeaderSize = 16;
constexpr size_t kASTCBlockSize = 16;

// The header of a file of `length` bytes; false unless it begins with the
// magic, no dimension is 0, the image stays within kImageMaxPixels and the
// file holds every block the header announces.
bool ASTC_ReadHeader(const uint8_t* bytes, size_t length, ASTCHeader* header);
