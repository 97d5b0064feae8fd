// The font built-ins: testing fonts and reading their properties, adding
// fonts from font files and sprites, replacing and deleting them, and the
// SDF and effect switches of a font.
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/StructInit.h"
#include "Files/Font/FontQX.h"
#include "Files/Font/FontTable.h"
#include "Files/Graphics/GR_Texture.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/Sprite/TexturePageEntry.h"
#include "Files/Support/Support_UTF8.h"

namespace {

// The three reporting modes of the font argument.
int32_t FontSilent(RValue* args, int index) {
    // The three readers differ only in the two closing flags of Arg_GetRefBounded. font_exists
    // uses this one, because asking about a missing font is an ordinary question and not a mistake
    // in the script. The bound is Font_Count() at the moment of the call, so fonts added later are
    // accepted without further work.
    return Arg_GetRefBounded(args, index, REFKIND_FONT, Font_Count(), nullptr, true, true);
}
int32_t FontTypeOnly(RValue* args, int index) {
    return Arg_GetRefBounded(args, index, REFKIND_FONT, Font_Count(), nullptr, true, false);
}
int32_t FontRange(RValue* args, int index) {
    return Arg_GetRefBounded(args, index, REFKIND_FONT, Font_Count(), nullptr, false, false);
}

// The index from the silent reader goes straight to Font_Exists, which alone decides the answer,
// so this is the one font test that a script can make with an arbitrary value.
void F_FontExists(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, Font_Exists(FontSilent(args, 0)) ? 1 : 0);
}
void F_FontGetName(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitString(&result, Font_GetName(FontTypeOnly(args, 0)));
}
// The result is always a string: a missing font and a font without a name both give "", so a
// script can't tell the two apart here.
void F_FontGetFontName(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const CFontQX* font = Font_Get(FontRange(args, 0));
    RValue_InitString(&result, font != nullptr && font->GetName() != nullptr ? font->GetName() : "");
}
// The property getters from here to F_FontGetLast share one pattern. FontRange reads the argument,
// Font_Get may answer null, and null gives a fixed fallback in place of a dereference: 0 for the
// size and the two style flags, -1 for the first and last character.
void F_FontGetSize(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const CFontQX* font = Font_Get(FontRange(args, 0));
    RValue_InitReal(&result, font != nullptr ? font->GetSize() : 0);
}
void F_FontGetBold(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const CFontQX* font = Font_Get(FontRange(args, 0));
    RValue_InitReal(&result, font != nullptr && font->IsBold() ? 1 : 0);
}
void F_FontGetItalic(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const CFontQX* font = Font_Get(FontRange(args, 0));
    RValue_InitReal(&result, font != nullptr && font->IsItalic() ? 1 : 0);
}
// The fallback is -1 and not 0, so that a missing font doesn't look like a font whose range starts
// at character 0.
void F_FontGetFirst(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const CFontQX* font = Font_Get(FontRange(args, 0));
    RValue_InitReal(&result, font != nullptr ? font->GetFirst() : -1);
}
void F_FontGetLast(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const CFontQX* font = Font_Get(FontRange(args, 0));
    RValue_InitReal(&result, font != nullptr ? font->GetLast() : -1);
}
// Writes the shared flag Font_AddAntialias, which F_FontAddGetEnableAA reads back. The flag
// belongs to no single font, and the built-in leaves its result untouched.
void F_FontAddEnableAA(RValue&, CInstance*, CInstance*, int, RValue* args) { Font_AddAntialias = Arg_GetBool(args, 0); }
void F_FontAddGetEnableAA(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitReal(&result, Font_AddAntialias ? 1 : 0);
}

void F_FontAdd(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const char* file = Arg_GetString(args, 0);
    const float size = Arg_GetFloat(args, 1);
    const bool bold = Arg_GetBool(args, 2);
    const bool italic = Arg_GetBool(args, 3);
    const int32_t first = Arg_GetInt32(args, 4);
    const int32_t last = Arg_GetInt32(args, 5);
    // The index goes out typed as a font reference and not as a plain number, which is the form
    // the readers at the top check against REFKIND_FONT.
    RValue_InitRef(&result, REFKIND_FONT, Font_Add(file, size, bold, italic, first, last));
}

