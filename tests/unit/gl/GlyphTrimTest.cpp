// Glyph quads trimmed to their inked texels draw exactly the pixels of the
// whole quads: every case draws text twice into the window, once as the
// font knows its ink and once with the ink forgotten (whole quads), over a
// coloured background, and compares every pixel. Trimming only happens
// where a blank texel changes nothing; the blend modes that would show the
// whole quad's blank texels keep it whole.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Files/Font/FontQX.h"
#include "Files/Font/FontTable.h"
#include "Files/Font/FontTexture.h"
#include "Files/Font/Text.h"
#include "Files/Graphics/GR_Texture.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/Shader.h"
#include "Files/Graphics/Surface.h"
#include "Files/Runner/GameImage.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/TexturePageEntry.h"
#include "Platform/MemoryManager.h"
#include "tests/support/GameFileBytes.h"
#include "tests/unit/font/FontFiles.h"
#include "tests/unit/font/TestFonts.h"
#include "tests/unit/gl/GLTestContext.h"

using gltest::BackBufferPixel;
using gltest::GLTest;

namespace {

// Clear colours under the text: a mid colour, so that a blend that darkens,
// brightens, multiplies or clears the destination shows.
constexpr uint32_t kBackground = 0xFF3C8CB4u;

// Back to the start-up states, sent to GL as well (a plain reset only marks
// them as sent, and keeps the blend equations).
void ResetStates() {
    Graphics::Flush();
    Matrix44 identity;
    Matrix_Identity(&identity);
    Graphics::SetMatrix(MATRIX_WORLD, &identity);
    g_RenderStateManager.Reset();
    g_RenderStateManager.SetRenderState(rs::BLENDOP, 0);
    g_RenderStateManager.SetRenderState(rs::BLENDOPALPHA, 0);
    g_RenderStateManager.ForceFlushAll();
}

// The world matrix: a move by (x, y) after a scale of (sx, sy) and a turn
// of `degrees`.
void SetWorld(float x, float y, float sx = 1, float sy = 1, float degrees = 0) {
    Matrix44 world;
    Matrix_BuildRotationZ(&world, degrees);
    for (int k = 0; k < 4; ++k) world.m[k] *= sx, world.m[4 + k] *= sy;
    world.m[12] = x, world.m[13] = y;
    Graphics::SetMatrix(MATRIX_WORLD, &world);
}

std::vector<uint32_t> WindowPixels() {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < gltest::kHeight; ++y)
        for (int x = 0; x < gltest::kWidth; ++x) pixels.push_back(BackBufferPixel(x, y));
    return pixels;
}

// Pixels that differ, as "x,y" texts (the first few).
std::string Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    std::string out;
    int shown = 0;
    for (size_t i = 0; i < a.size() && shown < 8; ++i) {
        if (a[i] == b[i]) continue;
        out += std::to_string(i % gltest::kWidth) + "," + std::to_string(i / gltest::kWidth) + " ";
        ++shown;
    }
    return out;
}

