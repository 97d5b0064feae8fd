// Batches whose vertices are all opaque white are drawn without the colour
// product (texel x white is the texel); any other colour in a batch, even on
// one corner of one quad, must still tint what it covers. Every case reads
// the pixels back.
#include <cstdint>

#include "Files/Graphics/Graphics.h"
#include "tests/unit/gl/GLTestContext.h"

using gltest::BackBufferPixel;
using gltest::GLTest;

namespace opaque_white_batch {

constexpr uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu, kRed = 0xFF0000FFu;
// A texel colour with every channel distinct, so that a lost or swapped
// channel shows (RGBA bytes in memory order, red in the low byte).
constexpr uint32_t kTexel = 0xFF336699u;

GraphicsTexture* SolidTexture(uint32_t colour) {
    uint32_t pixels[4] = {colour, colour, colour, colour};
    return Graphics::CreateTextureFromPixels(pixels, sizeof pixels, 2, 2, nullptr, 6, 0);
}

// One quad of the batch at (x, y), 8 pixels wide, with its four corner
// colours (top-left, top-right, bottom-right, bottom-left) as quad writers
// lay them out.
void Quad(GraphicsTexture* texture, float x, float y, const uint32_t corners[4]) {
    auto* v = static_cast<SplashVertex*>(Graphics::AllocVerts(PRIM_TRIANGLES, texture, sizeof(SplashVertex), 6));
    ASSERT_NE(v, nullptr);
    v[0] = {0, 0, corners[0], x, y, 0};
    v[1] = {1, 0, corners[1], x + 8, y, 0};
    v[2] = {1, 1, corners[2], x + 8, y + 8, 0};
    v[3] = v[2];
    v[4] = {0, 1, corners[3], x, y + 8, 0};
    v[5] = v[0];
}

class OpaqueWhiteBatchTest : public GLTest {
protected:
    void SetUp() override {
        gltest::ShowWholeWindow();
        GR_Draw_Clear(kBlack);
    }
};

TEST_F(OpaqueWhiteBatchTest, WhiteQuadsShowTheTexelAndEveryOtherColourStillTints) {
    // Three quads in one batch: the first two are drawn as listed, the third
    // (at x 40) always opaque white. A colour that is not opaque white
    // anywhere in the batch must reach the quad it is on.
    struct Case {
        const char* name;
        uint32_t texel;
        uint32_t first[4];
        uint32_t second[4];
        uint32_t expectFirst;   // centre pixel of the first quad
        uint32_t expectSecond;  // centre pixel of the second quad
    } cases[] = {
        {"all white", kTexel, {kWhite, kWhite, kWhite, kWhite}, {kWhite, kWhite, kWhite, kWhite}, kTexel, kTexel},
        {"the second quad red", kWhite, {kWhite, kWhite, kWhite, kWhite}, {kRed, kRed, kRed, kRed}, kWhite, kRed},
        {"the first quad red", kWhite, {kRed, kRed, kRed, kRed}, {kWhite, kWhite, kWhite, kWhite}, kRed, kWhite},
        // Black with no alpha over the black window: blending leaves it black.
        {"white without alpha", kTexel, {0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu},
         {kWhite, kWhite, kWhite, kWhite}, kBlack, kTexel},
    };
    for (const Case& c : cases) {
        GR_Draw_Clear(kBlack);
        GraphicsTexture* texture = SolidTexture(c.texel);
        const uint32_t white[4] = {kWhite, kWhite, kWhite, kWhite};
        Quad(texture, 8, 8, c.first);
        Quad(texture, 24, 8, c.second);
        Quad(texture, 40, 8, white);
        Graphics::Flush();
        EXPECT_EQ(BackBufferPixel(12, 12), c.expectFirst) << c.name;
        EXPECT_EQ(BackBufferPixel(28, 12), c.expectSecond) << c.name;
        EXPECT_EQ(BackBufferPixel(44, 12), c.texel) << c.name;
        Graphics::DestroyTexture(texture);
    }
}

TEST_F(OpaqueWhiteBatchTest, OneTintedCornerOfOneQuadStillTintsThatCorner) {
    // Only the bottom-left corner of the last quad is red: a check that
    // looked at fewer vertices than all would draw that corner white.
    GraphicsTexture* texture = SolidTexture(kWhite);
    const uint32_t white[4] = {kWhite, kWhite, kWhite, kWhite};
    const uint32_t redCorner[4] = {kWhite, kWhite, kWhite, kRed};
    Quad(texture, 8, 8, white);
    Quad(texture, 24, 8, redCorner);
    Graphics::Flush();
    EXPECT_EQ(BackBufferPixel(12, 12), kWhite);
    const uint32_t corner = BackBufferPixel(24, 15);
    EXPECT_EQ(corner & 0xFFu, 0xFFu);          // red stays
    EXPECT_LT((corner >> 8) & 0xFFu, 0xC0u);   // green falls towards the red corner
    EXPECT_LT((corner >> 16) & 0xFFu, 0xC0u);  // and so does blue
    EXPECT_EQ(BackBufferPixel(31, 8), kWhite);  // the white top-right corner
    Graphics::DestroyTexture(texture);
}

}  // namespace opaque_white_batch
