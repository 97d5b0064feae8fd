// Textured quads: the vertices each operation writes into the batch
// (positions, texture coordinates, colours) and what reaches the screen.
#include <cmath>
#include <functional>
#include <vector>

#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Graphics/TextureLoadManager.h"
#include "Files/Graphics_API/CommonOpenGL/GLTexture.h"
#include "Files/Sprite/TexturePageEntry.h"
#include "tests/unit/gl/GLTestContext.h"

using gltest::BackBufferPixel;
using gltest::GLTest;

namespace {

// Draws one small page through the different quad operations and compares the batched vertices
// with coordinates worked out by hand. A test draws, reads the vertices back with Last while they
// are still in the batch, and then flushes. Tiling is checked by vertex counts instead, through
// BatchedSince, and the last test reads pixels from the back buffer. The page and the trimmed
// frame on it are shared, so the expected numbers throughout rest on their sizes.
constexpr float kPi = 3.1415927f;

class TexturedQuadTest : public GLTest {
protected:
    void SetUp() override {
        if (g_TextureLoadManager == nullptr) {
            g_TextureLoadManager = new TextureLoadManager();
            g_TextureLoadManager->Init();
        }
        // Vertices left in the batch are drawn before the clear, so they cannot end up over the
        // cleared screen.
        Graphics::Flush();
        GR_Draw_Clear(0xFF000000u);
        GR_SetDepth(0);
        Draw_Colour = 0xFFFFFFFFu;
        // A page of 16 x 8: the left half red, the right half green, the
        // bottom row blue.
        std::vector<uint32_t> pixels(16 * 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x) pixels[y * 16 + x] = y == 7 ? 0xFFFF0000u : (x < 8 ? 0xFF0000FFu : 0xFF00FF00u);
        // The byte count is exactly 16 x 8 x 4, so the data is taken as raw pixels and texture
        // size equals image size. Colour words hold red in the lowest byte, so 0xFF0000FF is red.
        page = GR_Texture_CreateFromData(16, 8, pixels.data(), 16 * 8 * 4, 6, 0);
        texture = GR_Texture_GetHandle(page);
    }
    void TearDown() override {
        Graphics::Flush();
        // Reset here and not in the test that sets it, so a failed assertion there cannot leave
        // later tests drawing corner ids.
        CornerIdFlag = false;
        GR_Texture_FreeAll();
        GLTest::TearDown();
    }
    // The last n vertices written into the batch with the page's texture.
    const SplashVertex* Last(int n, int primitive = PRIM_TRIANGLES) {
        auto* end = static_cast<SplashVertex*>(Graphics::AllocVerts(primitive, texture, sizeof(SplashVertex), 0));
        return end - n;
    }
    // The counter runs on through the frame, so the result is the difference around the draw. The
    // flush comes before the second reading so that the batch is finished.
    int BatchedSince(const std::function<void()>& draw) {
        const int before = Graphics::BatchFrameVertices();
        draw();
        Graphics::Flush();
        return Graphics::BatchFrameVertices() - before;
    }
    // A frame of 12 x 10 trimmed to 8 x 6 at offset (3, 2), on the page at (4, 0).
    TPE Trimmed() const { return {4, 0, 8, 6, 3, 2, 8, 6, 12, 10, static_cast<int16_t>(page)}; }

    int page = -1;
    GLTexture* texture = nullptr;
};

void ExpectCorners(const SplashVertex* v, const float (&x)[4], const float (&y)[4], const char* name) {
    // A quad is two triangles, vertices 0, 1, 2 and 3, 4, 5. Going round from the first corner,
    // the four corners are vertices 0, 1, 2 and 4, while 3 repeats corner 2 and 5 repeats corner
    // 0.
    const int vertexOf[4] = {0, 1, 2, 4};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(v[vertexOf[k]].x, x[k], 1e-4) << name << " corner " << k;
        EXPECT_NEAR(v[vertexOf[k]].y, y[k], 1e-4) << name << " corner " << k;
    }
    EXPECT_EQ(v[3].x, v[2].x) << name;
    EXPECT_EQ(v[5].y, v[0].y) << name;
}

