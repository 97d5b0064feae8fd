#pragma once
// The PNG decoder: whole images in memory to 8-bit RGBA through libpng.
// Palette and grey images are expanded, a missing alpha channel is added as
// 255, transparency chunks become alpha and 16-bit channels are rounded to 8 bits.
#include <cstdint>

// One decode: the encoded bytes in, the size and the pixels out. When pixels
// is set before ReadPNG, the image is decoded into that caller's buffer (which
// must hold width * height * 4 bytes); otherwise ReadPNG allocates it.
struct PNGDecodeRecord {
    bool error = false;
    const unsigned char* data = nullptr;
    int32_t size = 0;
    int32_t width = 0;
    int32_t height = 0;
    unsigned char* pixels = nullptr;
    bool ownsPixels = false;  // allocated by ReadPNG
};

// Decodes the record's bytes; false (with the error flag set and no pixels
// allocated) when they are not a whole, readable PNG.
bool ReadPNG(PNGDecodeRecord* record);
// Reads the header only: width and height of the record's bytes.
bool ReadPNGProbe(PNGDecodeRecord* record);
// Frees pixels that ReadPNG allocated.
void PNGDecodeRecord_Release(PNGDecodeRecord* record);

// Width and height from the header; -1 and -1 when it cannot be read.
void GetPNGSizeFromHeader(const void* data, int size, int* width, int* height);

// RGBA pixels of an encoded PNG, or null (width and height -1) when the data is
// not a readable PNG. With applyGlobalScale the image is reduced for the
// global texture scale (see HalfTexture.h).
unsigned char* DecodePNG(const void* data, int size, int* width, int* height, bool applyGlobalScale);
// The same into a caller's buffer of the header's width * height * 4 bytes.
bool DecodePNGInto(const void* data, int size, unsigned char* pixels, int* width, int* height, bool applyGlobalScale);
void FreeDecodedPNG(unsigned char* pixels);
