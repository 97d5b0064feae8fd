// FONT records of both layouts, written by the builder and read in place,
// and damaged records that must fail the load instead of being followed.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Files/Font/FontQX.h"
#include "Files/Font/FontTable.h"
#include "Files/Runner/GameFile.h"
#include "Files/Runner/GameFileChunks.h"
#include "Files/Runner/GameImage.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/TexturePageEntry.h"
#include "tests/support/GameFileBytes.h"

namespace {

// The tests turn font descriptions in text into a whole game image with BuildGame, load its FONT
// chunk and then query the font table by index or name. The image bytes stay in the fixture's
// vector while GameImage, GameImageSize and GameImageEnd describe the same buffer, so these are
// set before Font_Load runs. The last test patches single words of a built image first, and
// expects both a false result and the damage flag.
const char kFonts[] = R"(
[texture]
external = 256 256

[font fnt_current]
typeface = "Pixel Sans"
size = -14.0
bold = on
range = 32 127
charset = 3
antialias = 2
page = 0 16 32 64 64
scale = 2 1.5
ascender_offset = 3
ascender = 11
sdf_spread = 4
glyph = " " 0 0 0 0 4 0
glyph = "A" 0 0 5 8 6 0
glyph = "V" 6 0 5 10 6 1 kern "A" -1

[font none]

[font fnt_tall]
line_height = 0
glyph = "a" 0 0 5 7 6 0
glyph = "b" 0 0 5 9 6 0
)";

class FontChunk : public ::testing::Test {
protected:
    // The fonts go first, while the image they were read from still exists, and then the globals
    // that point into it. BytecodeVersion returns to 17 because the old layout test leaves it at
    // 16.
    void TearDown() override {
        Font_Free();
        GameImage = GameImageEnd = nullptr;
        GameImageSize = 0;
        GameFile_ClearDamage();
        BytecodeVersion = 17;
    }

    bool Load(const std::string& source, int version) {
        file = BuildGame(source);
        // The pointers are taken only after the assignment to file, which may move the buffer.
        GameImage = file.data();
        GameImageSize = static_cast<uint32_t>(file.size());
        GameImageEnd = GameImage + GameImageSize;
        BytecodeVersion = version;
        Font_Init();
        const size_t at = ChunkAt(file, "FONT");
        // A chunk starts with a four-byte name and a four-byte size, so the size is at + 4 and the
        // data at + 8. The base of the file goes along because offsets in the records count from
        // the start of the file.
        return Font_Load(file.data() + at + 8, FileU32(file, at + 4), file.data());
    }

    std::vector<uint8_t> file;
};

TEST_F(FontChunk, CurrentLayout) {
    ASSERT_TRUE(Load(kFonts, 17));
    ASSERT_EQ(Font_Count(), 3);
    EXPECT_STREQ(Font_GetName(0), "fnt_current");
    // The empty slot still counts, which is why fnt_tall has index 2.
    EXPECT_FALSE(Font_Exists(1));
    EXPECT_STREQ(Font_GetName(1), "<undefined>");
    EXPECT_EQ(Font_Find("fnt_tall"), 2);

    const CFontQX* f = Font_Get(0);
    EXPECT_STREQ(f->GetName(), "Pixel Sans");
    EXPECT_FLOAT_EQ(f->GetSize(), 14.0f);  // a negative size is stored as its absolute value
    EXPECT_TRUE(f->IsBold());
    EXPECT_FALSE(f->IsItalic());
    EXPECT_EQ(f->GetFirst(), 32);
    EXPECT_EQ(f->GetLast(), 127);
    EXPECT_EQ(f->charset, 3);
    EXPECT_EQ(f->antialias, 2);
    ASSERT_NE(f->pageEntry, nullptr);
    EXPECT_EQ(f->pageEntry->x, 16);
    EXPECT_EQ(f->textureWidth, 64);
    EXPECT_FLOAT_EQ(f->scaleX, 2.0f);
    EXPECT_FLOAT_EQ(f->scaleY, 1.5f);
    EXPECT_EQ(f->ascenderOffset, 3);
    EXPECT_EQ(f->ascender, 11);
    EXPECT_TRUE(f->IsSDF());
    EXPECT_EQ(f->GetSDFSpread(), 4);
    // No line height is given, so it comes from the tallest glyph: the heights are 0, 8 and 10.
    EXPECT_EQ(f->lineHeight, 10);
    ASSERT_EQ(f->glyphCount, 3);
    const FontGlyph* v = const_cast<CFontQX*>(f)->GetGlyph('V', false);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->offset, 1);
    ASSERT_EQ(v->kerningCount, 1);
    // Kerning is a flat list of pairs, the preceding character and then the adjustment, kept on
    // the right-hand glyph: V after A moves by -1.
    EXPECT_EQ(v->Kerning()[0], 'A');
    EXPECT_EQ(v->Kerning()[1], -1);
    // A record without an SDF spread keeps SDF off; line height 0 takes the tallest glyph.
    EXPECT_FALSE(Font_Get(2)->IsSDF());
    EXPECT_EQ(Font_Get(2)->lineHeight, 9);
    EXPECT_EQ(Font_Get(2)->pageEntry, nullptr);
}