TEST_F(TexturedQuadTest, CornersOfEachOperation) {
    TPE frame = Trimmed();
    // Corner order is top left, top right, bottom right, bottom left before any rotation. With
    // origin (6, 5) and scale (2, 3) at (100, 50), the frame's offset (3, 2) puts the left edge at
    // 100 + (3 - 6) x 2 = 94 and the top at 50 + (2 - 5) x 3 = 41. The quarter turn uses the
    // offset as origin, so corner (8, 0) lands on (0, -8): positive angles turn counterclockwise
    // on a screen whose y grows downwards.
    struct Case {
        const char* name;
        std::function<bool()> draw;
        float x[4], y[4];
    } cases[] = {
        {"whole texture", [&] { return GR_Texture_DrawSimple(page, 5, 6); }, {5, 21, 21, 5}, {6, 6, 14, 14}},
        {"trimmed frame at its offset", [&] { return GR_Texture_DrawSimpleTPE(&frame, 10, 20); },
         {13, 21, 21, 13}, {22, 22, 28, 28}},
        {"frame with origin and scale",
         [&] { return GR_Texture_DrawTPE(&frame, 0xFFFFFF, 6, 5, 100, 50, 2, 3, 0, 1); },
         {94, 110, 110, 94}, {41, 41, 59, 59}},
        {"frame rotated a quarter turn",
         [&] { return GR_Texture_DrawTPE(&frame, 0xFFFFFF, 3, 2, 0, 0, 1, 1, kPi / 2, 1); },
         {0, 0, 6, 6}, {0, -8, -8, 0}},
        {"texture with origin", [&] { return GR_Texture_Draw(page, 0xFFFFFF, 8, 4, 0, 0, 1, -1, 0, 1); },
         {-8, 8, 8, -8}, {4, 4, -4, -4}},
        {"stretched", [&] { return GR_Texture_DrawStretched(page, 0xFFFFFF, 1, 2, 30, 40, 1); },
         {1, 31, 31, 1}, {2, 2, 42, 42}},
        {"part scaled", [&] { return GR_Texture_DrawPart(page, 0xFFFFFF, 2, 1, 4, 3, 10, 10, 2, 2, 0, 1); },
         {10, 18, 18, 10}, {10, 10, 16, 16}},
        {"four points", [&] { return GR_Texture_DrawPosTPE(&frame, 0xFFFFFF, 0, 0, 9, 1, 8, 7, 1, 6, 1); },
         {0, 9, 8, 1}, {0, 1, 7, 6}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.draw()) << c.name;
        // The vertices have to be read before the flush below, which empties the batch for the
        // next case.
        ExpectCorners(Last(6), c.x, c.y, c.name);
        Graphics::Flush();
    }
}

TEST_F(TexturedQuadTest, TextureCoordinatesOfWholeImagesRegionsAndParts) {
    TPE frame = Trimmed();
    // Coordinates are page pixels divided by 16 and 8. The region from (4, 0) with size 8 x 6
    // therefore spans 4 / 16 = 0.25 to 12 / 16 = 0.75 across and 0 to 6 / 8 = 0.75 down.
    struct Case {
        const char* name;
        std::function<bool()> draw;
        float u0, v0, u1, v1;
    } cases[] = {
        {"whole texture", [&] { return GR_Texture_DrawSimple(page, 0, 0); }, 0, 0, 1, 1},
        {"region", [&] { return GR_Texture_DrawTPE(&frame, 0xFFFFFF, 0, 0, 0, 0, 1, 1, 0, 1); }, 0.25f, 0, 0.75f, 0.75f},
        {"part of a texture", [&] { return GR_Texture_DrawPart(page, 0xFFFFFF, 4, 2, 8, 4, 0, 0, 1, 1, 0, 1); },
         0.25f, 0.25f, 0.75f, 0.75f},
        // Frame (5, 3) is page pixel (4 + 5 - 3, 0 + 3 - 2).
        {"part of a trimmed frame",
         [&] { return GR_Texture_DrawPartTPE(&frame, 0xFFFFFF, 5, 3, 4, 2, 0, 0, 1, 1, 0, 1); },
         6 / 16.0f, 1 / 8.0f, 10 / 16.0f, 3 / 8.0f},
        {"general part of a trimmed frame",
         [&] { return GR_Texture_DrawGeneralTPE(&frame, 0, 0, 0, 0, 5, 3, 4, 2, 0, 0, 1, 1, 0, 1); },
         6 / 16.0f, 1 / 8.0f, 10 / 16.0f, 3 / 8.0f},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.draw()) << c.name;
        const SplashVertex* v = Last(6);
        EXPECT_FLOAT_EQ(v[0].u, c.u0) << c.name;
        EXPECT_FLOAT_EQ(v[0].v, c.v0) << c.name;
        // Vertex 2 is the corner opposite vertex 0, so these two fix the whole rectangle of an
        // unrotated quad.
        EXPECT_FLOAT_EQ(v[2].u, c.u1) << c.name;
        EXPECT_FLOAT_EQ(v[2].v, c.v1) << c.name;
        Graphics::Flush();
    }
}

