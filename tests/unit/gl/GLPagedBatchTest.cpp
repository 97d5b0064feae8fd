// Quads whose textures change from one quad to the next are batched
// together, several textures to a batch. Each quad must still show its own
// texture, tinted by its own colours, in the order the quads were written,
// whatever the number of textures and when one of them is destroyed
// mid-batch. Every case reads the pixels back.
#include <cstdint>
#include <vector>

#include "Files/Graphics/Graphics.h"
#include "tests/unit/gl/GLTestContext.h"

using gltest::BackBufferPixel;
using gltest::GLTest;

namespace paged_batch {

constexpr uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;
// Texel colours with every channel distinct (RGBA bytes in memory order,
// red in the low byte), one a texture.
constexpr uint32_t kTexels[] = {0xFF336699u, 0xFF996633u, 0xFF00CC11u, 0xFFAA1155u, 0xFF4488EEu, 0xFFEE2288u};

GraphicsTexture* SolidTexture(uint32_t colour) {
    uint32_t pixels[4] = {colour, colour, colour, colour};
    return Graphics::CreateTextureFromPixels(pixels, sizeof pixels, 2, 2, nullptr, 6, 0);
}

// One 8 x 8 quad at (x, y) in one colour, laid out as quad writers do.
void Quad(GraphicsTexture* texture, float x, float y, uint32_t colour) {
    auto* v = static_cast<SplashVertex*>(Graphics::AllocVerts(PRIM_TRIANGLES, texture, sizeof(SplashVertex), 6));
    ASSERT_NE(v, nullptr);
    v[0] = {0, 0, colour, x, y, 0};
    v[1] = {1, 0, colour, x + 8, y, 0};
    v[2] = {1, 1, colour, x + 8, y + 8, 0};
    v[3] = v[2];
    v[4] = {0, 1, colour, x, y + 8, 0};
    v[5] = v[0];
}

// The texel times the vertex colour, channel by channel, as 8-bit values:
// what the colour product gives where both are whole multiples of 1/255
// and one of them is 0 or 255 in each channel.
uint32_t Tinted(uint32_t texel, uint32_t colour) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t a = (texel >> shift) & 0xFFu, b = (colour >> shift) & 0xFFu;
        out |= (a * b / 255) << shift;
    }
    return out;
}

class PagedBatchTest : public GLTest {
protected:
    void SetUp() override {
        gltest::ShowWholeWindow();
        GR_Draw_Clear(kBlack);
    }
};

TEST_F(PagedBatchTest, EachQuadShowsItsOwnTextureAndTint) {
    // Quads written in turn over `textures` textures, four to a row of the
    // 64 x 48 window, quad i with texture
    // order[i]; each quad's centre must show that texture's texel times the
    // quad's colour. Opaque white quads and tinted ones are drawn by
    // different programs, and more textures than one batch holds end one
    // batch and start the next.
    constexpr uint32_t kRed = 0xFF0000FFu, kCyan = 0xFFFFFF00u;
    struct Case {
        const char* name;
        int textures;
        std::vector<int> order;
        std::vector<uint32_t> colours;  // a colour a quad, white when empty
    } cases[] = {
        {"two textures alternating", 2, {0, 1, 0, 1, 0, 1}, {}},
        {"four textures in turn", 4, {0, 1, 2, 3, 0, 1, 2, 3}, {}},
        {"four textures, out of order", 4, {3, 1, 3, 0, 2, 2, 1, 0}, {}},
        {"six textures, more than one batch holds", 6, {0, 1, 2, 3, 4, 5, 5, 4, 3, 2, 1, 0}, {}},
        {"tinted quads over three textures", 3, {0, 1, 2, 1, 0, 2},
         {kRed, kWhite, kCyan, kRed, kCyan, kWhite}},
        {"one tinted quad among white ones", 4, {0, 1, 2, 3}, {kWhite, kWhite, kWhite, kRed}},
    };
    for (const Case& c : cases) {
        GR_Draw_Clear(kBlack);
        std::vector<GraphicsTexture*> textures;
        for (int t = 0; t < c.textures; ++t) textures.push_back(SolidTexture(kTexels[t]));
        for (size_t i = 0; i < c.order.size(); ++i) {
            const uint32_t colour = c.colours.empty() ? kWhite : c.colours[i];
            Quad(textures[static_cast<size_t>(c.order[i])], 16 * static_cast<float>(i % 4) + 4,
                 16 * static_cast<float>(i / 4) + 4, colour);
        }
        Graphics::Flush();
        for (size_t i = 0; i < c.order.size(); ++i) {
            const uint32_t colour = c.colours.empty() ? kWhite : c.colours[i];
            const uint32_t expected = Tinted(kTexels[c.order[i]], colour);
            const int x = 16 * static_cast<int>(i % 4) + 8, y = 16 * static_cast<int>(i / 4) + 8;
            EXPECT_EQ(BackBufferPixel(x, y), expected) << c.name << ", quad " << i;
        }
        for (GraphicsTexture* t : textures) Graphics::DestroyTexture(t);
    }
}

