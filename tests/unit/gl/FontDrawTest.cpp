// Text drawn through the back end and read back: glyph placement with
// kerning, alignment and rotation, colours and alpha, the default font's
// glyphs, FreeType glyphs rasterised into the glyph cache, and sprite fonts
// drawing one sprite frame per character.
#include <functional>
#include <string>
#include <vector>

#include "Files/Code/RuntimeError.h"
#include "Files/Font/FontQX.h"
#include "Files/Font/FontTable.h"
#include "Files/Font/FontTexture.h"
#include "Files/Font/Text.h"
#include "Files/Graphics/GR_Texture.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/TextureLoadManager.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/Sprite/TexturePageEntry.h"
#include "Platform/MemoryManager.h"
#include "tests/unit/font/FontFiles.h"
#include "tests/unit/font/TestFonts.h"
#include "tests/unit/gl/GLTestContext.h"

using gltest::BackBufferPixel;
using gltest::GLTest;

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

bool Lit(int x, int y) { return (BackBufferPixel(x, y) & 0x00FFFFFFu) != 0; }

class TextDraw : public GLTest {
protected:
    void SetUp() override {
        Font_Init();
        // Glyphs on an all-white texture: each draws as a solid box of its
        // rectangle grown by one pixel on every side.
        static const std::vector<uint32_t> white(16 * 16, kWhite);
        CFontQX* font = MakeFont({{' ', 4, 0, 0}, {'A', 6, 4, 6}, {'V', 6, 4, 6, {{'A', -2}}}});
        font->texture = FontTexture_CreateFromPixels(16, 16, white.data());
        boxes = Font_AddBuilt(font);
        GR_Text_SetFont(boxes);
        Draw_Colour = kWhite;
        Clear();
    }
    // Leaves the texture table empty, as the texture tests expect it.
    void TearDown() override {
        Graphics::Flush();
        GR_Text_Shutdown();
        Font_Free();
        GR_Texture_FreeAll();
        GLTest::TearDown();
    }
    void Clear() {
        Graphics::Flush();
        GR_Draw_Clear(kBlack);
    }
    // The columns lit on row y between x0 and x1 (exclusive), as a picture.
    std::string Row(int y, int x0, int x1) {
        std::string row;
        for (int x = x0; x < x1; ++x) row += Lit(x, y) ? '#' : '.';
        return row;
    }
    int32_t boxes = -1;
};

TEST_F(TextDraw, GlyphPlacementKerningAndAlignment) {
    struct Case {
        const char* text;
        int halign, valign;
        float x, y;
        int row;            // the row read back
        const char* lit;    // columns 0..31 of that row
    } cases[] = {
        // A at pen 10: box 9..14; V kerned 2 left after A: pen 14, box 13..18.
        {"A", 0, 0, 10, 10, 12, ".........######................."},
        {"AV", 0, 0, 10, 10, 12, ".........##########............."},
        {"VA", 0, 0, 10, 10, 12, ".........############..........."},  // no pair for A after V
        {"A V", 0, 0, 10, 10, 12, ".........######....######......."},  // a space breaks the pair
        // Centre: width 12 (kerning not counted), so pen 16 - 6 = 10; right: pen 4.
        {"AV", 1, 0, 16, 10, 12, ".........##########............."},
        {"AV", 2, 0, 16, 10, 12, "...##########..................."},
        // Bottom: y - line height (6), so the box spans rows 3..10; middle: y - 3.
        {"A", 0, 2, 10, 10, 3, ".........######................."},
        {"A", 0, 2, 10, 10, 11, "................................"},
        {"A", 0, 1, 10, 10, 6, ".........######................."},
        {"A", 0, 1, 10, 10, 14, "................................"},
    };
    for (const Case& c : cases) {
        Clear();
        GR_Text_SetHAlign(c.halign);
        GR_Text_SetVAlign(c.valign);
        GR_Text_Draw(c.x, c.y, c.text, -1, -1);
        EXPECT_EQ(Row(c.row, 0, 32), c.lit) << '"' << c.text << "\" align " << c.halign << "," << c.valign;
    }
}

