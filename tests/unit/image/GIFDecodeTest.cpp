// GIF cases the fixtures cannot show: transparency choice, filling the
// colour of transparent pixels, and a first image that does not cover the
// logical screen.
#include "Files/Platform/GIFDecode.h"
#include "ImageTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Colour 0 red, 1 green, 2 blue, 3 white.
const Bytes kPalette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};

Bytes Decode(const Bytes& file, bool fill, int* w, int* h) {
    unsigned char* pixels = ReadGIF(file.data(), static_cast<int>(file.size()), w, h, fill);
    return TakePixels(pixels, *w, *h);
}

TEST(GIFDecode, TheLastControlBlockWithTransparencyChoosesTheColour) {
    // The first block names colour 0, the second colour 1, the third has its
    // flag clear: colour 1 is the transparent one.
    const Bytes file = EncodeGIF(2, 1, kPalette, 0, 0, 2, 1, {0, 1}, {{true, 0}, {true, 1}, {false, 0}});
    int w = 0;
    int h = 0;
    EXPECT_EQ(Decode(file, false, &w, &h), (Bytes{255, 0, 0, 255, 0, 255, 0, 0}));
}

TEST(GIFDecode, FillGivesTransparentPixelsTheMeanOfTheirOpaqueNeighbours) {
    // 3 x 2: red, T, blue / T, white, T, with colour 1 transparent.
    const Bytes file = EncodeGIF(3, 2, kPalette, 0, 0, 3, 2, {0, 1, 2, 1, 3, 1}, {{true, 1}});
    int w = 0;
    int h = 0;
    const Bytes filled = Decode(file, true, &w, &h);
    const Bytes expected = {
        255, 0,   0,   255,  // red
        170, 85,  170, 0,    // mean of red, blue, white
        0,   0,   255, 255,  // blue
        255, 127, 127, 0,    // mean of red, white
        255, 255, 255, 255,  // white
        127, 127, 255, 0,    // mean of blue, white
    };
    EXPECT_EQ(filled, expected);
    // Without fill the colour is the palette's.
    EXPECT_EQ(Decode(file, false, &w, &h)[4], 0);
}

TEST(GIFDecode, FirstImageIsPlacedOnTheScreenAndTheRestStaysClear) {
    // A 1 x 1 white image at (1, 1) of a 3 x 2 screen.
    const Bytes file = EncodeGIF(3, 2, kPalette, 1, 1, 1, 1, {3}, {});
    int w = 0;
    int h = 0;
    const Bytes pixels = Decode(file, false, &w, &h);
    ASSERT_EQ(w, 3);
    ASSERT_EQ(h, 2);
    Bytes expected(3 * 2 * 4, 0);
    for (int c = 0; c < 4; ++c) expected[(1 * 3 + 1) * 4 + c] = 255;
    EXPECT_EQ(pixels, expected);
}

TEST(GIFDecode, ImageReachingPastTheScreenIsClipped) {
    const Bytes file = EncodeGIF(2, 1, kPalette, 1, 0, 2, 2, {2, 2, 2, 2}, {});
    int w = 0;
    int h = 0;
    EXPECT_EQ(Decode(file, false, &w, &h), (Bytes{0, 0, 0, 0, 0, 0, 255, 255}));
}

}  // namespace