class GlyphTrim : public GLTest {
protected:
    void SetUp() override {
        Font_Init();
        gltest::ShowWholeWindow();
        // A font of its own page: 'A' is a 10 x 10 rectangle at (1, 1) inked
        // only at texels 3..5 x 4..6 of it, 'B' at (12, 1) inked in its
        // bottom-right corner and one texel of its border.
        std::vector<uint32_t> page(32 * 16, 0x00FFFFFFu);
        for (int y = 5; y <= 7; ++y)
            for (int x = 4; x <= 6; ++x) page[y * 32 + x] = 0xFFFFFFFFu;
        page[10 * 32 + 21] = 0xFF00FFFFu;
        page[11 * 32 + 22] = 0x80FFFFFFu;
        CFontQX* font = MakeFont({{'A', 11, 10, 10}, {'B', 11, 10, 10}});
        font->glyphs[0]->x = 1, font->glyphs[0]->y = 1;
        font->glyphs[1]->x = 12, font->glyphs[1]->y = 1;
        font->texture = FontTexture_CreateFromPixels(32, 16, page.data());
        font->FindInk(page.data(), 32, 16, 0, 0);
        ownPage = Font_AddBuilt(font);

        // A font on a region of a game page, (8, 2) 20 x 12: 'B' at its left
        // edge with an inked texel of its border just outside the region,
        // 'A' further in; their ink is read from the page at the first draw.
        std::vector<uint32_t> game(32 * 16, 0x00FFFFFFu);
        game[5 * 32 + 7] = 0xFFFFFFFFu;
        game[6 * 32 + 22] = game[6 * 32 + 23] = 0xFF40FF80u;
        for (int x = 8; x < 28; ++x) game[13 * 32 + x] = 0xFFFFFFFFu;  // the region's last row
        font = MakeFont({{'A', 10, 8, 8}, {'B', 10, 8, 8}});
        font->glyphs[0]->x = 11, font->glyphs[0]->y = 1;
        font->glyphs[1]->x = 0, font->glyphs[1]->y = 1;
        entry = TPE{8, 2, 20, 12, 0, 0, 20, 12, 20, 12, 0};
        entry.textureId = static_cast<int16_t>(FontTexture_CreateFromPixels(32, 16, game.data()));
        font->pageEntry = &entry;
        gamePage = Font_AddBuilt(font);
    }
    void TearDown() override {
        Graphics::Flush();
        while (GR_Surface_StackDepth() > 0) GR_Surface_ResetTarget();
        if (surface >= 0) GR_Surface_Free(surface, true);
        GR_Text_Shutdown();
        Font_Free();
        GR_Texture_FreeAll();
        GLTest::TearDown();
    }
    // The window (or a surface of its size) after `draw` over the
    // background, with the font's ink as found or forgotten.
    std::vector<uint32_t> Drawn(const std::function<void()>& draw, bool whole, bool inSurface = false) {
        Graphics::Flush();
        if (inSurface) {
            if (surface < 0) surface = GR_Surface_Create(gltest::kWidth, gltest::kHeight, -1, SURFACE_FORMAT_RGBA8);
            EXPECT_TRUE(GR_Surface_SetTarget(0, surface, -1));
        }
        GR_Draw_Clear(kBackground);
        CFontQX* font = GR_Text_SelectFont();
        GlyphInk* ink = font->glyphInk;
        const bool sought = font->inkSought;
        if (whole) font->glyphInk = nullptr, font->inkSought = true;
        draw();
        Graphics::Flush();
        if (whole) font->glyphInk = ink, font->inkSought = sought;
        if (!inSurface) return WindowPixels();
        int format = 0;
        uint8_t* read = Graphics::ReadBackBufferPixels(0, 0, gltest::kWidth, gltest::kHeight, &format);
        std::vector<uint32_t> pixels(static_cast<size_t>(gltest::kWidth) * gltest::kHeight);
        if (read != nullptr) std::memcpy(pixels.data(), read, pixels.size() * 4);
        MemoryManager::Free(read);
        EXPECT_TRUE(GR_Surface_ResetTarget());
        return pixels;
    }
    // Draws with the current font after `state`, trimmed and whole, and
    // expects the same pixels, and some drawn; once point sampled and once
    // filtered (unless `state` sets the filter itself).
    void ExpectTrimmedAsWhole(const char* name, const std::function<void()>& state, const std::function<void()>& draw,
                              bool inSurface) {
        for (bool filtered : {false, true}) {
            std::vector<uint32_t> shown[2];
            for (bool whole : {false, true}) {
                Draw_Colour = 0xFFFFFFFFu;
                GR_SetDrawAlpha(1);
                ResetStates();
                GR_SetTextureInterpolation(filtered);
                state();
                shown[whole] = Drawn(draw, whole, inSurface);
            }
            ResetStates();
            Draw_Colour = 0xFFFFFFFFu;
            GR_SetDrawAlpha(1);
            const std::string shownName = std::string(name) + (filtered ? ", filtered" : ", point sampled");
            EXPECT_TRUE(shown[0] == shown[1]) << shownName << ": " << Differences(shown[0], shown[1]);
            EXPECT_TRUE(shown[1] != std::vector<uint32_t>(shown[1].size(), shown[1].back()))
                << shownName << " drew nothing";
        }
    }
    int32_t ownPage = -1, gamePage = -1;
    int surface = -1;
    TPE entry{};
};