TEST_F(TexturedQuadTest, PartsAreClippedToTheTrimmedRegion) {
    TPE frame = Trimmed();
    // Wholly in the trimmed-away margin: nothing, but no failure either.
    EXPECT_EQ(BatchedSince([&] { EXPECT_TRUE(GR_Texture_DrawPartTPE(&frame, 0xFFFFFF, 0, 0, 3, 10, 0, 0, 1, 1, 0, 1)); }),
              0);
    // Starting in the margin: the margin is cut off and the quad moves by it.
    ASSERT_TRUE(GR_Texture_DrawPartTPE(&frame, 0xFFFFFF, 1, 0, 20, 20, 50, 50, 2, 1, 0, 1));
    ExpectCorners(Last(6), {54, 70, 70, 54}, {52, 52, 58, 58}, "clipped part");
}

TEST_F(TexturedQuadTest, ColoursAlphaAndCornerIds) {
    TPE frame = Trimmed();
    // Half alpha is 127.5 of 255, which tells the two conversions apart: 0x7F when cut off, 0x80
    // when rounded.
    ASSERT_TRUE(GR_Texture_DrawGeneral(page, 0x0000FF, 0x00FF00, 0xFF0000, 0x123456, 0, 0, 4, 4, 0, 0, 1, 1, 0, 0.5f));
    const SplashVertex* v = Last(6);
    // The texture-id form truncates alpha x 255; the region form rounds it.
    EXPECT_EQ(v[0].colour, 0x7F0000FFu);
    EXPECT_EQ(v[1].colour, 0x7F00FF00u);
    EXPECT_EQ(v[2].colour, 0x7FFF0000u);
    EXPECT_EQ(v[4].colour, 0x7F123456u);
    ASSERT_TRUE(GR_Texture_DrawGeneralTPE(&frame, 0, 0, 0, 0, 0, 0, 4, 4, 0, 0, 1, 1, 0, 0.5f));
    EXPECT_EQ(Last(6)[0].colour, 0x80000000u);
    Graphics::Flush();

    // Corner ids replace the lowest bit of two colour channels: bit 0 of the id goes to bit 0 of
    // the colour, and bit 1 of the id to bit 16. Corner 0 clears both, corner 1 sets bit 0, corner
    // 2 sets bit 16, and corner 3, which is vertex 4, sets both.
    CornerIdFlag = true;
    ASSERT_TRUE(GR_Texture_DrawTPE(&frame, 0xFFFFFF, 0, 0, 0, 0, 1, 1, 0, 1));
    v = Last(6);
    EXPECT_EQ(v[0].colour, 0xFFFEFFFEu);
    EXPECT_EQ(v[1].colour, 0xFFFEFFFFu);
    EXPECT_EQ(v[2].colour, 0xFFFFFFFEu);
    EXPECT_EQ(v[4].colour, 0xFFFFFFFFu);
    ASSERT_TRUE(GR_Texture_DrawGeneral(page, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0, 0, 4, 4, 0, 0, 1, 1, 0, 1));
    v = Last(6);
    EXPECT_EQ(v[0].colour, 0xFFFEFFFEu);
    EXPECT_EQ(v[4].colour, 0xFFFFFFFFu);
}

