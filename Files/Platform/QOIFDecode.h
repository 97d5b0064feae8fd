#pragma once
// The QOIF decoder: a lossless run-length and delta image format, stored plain
// or as a bzip2 stream holding a whole plain image.
//
// Layout (little-endian): u32 magic (kQOIFPlainMagic or kQOIFCompressedMagic),
// u16 width, u16 height, u32 (compressed form: byte size of the plain image
// inside), then from offset 12 the operation stream or the bzip2 stream.
#include <cstdint>

// RGBA pixels, or null when the data is not a whole QOIF image: a wrong magic,
// a zero side, an operation cut off by the end of the data, a stream that ends
// before every pixel is written, or a compressed form that does not inflate to
// a plain image. A run longer than the pixels left stops at the last pixel.
unsigned char* ReadQOIF(const void* data, int size, int* width, int* height);
// The header's width and height; false when there is no QOIF header.
bool GetQOIFInfo(const void* data, int size, int* width, int* height);
void FreeDecodedQOIF(unsigned char* pixels);
