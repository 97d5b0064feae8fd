// Fonts added from font files: metrics and measures against figures taken
// independently from FreeType, and the files that must be refused.
//
// The expected figures were computed once with Debian's python3-freetype
// (freetype-py) on fonts-dejavu-core 2.37's DejaVuSans.ttf:
//   face.set_char_size(0, 12 * 64, 96, 96); select_charmap(FT_ENCODING_UNICODE)
//   advance of c = (load_char(c).advance.x + 63) >> 6
//   line height = (face.size.height + 63) >> 6
//   kerning (c2, c) = (get_kerning(c2, c, FT_KERNING_DEFAULT).x + 63) >> 6
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "Files/Base/Console.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Font/FontQX.h"
#include "Files/Font/FontTable.h"
#include "Files/Font/GlyphCache.h"
#include "Files/Font/Text.h"
#include "Files/Sprite/Sprite.h"
#include "FontFiles.h"
#include "tests/support/CaptureConsole.h"

namespace {

class FreeTypeFont : public ::testing::Test {
protected:
    void SetUp() override {
        files.SetUp();
        Font_Init();
        capture.emplace(&log);
    }
    void TearDown() override {
        capture.reset();
        GR_Text_SetFont(-1);
        GR_Text_SetSelectedFont(nullptr);
        Font_Free();
        files.TearDown();
    }

    // Adds a font; without a started back end the glyph cache has no texture,
    // which is reported and does not stop the font from loading.
    int32_t Add(const char* file, float size, int first = 32, int last = 127) {
        ErrorProbe probe;
        return Font_Add(file, size, false, false, first, last);
    }

    FontFiles files;
    std::string log;
    std::optional<RunnerConsoleCapture> capture;
};

TEST_F(FreeTypeFont, MeasuresMatchFreeTypesOwnFigures) {
    const int32_t index = Add("DejaVuSans.ttf", 12);
    ASSERT_GE(index, 0) << log;
    CFontQX* font = Font_Get(index);
    EXPECT_EQ(font->lineHeight, 19);
    EXPECT_STREQ(Font_GetName(index), "__newfont0");
    EXPECT_STREQ(font->GetName(), "DejaVuSans.ttf");
    EXPECT_TRUE(font->HasGlyphCache());
    GR_Text_SetFont(index);
    struct Case {
        const char* text;
        int width;
    } cases[] = {
        {"Hello", 40},
        {"AVATAR", 65},
        {"Wij", 24},
        {"The quick brown fox", 162},
        {" ", 5},
        {"To", 20},  // kerning (T, o) = -2 is not part of a width
    };
    for (const Case& c : cases) EXPECT_EQ(GR_Text_Width(c.text, -1), c.width) << c.text;
    EXPECT_EQ(GR_Text_Height("Hello\nWij", -1, -1), 38);
    // "The", "quick", "brown", "fox": each next word passes 60 pixels.
    EXPECT_EQ(GR_Text_Height("The quick brown fox", -1, 60), 4 * 19);
    EXPECT_EQ(GR_Text_Height("The quick brown fox", -1, 80), 2 * 19);

    // Pairs sit on the right-hand glyph, sorted by the left-hand character.
    const FontGlyph* o = font->GetGlyph('o', false);
    ASSERT_NE(o, nullptr);
    bool found = false;
    for (int i = 0; i < o->kerningCount; ++i) {
        found |= o->Kerning()[2 * i] == 'T' && o->Kerning()[2 * i + 1] == -2;
        if (i > 0) {
            EXPECT_LT(o->Kerning()[2 * i - 2], o->Kerning()[2 * i]);
        }
    }
    EXPECT_TRUE(found);
    const FontGlyph* a = font->GetGlyph('A', false);
    EXPECT_EQ(a->w, 11);
    EXPECT_EQ(a->h, 15);
    EXPECT_EQ(a->offset, 0);
    EXPECT_EQ(font->GetGlyph('T', false)->offset, -1);
    EXPECT_EQ(a->x, -1);  // not rasterised by measuring
}

TEST_F(FreeTypeFont, RangeLimitsKerningOnly) {
    const int32_t index = Add("DejaVuSans.ttf", 12, -5, 1000);
    ASSERT_GE(index, 0);
    CFontQX* font = Font_Get(index);
    EXPECT_EQ(font->GetFirst(), 0);
    EXPECT_EQ(font->GetLast(), 255);
    // A range without 'T' and 'o' leaves 'o' without its pair, but with its glyph.
    const int32_t narrow = Add("DejaVuSans.ttf", 12, 'A', 'Z');
    CFontQX* small = Font_Get(narrow);
    ASSERT_NE(small->GetGlyph('o', false), nullptr);
    EXPECT_EQ(small->GetGlyph('o', false)->kerningCount, 0);
    EXPECT_EQ(small->GetGlyph('V', false)->kerningCount, 3);  // after A, L and R, all in the range
    EXPECT_EQ(small->GetAdvance(0x0416), 17);  // Cyrillic Zhe, far outside the range
}

TEST_F(FreeTypeFont, FilesThatCannotBeUsedAreRefused) {
    struct Case {
        const char* file;
        const char* message;
    } cases[] = {
        {"missing.ttf", "FreeType :: unable to find font file missing.ttf\n"},
        {"notes.txt", ":: Unable to open font file notes.txt\n"},
        {"truncated.ttf", ":: Unable to open font file truncated.ttf\n"},
        {"", "FreeType :: unable to find font file \n"},
    };
    for (const Case& c : cases) {
        log.clear();
        EXPECT_EQ(Add(c.file, 12), -1) << c.file;
        EXPECT_NE(log.find(c.message), std::string::npos) << c.file << ": " << log;
    }
    EXPECT_EQ(Font_Count(), 0);
}

TEST(GlyphCacheSize, HalvesWhileTheCacheHoldsMoreThanFourCellsPerCharacter) {
    struct Case {
        int page, area, characters, side;
    } cases[] = {
        {1024, 400, 99, 256},
        {1024, 480, 200, 512},
        {1024, 782, 5919, 1024},
        {512, 400, 99, 256},
        {0, 400, 99, 256},          // an unusable page size takes 1024
        {-8, 400, 99, 256},
        {1 << 30, 400, 99, 256},   // kept to 16384 before halving
        {1024, 4000000, 1, 1024},  // never above the page size
    };
    for (const Case& c : cases)
        EXPECT_EQ(GlyphCache_ChooseSize(c.page, c.area, c.characters), c.side) << c.page << " " << c.area;
}

}  // namespace
