// Glyph quads trimmed to their inked texels draw exactly the pixels of the
// whole quads: every case draws text twice into the window, once as the
// font knows its ink and once with the ink forgotten (whole quads), over a
// coloured background, and compares every pixel. Trimming only happens
// where a blank texel changes nothing; the blend modes that would show the
// whole quad's blank texels keep it whole.
#include <functional>
#include <string>
#include <vector>

#include "Files/Font/FontQX.h"
#include "Files/Font/FontTable.h"
#include "Files/Font/FontTexture.h"
#include "Files/Font/Text.h"
#include "Files/Graphics/GR_Texture.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/RenderStateManager.h"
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
    g_RenderStateManager.Reset();
    g_RenderStateManager.SetRenderState(rs::BLENDOP, 0);
    g_RenderStateManager.SetRenderState(rs::BLENDOPALPHA, 0);
    g_RenderStateManager.ForceFlushAll();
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
    }
    void TearDown() override {
        Graphics::Flush();
        GR_Text_Shutdown();
        Font_Free();
        GR_Texture_FreeAll();
        GLTest::TearDown();
    }
    // The window after `draw` over the background, with the font's ink as
    // found or forgotten.
    std::vector<uint32_t> Drawn(const std::function<void()>& draw, bool whole) {
        Graphics::Flush();
        GR_Draw_Clear(kBackground);
        CFontQX* font = GR_Text_SelectFont();
        GlyphInk* ink = font->glyphInk;
        if (whole) font->glyphInk = nullptr;
        draw();
        Graphics::Flush();
        font->glyphInk = ink;
        return WindowPixels();
    }
    int32_t ownPage = -1;
};

TEST_F(GlyphTrim, TrimmedGlyphsDrawTheWholeQuadsPixels) {
    struct Case {
        const char* name;
        bool defaultFont;
        std::function<void()> state;  // set before the draw
        std::function<void()> draw;
    };
    const auto none = [] {};
    const auto plain = [] { GR_Text_Draw(1, 2, "Hi, g|q!\n_~.'Wy", -1, -1); };
    const auto own = [] { GR_Text_Draw(3, 5, "ABBA\nBA", 12, -1); };
    const std::vector<Case> cases = {
        {"default font", true, none, plain},
        {"default font at a fraction of a pixel", true, none, [] { GR_Text_Draw(1.37f, 2.61f, "Hi, g|q!", -1, -1); }},
        {"coloured, half alpha", true, [] { Draw_Colour = 0xFF2080F0u; GR_SetDrawAlpha(0.5f); }, plain},
        {"scaled 2 x 1.5", true, none, [] { GR_Text_DrawTransformed(0, 0, "Ag;\nx|", -1, -1, 2, 1.5f, 0); }},
        {"scaled 1.3 x 0.7, filtered", true, [] { GR_SetTextureInterpolation(true); },
         [] { GR_Text_DrawTransformed(0.5f, 1, "Ag;x|\nQ_j", -1, -1, 1.3f, 0.7f, 0); }},
        {"mirrored, filtered", true, [] { GR_SetTextureInterpolation(true); },
         [] { GR_Text_DrawTransformed(60, 3, "Ag;x|", -1, -1, -1.25f, 1.25f, 0); }},
        {"rotated", true, none, [] { GR_Text_DrawTransformed(10, 40, "Ag;x|", -1, -1, 1, 1, 30); }},
        {"wrapped", true, none, [] { GR_Text_Draw(0, 0, "ab cd ef gh ij", 18, 40); }},
        {"gradient", true, none,
         [] { GR_Text_DrawColour(0, 4, "Gradient", -1, -1, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 1); }},
        {"additive", true, [] { GR_SetBlendMode(1); }, plain},
        {"max", true, [] { GR_SetBlendMode(2); }, plain},
        {"subtract", true, [] { GR_SetBlendMode(3); }, plain},
        {"multiply", true, [] { Draw_Colour = 0xFF2080F0u; GR_SetBlendFactors(9, 1); }, plain},
        {"clear", true, [] { GR_SetBlendFactors(1, 1); }, plain},
        {"no blending", true, [] { g_RenderStateManager.SetRenderState(rs::BLENDENABLE, 0); }, plain},
        {"own page", false, none, own},
        {"own page, filtered and scaled", false, [] { GR_SetTextureInterpolation(true); },
         [] { GR_Text_DrawTransformed(1.5f, 0.25f, "ABBA\nBA", 12, -1, 1.7f, 1.9f, 0); }},
        {"own page, max", false, [] { GR_SetBlendMode(2); }, own},
    };
    for (const Case& c : cases) {
        GR_Text_SetFont(c.defaultFont ? -1 : ownPage);
        std::vector<uint32_t> shown[2];
        for (bool whole : {false, true}) {
            Draw_Colour = 0xFFFFFFFFu;
            GR_SetDrawAlpha(1);
            ResetStates();
            c.state();
            shown[whole] = Drawn(c.draw, whole);
        }
        ResetStates();
        EXPECT_TRUE(shown[0] == shown[1]) << c.name << ": " << Differences(shown[0], shown[1]);
        EXPECT_TRUE(shown[1] != std::vector<uint32_t>(shown[1].size(), BackBufferPixel(63, 47))) << c.name << " drew nothing";
    }
    Draw_Colour = 0xFFFFFFFFu;
    GR_SetDrawAlpha(1);
}

TEST_F(GlyphTrim, QuadsAreTrimmedOnlyWhereBlankTexelsChangeNothing) {
    // The default font's H: 8 x 21 texels, its 14 inked rows starting 4
    // down, inked in its first and last columns. The whole quad grows the
    // rectangle by a texel on every side (10 x 23); trimmed, it keeps the
    // ink and a texel around it: 10 x 16.
    GR_Text_SetFont(-1);
    const auto quadSize = [&](const std::function<void()>& state) {
        ResetStates();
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
        {"normal", [] {}, "10x16"},
        {"additive", [] { GR_SetBlendMode(1); }, "10x16"},
        {"reverse subtract of source alpha", [] {
             g_RenderStateManager.SetRenderState(rs::BLENDOP, 1);
             g_RenderStateManager.SetRenderState(rs::BLENDOPALPHA, 1);
         }, "10x16"},
        {"depth test without writes", [] {
             g_RenderStateManager.SetRenderState(rs::ZTESTENABLE, 1);
             g_RenderStateManager.SetRenderState(rs::ZWRITEENABLE, 0);
         }, "10x16"},
        {"mipmaps left to the texture", [] { g_RenderStateManager.SetSamplerState(0, rs::MIPENABLE, 2); }, "10x16"},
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
