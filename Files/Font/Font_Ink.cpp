// Where each glyph is inked, found once from the font page's pixels when the
// page is made, or, for a font with a glyph cache, from the cell a glyph is
// rasterised into. A glyph quad covers its rectangle grown one texel on every
// side; under draw states where a blank texel changes nothing
// (GR_BlankTexelsChangeNothing) only the inked part, grown by the filter's
// reach, needs drawing, and the runs trim the quad to it.
#include <algorithm>

#include "Files/Font/FontQX.h"
#include "Files/Font/FontTexture.h"
#include "Files/Sprite/TexturePageEntry.h"
#include "Platform/MemoryManager.h"

namespace {

// The texture filter reads at most one texel beyond the one a pixel's
// centre falls in (bilinear); nearest filtering reads none.
constexpr int kFilterReach = 1;

constexpr GlyphInk kUnknownInk{1, 0, 0, 0, {1, 0, 0, 0}};

GlyphInk InkOf(const FontGlyph* g, const uint32_t* pixels, int w, int h, int ex, int ey) {
    const int left = g->x + ex, top = g->y + ey;
    // The whole quad shows a texel of border on every side, which must lie
    // on the pixels given to be known blank.
    if (g->w <= 0 || g->h <= 0 || left < 1 || top < 1 || left + g->w + 1 > w || top + g->h + 1 > h)
        return kUnknownInk;
    int x0 = g->w, y0 = g->h, x1 = 0, y1 = 0;
    // The border is scanned too: it may be inked where glyph rectangles
    // are packed tight.
    const int sx0 = left - 1, sy0 = top - 1, sx1 = left + g->w + 1, sy1 = top + g->h + 1;
    for (int y = sy0; y < sy1; ++y) {
        const uint32_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(w);
        for (int x = sx0; x < sx1; ++x) {
            if ((row[x] >> 24) == 0) continue;
            x0 = std::min(x0, x - left);
            x1 = std::max(x1, x - left + 1);
            y0 = std::min(y0, y - top);
            y1 = std::max(y1, y - top + 1);
        }
    }
    if (x1 <= x0 || y1 <= y0) return GlyphInk{0, 0, 0, 0, {0, 0, 0, 0}};
    // No further than the whole quad: its rectangle and a texel around it.
    return GlyphInk{static_cast<int16_t>(std::max(x0 - kFilterReach, -1)),
                    static_cast<int16_t>(std::max(y0 - kFilterReach, -1)),
                    static_cast<int16_t>(std::min(x1 + kFilterReach, g->w + 1)),
                    static_cast<int16_t>(std::min(y1 + kFilterReach, g->h + 1)),
                    {static_cast<int16_t>(x0), static_cast<int16_t>(y0), static_cast<int16_t>(x1),
                     static_cast<int16_t>(y1)}};
}

}  // namespace

void CFontQX::FindInk(const uint32_t* pixels, int w, int h, int ex, int ey) {
    MemoryManager::Free(glyphInk);
    glyphInk = nullptr;
    if (pixels == nullptr || glyphCount <= 0) return;
    glyphInk = static_cast<GlyphInk*>(
        MemoryManager::Alloc(sizeof(GlyphInk) * static_cast<uint64_t>(glyphCount), __FILE__, __LINE__, false));
    for (int i = 0; i < glyphCount; ++i) glyphInk[i] = InkOf(glyphs[i], pixels, w, h, ex, ey);
}

void CFontQX::FindInkOnPage() {
    if (inkSought || glyphInk != nullptr || pageEntry == nullptr || ownsPageEntry || cacheSlots != nullptr ||
        spriteIndex >= 0)
        return;
    // The entry's region and a texel around it, as far as the texture goes.
    const int x0 = std::max(pageEntry->x - 1, 0), y0 = std::max(pageEntry->y - 1, 0);
    const int x1 = pageEntry->x + pageEntry->width + 1, y1 = pageEntry->y + pageEntry->height + 1;
    FontTextureInfo info;
    if (!FontTexture_Get(pageEntry->textureId, &info)) return;
    const int w = std::min(x1, info.width) - x0, h = std::min(y1, info.height) - y0;
    bool later = false;
    uint32_t* texels = FontTexture_ReadTexels(pageEntry->textureId, x0, y0, w, h, &later);
    // A page still loading is read at a later run.
    if (texels == nullptr && later) return;
    inkSought = true;
    if (texels == nullptr) return;
    FindInk(texels, w, h, pageEntry->x - x0, pageEntry->y - y0);
    MemoryManager::Free(texels);
}

void CFontQX::StartCachedInk() {
    MemoryManager::Free(glyphInk);
    glyphInk = nullptr;
    if (glyphCount <= 0) return;
    glyphInk = static_cast<GlyphInk*>(
        MemoryManager::Alloc(sizeof(GlyphInk) * static_cast<uint64_t>(glyphCount), __FILE__, __LINE__, false));
    std::fill(glyphInk, glyphInk + glyphCount, kUnknownInk);
}

void CFontQX::FindCachedInk(int index) {
    if (glyphInk == nullptr || index < 0 || index >= glyphCount) return;
    const FontGlyph* g = glyphs[index];
    const uint32_t* pixels = cache.Pixels();
    // A glyph the cache could not place is drawn as it lies: whole.
    if (pixels == nullptr || g->x < 0 || g->y < 0) {
        glyphInk[index] = kUnknownInk;
        return;
    }
    // The cell's margin is cleared with it, so the border scanned is the
    // glyph's own.
    glyphInk[index] = InkOf(g, pixels, cache.textureWidth, cache.textureHeight, 0, 0);
}
