// The debug font's text: tabs stop at multiples of 64, bytes without a
// glyph draw nothing, every glyph's texture rectangle holds the whole of its
// picture in the font image, and an empty outlined text is 2 wide.
#include "Files/Debug/Debug.h"
#include "Files/Debug/DebugClassicDraw.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Support/Support_EmbeddedArt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct DrawnText {
    std::vector<SplashVertex> vertices;
    int travel = 0;
};

DrawnText Draw(const char* text, float x = 0, float y = 0, float scaleX = 1, float scaleY = 1) {
    DrawnText drawn;
    const int n = static_cast<int>(std::strlen(text));
    drawn.vertices.resize(static_cast<size_t>(6 * n));
    int written = 0;
    drawn.travel = DebugOverlay_TextVertices(0xFF00FF00u, text, n, x, y, scaleX, scaleY, drawn.vertices.data(), &written);
    drawn.vertices.resize(static_cast<size_t>(written));
    return drawn;
}

TEST(ClassicDraw, TabsStopAtMultiplesOf64) {
    const DrawnText drawn = Draw("a\tb");
    ASSERT_EQ(drawn.vertices.size(), 12u);
    EXPECT_FLOAT_EQ(drawn.vertices[0].x, 0.0f);
    EXPECT_FLOAT_EQ(drawn.vertices[6].x, 64.0f);  // b's top-left corner
    // From a pen already on a stop the tab stays; past it, it goes on.
    EXPECT_FLOAT_EQ(Draw("\tb", 64).vertices[0].x, 64.0f);
    EXPECT_FLOAT_EQ(Draw("\tb", 65).vertices[0].x, 128.0f);
}

TEST(ClassicDraw, BytesWithoutAGlyphDrawNothing) {
    struct Case {
        const char* text;
        size_t vertices;
    };
    const Case cases[] = {
        {"\xC3\xA9", 0},   // UTF-8 for e acute: bytes above 136
        {"\x89", 0},       // 137
        {"a\xFF" "b", 12},
        {" ", 0},          // the blank advances but draws nothing
        {"\x01\x02", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Draw(c.text).vertices.size(), c.vertices) << c.text;
    EXPECT_GT(Draw(" ").travel, 0);
}

TEST(ClassicDraw, QuadCornersColourAndOrder) {
    const DrawnText drawn = Draw("A", 10.7f, 20.9f, 2, 3);
    ASSERT_EQ(drawn.vertices.size(), 6u);
    EmbeddedGlyph glyph{};
    ASSERT_TRUE(EmbeddedArt_FontGlyph('A', &glyph));
    const float right = 10 + glyph.width * 2.0f, bottom = 20 + glyph.height * 3.0f;
    // top-left, top-right, bottom-right, bottom-right, bottom-left, top-left
    const float corners[6][2] = {{10, 20}, {right, 20}, {right, bottom}, {right, bottom}, {10, bottom}, {10, 20}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(drawn.vertices[i].x, corners[i][0]) << i;
        EXPECT_FLOAT_EQ(drawn.vertices[i].y, corners[i][1]) << i;
        EXPECT_FLOAT_EQ(drawn.vertices[i].z, 0.7f);
        EXPECT_EQ(drawn.vertices[i].colour, 0xFF00FF00u);
    }
    EXPECT_EQ(drawn.travel, glyph.width * 2);
    EXPECT_EQ(DebugOverlay_TextWidth("A\xC3" "A", 3), 2 * glyph.width);
    EXPECT_EQ(DebugOverlay_TextWidth("AAAA", 0), 0);
    EXPECT_EQ(DebugOverlay_TextWidth("AAAA", 2), 2 * glyph.width);
}

// Every lit pixel of the font image lies inside the texture rectangle of
// the character whose cell it is in.
TEST(ClassicDraw, GlyphRectanglesHoldTheirPictures) {
    std::vector<uint8_t> image(static_cast<size_t>(EMBEDDED_FONT_WIDTH) * EMBEDDED_FONT_HEIGHT * 4);
    EmbeddedArt_PaintFont(image.data());
    int lit = 0;
    for (int y = 0; y < EMBEDDED_FONT_HEIGHT; ++y) {
        for (int x = 0; x < EMBEDDED_FONT_WIDTH; ++x) {
            if (image[static_cast<size_t>(4 * (y * EMBEDDED_FONT_WIDTH + x) + 3)] == 0) continue;
            ++lit;
            const int code = (y / 16) * 16 + x / 16;
            EmbeddedGlyph glyph{};
            ASSERT_TRUE(EmbeddedArt_FontGlyph(code, &glyph)) << code;
            const DrawnText drawn = Draw(std::string(1, static_cast<char>(code)).c_str());
            ASSERT_EQ(drawn.vertices.size(), 6u) << code;
            const float u = (x + 0.5f) / 256.0f, v = (y + 0.5f) / 128.0f;
            EXPECT_TRUE(u > drawn.vertices[0].u && u < drawn.vertices[2].u && v > drawn.vertices[0].v &&
                        v < drawn.vertices[2].v)
                << "pixel " << x << "," << y << " of code " << code;
        }
    }
    EXPECT_GT(lit, 95 * 6);  // every printable character has a picture
    EXPECT_EQ(DebugOverlay_LineHeight(), 18.0f);
}

TEST(ClassicDraw, EmptyOutlinedTextIsTwoWide) { EXPECT_EQ(DebugOverlay_PrintOutlined(0xFF000000u, 0xFFFFFFFFu, 5, 5, "%s", ""), 2); }

}  // namespace
