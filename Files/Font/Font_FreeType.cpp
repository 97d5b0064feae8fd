// Fonts added from TrueType or OpenType files: metrics from FreeType at load,
// glyph images rasterised into the glyph cache when first drawn.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <algorithm>
#include <cstring>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Font/FontFreeType.h"
#include "Files/Font/FontQX.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Sprite/Sprite.h"
#include "Platform/MemoryManager.h"

namespace {

// Created on first use by FontFreeType_Library; other code should ask that function, not read
// this.
FT_Library s_library = nullptr;

// ceil(v / 64) of a 26.6 value, kept in 16 bits.
int16_t Ceil26(FT_Pos v) { return static_cast<int16_t>((v + 63) >> 6); }

FontGlyph* NewGlyph(int pairs) {
    // Kerning pairs follow the record directly, 4 bytes each: two 16-bit values, the other
    // character and the adjustment.
    return static_cast<FontGlyph*>(
        MemoryManager::Alloc(sizeof(FontGlyph) + 4ull * static_cast<uint64_t>(pairs), __FILE__, __LINE__, true));
}

// The page size scripts set, kept where a square texture of it is sensible.
int UsablePageSize(int size) {
    if (size <= 0) return 1024;
    return std::min(size, 16384);
}

}  // namespace

// Returns null if FreeType cannot start, and tries again at the next call. The driver's own spread
// becomes the starting Font_GlobalSDFSpread, so Font_SetupSDFShader sets the property only for
// fonts that differ from it.
FT_LibraryRec_* FontFreeType_Library() {
    if (s_library == nullptr && FT_Init_FreeType(&s_library) == 0) {
        FT_Int spread = 0;
        if (FT_Property_Get(s_library, "bsdf", "spread", &spread) == 0) Font_GlobalSDFSpread = spread;
    }
    return s_library;
}

// Halves the page while it would hold more than four times the cells needed. With a page of 1024,
// cells of 1600 texels and 97 characters, 655 cells exceed 388, so it drops to 512; that holds 163
// and is kept.
int GlyphCache_ChooseSize(int pageSize, int cellArea, int characters) {
    const int64_t g = UsablePageSize(pageSize);
    int64_t s = g;
    const int64_t area = cellArea > 0 ? cellArea : 1;
    while (s > 1 && (s * s) / area > 4ll * characters) s /= 2;
    return static_cast<int>(s);
}

void CFontQX::LoadFromFile(float fontSize, const char* fileName, bool isBold, bool isItalic, int32_t firstChar,
                           int32_t lastChar) {
    Clear();
    const size_t n = std::strlen(fileName);
    name = static_cast<char*>(MemoryManager::Alloc(n + 1, __FILE__, __LINE__, false));
    std::memcpy(name, fileName, n + 1);
    size = fontSize;
    bold = isBold;
    italic = isItalic;
    // This range only limits which characters get kerning pairs; LoadFreeType makes glyphs for
    // codes outside it too.
    first = std::max(firstChar, 0);
    last = std::min(lastChar, 255);
    charset = 0;
    antialias = Font_AddAntialias ? 3 : 0;
    if (!LoadFreeType()) loaded = false;
}