// The same with fonts added from DejaVu Sans, whose glyphs FreeType
// rasterises into the font's glyph cache when first drawn.
class CachedGlyphTrim : public GlyphTrim {
protected:
    void SetUp() override {
        files.SetUp();
        GlyphTrim::SetUp();
        dejaVu = Font_Add("DejaVuSans.ttf", 12, false, false, 32, 127);
        // A cache of a handful of cells: glyphs are evicted and rasterised
        // again within one line.
        Font_TexturePageSize = 64;
        smallCache = Font_Add("DejaVuSans.ttf", 12, false, false, 32, 127);
        Font_TexturePageSize = 1024;
    }
    void TearDown() override {
        GlyphTrim::TearDown();
        Font_TexturePageSize = 1024;
        files.TearDown();
    }
    FontFiles files;
    int32_t dejaVu = -1, smallCache = -1;
};

TEST_F(GlyphTrim, TrimmedGlyphsDrawTheWholeQuadsPixels) {
    struct Case {
        const char* name;
        int font;  // 0 the default font, 1 the own page's, 2 the game page's
        std::function<void()> state;  // set before the draw
        std::function<void()> draw;
        bool inSurface = false;
    };
    const auto none = [] {};
    const auto plain = [] { GR_Text_Draw(1, 2, "Hi, g|q!\n_~.'Wy", -1, -1); };
    const auto own = [] { GR_Text_Draw(3, 5, "ABBA\nBA", 12, -1); };
    const auto game = [] { GR_Text_Draw(2, 3, "BAB\nAAB", 11, -1); };
    const std::vector<Case> cases = {
        {"default font", 0, none, plain},
        {"default font at a fraction of a pixel", 0, none, [] { GR_Text_Draw(1.37f, 2.61f, "Hi, g|q!", -1, -1); }},
        {"coloured, half alpha", 0, [] { Draw_Colour = 0xFF2080F0u; GR_SetDrawAlpha(0.5f); }, plain},
        {"scaled 2 x 1.5", 0, none, [] { GR_Text_DrawTransformed(0, 0, "Ag;\nx|", -1, -1, 2, 1.5f, 0); }},
        {"scaled 1.3 x 0.7, filtered", 0, [] { GR_SetTextureInterpolation(true); },
         [] { GR_Text_DrawTransformed(0.5f, 1, "Ag;x|\nQ_j", -1, -1, 1.3f, 0.7f, 0); }},
        {"mirrored, filtered", 0, [] { GR_SetTextureInterpolation(true); },
         [] { GR_Text_DrawTransformed(60, 3, "Ag;x|", -1, -1, -1.25f, 1.25f, 0); }},
        {"rotated", 0, none, [] { GR_Text_DrawTransformed(10, 40, "Ag;x|", -1, -1, 1, 1, 30); }},
        {"wrapped", 0, none, [] { GR_Text_Draw(0, 0, "ab cd ef gh ij", 18, 40); }},
        {"gradient", 0, none,
         [] { GR_Text_DrawColour(0, 4, "Gradient", -1, -1, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 1); }},
        {"additive", 0, [] { GR_SetBlendMode(1); }, plain},
        {"max", 0, [] { GR_SetBlendMode(2); }, plain},
        {"subtract", 0, [] { GR_SetBlendMode(3); }, plain},
        {"multiply", 0, [] { Draw_Colour = 0xFF2080F0u; GR_SetBlendFactors(9, 1); }, plain},
        {"clear", 0, [] { GR_SetBlendFactors(1, 1); }, plain},
        {"no blending", 0, [] { g_RenderStateManager.SetRenderState(rs::BLENDENABLE, 0); }, plain},
        {"own page", 1, none, own},
        {"own page, filtered and scaled", 1, [] { GR_SetTextureInterpolation(true); },
         [] { GR_Text_DrawTransformed(1.5f, 0.25f, "ABBA\nBA", 12, -1, 1.7f, 1.9f, 0); }},
        {"own page, max", 1, [] { GR_SetBlendMode(2); }, own},
        {"game page", 2, none, game},
        {"game page, filtered and scaled", 2, [] { GR_SetTextureInterpolation(true); },
         [] { GR_Text_DrawTransformed(0.5f, 1.25f, "BAB\nAAB", 11, -1, 2.3f, 1.6f, 0); }},
        {"game page, subtract", 2, [] { GR_SetBlendMode(3); }, game},
        {"text item, spaced", 0, none, [] {
             TStringList list;
             float w = 0, h = 0;
             GR_Text_LayoutTextItem("Ag; x|\nQ_j Hi", &list, 60, 40, 0, true, 1.5f, 0, 0, &w, &h);
             GR_Text_DrawTextItem(0.5f, 1, 1.5f, &list, nullptr, true);
         }},
        {"in a surface", 0, none, plain, true},
        {"in a surface, coloured, filtered and scaled", 0,
         [] { Draw_Colour = 0xFF20F080u; GR_SetDrawAlpha(0.75f); GR_SetTextureInterpolation(true); },
         [] { GR_Text_DrawTransformed(0.25f, 0.5f, "Ag;x|\nQ_j", -1, -1, 1.6f, 1.4f, 0); }, true},
        {"in a surface, max", 2, [] { GR_SetBlendMode(2); }, game, true},
        {"moved by whole pixels", 0, [] { SetWorld(3, -2); }, plain},
        {"moved by half a pixel", 0, [] { SetWorld(0.5f, 0.5f); }, plain},
        {"moved by a quarter pixel, own page", 1, [] { SetWorld(0.25f, -0.75f); }, own},
        {"scaled by the world 1.5 x 1", 0, [] { SetWorld(0, 0, 1.5f, 1); }, plain},
        {"mirrored by the world", 2, [] { SetWorld(60, 0, -1, 1); }, game},
        {"turned by the world", 0, [] { SetWorld(8, 0, 1, 1, 10); }, plain},
        {"mirrored on whole pixels", 0, none, [] { GR_Text_DrawTransformed(60, 3, "Ag;x|", -1, -1, -1, 1, 0); }},
        {"scaled 3 x 2 on whole pixels", 0, none, [] { GR_Text_DrawTransformed(-2, -9, "Ag;x", -1, -1, 3, 2, 0); }},
        {"mirrored 2 x 1 on whole pixels, game page", 2, none,
         [] { GR_Text_DrawTransformed(62, 3, "BAB\nAAB", 11, -1, -2, 1, 0); }},
        {"upside down in a surface", 1, none, [] { GR_Text_DrawTransformed(3, 40, "ABBA\nBA", 12, -1, 1, -1, 0); },
         true},
    };
    for (const Case& c : cases) {
        GR_Text_SetFont(c.font == 0 ? -1 : c.font == 1 ? ownPage : gamePage);
        ExpectTrimmedAsWhole(c.name, c.state, c.draw, c.inSurface);
    }
}