void F_FontAddSprite(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const int32_t sprite = Arg_GetInt32(args, 0);
    // The sprite is tested before the other arguments are read, so a bad sprite gives one message
    // and no font. The result isn't written on that path.
    if (!Sprite_Exists(sprite)) {
        RuntimeError_Report("Trying to create font from non-existing sprite.");
        return;
    }
    const int32_t first = Arg_GetInt32(args, 1);
    const bool proportional = Arg_GetBool(args, 2);
    const int32_t separation = Arg_GetInt32(args, 3);
    RValue_InitRef(&result, REFKIND_FONT, Font_AddSprite(sprite, first, proportional, separation));
}

// Differs from F_FontAddSprite in its second argument alone: a string that maps frames to
// characters replaces the number of the first character. The sprite test comes first here too.
void F_FontAddSpriteExt(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const int32_t sprite = Arg_GetInt32(args, 0);
    if (!Sprite_Exists(sprite)) {
        RuntimeError_Report("Trying to create font from non-existing sprite.");
        return;
    }
    const char* map = Arg_GetString(args, 1);
    const bool proportional = Arg_GetBool(args, 2);
    const int32_t separation = Arg_GetInt32(args, 3);
    RValue_InitRef(&result, REFKIND_FONT, Font_AddSpriteExt(sprite, map, proportional, separation));
}

// The checks both replacing built-ins make before reading the rest.
bool CanReplace(RValue& result, int32_t font, int32_t sprite) {
    // The result is set to 0 before any test, so both refusals answer 0 and the callers can simply
    // return. A caller that passes the checks must write its own result afterwards.
    RValue_InitReal(&result, 0);
    if (!Font_Exists(font)) {
        RuntimeError_Report("Trying to replace non-existing font.");
        return false;
    }
    // The font is tested before the sprite, so when both are missing only the font is reported.
    if (!Sprite_Exists(sprite)) {
        RuntimeError_Report("Trying to replace font from non-existing sprite.");
        return false;
    }
    return true;
}

// Answers 1 when Font_ReplaceSprite succeeds and 0 otherwise. The 0 of a refused call comes from
// CanReplace, which is why nothing is written before the early return. Unlike the adding built-ins
// it returns a flag, because the font keeps the index the script already has.
void F_FontReplaceSprite(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const int32_t font = FontRange(args, 0);
    const int32_t sprite = Arg_GetInt32(args, 1);
    if (!CanReplace(result, font, sprite)) return;
    const int32_t first = Arg_GetInt32(args, 2);
    const bool proportional = Arg_GetBool(args, 3);
    const int32_t separation = Arg_GetInt32(args, 4);
    RValue_InitReal(&result, Font_ReplaceSprite(font, sprite, first, proportional, separation) ? 1 : 0);
}

void F_FontReplaceSpriteExt(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const int32_t font = FontRange(args, 0);
    const int32_t sprite = Arg_GetInt32(args, 1);
    if (!CanReplace(result, font, sprite)) return;
    const char* map = Arg_GetString(args, 2);
    const bool proportional = Arg_GetBool(args, 3);
    const int32_t separation = Arg_GetInt32(args, 4);
    RValue_InitReal(&result, Font_ReplaceSpriteExt(font, sprite, map, proportional, separation) ? 1 : 0);
}

// Both a missing font and a failed Font_Delete answer 0, but only the missing one is reported. The
// existence test must stay in front, so that Font_Delete is called for existing fonts only.
void F_FontDelete(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const int32_t font = FontRange(args, 0);
    if (!Font_Exists(font)) {
        RuntimeError_Report("Trying to delete non-existing font.");
        RValue_InitReal(&result, 0);
        return;
    }
    RValue_InitReal(&result, Font_Delete(font) ? 1 : 0);
}