TEST_F(TextDraw, LinesAndSeparation) {
    // Three lines 10 apart, the middle one empty but still taking its place.
    GR_Text_Draw(10, 5, "A\n\nA", 10, -1);
    EXPECT_TRUE(Lit(10, 6));
    EXPECT_FALSE(Lit(10, 16));
    EXPECT_TRUE(Lit(10, 26));
    // Middle alignment of 3 lines of separation 10 and line height 6: y - 3 - 10.
    Clear();
    GR_Text_SetVAlign(1);
    GR_Text_Draw(10, 20, "A\nA\nA", 10, -1);
    EXPECT_EQ(Row(7 - 1, 9, 10) + Row(7 + 7, 9, 10), "#.");  // box rows 6..13 for the first line
    EXPECT_TRUE(Lit(9, 16));
}

TEST_F(TextDraw, ColoursAndAlpha) {
    Draw_Colour = 0xFF0000FFu;  // red
    GR_Text_Draw(10, 10, "A", -1, -1);
    EXPECT_EQ(BackBufferPixel(11, 12), 0xFF0000FFu);
    struct Case {
        float alpha;
        uint32_t red;
    } cases[] = {{1.5f, 0xFF}, {-1.0f, 0x00}, {0.5f, 0x7F}};
    for (const Case& c : cases) {
        Clear();
        GR_Text_DrawColour(10, 10, "A", -1, -1, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, c.alpha);
        const uint32_t red = BackBufferPixel(11, 12) & 0xFF;
        EXPECT_NEAR(static_cast<int>(red), static_cast<int>(c.red), 1) << c.alpha;
    }
    // A gradient from red on the left to blue on the right of the line.
    Clear();
    GR_Text_DrawColour(4, 10, "AAAA", -1, -1, 0x0000FF, 0xFF0000, 0xFF0000, 0x0000FF, 1.0f);
    const uint32_t left = BackBufferPixel(4, 12), right = BackBufferPixel(26, 12);
    EXPECT_GT(left & 0xFF, 0xC0u);
    EXPECT_LT((left >> 16) & 0xFF, 0x40u);
    EXPECT_GT((right >> 16) & 0xFF, 0xC0u);
    EXPECT_LT(right & 0xFF, 0x40u);
}

TEST_F(TextDraw, CornerIdsNumberTheGlyphCorners) {
    // The vertex colours of one glyph quad, read back from the batch.
    auto corners = [](const std::function<void()>& draw) {
        Graphics::Flush();
        FontTextureInfo info;
        FontTexture_Get(GR_Text_SelectFont()->texture, &info);
        draw();
        // The quad's six vertices end the batch; asked for after the draw,
        // since the draw may move the batch's memory while it grows.
        auto* start =
            static_cast<SplashVertex*>(Graphics::AllocVerts(PRIM_TRIANGLES, info.texture, sizeof(SplashVertex), 0)) - 6;
        std::vector<uint32_t> colours;
        for (int k : {0, 1, 2, 4}) colours.push_back(start[k].colour);  // top-left, top-right, bottom-right, bottom-left
        Graphics::Flush();
        return colours;
    };
    GR_Text_SelectFont();
    CornerIdFlag = true;
    const std::vector<uint32_t> ids = {0xFFFEFFFEu, 0xFFFEFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu};
    EXPECT_EQ(corners([] { GR_Text_Draw(10, 10, "A", -1, -1); }), ids);
    EXPECT_EQ(corners([] { GR_Text_DrawTransformed(10, 10, "A", -1, -1, 1, 1, 45); }), ids);
    EXPECT_EQ(corners([] { GR_Text_DrawColour(10, 10, "A", -1, -1, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1); }), ids);
    CornerIdFlag = false;
    EXPECT_EQ(corners([] { GR_Text_Draw(10, 10, "A", -1, -1); }), std::vector<uint32_t>(4, kWhite));
}

TEST_F(TextDraw, Rotation) {
    // 90 degrees: glyphs run upward; the box of A at (30, 30) spans x 29..36, y 25..30.
    GR_Text_DrawTransformed(30, 30, "A", -1, -1, 1, 1, 90);
    EXPECT_TRUE(Lit(29, 25));
    EXPECT_TRUE(Lit(36, 30));
    EXPECT_FALSE(Lit(28, 28));
    EXPECT_FALSE(Lit(32, 31));
    EXPECT_FALSE(Lit(32, 24));
    // Below 0.001 degrees the unrotated placement is used; scales apply to the box.
    for (float angle : {0.0f, 0.0005f}) {
        Clear();
        GR_Text_DrawTransformed(10, 10, "A", -1, -1, 2, 1, angle);
        EXPECT_EQ(Row(12, 0, 32), "........############............") << angle;
    }
}