// A game shader that shows blank texels (their alpha as red over opaque
// blue): with it set the whole quads are drawn.
TEST_F(GlyphTrim, AGameShaderSeesTheWholeQuads) {
    const std::vector<uint8_t> file = BuildGame(
        "[shader sh_show_blank]\n"
        "vertex = \"#version 120\"\n"
        "vertex = \"attribute vec3 in_Position;\"\n"
        "vertex = \"attribute vec2 in_TextureCoord;\"\n"
        "vertex = \"varying vec2 v_tex;\"\n"
        "vertex = \"uniform mat4 qx_Matrices[5];\"\n"
        "vertex = \"void main() {\"\n"
        "vertex = \"    gl_Position = qx_Matrices[4] * vec4(in_Position, 1.0);\"\n"
        "vertex = \"    v_tex = in_TextureCoord;\"\n"
        "vertex = \"}\"\n"
        "fragment = \"#version 120\"\n"
        "fragment = \"varying vec2 v_tex;\"\n"
        "fragment = \"uniform sampler2D qx_BaseTexture;\"\n"
        "fragment = \"void main() { gl_FragColor = vec4(texture2D(qx_BaseTexture, v_tex).a, 0.0, 1.0, 1.0); }\"\n");
    GameImage = const_cast<uint8_t*>(file.data());
    GameImageSize = static_cast<uint32_t>(file.size());
    GameImageEnd = GameImage + GameImageSize;
    const size_t at = ChunkAt(file, "SHDR");
    ASSERT_TRUE(Shader_LoadChunk(const_cast<uint8_t*>(file.data()) + at + 8, FileU32(file, at + 4),
                                 const_cast<uint8_t*>(file.data())));
    for (int font : {-1, gamePage}) {
        GR_Text_SetFont(font);
        std::vector<uint32_t> shown[2];
        for (bool whole : {false, true}) {
            Shader_Set(Shader_FindByName("sh_show_blank"));
            shown[whole] = Drawn([] { GR_Text_Draw(1, 2, "AB Hi,\nBAg|", 12, -1); }, whole);
            Shader_Set(-1);
        }
        EXPECT_TRUE(shown[0] == shown[1]) << font << ": " << Differences(shown[0], shown[1]);
    }
    Graphics::Flush();
    Shader_Free();
    Font_InitSDFShaders();
    GameImage = GameImageEnd = nullptr;
    GameImageSize = 0;
}