// The font of the SDF built-ins, reported by name when missing.
CFontQX* FontOrReport(RValue* args, const char* builtin) {
    CFontQX* font = Font_Get(FontRange(args, 0));
    // Reporting doesn't end the built-in: control comes back here and null is returned, so each
    // caller has to test the pointer before using it. The name is passed in so that the message
    // shows the built-in the script called.
    if (font == nullptr) RuntimeError_Report("%s() - font not found", builtin);
    return font;
}

void F_FontEnableSDF(RValue&, CInstance*, CInstance*, int, RValue* args) {
    CFontQX* font = FontOrReport(args, "font_enable_sdf");
    if (font == nullptr) return;
    // The mode can be switched only on a font with a glyph cache. The test comes before the second
    // argument is read, so a refused call changes nothing on the font.
    if (!font->HasGlyphCache()) {
        RuntimeError_Report("font_enable_sdf() - SDF rendering mode can only be dynamically enabled\\disabled for "
                            "freetype fonts added using font_add()");
        return;
    }
    font->SetSDF(Arg_GetBool(args, 1));
}

// Reading the mode needs no glyph cache, unlike changing it, so this works for every font that
// exists. A missing font is reported and the result stays as it was.
void F_FontGetSDFEnabled(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const CFontQX* font = FontOrReport(args, "font_get_sdf_enabled");
    if (font != nullptr) RValue_InitReal(&result, font->IsSDF() ? 1 : 0);
}

void F_FontSDFSpread(RValue&, CInstance*, CInstance*, int, RValue* args) {
    CFontQX* font = FontOrReport(args, "font_sdf_spread");
    if (font == nullptr) return;
    if (!font->HasGlyphCache()) {
        RuntimeError_Report("font_sdf_spread() - SDF spread value can only be changed for freetype fonts added using "
                            "font_add()");
        return;
    }
    const int32_t spread = Arg_GetInt32(args, 1);
    // Both ends are allowed: 2 and 32 pass, 1 and 33 are refused. A refused value is written to
    // the console and not raised as a runtime error, and the font keeps its former spread. The
    // limits appear again as arguments of the message, so change them in both places.
    if (spread < 2 || spread > 32) {
        g_RunnerConsole->Output("font_sdf_spread() - specified spread value %d out of range (must be between %d and %d)\n",
                                spread, 2, 32);
        return;
    }
    font->SetSDFSpread(spread);
}

void F_FontGetSDFSpread(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const CFontQX* font = FontOrReport(args, "font_get_sdf_spread");
    if (font != nullptr) RValue_InitReal(&result, font->GetSDFSpread());
}

void F_FontEnableEffects(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // Reads the font as a plain integer, not through FontRange, and relies on Font_Get answering
    // null for an index it doesn't know.
    CFontQX* font = Font_Get(Arg_GetInt32(args, 0));
    if (font == nullptr) {
        RuntimeError_Report("font_enable_effects() - font not found");
        return;
    }
    font->effects.effectsEnabled = Arg_GetBool(args, 1);
    // The parameter struct is optional. The switch above is set in either case, so a call with two
    // arguments turns the effects on or off and leaves their parameters alone. A third argument
    // that isn't an object is ignored.
    if (argc >= 3 && RValue_IsObject(&args[2])) font->SetEffects(args[2].obj);
}

// One glyph's struct: its metrics on the page, or for a sprite font only the frame.
void GlyphInfo(const CFontQX* font, const FontGlyph* g, int pageX, int pageY, RValue* out) {
    Struct_NewPlain(out);
    // The struct is rooted before its first member is added, because until the caller stores it,
    // it is reachable only through a local value.
    GCTempRoot root(out->obj);
    ZZObjectBase* s = out->obj;
    if (font->spriteIndex >= 0) {
        s->AddReal("char", g->w);
        return;
    }
    s->AddReal("char", g->character);
    // Glyph positions are kept relative to the font's own image, so the place of that image on its
    // texture page is added. A glyph at (5, 7) of a font placed at (100, 200) is given as (105,
    // 207).
    s->AddReal("x", g->x + pageX);
    s->AddReal("y", g->y + pageY);
    s->AddReal("w", g->w);
    s->AddReal("h", g->h);
    s->AddReal("shift", g->shift);
    s->AddReal("offset", g->offset);
    // Without kerning pairs the struct has no "kerning" member at all, not an empty array, so a
    // script has to test for it.
    if (g->kerningCount <= 0) return;
    RValue pairs;
    RValue_NewArray(&pairs);
    // Each pair takes two numbers, so the array gets 2 * kerningCount slots. Filling runs from the
    // last slot down: with 3 pairs the first write goes to slot 5, which makes the array need its
    // full length at once, and the last goes to slot 0.
    for (int i = 2 * g->kerningCount - 1; i >= 0; --i) {
        RValue v;
        RValue_InitReal(&v, g->Kerning()[i]);
        Array_WriteSlot(&pairs, &v, nullptr, i);
    }
    s->AddValue("kerning", &pairs);
    RValue_Free(&pairs);
}

