#pragma once
// Helpers of the image tests: fixture files, pixel buffers compared as
// vectors, and small images encoded in memory by the libraries' encoders.
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// A file of tests/unit/image/fixtures.
Bytes ReadFixture(const std::string& name);
// Copies w * h * 4 decoded bytes and releases them with the memory manager.
Bytes TakePixels(unsigned char* pixels, int width, int height);

// A PNG of RGBA pixels through libpng's writer.
Bytes EncodePNG(const Bytes& rgba, int width, int height);

// A GIF through giflib's writer: a logical screen, a colour map of
// palette.size() / 3 entries (a power of two), and one image placed at
// (left, top). Graphics control blocks are written before the image, each as
// its transparency flag and colour.
struct GifControl {
    bool transparent;
    int index;
};
Bytes EncodeGIF(int screenWidth, int screenHeight, const Bytes& palette, int left, int top, int width, int height,
                const Bytes& indices, const std::vector<GifControl>& controls);

// A bzip2 stream of the bytes.
Bytes Bzip2(const Bytes& plain);
