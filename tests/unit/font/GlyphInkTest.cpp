// Where a glyph is inked, found from its page's pixels: the inked texels
// grown by a texel, no further than the whole quad (the rectangle and its
// one-texel border), and "not known" wherever the border does not lie on
// the pixels given, so that the glyph keeps its whole quad; beside it the
// inked texels alone, which point sampling one texel a pixel reaches.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Files/Font/FontQX.h"
#include "TestFonts.h"

namespace {

std::string RectText(int x0, int y0, int x1, int y1) {
    if (x0 > x1) return "unknown";
    if (x0 == x1) return "blank";
    return std::to_string(x0) + "," + std::to_string(y0) + " " + std::to_string(x1) + "," + std::to_string(y1);
}
std::string InkText(const GlyphInk& k) { return RectText(k.x0, k.y0, k.x1, k.y1); }
std::string PointText(const GlyphInk& k) { return RectText(k.point.x0, k.point.y0, k.point.x1, k.point.y1); }

TEST(GlyphInk, InkedTexelsGrownByATexelInsideTheWholeQuad) {
    constexpr int kW = 20, kH = 16;
    struct Case {
        const char* name;
        int gx, gy, gw, gh;                    // the glyph rectangle on the page
        std::vector<std::pair<int, int>> ink;  // inked texels of the page
        uint32_t alpha;                        // their alpha
        const char* expected;
        const char* point;  // the inked texels alone
    } cases[] = {
        {"nothing inked", 2, 2, 6, 8, {}, 0xFF, "blank", "blank"},
        {"colour without alpha is blank", 2, 2, 6, 8, {{4, 4}}, 0x00, "blank", "blank"},
        {"one texel inside", 2, 2, 6, 8, {{4, 5}}, 0xFF, "1,2 4,5", "2,3 3,4"},
        {"faint ink counts", 2, 2, 6, 8, {{4, 5}}, 0x01, "1,2 4,5", "2,3 3,4"},
        {"the corners: no further than the border", 2, 2, 6, 8, {{2, 2}, {7, 9}}, 0xFF, "-1,-1 7,9", "0,0 6,8"},
        {"ink on the border only", 2, 2, 6, 8, {{1, 6}}, 0xFF, "-1,3 1,6", "-1,4 0,5"},
        {"ink past the border is not the glyph's", 2, 2, 6, 8, {{0, 6}, {9, 2}, {4, 11}}, 0xFF, "blank", "blank"},
        {"border off the page on the left", 0, 2, 6, 8, {{2, 4}}, 0xFF, "unknown", "unknown"},
        {"border off the page at the bottom", 2, 8, 6, 8, {{4, 9}}, 0xFF, "unknown", "unknown"},
        {"border on the last row", 2, 7, 6, 8, {{4, 15}}, 0xFF, "1,7 4,9", "2,8 3,9"},
        {"wider than the page", 2, 2, 40, 8, {{4, 4}}, 0xFF, "unknown", "unknown"},
        {"no area", 2, 2, -3, -3, {{4, 4}}, 0xFF, "unknown", "unknown"},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> page(kW * kH, 0x00FFFFFFu);
        for (auto [x, y] : c.ink) page[y * kW + x] = 0x00FFFFFFu | c.alpha << 24;
        CFontQX* font = MakeFont({{'A', 8, c.gw, c.gh}});
        font->glyphs[0]->x = static_cast<int16_t>(c.gx);
        font->glyphs[0]->y = static_cast<int16_t>(c.gy);
        font->FindInk(page.data(), kW, kH, 0, 0);
        ASSERT_NE(font->glyphInk, nullptr) << c.name;
        EXPECT_EQ(InkText(font->glyphInk[0]), c.expected) << c.name;
        EXPECT_EQ(PointText(font->glyphInk[0]), c.point) << c.name;
        delete font;
    }
}

TEST(GlyphInk, ThePagePositionMovesTheRectangles) {
    // The glyph at (1, 1) of a region that starts at (3, 2) of the pixels.
    std::vector<uint32_t> page(16 * 16, 0);
    page[5 * 16 + 6] = 0xFF000000u;  // (2, 2) of the glyph
    CFontQX* font = MakeFont({{'A', 8, 5, 5}});
    font->glyphs[0]->x = 1;
    font->glyphs[0]->y = 1;
    font->FindInk(page.data(), 16, 16, 3, 2);
    EXPECT_EQ(InkText(font->glyphInk[0]), "1,1 4,4");
    delete font;
}

}  // namespace
