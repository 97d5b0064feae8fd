// Glyph lookup and widths of one font, the font table's additions and
// deletions, and fonts made from sprites.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Files/Font/FontQX.h"
#include "Files/Font/FontTable.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/Sprite/TexturePageEntry.h"
#include "Platform/MemoryManager.h"
#include "TestFonts.h"

namespace {

std::vector<uint32_t> U32(const char* text) {
    std::vector<uint32_t> out;
    for (const char* p = text; *p != 0; ++p) out.push_back(static_cast<unsigned char>(*p));
    out.push_back(0);
    return out;
}

TEST(FontGlyphs, MissingCharactersFallBackToTheBoxGlyph) {
    CFontQX* boxed = MakeFont({{'A', 7}, {'B', 8}, {FONT_MISSING_GLYPH, 6}});
    CFontQX* plain = MakeFont({{'A', 7}, {'B', 8}});
    struct Case {
        int codePoint;
        int boxedAdvance, plainAdvance;
    } cases[] = {
        {'A', 7, 7},
        {'C', 6, 0},
        {0x10041, 6, 0},  // above U+FFFF: its low 16 bits ('A') never match
        {FONT_MISSING_GLYPH, 6, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(boxed->GetAdvance(c.codePoint), c.boxedAdvance) << std::hex << c.codePoint;
        EXPECT_EQ(plain->GetAdvance(c.codePoint), c.plainAdvance) << std::hex << c.codePoint;
    }
    EXPECT_EQ(plain->GetGlyph('C', true), nullptr);
    delete boxed;
    delete plain;
}

TEST(FontGlyphs, LineWidths) {
    // V kerns against A; widths never include kerning.
    CFontQX* font = MakeFont({{'A', 7}, {'V', 8, 8, 12, {{'A', -3}}}});
    struct Case {
        const char* text;
        int spacing;
        int width;
    } cases[] = {{"AV", 2, 17}, {"AV", 0, 15}, {"", 5, 0}, {"A", 9, 7}, {"AVA", -1, 20}};
    for (const Case& c : cases) EXPECT_EQ(font->TextWidth(U32(c.text).data(), c.spacing), c.width) << c.text;
    EXPECT_EQ(font->TextWidth(nullptr, 0), 0);
    EXPECT_FLOAT_EQ(font->RangeWidth(U32("AVA").data(), 2, 1.5f), 16.5f);
    EXPECT_FLOAT_EQ(font->RangeWidth(U32("AVA").data(), 3, 1.5f), 25.0f);
    EXPECT_FLOAT_EQ(font->RangeWidth(U32("AV").data(), 5, 1.0f), 16.0f);  // stops at the terminator
    EXPECT_FLOAT_EQ(font->RangeWidth(U32("AV").data(), 0, 1.0f), 0.0f);
    delete font;

    // Scaled advances are truncated after every character.
    CFontQX* scaled = MakeFont({{'A', 7}}, 1.5f, 2.0f);
    EXPECT_EQ(scaled->TextWidth(U32("AAA").data(), 0), 30);  // 10, 20, 30 (10.5 truncated each time)
    EXPECT_EQ(scaled->LineHeight(), 24);
    delete scaled;
}

class FontTable : public ::testing::Test {
protected:
    void SetUp() override { Font_Init(); }
    void TearDown() override {
        Font_Free();
        Sprite_Init();
    }
};

TEST_F(FontTable, AdditionsDeletionsAndNames) {
    EXPECT_EQ(Font_Count(), 0);
    std::vector<int32_t> added;
    for (int i = 0; i < 6; ++i) added.push_back(Font_AddBuilt(MakeMonospaced(5)));
    EXPECT_EQ(added, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_STREQ(Font_GetName(3), "__newfont3");

    // A font that fails to build leaves the count as it was.
    CFontQX* broken = MakeMonospaced(5);
    broken->loaded = false;
    EXPECT_EQ(Font_AddBuilt(broken), -1);
    EXPECT_EQ(Font_Count(), 6);
    EXPECT_EQ(Font_AddSprite(99, 32, false, 0), -1);
    EXPECT_EQ(Font_Count(), 6);

    EXPECT_TRUE(Font_Delete(2));
    EXPECT_FALSE(Font_Delete(2));
    EXPECT_FALSE(Font_Delete(6));
    EXPECT_FALSE(Font_Delete(-1));
    EXPECT_EQ(Font_Count(), 6);
    EXPECT_EQ(Font_CountLoaded(), 5);
    EXPECT_FALSE(Font_Exists(2));
    EXPECT_EQ(Font_Get(2), nullptr);
    EXPECT_STREQ(Font_GetName(2), "<undefined>");
    EXPECT_STREQ(Font_GetName(-1), "<undefined>");
    EXPECT_EQ(Font_Find("__newfont4"), 4);
    EXPECT_EQ(Font_Find("__NEWFONT4"), -1);
    EXPECT_EQ(Font_Find("__newfont2"), -1);
    std::vector<int32_t> ids;
    Font_GetIds(&ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 1, 3, 4, 5}));
}

// A sprite of `frames` frames, each trimmed to `crop` pixels from `left`.
void AddSprite(int32_t slot, int frames, int width, int height, const std::vector<std::pair<int, int>>& trims) {
    auto* sprite = new CSprite();
    sprite->width = width;
    sprite->height = height;
    sprite->frameCount = frames;
    sprite->pageEntries = static_cast<TPE**>(MemoryManager::Alloc(sizeof(TPE*) * frames, __FILE__, __LINE__, true));
    static std::vector<TPE> entries(16);
    for (int i = 0; i < frames; ++i) {
        TPE& e = entries[static_cast<size_t>(slot * 4 + i)];
        e = TPE{};
        e.xOffset = static_cast<uint16_t>(trims[static_cast<size_t>(i)].first);
        e.cropWidth = static_cast<uint16_t>(trims[static_cast<size_t>(i)].second);
        sprite->pageEntries[i] = &e;
    }
    Sprite_SetSlot(slot, sprite, "spr_letters");
}

TEST_F(FontTable, SpriteFonts) {
    ASSERT_TRUE(Sprite_Resize(2));
    AddSprite(0, 2, 12, 16, {{2, 6}, {1, 9}});

    // Three letters on two frames: two glyphs and an appended space as wide
    // as the wider letter.
    const int32_t index = Font_AddSpriteExt(0, "xyz", true, 1);
    ASSERT_GE(index, 0);
    CFontQX* font = Font_Get(index);
    EXPECT_STREQ(font->GetName(), "spr_letters");
    EXPECT_EQ(font->spriteIndex, 0);
    ASSERT_EQ(font->glyphCount, 3);
    EXPECT_EQ(font->GetAdvance('x'), 7);   // 6 + 1
    EXPECT_EQ(font->GetGlyph('x', false)->offset, -2);
    EXPECT_EQ(font->GetAdvance('y'), 10);  // 9 + 1
    EXPECT_EQ(font->GetAdvance(' '), 10);
    EXPECT_EQ(font->GetGlyph('y', false)->w, 1);  // the frame index
    EXPECT_EQ(font->GetGlyph('z', false), nullptr);
    EXPECT_EQ(font->lineHeight, 16);
    EXPECT_EQ(font->GetFirst(), ' ');
    EXPECT_EQ(font->GetLast(), ' ' + 3);

    // A map with a space gets no extra glyph; fixed advances are width + separation.
    const int32_t spaced = Font_AddSpriteExt(0, " q", false, 2);
    ASSERT_GE(spaced, 0);
    EXPECT_EQ(Font_Get(spaced)->glyphCount, 2);
    EXPECT_EQ(Font_Get(spaced)->GetAdvance(' '), 14);
    EXPECT_EQ(Font_Get(spaced)->GetAdvance('q'), 14);

    // Consecutive characters from `first`, one per frame.
    const int32_t consecutive = Font_AddSprite(0, 'a', false, 0);
    ASSERT_GE(consecutive, 0);
    EXPECT_EQ(Font_Get(consecutive)->glyphCount, 3);
    EXPECT_EQ(Font_Get(consecutive)->GetAdvance('b'), 12);

    // An empty map makes a font of the space alone.
    const int32_t empty = Font_AddSpriteExt(0, "", false, 3);
    ASSERT_GE(empty, 0);
    EXPECT_EQ(Font_Get(empty)->glyphCount, 1);
    EXPECT_EQ(Font_Get(empty)->GetAdvance(' '), 15);

    // Replacement keeps the slot and its name; a missing sprite changes nothing.
    EXPECT_TRUE(Font_ReplaceSpriteExt(spaced, 0, "mn", false, 0));
    EXPECT_EQ(Font_Get(spaced)->GetAdvance('m'), 12);
    EXPECT_STREQ(Font_GetName(spaced), "__newfont1");
    EXPECT_FALSE(Font_ReplaceSpriteExt(spaced, 1, "mn", false, 0));
    EXPECT_EQ(Font_Get(spaced)->GetAdvance('m'), 12);
    EXPECT_FALSE(Font_ReplaceSprite(Font_Count(), 0, 'a', false, 0));
}

}  // namespace