TEST_F(TextDraw, DefaultFontGlyphs) {
    GR_Text_SetFont(-1);
    Draw_Colour = kWhite;
    GR_Text_Draw(0, 0, "H", -1, -1);
    // H's top row is lit in its first and last columns (2 pixels each of 8),
    // its middle row (the fourth, doubled) all across; rows start 4 down.
    EXPECT_EQ(Row(4, 0, 9), "##....##.");
    EXPECT_EQ(Row(10, 0, 9), "########.");
    EXPECT_EQ(Row(3, 0, 9), ".........");
}

class FreeTypeDraw : public TextDraw {
protected:
    void SetUp() override {
        files.SetUp();
        TextDraw::SetUp();
    }
    void TearDown() override {
        TextDraw::TearDown();
        Font_TexturePageSize = 1024;
        files.TearDown();
    }
    FontFiles files;
};

TEST_F(FreeTypeDraw, GlyphsAreRasterisedOnFirstDraw) {
    const int32_t index = Font_Add("DejaVuSans.ttf", 24, false, false, 32, 127);
    ASSERT_GE(index, 0);
    CFontQX* font = Font_Get(index);
    GR_Text_SetFont(index);
    const FontGlyph* bar = font->GetGlyph('l', false);
    EXPECT_EQ(bar->x, -1);
    GR_Text_Draw(10, 0, "l", -1, -1);
    EXPECT_NE(bar->x, -1);
    EXPECT_EQ(font->cache.cellCount > 0, true);
    // The stem of l, anti-aliased white, lies a few pixels right of the pen.
    bool stem = false;
    for (int x = 10; x < 20; ++x) stem |= BackBufferPixel(x, 20) == kWhite;
    EXPECT_TRUE(stem);
    EXPECT_FALSE(Lit(30, 20));
}

TEST_F(FreeTypeDraw, MoreCharactersThanCellsInOneFrameFlushBeforeReusingCells) {
    Font_TexturePageSize = 64;  // a small cache: a handful of cells
    const int32_t index = Font_Add("DejaVuSans.ttf", 12, false, false, 32, 127);
    ASSERT_GE(index, 0);
    CFontQX* font = Font_Get(index);
    GR_Text_SetFont(index);
    const char* text = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";
    GR_Text_Draw(0, 0, text, -1, -1);  // grows the cells to the largest glyph
    const int cells = font->cache.cellCount;
    ASSERT_GT(cells, 0);
    ASSERT_LT(cells, 40);
    // Every cell is reused while its glyph is still waiting in the batch.
    const int flushes = Graphics::BatchFlushCount();
    GR_Text_Draw(0, 0, text, -1, -1);
    EXPECT_GE(Graphics::BatchFlushCount() - flushes, 40 - cells);
    // Only the last `cells` characters drawn are still cached.
    int cached = 0;
    for (const char* p = text; *p != 0; ++p) cached += font->GetGlyph(*p, false)->x != -1;
    EXPECT_LE(cached, cells);
}

// A sprite font on "ab": frame 0 (a) red, frame 1 (b) green, each 4 x 4 on
// one 8 x 4 page; fixed advances of 5, so the appended space advances 5 too.
class SpriteFontDraw : public TextDraw {
protected:
    void SetUp() override {
        TextDraw::SetUp();
        if (g_TextureLoadManager == nullptr) {
            g_TextureLoadManager = new TextureLoadManager();
            g_TextureLoadManager->Init();
        }
        std::vector<uint32_t> pixels(8 * 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) pixels[y * 8 + x] = x < 4 ? kRed : kGreen;
        page = GR_Texture_CreateFromData(8, 4, pixels.data(), 8 * 4 * 4, 6, 0);
        for (int k = 0; k < 2; ++k)
            frames[k] = {static_cast<uint16_t>(4 * k), 0, 4, 4, 0, 0, 4, 4, 4, 4, static_cast<int16_t>(page)};
        Sprite_Init();
        ASSERT_TRUE(Sprite_Resize(1));
        sprite = new CSprite();
        sprite->width = sprite->height = 4;
        sprite->frameCount = 2;
        sprite->pageEntries = static_cast<TPE**>(MemoryManager::Alloc(sizeof(TPE*) * 2, __FILE__, __LINE__, false));
        for (int k = 0; k < 2; ++k) sprite->pageEntries[k] = &frames[k];
        sprite->GetMaxRadius();
        Sprite_SetSlot(0, sprite, "spr_letters");
        letters = Font_AddSpriteExt(0, "ab", false, 1);
        ASSERT_GE(letters, 0);
        GR_Text_SetFont(letters);
        GR_SetView2D(0, 0, gltest::kWidth, gltest::kHeight, 0);
        GR_SetVisibleArea(0, 0, gltest::kWidth, gltest::kHeight, 0);
        Clear();
    }
    void TearDown() override {
        Graphics::Flush();
        GR_Text_Shutdown();
        Font_Free();
        Sprite_Free();
        TextDraw::TearDown();
    }
    // Row y between x0 and x1 as r (red), g (green) or . (anything else).
    std::string Colours(int y, int x0, int x1) {
        std::string row;
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = BackBufferPixel(x, y);
            row += p == kRed ? 'r' : p == kGreen ? 'g' : '.';
        }
        return row;
    }
    static constexpr uint32_t kRed = 0xFF0000FFu, kGreen = 0xFF00FF00u;
    int page = -1;
    TPE frames[2];
    CSprite* sprite = nullptr;
    int32_t letters = -1;
};