TEST_F(GlyphTrim, TheInkOfAGamePageFontIsReadAtItsFirstDraw) {
    GR_Text_SetFont(gamePage);
    CFontQX* font = GR_Text_SelectFont();
    EXPECT_EQ(font->glyphInk, nullptr);
    GR_Text_Draw(0, 0, "A", -1, -1);
    Graphics::Flush();
    ASSERT_NE(font->glyphInk, nullptr);
    // A: inked at (3, 3) and (4, 3) of its rectangle, so 2..6 x 2..5 with the
    // reach. B: only the border texel (-1, 2), so -1 (no further than the
    // border) .. 1 x 1..4. Neither reaches the region's inked last row,
    // 2 texels below them.
    const auto text = [](const GlyphInk& k) {
        return std::to_string(k.x0) + "," + std::to_string(k.y0) + " " + std::to_string(k.x1) + "," +
               std::to_string(k.y1);
    };
    EXPECT_EQ(text(font->glyphInk[0]), "2,2 6,5");
    EXPECT_EQ(text(font->glyphInk[1]), "-1,1 1,4");
}

TEST_F(CachedGlyphTrim, TrimmedCachedGlyphsDrawTheWholeQuadsPixels) {
    ASSERT_GE(dejaVu, 0);
    ASSERT_GE(smallCache, 0);
    struct Case {
        const char* name;
        bool smallCache;
        std::function<void()> state;
        std::function<void()> draw;
        bool inSurface = false;
    };
    const auto none = [] {};
    const auto filtered = [] { GR_SetTextureInterpolation(true); };
    const auto plain = [] { GR_Text_Draw(1, -2, "The quick brown\nfox jumps over\nthe lazy dog.", 15, -1); };
    const auto pangram = [] { GR_Text_Draw(-3, 2, "Pack my box with\nfive dozen jugs,\n\"Quiz\" [Wyatt]!", 15, -1); };
    const std::vector<Case> cases = {
        {"plain", false, none, plain},
        {"at a fraction of a pixel, filtered", false, filtered,
         [] { GR_Text_Draw(0.37f, 1.61f, "Ag; x|Q_j\nfjord", 15, -1); }},
        {"coloured, half alpha", false, [] { Draw_Colour = 0xFF2080F0u; GR_SetDrawAlpha(0.5f); }, plain},
        {"scaled 1.3 x 0.7, filtered", false, filtered,
         [] { GR_Text_DrawTransformed(0.5f, 1, "Ag;x|\nQ_j\nWy", 15, -1, 1.3f, 0.7f, 0); }},
        {"scaled 2 x 2", false, none, [] { GR_Text_DrawTransformed(-4, -6, "gyp", 15, -1, 2, 2, 0); }},
        {"mirrored, filtered", false, filtered,
         [] { GR_Text_DrawTransformed(62, 3, "Ag;x|\nbrown", 15, -1, -1.25f, 1.25f, 0); }},
        {"wrapped", false, none, [] { GR_Text_Draw(0, 0, "ab cd ef gh ij kl", 15, 40); }},
        {"additive", false, [] { GR_SetBlendMode(1); }, plain},
        {"max", false, [] { GR_SetBlendMode(2); }, plain},
        {"text item, spaced", false, none, [] {
             TStringList list;
             float w = 0, h = 0;
             GR_Text_LayoutTextItem("Ag; x|\nQ_j Hi", &list, 60, 40, 0, true, 1.5f, 0, 0, &w, &h);
             GR_Text_DrawTextItem(0.5f, 1, 1.5f, &list, nullptr, true);
         }},
        {"in a surface, coloured, filtered and scaled", false,
         [] { Draw_Colour = 0xFF20F080u; GR_SetDrawAlpha(0.75f); GR_SetTextureInterpolation(true); },
         [] { GR_Text_DrawTransformed(0.25f, 0.5f, "Ag;x|\nQ_j", 15, -1, 1.6f, 1.4f, 0); }, true},
        {"moved by half a pixel", false, [] { SetWorld(0.5f, -0.5f); }, plain},
        {"scaled by the world 1 x 1.25", false, [] { SetWorld(0, 0, 1, 1.25f); }, plain},
        {"in a surface", false, none, pangram, true},
        {"cells reused within the line", true, none, pangram},
        {"cells reused within the line, filtered and scaled", true, filtered,
         [] { GR_Text_DrawTransformed(0.5f, 0.75f, "Pack my box\nwith five\ndozen jugs", 15, -1, 1.1f, 1.2f, 0); }},
    };
    for (const Case& c : cases) {
        GR_Text_SetFont(c.smallCache ? smallCache : dejaVu);
        ExpectTrimmedAsWhole(c.name, c.state, c.draw, c.inSurface);
    }
}