TEST_F(TexturedQuadTest, TiledTextureCoversTheViewFromAShiftedStart) {
    // Tiles of 16 x 8 from x = 5 over a view 40 wide: starts at -11, then 5, 21, 37.
    const int vertices = BatchedSince([&] {
        EXPECT_TRUE(GR_Texture_DrawTiled(page, true, false, 0xFFFFFF, 0, 0, 5, 3, 1, 1, 0, 0, 40, 30, 1));
    });
    // Tiles of a whole texture take 4 vertices each, unlike the 6 of the other quads here, so four
    // tiles give 16.
    EXPECT_EQ(vertices, 4 * 4);
    // Tiling downwards as well, the rows of height 8 start at -5, 3, 11, 19 and 27 in a view 30
    // high. That is 5 rows of 4 tiles.
    EXPECT_EQ(BatchedSince([&] {
                  EXPECT_TRUE(GR_Texture_DrawTiled(page, true, true, 0xFFFFFF, 0, 0, 5, 3, 1, 1, 0, 0, 40, 30, 1));
              }),
              4 * 5 * 4);
    // A negative scale gives tiles of no size: nothing.
    EXPECT_EQ(BatchedSince([&] {
                  EXPECT_FALSE(GR_Texture_DrawTiled(page, true, true, 0xFFFFFF, 0, 0, 5, 3, -1, 1, 0, 0, 40, 30, 1));
              }),
              0);
}

TEST_F(TexturedQuadTest, TiledRegionFillsTheVisibleArea) {
    TPE frame = Trimmed();
    // This form takes no view rectangle as arguments and fills the visible area held in
    // g_GRDisplay, so the area is fixed here to make the counts predictable.
    g_GRDisplay.visibleLeft = 0, g_GRDisplay.visibleTop = 0;
    g_GRDisplay.visibleRight = 64, g_GRDisplay.visibleBottom = 48;
    // Cells of 12 x 10: ((11 + 64) / 12 + 2) = 8 columns, ((9 + 48) / 10 + 2) = 7 rows.
    EXPECT_EQ(BatchedSince([&] {
                  EXPECT_TRUE(GR_Texture_DrawTiledTPE(&frame, true, true, 0xFFFFFF, 0, 0, 5, 5, 1, 1, 0, 0, 1));
              }),
              8 * 7 * 6);
    // Without vertical tiling a single row of 8 cells is left, at 6 vertices per cell.
    EXPECT_EQ(BatchedSince([&] {
                  EXPECT_TRUE(GR_Texture_DrawTiledTPE(&frame, true, false, 0xFFFFFF, 0, 0, 5, 5, 1, 1, 0, 0, 1));
              }),
              8 * 6);
    // A scale this close to 0 would shrink the cells to almost nothing and their number would
    // explode, so the call refuses and returns false.
    EXPECT_FALSE(GR_Texture_DrawTiledTPE(&frame, true, true, 0xFFFFFF, 0, 0, 5, 5, 0.00001f, 1, 0, 0, 1));
}

TEST_F(TexturedQuadTest, PixelsOnScreen) {
    // The view matches the back buffer in size, so one unit is one pixel and the coordinates read
    // below are the coordinates drawn.
    GR_SetView2D(0, 0, gltest::kWidth, gltest::kHeight, 0);
    // The frame's region starts at page (4, 0): 4 red columns, then green.
    TPE frame = Trimmed();
    // The offset (3, 2) puts the region's first column at x = 3, so red covers 3 to 6 and green 7
    // to 10. Pixels 4 and 9 lie inside those bands.
    ASSERT_TRUE(GR_Texture_DrawSimpleTPE(&frame, 0, 0));
    // The 16 x 8 page is doubled to 32 x 16 from x = 32. Screen pixel (40, 4) therefore shows page
    // pixel (4, 2), (56, 4) shows (12, 2), and (56, 15) falls in page row 7, the blue one.
    ASSERT_TRUE(GR_Texture_DrawStretched(page, 0xFFFFFF, 32, 0, 32, 16, 1));
    EXPECT_EQ(BackBufferPixel(4, 3), 0xFF0000FFu);
    EXPECT_EQ(BackBufferPixel(9, 3), 0xFF00FF00u);
    EXPECT_EQ(BackBufferPixel(1, 1), 0xFF000000u);  // the trimmed margin stays clear
    EXPECT_EQ(BackBufferPixel(40, 4), 0xFF0000FFu);
    EXPECT_EQ(BackBufferPixel(56, 4), 0xFF00FF00u);
    EXPECT_EQ(BackBufferPixel(56, 15), 0xFFFF0000u);
}

}  // namespace
