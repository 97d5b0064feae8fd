// The paragraph layout of text layer elements: wrapping by words, spaces
// compacted, justification, alignment inside the frame, line and paragraph
// spacing.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Files/Font/FontQX.h"
#include "Files/Font/Text.h"
#include "TestFonts.h"

namespace {

struct LaidOut {
    std::string text;
    float x, y, justify, width;
    bool paragraphEnd;
    int words;
    bool operator==(const LaidOut&) const = default;
};

std::ostream& operator<<(std::ostream& out, const LaidOut& l) {
    return out << "{\"" << l.text << "\" x " << l.x << " y " << l.y << " justify " << l.justify << " width " << l.width
               << (l.paragraphEnd ? " end" : "") << " words " << l.words << "}";
}

class TextItemLayout : public ::testing::Test {
protected:
    void SetUp() override {
        font = MakeMonospaced(10, 15);
        GR_Text_SetSelectedFont(font);
    }
    void TearDown() override {
        GR_Text_SetSelectedFont(nullptr);
        delete font;
    }
    std::vector<LaidOut> Layout(const char* text, float w, float h, int alignment, bool wrap, float ls = 0,
                                float ps = 0) {
        TStringList list;
        GR_Text_LayoutTextItem(text, &list, w, h, alignment, wrap, 0, ls, ps, &width, &height);
        std::vector<LaidOut> out;
        for (int i = 0; i < list.count; ++i) {
            const TStringList::Line& l = list.lines[i];
            std::string s;
            for (const uint32_t* p = l.text; *p != 0; ++p) s += static_cast<char>(*p);
            out.push_back({s, l.xOffset, l.y, l.justifySpacing, l.width, l.paragraphEnd, l.wordCount});
        }
        return out;
    }
    CFontQX* font = nullptr;
    float width = -1, height = -1;
};

TEST_F(TextItemLayout, JustifiedWrappedParagraphs) {
    // 55 wide: "aa bb" (50) fills the first line; the paragraph's last line is not justified.
    const auto lines = Layout("aa bb cc dd\nee ff", 55, 100, 3, true);
    const std::vector<LaidOut> expected = {
        {"aa bb", 0, 0, 5, 50, false, 2},
        {"cc dd", 0, 15, 0, 50, true, 2},
        {"ee ff", 0, 30, 0, 50, true, 2},
    };
    EXPECT_EQ(lines, expected);
    EXPECT_FLOAT_EQ(width, 50);
    EXPECT_FLOAT_EQ(height, 45);
}

TEST_F(TextItemLayout, SpacesAndLongWords) {
    // Three spaces between words become one.
    EXPECT_EQ(Layout("aa   bb", 100, 100, 0, true), (std::vector<LaidOut>{{"aa bb", 0, 0, 0, 50, true, 2}}));
    // A word wider than the frame gets a line of its own.
    const std::vector<LaidOut> expected = {
        {"a", 0, 0, 0, 10, false, 1},
        {"bbbbbbbb", 0, 15, 0, 80, false, 1},
        {"c", 0, 30, 0, 10, true, 1},
    };
    EXPECT_EQ(Layout("a bbbbbbbb c", 50, 100, 0, true), expected);
    // Leading spaces of a paragraph are skipped; a paragraph of spaces makes no line.
    EXPECT_EQ(Layout("  aa\n   \nbb", 100, 100, 0, true),
              (std::vector<LaidOut>{{"aa", 0, 0, 0, 20, true, 1}, {"bb", 0, 30, 0, 20, true, 1}}));
}

TEST_F(TextItemLayout, SpacingAndAlignment) {
    // Without wrapping: one line per paragraph, only the last one a paragraph end.
    const auto lines = Layout("aa\n\nbbbb", 100, 100, 1, false, 2, 5);
    const std::vector<LaidOut> expected = {
        {"aa", 10, 0, 0, 20, false, 0},
        {"", 20, 17, 0, 0, false, 0},
        {"bbbb", 0, 34, 0, 40, true, 0},
    };
    EXPECT_EQ(lines, expected);  // centred in the widest line (40)
    EXPECT_FLOAT_EQ(height, 49);  // 56 - line spacing - paragraph spacing
    // Wrapped, right and bottom aligned in a 100 x 100 frame.
    EXPECT_EQ(Layout("aa", 100, 100, 2 | 2 << 8, true), (std::vector<LaidOut>{{"aa", 80, 85, 0, 20, true, 1}}));
    // Middle: half the free height.
    EXPECT_EQ(Layout("aa", 100, 100, 1 << 8, true), (std::vector<LaidOut>{{"aa", 0, 42.5f, 0, 20, true, 1}}));
    EXPECT_TRUE(Layout("", 100, 100, 0, true).empty());
}

}  // namespace