bool CFontQX::LoadFreeType() {
    // A file in the save area takes precedence over a bundled one of the same name.
    if (LoadSave_SaveFileExists(name)) fontFile = LoadSave_ReadSaveFile(name, &fontFileSize);
    else if (LoadSave_BundleFileExists(name)) fontFile = LoadSave_ReadBundleFile(name, &fontFileSize);
    if (fontFile == nullptr) {
        g_RunnerConsole->Output("FreeType :: unable to find font file %s\n", name);
        return false;
    }
    FT_Library library = FontFreeType_Library();
    FT_Face face = nullptr;
    // FreeType reads from this buffer without copying it, so fontFile must stay allocated as long
    // as the face is in use.
    FT_Error error = library != nullptr ? FT_New_Memory_Face(library, fontFile, static_cast<FT_Long>(fontFileSize), 0, &face)
                                        : FT_Err_Invalid_Library_Handle;
    if (error != 0) {
        g_RunnerConsole->Output("FreeType :: error = %08x(%d) :: Unable to open font file %s\n", error, error, name);
        return false;
    }
    cache.face = face;
    // The size is in points as 26.6 fixed point at 96 dpi: 12 points becomes 768, which is 16
    // pixels.
    error = FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(size * 64), 96, 96);
    if (error != 0) {
        g_RunnerConsole->Output("FreeType :: error = %08x(%d) :: Unable to set font pixel size\n", error, error);
        return false;
    }
    error = FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    if (error != 0) {
        g_RunnerConsole->Output("FreeType :: error = %08x(%d) :: Unable to select unicode font character map\n",
                                error, error);
        return false;
    }

    struct Code {
        FT_ULong code;
        FT_UInt index;
    };
    std::vector<Code> codes;
    FT_UInt index = 0;
    // FreeType reports the end of the character map with glyph index 0.
    for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0; c = FT_Get_Next_Char(face, c, &index))
        codes.push_back({c, index});
    // Kerning is looked up for every pair within this list, so the first to last range keeps that
    // work bounded.
    std::vector<Code> kerningRange;
    for (const Code& c : codes) {
        if (static_cast<int64_t>(c.code) >= first && static_cast<int64_t>(c.code) <= last) kerningRange.push_back(c);
    }
    int bmp = 0;
    for (const Code& c : codes) bmp += c.code < 0x10000;

    // One entry more than the mapped codes below 0x10000, for the space added by hand below.
    // Higher codes are left out because a glyph's character is 16 bits.
    glyphs = static_cast<FontGlyph**>(
        MemoryManager::Alloc(sizeof(FontGlyph*) * static_cast<uint64_t>(bmp + 1), __FILE__, __LINE__, true));
    glyphsAllocated = true;
    const FT_Pos ascent = face->size->metrics.ascender;

    FontGlyph* space = NewGlyph(0);
    space->character = ' ';
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, ' '), FT_LOAD_DEFAULT) == 0)
        space->shift = Ceil26(face->glyph->advance.x);
    glyphs[glyphCount++] = space;

    const bool kerns = FT_HAS_KERNING(face);
    std::vector<int16_t> pairs;
    for (const Code& c : codes) {
        if (c.code >= 0x10000) continue;
        FT_Load_Glyph(face, c.index, FT_LOAD_DEFAULT);
        const FT_Glyph_Metrics metrics = face->glyph->metrics;
        pairs.clear();
        if (kerns && static_cast<int64_t>(c.code) >= first && static_cast<int64_t>(c.code) <= last) {
            for (const Code& other : kerningRange) {
                FT_Vector k;
                // The other character stands on the left, so each glyph lists its adjustments by
                // the character before it.
                if (FT_Get_Kerning(face, other.index, c.index, FT_KERNING_DEFAULT, &k) == 0 && k.x != 0) {
                    pairs.push_back(static_cast<int16_t>(other.code));
                    pairs.push_back(Ceil26(k.x));
                }
            }
        }
        FontGlyph* g = NewGlyph(static_cast<int>(pairs.size() / 2));
        g->character = static_cast<uint16_t>(c.code);
        // A negative position means the glyph has no place in the cache yet; FindCachedInk treats
        // such a glyph as wholly inked.
        g->x = g->y = -1;
        g->w = Ceil26(metrics.width);
        // The height runs from the ascender line to the glyph's bottom, not just over its ink. An
        // ascent of 16 pixels, a bearing of 12 and an image of 10 give 16 - 12 + 10 = 14.
        g->h = static_cast<int16_t>((metrics.height + ascent + 63 - metrics.horiBearingY) >> 6);
        g->shift = Ceil26(metrics.horiAdvance);
        g->offset = Ceil26(metrics.horiBearingX);
        g->kerningCount = static_cast<int16_t>(pairs.size() / 2);
        if (!pairs.empty()) std::memcpy(g + 1, pairs.data(), 2 * pairs.size());
        glyphs[glyphCount++] = g;
    }
    // Glyphs must be in character order for lookups. The stable sort keeps the space added first
    // ahead of the one the font's own map supplies.
    std::stable_sort(glyphs, glyphs + glyphCount,
                     [](const FontGlyph* a, const FontGlyph* b) { return a->character < b->character; });
    lineHeight = Ceil26(face->size->metrics.height);

    // Cells are sized for the widest advance and the full line height, plus 4 texels each way.
    const int cw = Ceil26(face->size->metrics.max_advance) + 4;
    const int ch = lineHeight + 4;
    const int side = GlyphCache_ChooseSize(Font_TexturePageSize, cw * ch, static_cast<int>(codes.size()) + 1);
    cache.sdf = sdfEnabled;
    cache.Init(side, side, face, sdfSpread);
    // One slot per glyph, so glyphCount must be final here. FindInkOnPage also takes a non-null
    // cacheSlots as the sign to leave the font alone.
    cacheSlots = static_cast<GlyphCacheCell**>(
        MemoryManager::Alloc(sizeof(GlyphCacheCell*) * static_cast<uint64_t>(glyphCount), __FILE__, __LINE__, true));
    texture = cache.texture;
    // Ink starts out unknown for each glyph, as no image has been rasterised yet.
    StartCachedInk();
    return true;
}