// A cached glyph on a whole position, a whole number of pixels a texel, is
// drawn over the box of the pixels its whole quad lights (found by
// read-back) when point sampled; filtered one texel a pixel, over that box
// and a pixel around it.
TEST_F(CachedGlyphTrim, ACachedGlyphsQuadIsItsLitPixelsAndTheFiltersReach) {
    ASSERT_GE(dejaVu, 0);
    GR_Text_SetFont(dejaVu);
    const auto lastQuad = [] {
        FontTextureInfo texture;
        FontTexture_Get(GR_Text_SelectFont()->texture, &texture);
        auto* v = static_cast<SplashVertex*>(
                      Graphics::AllocVerts(PRIM_TRIANGLES, texture.texture, sizeof(SplashVertex), 0)) - 6;
        const int x0 = static_cast<int>(std::min(v[0].x, v[2].x)), x1 = static_cast<int>(std::max(v[0].x, v[2].x));
        const int y0 = static_cast<int>(std::min(v[0].y, v[2].y)), y1 = static_cast<int>(std::max(v[0].y, v[2].y));
        return std::to_string(x0) + "," + std::to_string(y0) + " " + std::to_string(x1) + "," + std::to_string(y1);
    };
    struct Case {
        bool filtered;
        float sx, sy;
        int reach;  // pixels of quad beyond the lit box
    } cases[] = {{false, 1, 1, 0}, {true, 1, 1, 1}, {false, 2, 2, 0}, {false, -2, 1, 0}};
    for (const Case& c : cases) {
        for (const char* glyph : {"o", "T", "g", "y", ".", "|", "W"}) {
            const std::string name = std::string(glyph) + (c.filtered ? " filtered" : " point sampled") + " at " +
                                     std::to_string(c.sx) + " x " + std::to_string(c.sy);
            const float y = c.sy > 1 ? -2.0f : 10.0f;
            const auto draw = [&] { GR_Text_DrawTransformed(c.sx < 0 ? 50 : 20, y, glyph, -1, -1, c.sx, c.sy, 0); };
            ResetStates();
            GR_SetTextureInterpolation(c.filtered);
            // Rasterised (and its ink found) before its ink is forgotten below.
            draw();
            Graphics::Flush();
            const std::vector<uint32_t> shown = Drawn(draw, true);
            int x0 = gltest::kWidth, y0 = gltest::kHeight, x1 = -1, y1 = -1;
            for (size_t i = 0; i < shown.size(); ++i) {
                if (shown[i] == shown[0]) continue;
                const int x = static_cast<int>(i % gltest::kWidth), y = static_cast<int>(i / gltest::kWidth);
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
            }
            ASSERT_GT(x1, x0) << name << " lit nothing";
            ASSERT_LT(x1, gltest::kWidth) << name << " reaches the window's edge";
            ASSERT_LT(y1, gltest::kHeight) << name << " reaches the window's edge";
            GR_Draw_Clear(kBackground);
            draw();
            EXPECT_EQ(lastQuad(), std::to_string(x0 - c.reach) + "," + std::to_string(y0 - c.reach) + " " +
                                      std::to_string(x1 + c.reach) + "," + std::to_string(y1 + c.reach))
                << name;
            Graphics::Flush();
        }
    }
    ResetStates();
}