TEST_F(FontChunk, OldLayout) {
    // The version in the header and the one passed to Load must agree, since Load sets
    // BytecodeVersion from its argument.
    const std::string source = "[header]\nbytecode_version = 16\n[font fnt_old]\nlayout = old\nsize = -14\n"
                               "glyph = \"a\" 0 0 5 7 6 0\nglyph = \"b\" 0 0 5 9 6 0\n";
    ASSERT_TRUE(Load(source, 16));
    const CFontQX* f = Font_Get(0);
    ASSERT_NE(f, nullptr);
    EXPECT_FLOAT_EQ(f->GetSize(), -14.0f);  // the integer size, sign kept
    EXPECT_EQ(f->ascenderOffset, 0);
    EXPECT_FALSE(f->IsSDF());
    EXPECT_EQ(f->lineHeight, 9);
    EXPECT_EQ(f->glyphCount, 2);
}

TEST_F(FontChunk, GlyphsOutOfOrderAreFoundAll) {
    // The characters are stored in descending order, where a search relying on ascending order
    // could miss one; the different advances show which glyph was found.
    ASSERT_TRUE(Load("[font f]\nglyph = \"b\" 0 0 5 9 7 0\nglyph = \"a\" 0 0 5 7 6 0\n", 17));
    CFontQX* f = Font_Get(0);
    EXPECT_EQ(f->GetAdvance('a'), 6);
    EXPECT_EQ(f->GetAdvance('b'), 7);
}

TEST_F(FontChunk, DamagedRecordsFailTheLoad) {
    // Offsets of the patched words: the chunk's first record, its glyph list.
    struct Case {
        const char* name;
        void (*damage)(std::vector<uint8_t>& file, size_t chunk, size_t record);
    } cases[] = {
        {"record outside the file", [](std::vector<uint8_t>& f, size_t chunk, size_t) { SetFileU32(f, chunk + 4, 0x7FFFFFF0); }},
        {"glyph count too large", [](std::vector<uint8_t>& f, size_t, size_t record) { SetFileU32(f, record + 56, 0x10000000); }},
        {"glyph outside the file", [](std::vector<uint8_t>& f, size_t, size_t record) { SetFileU32(f, record + 60, 0x7FFFFFF0); }},
        {"odd glyph offset", [](std::vector<uint8_t>& f, size_t, size_t record) { SetFileU32(f, record + 60, FileU32(f, record + 60) + 1); }},
        {"negative kerning count", [](std::vector<uint8_t>& f, size_t, size_t record) {
             // The glyph's own offset counts from the start of the file. Its kerning count is the
             // 16-bit value at + 14, and two 0xFF bytes make it -1.
             const size_t glyph = FileU32(f, record + 60);
             f[glyph + 14] = 0xFF, f[glyph + 15] = 0xFF;
         }},
        {"page entry outside the file", [](std::vector<uint8_t>& f, size_t, size_t record) { SetFileU32(f, record + 28, 0x7FFFFFF0); }},
        {"chunk count beyond the chunk", [](std::vector<uint8_t>& f, size_t chunk, size_t) { SetFileU32(f, chunk, 0x01000000); }},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh image, so damage never adds up. Load cannot be used here
        // because the patch falls between building and loading.
        std::vector<uint8_t> built = BuildGame("[font f]\nglyph = \"a\" 0 0 5 7 6 0\n");
        const size_t chunk = ChunkData(built, "FONT");
        const size_t record = FileU32(built, chunk + 4);
        c.damage(built, chunk, record);
        file = built;
        GameImage = file.data();
        GameImageSize = static_cast<uint32_t>(file.size());
        GameImageEnd = GameImage + GameImageSize;
        BytecodeVersion = 17;
        Font_Init();
        const size_t at = ChunkAt(file, "FONT");
        EXPECT_FALSE(Font_Load(file.data() + at + 8, FileU32(file, at + 4), file.data())) << c.name;
        EXPECT_TRUE(GameFile_IsDamaged()) << c.name;
        // Without this, the flag left by one case would satisfy the check of the next.
        GameFile_ClearDamage();
    }
}

}  // namespace
