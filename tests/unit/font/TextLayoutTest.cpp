// Line splitting, word wrapping and the string measures, on fonts whose
// advances are known.
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Files/Base/Console.h"
#include "Files/Font/FontQX.h"
#include "Files/Font/FontTable.h"
#include "Files/Font/Text.h"
#include "Files/Sprite/Sprite.h"
#include "TestFonts.h"
#include "tests/support/CaptureConsole.h"

namespace {

std::string Utf8(const uint32_t* line) {
    std::string out;
    for (const uint32_t* p = line; *p != 0; ++p) out += *p < 0x80 ? static_cast<char>(*p) : '?';
    return out;
}

class TextLayout : public ::testing::Test {
protected:
    void SetUp() override {
        font = MakeMonospaced(10, 15);
        GR_Text_SetSelectedFont(font);
    }
    void TearDown() override {
        GR_Text_SetSelectedFont(nullptr);
        delete font;
    }

    std::vector<std::string> Split(const char* text, int wrap) {
        TStringList list;
        GR_Text_SplitLines(text, wrap, &list);
        std::vector<std::string> lines;
        for (int i = 0; i < list.count; ++i) lines.push_back(Utf8(list.lines[i].text));
        return lines;
    }

    CFontQX* font = nullptr;
};

using Lines = std::vector<std::string>;

TEST_F(TextLayout, LineBreaksWithoutWrapping) {
    struct Case {
        const char* text;
        Lines lines;
    } cases[] = {
        {"A\r\nB", {"A", "B"}},
        {"A\n\rB", {"A", "B"}},
        {"A\nB", {"A", "B"}},
        {"A\r\rB", {"A", "", "B"}},
        {"A\n\nB", {"A", "", "B"}},
        {"A\r\n\nB", {"A", "B"}},
        {"A\r\n\r\nB", {"A", "", "B"}},
        {"A\n", {"A"}},
        {"", {}},
        {"  spaced  ", {"  spaced  "}},
        {"\nB", {"", "B"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Split(c.text, -1), c.lines) << '"' << c.text << '"';
    // A width of exactly 10,000,000 means no wrapping too.
    EXPECT_EQ(Split("aaaa bbbb", 10000000), (Lines{"aaaa bbbb"}));
}

TEST_F(TextLayout, WordWrapping) {
    struct Case {
        const char* text;
        int width;
        Lines lines;
    } cases[] = {
        {"aaaa bbbb", 40, {"aaaa", "bbbb"}},
        {"aaaaaaaa", 40, {"aaaaaaaa"}},         // a word longer than the width overflows
        {"aaaaaaaa bb", 40, {"aaaaaaaa", "bb"}},
        {"aa bb cc", 55, {"aa bb", "cc"}},     // breaks at the last space before the overflow
        {"aa   bbbbbb", 50, {"aa", "bbbbbb"}},  // trailing spaces go, the break space is consumed
        {"  aa bb", 50, {"  aa", "bb"}},       // leading spaces stay
        {"aa\nbb cc", 100, {"aa", "bb cc"}},
        {"aa\r\nbb", 100, {"aa", "bb"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Split(c.text, c.width), c.lines) << '"' << c.text << "\" at " << c.width;
}

TEST_F(TextLayout, ACharacterWiderThanTheWrapWidthEndsTheSplitWithAMessage) {
    for (int width : {5, 0}) {
        std::string log;
        RunnerConsoleCapture capture(&log);
        const Lines lines = Split("ab\ncd", width);
        EXPECT_TRUE(lines.empty()) << width;
        EXPECT_NE(log.find("string \"ab\ncd\" with width " + std::to_string(width) + " - unable to fit\ncallstack - "),
                  std::string::npos)
            << log;
    }
    // Lines found before the character that does not fit remain.
    std::string log;
    RunnerConsoleCapture capture(&log);
    EXPECT_EQ(Split("\nab", 5), (Lines{""}));
}

TEST_F(TextLayout, WhitespaceSet) {
    for (uint32_t c : {0x0u, 0x9u, 0xDu, 0x20u, 0x85u, 0x1680u, 0x180Eu, 0x2000u, 0x2006u, 0x2008u, 0x200Du, 0x2028u,
                       0x2029u, 0x205Fu, 0x3000u})
        EXPECT_TRUE(GR_Text_IsWhitespace(c)) << std::hex << c;
    for (uint32_t c : {0x8u, 0xEu, 0xA0u, 0x2007u, 0x202Fu, 0x200Eu, 0x61u}) EXPECT_FALSE(GR_Text_IsWhitespace(c)) << std::hex << c;
}

class TextMeasure : public ::testing::Test {
protected:
    void SetUp() override {
        Font_Init();
        index = Font_AddBuilt(MakeMonospaced(10, 15));
        GR_Text_SetFont(index);
    }
    void TearDown() override {
        GR_Text_SetFont(-1);
        GR_Text_SetSelectedFont(nullptr);
        Font_Free();
    }
    int32_t index = -1;
};

TEST_F(TextMeasure, WidthsAndHeights) {
    struct Case {
        const char* text;
        int separation, wrap;
        int width, height;
    } cases[] = {
        {"", -1, -1, 0, 0},
        {"abc", -1, -1, 30, 15},
        {"ab\nabcd\nc", -1, -1, 40, 45},     // 3 lines at the font's line height
        {"ab\nabcd\nc", 20, -1, 40, 55},     // (n - 1) x separation + line height
        {"aaaa bbbb cc", -1, 40, 40, 45},
        {"aaaaaaaa", 20, 40, 80, 15},
        {"a\n", -1, -1, 10, 15},
        {"\xF0\x9F\x98\x80", -1, -1, 0, 15},  // no glyph and no U+25AF: no advance
        {"a\nb\nc", 2000000000, -1, 10, INT_MAX},  // held at the int limit, not wrapped
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GR_Text_Width(c.text, c.wrap), c.width) << '"' << c.text << '"';
        EXPECT_EQ(GR_Text_Height(c.text, c.separation, c.wrap), c.height) << '"' << c.text << '"';
    }
}

// A damaged record's scale takes the measures past the int range: they come
// out as the processor converts (the most negative int), never as undefined
// behaviour (the sanitizer build checks).
TEST_F(TextMeasure, ScalesBeyondTheIntRange) {
    CFontQX* font = Font_Get(index);
    ASSERT_NE(font, nullptr);
    font->scaleX = font->scaleY = 1e25f;
    EXPECT_EQ(font->LineHeight(), INT_MIN);
    EXPECT_EQ(GR_Text_Width("abc", -1), INT_MIN);
    EXPECT_EQ(GR_Text_Height("a\nb", -1, -1), INT_MIN);
}

TEST_F(TextMeasure, TextState) {
    EXPECT_EQ(GR_Text_GetFont(), index);
    GR_Text_SetFont(index + 1);
    EXPECT_EQ(GR_Text_GetFont(), -1);
    GR_Text_SetFont(index);
    ASSERT_TRUE(Font_Delete(index));
    EXPECT_EQ(GR_Text_GetFont(), index);
    // A deleted font selects the default font: 9 pixels a character, 21 to a line.
    EXPECT_EQ(GR_Text_Width("abc", -1), 27);
    EXPECT_EQ(GR_Text_Height("abc", -1, -1), 21);
    GR_Text_SetFont(index);
    EXPECT_EQ(GR_Text_GetFont(), -1);

    for (auto [value, stored] : {std::pair{0, 0}, {1, 1}, {2, 2}, {3, 0}, {7, 0}, {-1, 0}}) {
        GR_Text_SetHAlign(value);
        GR_Text_SetVAlign(value);
        EXPECT_EQ(GR_Text_GetHAlign(), stored) << value;
        EXPECT_EQ(GR_Text_GetVAlign(), stored) << value;
    }
    GR_Text_Reset();
    EXPECT_EQ(GR_Text_GetHAlign(), 0);
}

}  // namespace