TEST_F(GlyphTrim, QuadsAreTrimmedOnlyWhereBlankTexelsChangeNothing) {
    // The default font's H: 8 x 21 texels, its 14 inked rows starting 4
    // down, inked in its first and last columns. The whole quad grows the
    // rectangle by a texel on every side (10 x 23); trimmed, it keeps the
    // ink and a texel around it when filtered: 10 x 16; point sampled, the
    // ink alone on whole pixels, 8 x 14, and the whole quad off them.
    GR_Text_SetFont(-1);
    const auto quadSize = [&](const std::function<void()>& state) {
        ResetStates();
        GR_SetTextureInterpolation(false);
        state();
        Graphics::Flush();
        FontTextureInfo texture;
        FontTexture_Get(GR_Text_SelectFont()->pageEntry->textureId, &texture);
        GR_Text_Draw(10, 10, "H", -1, -1);
        auto* v = static_cast<SplashVertex*>(
                      Graphics::AllocVerts(PRIM_TRIANGLES, texture.texture, sizeof(SplashVertex), 0)) - 6;
        const std::string size = std::to_string(static_cast<int>(v[2].x - v[0].x)) + "x" +
                                 std::to_string(static_cast<int>(v[2].y - v[0].y));
        Graphics::Flush();
        ResetStates();
        return size;
    };
    struct Case {
        const char* name;
        std::function<void()> state;
        const char* size;
    } cases[] = {
        {"normal", [] {}, "8x14"},
        {"additive", [] { GR_SetBlendMode(1); }, "8x14"},
        {"reverse subtract of source alpha", [] {
             g_RenderStateManager.SetRenderState(rs::BLENDOP, 1);
             g_RenderStateManager.SetRenderState(rs::BLENDOPALPHA, 1);
         }, "8x14"},
        {"depth test without writes", [] {
             g_RenderStateManager.SetRenderState(rs::ZTESTENABLE, 1);
             g_RenderStateManager.SetRenderState(rs::ZWRITEENABLE, 0);
         }, "8x14"},
        {"mipmaps left to the texture", [] { g_RenderStateManager.SetSamplerState(0, rs::MIPENABLE, 2); }, "8x14"},
        {"filtered", [] { GR_SetTextureInterpolation(true); }, "10x16"},
        {"world moved by whole pixels", [] { SetWorld(-3, 7); }, "8x14"},
        {"world mirrored", [] { SetWorld(40, 0, -1, 1); }, "8x14"},
        {"world moved by half a pixel", [] { SetWorld(0.5f, 0); }, "10x23"},
        {"world scaled", [] { SetWorld(0, 0, 1, 1.5f); }, "10x23"},
        {"world turned", [] { SetWorld(0, 0, 1, 1, 5); }, "10x23"},
        {"world moved by half a pixel, filtered", [] { GR_SetTextureInterpolation(true); SetWorld(0.5f, 0); }, "10x16"},
        {"world scaled, filtered", [] { GR_SetTextureInterpolation(true); SetWorld(0, 0, 1, 1.5f); }, "10x16"},
        {"world turned, filtered", [] { GR_SetTextureInterpolation(true); SetWorld(0, 0, 1, 1, 5); }, "10x16"},
        {"max", [] { GR_SetBlendMode(2); }, "10x23"},
        {"subtract", [] { GR_SetBlendMode(3); }, "10x23"},
        {"multiply", [] { GR_SetBlendFactors(9, 1); }, "10x23"},
        {"destination alpha", [] { GR_SetBlendFactors(7, 6); }, "10x23"},
        {"subtract equation", [] { g_RenderStateManager.SetRenderState(rs::BLENDOP, 2); }, "10x23"},
        {"minimum", [] { g_RenderStateManager.SetRenderState(rs::BLENDOP, 3); }, "10x23"},
        {"no blending", [] { g_RenderStateManager.SetRenderState(rs::BLENDENABLE, 0); }, "10x23"},
        {"depth writes", [] {
             g_RenderStateManager.SetRenderState(rs::ZTESTENABLE, 1);
             g_RenderStateManager.SetRenderState(rs::ZWRITEENABLE, 1);
         }, "10x23"},
        {"stencil", [] { g_RenderStateManager.SetRenderState(rs::STENCILENABLE, 1); }, "10x23"},
        {"fog", [] { g_RenderStateManager.SetRenderState(rs::FOGENABLE, 1); }, "10x23"},
        {"mipmaps", [] { g_RenderStateManager.SetSamplerState(0, rs::MIPENABLE, 1); }, "10x23"},
    };
    for (const Case& c : cases) EXPECT_EQ(quadSize(c.state), c.size) << c.name;
}

}  // namespace
