// The font texture built-ins: the texture handle of a font, the texture
// coordinates of its page region, and a glyph rendered into the cache on
// request, for fonts on a texture page and FreeType fonts.
#include <vector>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RefKind.h"
#include "Files/Font/FontQX.h"
#include "Files/Font/FontTable.h"
#include "Files/Font/Text.h"
#include "Files/Graphics/GR_Texture.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/TexturePageEntry.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/unit/font/FontFiles.h"
#include "tests/unit/font/TestFonts.h"
#include "tests/unit/gl/GLTestContext.h"
#include "tests/unit/values/ValuesTestSupport.h"

using gltest::GLTest;

namespace {

// Builds two fonts, one with its glyphs on a hand-made 64 x 64 page and one rendered from a
// TrueType file, and compares what the font built-ins answer with the page entry and glyph records
// behind them. SetUp empties the built-in table before registering, because Call finds the
// functions by name. TearDown draws what is still batched before it frees the fonts and textures.
class FontQuery : public GLTest {
protected:
    void SetUp() override {
        files.SetUp();
        Font_Init();
        Builtin_FreeTable();
        Font_RegisterBuiltins();
        Font_RegisterGraphicsBuiltins();
        // A font whose glyph image lies at (16, 8), 32 x 16, on a 64 x 64 page.
        static const std::vector<uint32_t> white(64 * 64, 0xFFFFFFFFu);
        page = GR_Texture_CreateFromData(64, 64, white.data(), 64 * 64 * 4, 6, 0);
        entry = {16, 8, 32, 16, 0, 0, 32, 16, 32, 16, static_cast<int16_t>(page)};
        CFontQX* font = MakeFont({{' ', 4, 0, 0}, {'A', 6, 4, 6}});
        font->glyphs[1]->x = 5;
        font->glyphs[1]->y = 2;
        // The font keeps a pointer to the fixture's own entry, so entry has to outlive it:
        // Font_Free in TearDown runs before the members are destroyed.
        font->pageEntry = &entry;
        paged = Font_AddBuilt(font);
        freetype = Font_Add("DejaVuSans.ttf", 20, false, false, 32, 127);
        ASSERT_GE(freetype, 0);
    }
    void TearDown() override {
        Graphics::Flush();
        Builtin_FreeTable();
        GR_Text_Shutdown();
        Font_Free();
        GR_Texture_FreeAll();
        files.TearDown();
        GLTest::TearDown();
    }

    RValue Call(const char* name, std::vector<RValue> args) {
        return CallBuiltinNamed(name, static_cast<int>(args.size()), args.data());
    }
    // Anything but an array gives an empty vector, so a comparison fails without touching arr.
    // Elements are read as reals with no check of their kind.
    static std::vector<double> Numbers(const RValue& array) {
        std::vector<double> out;
        for (int i = 0; RValue_IsArray(&array) && i < array.arr->Length(); ++i) out.push_back(array.arr->items[i].real);
        return out;
    }
    // The caller must have checked that s holds an object. An absent member gives -999, which
    // matches none of the expected coordinates.
    static double Member(const RValue& s, const char* name) {
        RValue* v = s.obj->FindMember(name);
        return v != nullptr ? v->real : -999;
    }

    FontFiles files;
    int page = -1;
    TPE entry;
    int32_t paged = -1, freetype = -1;
    ErrorCapture errors;
};

TEST_F(FontQuery, TexturesAndPageRegions) {
    const RValue pagedTexture = Call("font_get_texture", {Ref(REFKIND_FONT, paged)});
    ASSERT_TRUE(RValue_IsPtr(&pagedTexture));
    EXPECT_EQ(pagedTexture.ptr, &entry);
    // Here the pointer value is the texture number itself, so it is cast back to an integer and
    // must not be dereferenced.
    const RValue ownTexture = Call("font_get_texture", {Ref(REFKIND_FONT, freetype)});
    EXPECT_EQ(reinterpret_cast<intptr_t>(ownTexture.ptr), Font_Get(freetype)->texture);

    // Left 16 / 64 = 0.25, top 8 / 64 = 0.125, right (16 + 32) / 64 = 0.75, bottom (8 + 16) / 64 =
    // 0.375.
    EXPECT_EQ(Numbers(Call("font_get_uvs", {Ref(REFKIND_FONT, paged), Real(0)})),
              (std::vector<double>{0.25, 0.125, 0.75, 0.375}));
    EXPECT_EQ(Numbers(Call("font_get_uvs", {Ref(REFKIND_FONT, freetype), Real(0)})),
              (std::vector<double>{0, 0, 1, 1}));
    EXPECT_FALSE(errors.Reported()) << errors.Text();

    Font_Delete(paged);
    for (const char* name : {"font_get_uvs", "font_get_texture", "font_cache_glyph"}) {
        errors.Reset();
        const RValue result = Call(name, {Ref(REFKIND_FONT, paged), Real(65)});
        EXPECT_TRUE(RValue_IsUndefined(&result)) << name;
        EXPECT_NE(errors.Text().find("trying to get texture from non-existing font"), std::string::npos) << name;
    }
}

TEST_F(FontQuery, CachingAGlyphGivesItsPlaceOnThePage) {
    // On a page: the glyph's rectangle plus the page position.
    const RValue onPage = Call("font_cache_glyph", {Ref(REFKIND_FONT, paged), Real('A')});
    ASSERT_TRUE(RValue_IsObject(&onPage));
    // 16 + 5 = 21 across and 8 + 2 = 10 down, from the entry and glyph set in SetUp.
    EXPECT_EQ(Member(onPage, "x"), 21);
    EXPECT_EQ(Member(onPage, "y"), 10);

    // FreeType: rendered into a cache cell now, no drawing needed.
    const FontGlyph* g = Font_Get(freetype)->GetGlyph('g', false);
    // An x of -1 means the glyph has no cache cell yet. The call below fills in this same record,
    // so g is read again afterwards.
    ASSERT_EQ(g->x, -1);
    const RValue cached = Call("font_cache_glyph", {Ref(REFKIND_FONT, freetype), Real('g')});
    ASSERT_TRUE(RValue_IsObject(&cached));
    EXPECT_NE(g->x, -1);
    EXPECT_EQ(Member(cached, "x"), g->x);
    EXPECT_EQ(Member(cached, "y"), g->y);
    // A character the font lacks answers with its U+25AF glyph, or nothing.
    const RValue missing = Call("font_cache_glyph", {Ref(REFKIND_FONT, paged), Real(0x4E00)});
    // The paged font holds just a space and 'A', so U+25AF is missing too; that gives undefined
    // without raising an error.
    EXPECT_TRUE(RValue_IsUndefined(&missing));
    EXPECT_FALSE(errors.Reported()) << errors.Text();
}

}  // namespace
