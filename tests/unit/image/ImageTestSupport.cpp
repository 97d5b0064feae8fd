/*
 * Builds the inputs of the image tests and turns decoder output into vectors that can be compared.
 * Fixtures come from disk, while PNG, GIF and bzip2 data are encoded in memory, so a test can
 * state its exact pixels. Failures are recorded with EXPECT, because ASSERT can only return from
 * void functions; a helper therefore goes on after a failure and still returns a vector.
 */
#include "ImageTestSupport.h"

#include "Platform/MemoryManager.h"

#include <bzlib.h>
#include <cstring>
#include <fstream>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <iterator>
#include <png.h>

Bytes ReadFixture(const std::string& name) {
    std::ifstream in(std::string(QX_SOURCE_DIR) + "/tests/unit/image/fixtures/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes TakePixels(unsigned char* pixels, int width, int height) {
    // Comes before the size is computed, because a failed decode reports -1 x -1.
    if (pixels == nullptr) return {};
    Bytes copy(pixels, pixels + static_cast<size_t>(width) * height * 4);
    MemoryManager::Free(pixels);
    return copy;
}

Bytes EncodePNG(const Bytes& rgba, int width, int height) {
    png_image image;
    // libpng's simplified interface needs the structure zeroed, with the version set, before its
    // first use.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer this call only works out the size needed. The second call writes the file and
    // updates size to the bytes used. The row stride of 0 means tightly packed rows.
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr));
    Bytes out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr));
    out.resize(size);
    return out;
}

namespace {

// giflib's output callback: UserData is the pointer given to EGifOpen, and returning less than
// count would signal a write error.
int WriteToVector(GifFileType* gif, const GifByteType* bytes, int count) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + count);
    return count;
}

}  // namespace

Bytes EncodeGIF(int screenWidth, int screenHeight, const Bytes& palette, int left, int top, int width, int height,
                const Bytes& indices, const std::vector<GifControl>& controls) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, WriteToVector, &error);
    EXPECT_NE(gif, nullptr);
    const int colours = static_cast<int>(palette.size() / 3);
    ColorMapObject* map = GifMakeMapObject(colours, reinterpret_cast<const GifColorType*>(palette.data()));
    // Must precede the screen descriptor, which writes the version out; graphics control blocks
    // belong to GIF89a.
    EGifSetGifVersion(gif, true);
    EXPECT_EQ(EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, 0, map), GIF_OK);
    for (const GifControl& control : controls) {
        // Flags, two bytes of delay, then the transparent colour: {true, 1} gives 1, 0, 0, 1.
        const GifByteType block[4] = {static_cast<GifByteType>(control.transparent ? 1 : 0), 0, 0,
                                      static_cast<GifByteType>(control.index)};
        EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block), GIF_OK);
    }
    EXPECT_EQ(EGifPutImageDesc(gif, left, top, width, height, false, nullptr), GIF_OK);
    Bytes row(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        // EGifPutLine takes a mutable row, so each is copied out of the const indices, which must
        // hold width * height entries.
        std::memcpy(row.data(), indices.data() + static_cast<size_t>(y) * width, row.size());
        EXPECT_EQ(EGifPutLine(gif, row.data(), width), GIF_OK);
    }
    // Closing writes the trailer through the callback, so out is complete only after this.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

Bytes Bzip2(const Bytes& plain) {
    // bzip2 asks for room for the input plus 1% and 600 bytes; this is always enough. size goes in
    // as the capacity and comes back as the stream's length.
    Bytes out(plain.size() * 2 + 600);
    unsigned int size = static_cast<unsigned int>(out.size());
    EXPECT_EQ(BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &size,
                                       const_cast<char*>(reinterpret_cast<const char*>(plain.data())),
                                       static_cast<unsigned int>(plain.size()), 9, 0, 0),
              BZ_OK);
    out.resize(size);
    return out;
}