TEST_F(PagedBatchTest, LaterQuadsBlendOverEarlierOnesOfOtherTextures) {
    // Three quads on one spot, each of another texture, the last two half
    // transparent: the result is the second blended over the first and the
    // third over that, as when each is drawn alone in turn. Expected values
    // by the blend sum: dst = src * a + dst * (1 - a), a = 128/255.
    const uint32_t half[] = {0x80FFFFFFu, 0x80FFFFFFu};
    GraphicsTexture* bottom = SolidTexture(0xFF0000FFu);  // red
    GraphicsTexture* middle = SolidTexture(0xFF00FF00u);  // green
    GraphicsTexture* top = SolidTexture(0xFFFF0000u);     // blue
    Quad(bottom, 8, 8, kWhite);
    Quad(middle, 8, 8, half[0]);
    Quad(top, 8, 8, half[1]);
    Graphics::Flush();
    const uint32_t pixel = BackBufferPixel(12, 12);
    // red 255 -> 255 * 127/255 -> 127 * 127/255 = 63; green 0 -> 128 -> 64; blue 0 -> 0 -> 128
    auto near = [](uint32_t value, uint32_t want) { return value + 1 >= want && value <= want + 1; };
    EXPECT_TRUE(near(pixel & 0xFFu, 63)) << std::hex << pixel;
    EXPECT_TRUE(near((pixel >> 8) & 0xFFu, 64)) << std::hex << pixel;
    EXPECT_TRUE(near((pixel >> 16) & 0xFFu, 128)) << std::hex << pixel;
    Graphics::DestroyTexture(bottom);
    Graphics::DestroyTexture(middle);
    Graphics::DestroyTexture(top);
}

TEST_F(PagedBatchTest, ATextureDestroyedMidBatchStillShowsWhereItWasDrawn) {
    // The second texture is destroyed after its quad was written and before
    // the batch is drawn: its quad shows it, and the quads written after
    // show theirs.
    GraphicsTexture* first = SolidTexture(kTexels[0]);
    GraphicsTexture* second = SolidTexture(kTexels[1]);
    GraphicsTexture* third = SolidTexture(kTexels[2]);
    Quad(first, 8, 8, kWhite);
    Quad(second, 24, 8, kWhite);
    Graphics::DestroyTexture(second);
    Quad(third, 40, 8, kWhite);
    Quad(first, 56, 8, kWhite);
    Graphics::Flush();
    EXPECT_EQ(BackBufferPixel(12, 12), kTexels[0]);
    EXPECT_EQ(BackBufferPixel(28, 12), kTexels[1]);
    EXPECT_EQ(BackBufferPixel(44, 12), kTexels[2]);
    EXPECT_EQ(BackBufferPixel(60, 12), kTexels[0]);
    Graphics::DestroyTexture(first);
    Graphics::DestroyTexture(third);
}

TEST_F(PagedBatchTest, LoneTrianglesOfSeveralTexturesShowTheirOwn) {
    // Triangles that do not pair into quads (three, each of another
    // texture): the batch cannot be packed four vertices a quad and is
    // drawn as written, each triangle still with its texture. Each is the
    // lower-left half of an 8 x 8 cell, read back well inside it.
    GraphicsTexture* textures[3] = {SolidTexture(kTexels[0]), SolidTexture(kTexels[1]), SolidTexture(kTexels[2])};
    for (int i = 0; i < 3; ++i) {
        auto* v = static_cast<SplashVertex*>(Graphics::AllocVerts(PRIM_TRIANGLES, textures[i], sizeof(SplashVertex), 3));
        ASSERT_NE(v, nullptr);
        const float x = 4 + 16 * static_cast<float>(i);
        v[0] = {0, 0, kWhite, x, 4, 0};
        v[1] = {1, 1, kWhite, x + 8, 12, 0};
        v[2] = {0, 1, kWhite, x, 12, 0};
    }
    Graphics::Flush();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(BackBufferPixel(5 + 16 * i, 10), kTexels[i]) << "triangle " << i;
    for (GraphicsTexture* t : textures) Graphics::DestroyTexture(t);
}

}  // namespace paged_batch
