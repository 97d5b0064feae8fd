// The global texture scale and the half-size resampler.
#include "Files/Graphics/Graphics.h"
#include "Files/Platform/HalfTexture.h"
#include "Files/Platform/PNGDecode.h"
#include "ImageTestSupport.h"

#include <gtest/gtest.h>

namespace {

class GlobalScale : public ::testing::Test {
protected:
    // The scale is a global that outlives a test, and TearDown also runs after a failed ASSERT, so
    // later tests start from 1 again.
    void TearDown() override { TextureGlobalScale = 1; }
};

TEST_F(GlobalScale, HalvesOncePerPowerOfTwoOfTheScale) {
    // Every byte is 200, and averaging equal values changes nothing, so the first byte must be 200
    // at each scale.
    const Bytes png = EncodePNG(Bytes(256 * 128 * 4, 200), 256, 128);
    const struct {
        int scale;
        int width;
        // The number of halvings is the scale's base-2 logarithm rounded down: 7 halves twice, 256
        // to 128 to 64, just as 4 does.
        int height;
    } cases[] = {{1, 256, 128}, {2, 128, 64}, {3, 128, 64}, {4, 64, 32}, {7, 64, 32}, {8, 32, 16}};
    for (const auto& c : cases) {
        TextureGlobalScale = c.scale;
        int w = 0;
        int h = 0;
        unsigned char* pixels = DecodePNG(png.data(), static_cast<int>(png.size()), &w, &h, true);
        EXPECT_EQ(w, c.width) << "scale " << c.scale;
        EXPECT_EQ(h, c.height) << "scale " << c.scale;
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(pixels[0], 200);
        FreeDecodedPNG(pixels);
    }
}

TEST_F(GlobalScale, UnscaledDecodeIgnoresIt) {
    TextureGlobalScale = 4;
    const Bytes png = EncodePNG(Bytes(8 * 8 * 4, 1), 8, 8);
    int w = 0;
    int h = 0;
    FreeDecodedPNG(DecodePNG(png.data(), static_cast<int>(png.size()), &w, &h, false));
    EXPECT_EQ(w, 8);
}

TEST_F(GlobalScale, StopsAtOneRow) {
    TextureGlobalScale = 8;
    // Scale 8 asks for three halvings, but the first already brings 16 x 2 to 8 x 1. The width
    // stays at 8 too, so halving ends for both sides together.
    const Bytes png = EncodePNG(Bytes(16 * 2 * 4, 1), 16, 2);
    int w = 0;
    int h = 0;
    FreeDecodedPNG(DecodePNG(png.data(), static_cast<int>(png.size()), &w, &h, true));
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 1);
}

TEST(HalfTexture, AveragesEachTwoByTwoBlockInPlace) {
    // 4 x 2 -> 2 x 1; one channel varies, the others are constant.
    Bytes pixels = {
        0,  1, 2, 3,  4,  1, 2, 3,  100, 1, 2, 3,  101, 1, 2, 3,
        8,  1, 2, 3,  12, 1, 2, 3,  102, 1, 2, 3,  103, 1, 2, 3,
    };
    // The destination size comes first, then the source size, and both pointers are the same
    // buffer. The first channel gives (0 + 4 + 8 + 12) / 4 = 6 and (100 + 101 + 102 + 103) / 4 =
    // 101.5, cut to 101.
    HalfTextureRGBA(2, 1, pixels.data(), 4, 2, pixels.data());
    EXPECT_EQ(Bytes(pixels.begin(), pixels.begin() + 8), (Bytes{6, 1, 2, 3, 101, 1, 2, 3}));
}

TEST(HalfTexture, ThreeBytePixelsAverageTheSameWay) {
    // The sum 10 + 20 + 30 + 41 = 101 gives 25.25, which is cut to 25.
    Bytes pixels = {10, 0, 0, 20, 0, 0, 30, 0, 0, 41, 0, 0};
    Bytes out(3);
    HalfTextureRGB(1, 1, out.data(), 2, 2, pixels.data());
    EXPECT_EQ(out, (Bytes{25, 0, 0}));
}

TEST(HalfTexture, SameSizeCopyStaysInsideTheSource) {
    Bytes pixels = {1, 1, 1, 1, 5, 5, 5, 5};
    // Source and destination are both 2 x 1, so the first pixel becomes the mean of 1 and 5, and
    // there is no second row to read.
    HalfTextureRGBA(2, 1, pixels.data(), 2, 1, pixels.data());
    // The last column has no right neighbour and averages with itself.
    EXPECT_EQ(pixels, (Bytes{3, 3, 3, 3, 5, 5, 5, 5}));
}

}  // namespace