TEST_F(SpriteFontDraw, FramesPerCharacterAndOrigins) {
    static const uint32_t ab[] = {'a', 'b', 0};
    struct Case {
        const char* what;
        int xOrigin, yOrigin;
        std::function<void()> draw;
        int row;          // the row read back
        const char* lit;  // columns 0..31 of that row
    } cases[] = {
        // Pen at 10: a on 10..13, b on 15..18, the space advances 5, a on 25..28.
        {"draw", 0, 0, [] { GR_Text_Draw(10, 10, "ab a", -1, -1); }, 11, "..........rrrr.gggg......rrrr..."},
        {"draw, frame top", 0, 0, [] { GR_Text_Draw(10, 10, "ab a", -1, -1); }, 9, "................................"},
        // The sprite origin stays on the pen: frames move 2 left and 1 up.
        {"draw, origin", 2, 1, [] { GR_Text_Draw(10, 10, "ab", -1, -1); }, 9, "........rrrr.gggg..............."},
        // The colour run draws the frame's top-left at the pen less the origin:
        // the same place; a red tint keeps a and blacks out green b.
        {"colour, origin", 2, 1,
         [] { GR_Text_DrawColour(10, 10, "ab", -1, -1, 0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF, 1); }, 9,
         "........rrrr...................."},
        {"colour, white", 0, 0,
         [] { GR_Text_DrawColour(10, 10, "ab", -1, -1, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1); }, 12,
         "..........rrrr.gggg............."},
        // The spaced run adds the origin to the pen, which the frame takes off
        // again; 3 pixels of character spacing after each character.
        {"spaced, origin", 2, 1,
         [] { GR_Text_SelectFont()->DrawSpaced(ab, 10, 10, 1, 3, 7, 0xFFFFFFFFu, false); },
         10, "..........rrrr....gggg.........."},
    };
    for (const Case& c : cases) {
        Clear();
        sprite->xOrigin = c.xOrigin;
        sprite->yOrigin = c.yOrigin;
        c.draw();
        Graphics::Flush();
        EXPECT_EQ(Colours(c.row, 0, 32), c.lit) << c.what;
    }
}

TEST_F(SpriteFontDraw, RotatedRunsStepUpward) {
    // At 90 degrees the frames turn with the text: a covers x 30..33, y 26..29,
    // and b the four rows above the gap at y 25.
    for (bool colour : {false, true}) {
        Clear();
        if (colour)
            GR_Text_DrawTransformedColour(30, 30, "ab", -1, -1, 1, 1, 90, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1);
        else
            GR_Text_DrawTransformed(30, 30, "ab", -1, -1, 1, 1, 90);
        Graphics::Flush();
        EXPECT_EQ(BackBufferPixel(31, 28), kRed) << colour;
        EXPECT_EQ(BackBufferPixel(31, 22), kGreen) << colour;
        EXPECT_FALSE(Lit(31, 25)) << colour;
        EXPECT_FALSE(Lit(31, 31)) << colour;
    }
}

TEST_F(SpriteFontDraw, MissingSpriteDrawsNothing) {
    Sprite_Free();
    Sprite_Init();
    GR_Text_Draw(10, 10, "ab", -1, -1);
    GR_Text_DrawColour(10, 10, "ab", -1, -1, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1);
    Graphics::Flush();
    EXPECT_EQ(Colours(11, 0, 32), "................................");
}

}  // namespace