void F_FontGetInfo(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const CFontQX* font = Font_Get(FontRange(args, 0));
    if (font == nullptr) return;
    RValue info;
    Struct_NewPlain(&info);
    GCTempRoot root(info.obj);
    ZZObjectBase* s = info.obj;
    s->AddReal("ascenderOffset", font->ascenderOffset);
    s->AddReal("ascender", font->ascender);
    s->AddReal("size", font->size);
    s->AddReal("spriteIndex", font->spriteIndex);
    // A font on a texture page answers with the page's texture. Only a font without a page entry
    // uses its own texture field.
    s->AddReal("texture", font->pageEntry != nullptr ? font->pageEntry->textureId : font->texture);
    s->AddString("name", font->name != nullptr ? font->name : "");
    s->AddBool("bold", font->bold);
    s->AddBool("italic", font->italic);
    s->AddBool("freetype", font->HasGlyphCache());
    s->AddReal("sdfSpread", font->sdfSpread);
    s->AddBool("sdfEnabled", font->sdfEnabled);
    s->AddBool("effectsEnabled", font->effects.effectsEnabled);
    RValue effects;
    font->GetEffectsInfo(&effects);
    s->AddValue("effectParams", &effects);
    RValue_Free(&effects);
    // Without a page entry the offsets are 0, so GlyphInfo then gives positions within the font's
    // own image.
    const int pageX = font->pageEntry != nullptr ? font->pageEntry->x : 0;
    const int pageY = font->pageEntry != nullptr ? font->pageEntry->y : 0;
    RValue glyphs;
    Struct_NewPlain(&glyphs);
    GCTempRoot glyphsRoot(glyphs.obj);
    for (int i = 0; i < font->glyphCount; ++i) {
        RValue glyph;
        GlyphInfo(font, font->glyphs[i], pageX, pageY, &glyph);
        // The members of "glyphs" are named by the character itself in UTF-8. An encoded character
        // takes at most 4 bytes, so with the buffer zeroed first the key always ends in a zero
        // byte.
        char key[8] = {};
        UTF8_EncodeToBuffer(key, font->glyphs[i]->character);
        glyphs.obj->AddValue(key, &glyph);
        RValue_Free(&glyph);
    }
    s->AddValue("glyphs", &glyphs);
    RValue_Free(&glyphs);
    // Unlike effects and glyphs, info isn't freed after use, because the result holds the struct
    // from here on. Freeing it would take the struct away from the script.
    result = info;
}

// The font of the texture built-ins, reported when missing.
CFontQX* FontWithTexture(RValue* args) {
    CFontQX* font = Font_Get(FontRange(args, 0));
    if (font == nullptr) RuntimeError_Report("trying to get texture from non-existing font");
    return font;
}

void F_FontGetTexture(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const CFontQX* font = FontWithTexture(args);
    // The texture index is widened to pointer size and handed out as a pointer value. It is a
    // handle to pass on to other built-ins and never an address to read from.
    if (font != nullptr) RValue_InitPtr(&result, reinterpret_cast<void*>(static_cast<intptr_t>(font->GetTexture())));
}

