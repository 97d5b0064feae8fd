// The font object: clearing, glyph lookup and the widths every text
// operation measures with.
#include <ft2build.h>
#include FT_FREETYPE_H

#include "Files/Code/DoubleTrunc.h"
#include "Files/Font/FontQX.h"
#include "Files/Font/FontTexture.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Sprite/TexturePageEntry.h"
#include "Platform/MemoryManager.h"

int32_t Font_GlobalSDFSpread = 8;
bool Font_AddAntialias = true;

// Takes the spread here because Clear does not touch sdfSpread: a later change of the global
// leaves existing fonts alone, and a font cleared for reloading keeps its own.
CFontQX::CFontQX() : sdfSpread(Font_GlobalSDFSpread) { Clear(); }

CFontQX::~CFontQX() { Clear(); }

void CFontQX::Clear() {
    MemoryManager::Free(name);
    name = nullptr;
    ReleaseTexture();
    // The face reads the file's bytes until it is done.
    if (cache.face != nullptr) FT_Done_Face(cache.face);
    cache.face = nullptr;
    MemoryManager::Free(fontFile);
    fontFile = nullptr;
    fontFileSize = 0;
    // Only FreeType glyphs are separate blocks; the others point into glyphBlock or the game data
    // and must not be freed singly. This loop needs both the pointer array and glyphCount, so it
    // runs before they are reset.
    if (glyphsAllocated) {
        for (int i = 0; i < glyphCount; ++i) MemoryManager::Free(glyphs[i]);
    }
    glyphsAllocated = false;
    MemoryManager::Free(glyphs);
    glyphs = nullptr;
    glyphCount = 0;
    MemoryManager::Free(glyphBlock);
    glyphBlock = nullptr;
    MemoryManager::Free(glyphInk);
    glyphInk = nullptr;
    inkSought = false;
    MemoryManager::Free(cacheSlots);
    cacheSlots = nullptr;
    if (ownsPageEntry) MemoryManager::Free(pageEntry);
    pageEntry = nullptr;
    ownsPageEntry = false;
    textureWidth = textureHeight = 0;
    scaleX = scaleY = 1;
    size = 12;
    ascenderOffset = ascender = 0;
    bold = italic = false;
    first = 32;
    last = 128;
    spriteIndex = -1;
    lineHeight = 0;
    loaded = true;
    sdfEnabled = false;
    effects = FontEffects{};
}

void CFontQX::ReleaseTexture() {
    // A FreeType font's texture is its cache's, which the cache frees.
    const int cacheTexture = cache.texture;
    cache.Free();
    // When both ids match, cache.Free has already dealt with the texture, and freeing it here
    // would release it twice.
    if (texture != cacheTexture) FontTexture_Free(texture);
    texture = -1;
}

int64_t CFontQX::GetTexture() const {
    // The entry wins even when the font also has a texture id, as the default font does.
    if (pageEntry != nullptr) return static_cast<int64_t>(reinterpret_cast<intptr_t>(pageEntry));
    return texture;
}

// The result is unscaled, as LineHeight() applies scaleY; a font without glyphs gets 0.
void CFontQX::SetLineHeightFromGlyphs() {
    int tallest = 0;
    for (int i = 0; i < glyphCount; ++i) {
        if (glyphs[i]->h > tallest) tallest = glyphs[i]->h;
    }
    lineHeight = tallest;
}

// Characters are 16 bits wide, so a code point above 0xFFFF is never found. In the default font
// (32 to 127), 65 is found at index 33.
int CFontQX::FindGlyph(int codePoint) const {
    int lo = 0, hi = glyphCount - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = glyphs[mid]->character;
        if (c == codePoint) return mid;
        if (c < codePoint) lo = mid + 1;
        else hi = mid - 1;
    }
    return -1;
}

FontGlyph* CFontQX::GetGlyph(int codePoint, bool render) {
    int index;
    return GetGlyphAt(codePoint, render, &index);
}

FontGlyph* CFontQX::GetGlyphAt(int codePoint, bool render, int* at) {
    int index = FindGlyph(codePoint);
    // The default font has no U+25AF glyph, so there a character outside 32 to 127 ends as null
    // with index -1.
    if (index < 0 && codePoint != FONT_MISSING_GLYPH) index = FindGlyph(FONT_MISSING_GLYPH);
    *at = index;
    if (index < 0) return nullptr;
    FontGlyph* glyph = glyphs[index];
    if (render && cacheSlots != nullptr) {
        // Glyphs without area, such as spaces, are never rasterised; a position other than -1, -1
        // means the glyph is already in the cache.
        if (glyph->w > 0 && glyph->h > 0 && glyph->x == -1 && glyph->y == -1) {
            GlyphCacheCell* cell = cache.AddGlyph(glyph, Graphics::FrameCount(), antialias != 0);
            if (cell != nullptr) cacheSlots[index] = cell;
            FindCachedInk(index);
        }
        // A slot may still name a cell that now holds another glyph; stamping
        // it then only keeps that cell a little longer.
        if (cacheSlots[index] != nullptr && cacheSlots[index]->glyph == glyph)
            cacheSlots[index]->lastUsed = Graphics::FrameCount();
    }
    return glyph;
}

// Passes render as false, so measuring text never fills the glyph cache.
int CFontQX::GetAdvance(int codePoint) {
    const FontGlyph* glyph = GetGlyph(codePoint, false);
    return glyph != nullptr ? glyph->shift : 0;
}

int CFontQX::TextWidth(const uint32_t* line, int spacing) {
    if (line == nullptr || line[0] == 0) return 0;
    int width = 0;
    for (const uint32_t* p = line; *p != 0; ++p) {
        // The width is cut to an integer after every step, so fractions are lost per character:
        // two advances of 9 at scaleX 1.5 without spacing give 13, then 26, where RangeWidth gives
        // 27.
        if (p != line) width = Double_TruncToInt32(static_cast<float>(static_cast<int64_t>(width) + spacing));
        width = Double_TruncToInt32(static_cast<float>(width) + static_cast<float>(GetAdvance(static_cast<int>(*p))) * scaleX);
    }
    return width;
}

float CFontQX::RangeWidth(const uint32_t* characters, int n, float spacing) {
    float width = 0;
    for (int i = 0; i < n && characters[i] != 0; ++i) {
        width += static_cast<float>(GetAdvance(static_cast<int>(characters[i]))) * scaleX;
        // Spacing goes only between characters, unscaled: three advances of 9 at scale 1 with
        // spacing 2 give 31.
        if (i + 1 < n && characters[i + 1] != 0) width += spacing;
    }
    return width;
}
