#pragma once
// Uncompressed 24-bit BMP images written into memory.
#include <cstdint>

// A new block (memory manager, released with MemoryManager::Free) holding the
// BMP image of width x height pixels, bottom row first, three bytes a pixel
// taken from the first three bytes of each source pixel (source pixels are
// bytesPerPixel apart), rows padded with zeros to a multiple of four bytes. A width or height of 0 or less gives the 54-byte
// header alone. Null (size 0) when the image is too large to hold.
uint8_t* WriteBMP24(const uint8_t* pixels, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t* size);