// The font's page region as [left, top, right, bottom]; [0, 0, 1, 1] when
// its image is a texture of its own.
void F_FontGetUVs(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const CFontQX* font = FontWithTexture(args);
    if (font == nullptr) return;
    double uvs[4] = {0, 0, 1, 1};
    const TPE* e = font->pageEntry;
    // The defaults above stay in place when the font has no page entry, and also when the page's
    // texture can't be found.
    const TexturePage* page = e != nullptr ? GR_Texture_Get(e->textureId, false, false, false, true) : nullptr;
    if (page != nullptr) {
        // Single precision, as the texture coordinates of a draw are.
        uvs[0] = static_cast<float>(e->x) * page->invTextureWidth;
        // The inverse sizes turn pixels into fractions of the page. On a page 256 high, a region
        // with y 64 and height 128 gives top 0.25 and bottom 0.75.
        uvs[1] = static_cast<float>(e->y) * page->invTextureHeight;
        uvs[2] = static_cast<float>(e->x + e->width) * page->invTextureWidth;
        uvs[3] = static_cast<float>(e->y + e->height) * page->invTextureHeight;
    }
    CreateRealArray(&result, 4, uvs);
}

// Renders one glyph into the font's cache; its position on the page.
void F_FontCacheGlyph(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    CFontQX* font = FontWithTexture(args);
    if (font == nullptr) return;
    const FontGlyph* g = font->GetGlyph(Arg_GetInt32(args, 1), true);
    // When GetGlyph has nothing for the character, the result isn't written. A script therefore
    // gets a struct only for a glyph that has a position.
    if (g == nullptr) return;
    const int pageX = font->pageEntry != nullptr ? font->pageEntry->x : 0;
    const int pageY = font->pageEntry != nullptr ? font->pageEntry->y : 0;
    Struct_NewPlain(&result);
    GCTempRoot root(result.obj);
    result.obj->AddReal("x", g->x + pageX);
    result.obj->AddReal("y", g->y + pageY);
}

// The number is the count of arguments a handler reads: font_add reads args[0] to args[5], hence
// 6. The handlers in this table don't look at argc themselves, so keep the number in step with the
// highest index they use.
constexpr BuiltinTableEntry kFontBuiltins[] = {
    {"font_exists", F_FontExists, 1},
    {"font_get_name", F_FontGetName, 1},
    {"font_get_fontname", F_FontGetFontName, 1},
    {"font_get_size", F_FontGetSize, 1},
    {"font_get_bold", F_FontGetBold, 1},
    {"font_get_italic", F_FontGetItalic, 1},
    {"font_get_first", F_FontGetFirst, 1},
    {"font_get_last", F_FontGetLast, 1},
    {"font_add_enable_aa", F_FontAddEnableAA, 1},
    {"font_add_get_enable_aa", F_FontAddGetEnableAA, 0},
    {"font_add", F_FontAdd, 6},
    {"font_add_sprite", F_FontAddSprite, 4},
    {"font_add_sprite_ext", F_FontAddSpriteExt, 4},
    {"font_replace_sprite", F_FontReplaceSprite, 5},
    {"font_replace_sprite_ext", F_FontReplaceSpriteExt, 5},
    {"font_delete", F_FontDelete, 1},
};

// Registered with the graphics built-ins.
constexpr BuiltinTableEntry kFontGraphicsBuiltins[] = {
    {"font_get_info", F_FontGetInfo, 1},
    {"font_enable_sdf", F_FontEnableSDF, 2},
    {"font_get_sdf_enabled", F_FontGetSDFEnabled, 1},
    {"font_sdf_spread", F_FontSDFSpread, 2},
    {"font_get_sdf_spread", F_FontGetSDFSpread, 1},
    {"font_enable_effects", F_FontEnableEffects, 2},
    {"font_get_texture", F_FontGetTexture, 1},
    {"font_get_uvs", F_FontGetUVs, 2},
    {"font_cache_glyph", F_FontCacheGlyph, 2},
};

}  // namespace

// The two tables are registered by separate calls. Names in the second one, such as font_get_info,
// become known only once Font_RegisterGraphicsBuiltins has run.
void Font_RegisterBuiltins() { Builtin_RegisterTable(kFontBuiltins); }
void Font_RegisterGraphicsBuiltins() { Builtin_RegisterTable(kFontGraphicsBuiltins); }
