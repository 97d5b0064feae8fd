// Glyph runs: one line of text placed glyph after glyph. Texture fonts append
// one quad per visible glyph to the vertex batch (spaces cost nothing);
// kerning moves the pen before a glyph that has a pair for the one before it.
#include <cmath>

#include "Files/Code/DoubleTrunc.h"
#include "Files/Font/FontQX.h"
#include "Files/Font/FontRun.h"
#include "Files/Font/FontTexture.h"
#include "Files/Graphics/BlankTexelDraw.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Sprite/TexturePageEntry.h"
#include "Files/Support/Support_Colour.h"

uint32_t FontRun_ColourWord(uint32_t colour, float alpha) {
    int a = static_cast<int>(alpha * 255.0f);
    if (a < 0) a = 0;
    if (a > 255) a = 255;
    return (colour & 0x00FFFFFFu) | static_cast<uint32_t>(a) << 24;
}

int FontRun_Kerning(const FontGlyph* glyph, const FontGlyph* previous) {
    if (previous == nullptr || glyph == nullptr || glyph->kerningCount <= 0) return 0;
    // Pairs are compared as signed 16-bit values, as they are sorted.
    const int16_t other = static_cast<int16_t>(previous->character);
    const int16_t* pairs = glyph->Kerning();
    int lo = 0, hi = glyph->kerningCount - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int16_t c = pairs[2 * mid];
        if (c == other) return pairs[2 * mid + 1];
        if (c < other) lo = mid + 1;
        else hi = mid - 1;
    }
    return 0;
}

bool FontRun_Texture(const CFontQX* font, FontRunTexture* out) {
    int id = font->texture;
    out->ex = out->ey = 0;
    if (font->pageEntry != nullptr) {
        id = font->pageEntry->textureId;
        out->ex = font->pageEntry->x;
        out->ey = font->pageEntry->y;
    }
    return FontTexture_Get(id, &out->info);
}

bool FontRun_EmitQuad(const FontRunTexture& tex, const FontGlyph* g, const float corners[8], const uint32_t colours[4]) {
    return FontRun_EmitTexels(tex, g->x - 1, g->y - 1, g->x + g->w + 1, g->y + g->h + 1, corners, colours);
}

bool FontRun_EmitTexels(const FontRunTexture& tex, int tx0, int ty0, int tx1, int ty1, const float corners[8],
                        const uint32_t colours[4]) {
    auto* v = static_cast<SplashVertex*>(Graphics::AllocVerts(PRIM_TRIANGLES, tex.info.texture, sizeof(SplashVertex), 6));
    if (v == nullptr) return false;
    const float u0 = static_cast<float>(tx0 + tex.ex) * tex.info.invWidth;
    const float u1 = static_cast<float>(tx1 + tex.ex) * tex.info.invWidth;
    const float v0 = static_cast<float>(ty0 + tex.ey) * tex.info.invHeight;
    const float v1 = static_cast<float>(ty1 + tex.ey) * tex.info.invHeight;
    const float z = GR_Depth;
    // With corner ids on, bit 0 of red and of blue number the corners for
    // shaders: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left.
    static constexpr uint32_t kCornerIds[4] = {0, 1, 0x10000, 0x10001};
    uint32_t c[4];
    for (int k = 0; k < 4; ++k) c[k] = CornerIdFlag ? (colours[k] & ~0x10001u) | kCornerIds[k] : colours[k];
    // Corners: top-left, top-right, bottom-right, bottom-left.
    const SplashVertex tl{u0, v0, c[0], corners[0], corners[1], z};
    const SplashVertex tr{u1, v0, c[1], corners[2], corners[3], z};
    const SplashVertex br{u1, v1, c[2], corners[4], corners[5], z};
    const SplashVertex bl{u0, v1, c[3], corners[6], corners[7], z};
    v[0] = tl;
    v[1] = tr;
    v[2] = br;
    v[3] = br;
    v[4] = bl;
    v[5] = tl;
    return true;
}

namespace {

void AxisQuad(float x0, float y0, float x1, float y1, float corners[8]) {
    corners[0] = x0, corners[1] = y0;
    corners[2] = x1, corners[3] = y0;
    corners[4] = x1, corners[5] = y1;
    corners[6] = x0, corners[7] = y1;
}

// A scale of a whole number of pixels a texel, either way.
bool WholeScale(float s) { return std::fabs(s) >= 1 && s == std::floor(s); }

// How a run's glyph quads are trimmed: not at all (no ink), to the ink and
// the bilinear filter's reach around it, or, point sampled with every texel
// on one pixel, to the inked texels alone.
struct GlyphTrimming {
    const GlyphInk* ink = nullptr;
    bool point = false;
};

// The trimming of a run drawn sx x sy a texel: only where the font knows
// where its glyphs are inked, every corner has one colour (a gradient would
// have to be sampled at the new corners, changing its rounding), the font
// draws no distance field, and a blank texel changes nothing under the
// pending draw state. Filtered, a pixel's colour moves smoothly with the
// texture position, so a trimmed quad's slightly different interpolation
// keeps it; point sampled, a pixel whose centre falls on a texel edge can
// take either texel, so the quads are trimmed only where no centre can:
// a whole number of pixels a texel, on whole pixels (a pixel centre then
// lies half a pixel from every texel edge and quad edge).
GlyphTrimming TrimmingOf(CFontQX* font, const FontRunTexture& tex, float sx, float sy) {
    if (font->sdfEnabled) return {};
    if (font->glyphInk == nullptr) font->FindInkOnPage();
    if (font->glyphInk == nullptr || !GR_BlankTexelsChangeNothing(tex.info.texture)) return {};
    if (GR_BilinearSampled()) return {font->glyphInk, false};
    if (WholeScale(sx) && WholeScale(sy) && GR_PointSamplesOnWholePixels()) return {font->glyphInk, true};
    return {};
}

// An unrotated glyph quad whose whole extent starts at (x0, y0) and spans
// (w + 2) x (h + 2) texels of sx x sy each; trimmed, only its inked part,
// placed by the same texel-to-position rule so that every pixel it covers
// samples what the whole quad samples there. A point sampled glyph draws
// its inked texels alone, each on its own pixel, when it lies on whole
// pixels, and its whole quad when it does not.
bool EmitAxisGlyph(const FontRunTexture& tex, const FontGlyph* g, const GlyphTrimming& trim, int index, float x0,
                   float y0, float sx, float sy, const uint32_t colours[4]) {
    float corners[8];
    const GlyphInk* ink = trim.ink != nullptr ? trim.ink + index : nullptr;
    if (ink != nullptr && trim.point && (x0 != std::floor(x0) || y0 != std::floor(y0))) ink = nullptr;
    if (ink == nullptr || ink->x0 > ink->x1) {
        AxisQuad(x0, y0, x0 + (g->w + 2) * sx, y0 + (g->h + 2) * sy, corners);
        return FontRun_EmitQuad(tex, g, corners, colours);
    }
    if (ink->x1 <= ink->x0 || ink->y1 <= ink->y0) return true;
    const GlyphInkRect r = trim.point ? ink->point : GlyphInkRect{ink->x0, ink->y0, ink->x1, ink->y1};
    AxisQuad(x0 + (r.x0 + 1) * sx, y0 + (r.y0 + 1) * sy, x0 + (r.x1 + 1) * sx, y0 + (r.y1 + 1) * sy, corners);
    return FontRun_EmitTexels(tex, g->x + r.x0, g->y + r.y0, g->x + r.x1, g->y + r.y1, corners, colours);
}

// The rotated quad of a glyph whose pen is at (px, py): along (dx, dy) per
// advance unit, down (ux, uy) per row; e is the border plus the SDF spread.
void RotatedQuad(const FontGlyph* g, float px, float py, float dx, float dy, float ux, float uy, float e,
                 float corners[8]) {
    const float tlx = px + (g->offset - e) * dx - e * ux;
    const float tly = py + (g->offset - e) * dy - e * uy;
    const float trx = tlx + (g->w + 2) * dx, try_ = tly + (g->w + 2) * dy;
    corners[0] = tlx, corners[1] = tly;
    corners[2] = trx, corners[3] = try_;
    corners[4] = trx + (g->h + 2) * ux, corners[5] = try_ + (g->h + 2) * uy;
    corners[6] = tlx + (g->h + 2) * ux, corners[7] = tly + (g->h + 2) * uy;
}

// The integer running width of a line for the colour gradient.
int GradientWidth(CFontQX* font, const uint32_t* line) {
    int width = 0;
    for (const uint32_t* p = line; *p != 0; ++p)
        width = Double_TruncToInt32(static_cast<float>(width) + static_cast<float>(font->GetAdvance(static_cast<int>(*p))) * font->scaleX);
    return width;
}

float Ratio(float r, int w) { return w != 0 ? r / static_cast<float>(w) : 0.0f; }

// The corner colours of a glyph in a gradient run: mixed by the glyph's
// distance from the line start (r) and after it (next), over the width w.
void GradientColours(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha, float r, float next, int w,
                     uint32_t out[4]) {
    out[0] = FontRun_ColourWord(Colour_Merge(c1, c2, Ratio(r, w)), alpha);
    out[1] = FontRun_ColourWord(Colour_Merge(c1, c2, Ratio(next, w)), alpha);
    out[2] = FontRun_ColourWord(Colour_Merge(c4, c3, Ratio(next, w)), alpha);
    out[3] = FontRun_ColourWord(Colour_Merge(c4, c3, Ratio(r, w)), alpha);
}

// The pen of a run: (x, y), moving by (dx, dy) per unscaled unit of advance
// or kerning (the scale along the line, rotated when the run is).
struct Pen {
    float x, y, dx, dy;
    void Move(float units) {
        x += units * dx;
        y += units * dy;
    }
};

// The steps every texture-font run shares. For each character: its glyph
// (rasterised into the cache when needed); kerning moves the pen when the
// glyph has a pair for the one before it; a glyph with area goes to `emit`
// with its index in the font
// (false: the batch is full and the run stops); the glyph's advance moves
// the pen; `after` sees every character that was not skipped. A character
// without a glyph is skipped when `skipMissing`, else it breaks the kerning
// chain and advances nothing.
template <typename Emit, typename After>
void WalkGlyphs(CFontQX* font, const uint32_t* line, bool skipMissing, Pen& pen, Emit emit, After after) {
    const FontGlyph* previous = nullptr;
    for (const uint32_t* p = line; *p != 0; ++p) {
        int index;
        const FontGlyph* g = font->GetGlyphAt(static_cast<int>(*p), true, &index);
        if (g == nullptr && skipMissing) continue;
        pen.Move(static_cast<float>(FontRun_Kerning(g, previous)));
        previous = g;
        if (g != nullptr) {
            if (g->w * g->h > 0 && !emit(g, index)) return;
            pen.Move(static_cast<float>(g->shift));
        }
        after(*p, g);
    }
}

void NothingAfter(uint32_t, const FontGlyph*) {}

// The spread margin an SDF font's glyph images carry on every side.
float Margin(const CFontQX* font) { return font->sdfEnabled ? static_cast<float>(font->sdfSpread) : 0.0f; }

}  // namespace

void CFontQX::Draw(const uint32_t* line, float x, float y, uint32_t colour, float alpha) {
    const float yp = y - static_cast<float>(ascenderOffset) * scaleY;
    if (spriteIndex >= 0) {
        FontRun_SpriteDraw(this, line, x, yp, scaleX, scaleY, 0, colour, alpha);
        return;
    }
    FontRunTexture tex;
    const bool hasTexture = FontRun_Texture(this, &tex);
    const float m = Margin(this);
    const float y0 = yp - 1 - m;
    const uint32_t word = FontRun_ColourWord(colour, alpha);
    const uint32_t colours[4] = {word, word, word, word};
    const GlyphTrimming trim = TrimmingOf(this, tex, scaleX, scaleY);
    Pen pen{x, 0, scaleX, 0};
    WalkGlyphs(this, line, false, pen, [&](const FontGlyph* g, int index) {
        if (!hasTexture) return true;
        const float x0 = (g->offset - m) * scaleX + pen.x - 1;
        return EmitAxisGlyph(tex, g, trim, index, x0, y0, scaleX, scaleY, colours);
    }, NothingAfter);
}

void CFontQX::DrawSpaced(const uint32_t* line, float x, float y, float alpha, float charSpacing, float wordSpacing,
                         uint32_t colour, bool shift) {
    float yp = y;
    if (shift) yp += static_cast<float>(lineHeight - ascenderOffset - ascender) * scaleY;
    if (spriteIndex >= 0) {
        FontRun_SpriteDrawSpaced(this, line, x, yp, alpha, charSpacing, colour);
        return;
    }
    FontRunTexture tex;
    if (!FontRun_Texture(this, &tex)) return;
    const float m = Margin(this);
    const float y0 = yp - 1 - m;
    const uint32_t word = FontRun_ColourWord(colour, alpha);
    const uint32_t colours[4] = {word, word, word, word};
    const GlyphTrimming trim = TrimmingOf(this, tex, scaleX, scaleY);
    Pen pen{x, 0, scaleX, 0};
    WalkGlyphs(this, line, false, pen, [&](const FontGlyph* g, int index) {
        const float x0 = (g->offset - m) * scaleX + pen.x - 1;
        return EmitAxisGlyph(tex, g, trim, index, x0, y0, scaleX, scaleY, colours);
    }, [&](uint32_t c, const FontGlyph*) {
        pen.x += charSpacing;
        if (c == ' ') pen.x += wordSpacing;
    });
}

void CFontQX::DrawTransformed(const uint32_t* line, float x, float y, float xs, float ys, float angle,
                              uint32_t colour, float alpha) {
    const uint32_t word = FontRun_ColourWord(colour, alpha);
    const uint32_t colours[4] = {word, word, word, word};
    const float m = Margin(this);
    const bool rotated = std::fabs(angle) >= 0.001f;
    if (spriteIndex >= 0) {
        FontRun_SpriteDraw(this, line, x, y - (rotated ? 0 : static_cast<float>(ascenderOffset) * ys), xs, ys, angle,
                           colour, alpha);
        return;
    }
    FontRunTexture tex;
    const bool hasTexture = FontRun_Texture(this, &tex);
    if (!rotated) {
        const float yp = y - static_cast<float>(ascenderOffset) * ys;
        const float y0 = yp - (m + 1) * ys;
        const GlyphTrimming trim = TrimmingOf(this, tex, xs, ys);
        Pen pen{x, 0, xs, 0};
        WalkGlyphs(this, line, true, pen, [&](const FontGlyph* g, int index) {
            if (!hasTexture) return true;
            const float x0 = ((g->offset - 1) - m) * xs + pen.x;
            return EmitAxisGlyph(tex, g, trim, index, x0, y0, xs, ys, colours);
        }, NothingAfter);
        return;
    }
    const float radians = angle * 0.017453292f;
    const float s = std::sin(radians), c = std::cos(radians);
    const float ux = s * ys, uy = c * ys;
    Pen pen{x - static_cast<float>(ascenderOffset) * ys * s, y - static_cast<float>(ascenderOffset) * ys * c, c * xs,
            -s * xs};
    const float e = m + 1;
    WalkGlyphs(this, line, true, pen, [&](const FontGlyph* g, int) {
        if (!hasTexture) return true;
        float corners[8];
        RotatedQuad(g, pen.x, pen.y, pen.dx, pen.dy, ux, uy, e, corners);
        return FontRun_EmitQuad(tex, g, corners, colours);
    }, NothingAfter);
}

void CFontQX::DrawColour(const uint32_t* line, float x, float y, float alpha, uint32_t c1, uint32_t c2, uint32_t c3,
                         uint32_t c4) {
    const float yp = y - static_cast<float>(ascenderOffset) * scaleY;
    const int width = GradientWidth(this, line);
    if (spriteIndex >= 0) {
        FontRun_SpriteDrawColour(this, line, x, yp, scaleX, scaleY, 0, false, width, c1, c2, c3, c4, alpha);
        return;
    }
    FontRunTexture tex;
    if (!FontRun_Texture(this, &tex)) return;
    const float m = Margin(this);
    const float y0 = yp - 1 - m;
    float run = 0;
    Pen pen{x, 0, scaleX, 0};
    WalkGlyphs(this, line, true, pen, [&](const FontGlyph* g, int) {
        uint32_t colours[4];
        GradientColours(c1, c2, c3, c4, alpha, run, run + g->shift * scaleX, width, colours);
        float corners[8];
        const float x0 = pen.x + g->offset - m - 1;
        AxisQuad(x0, y0, x0 + (g->w + 2) * scaleX, y0 + (g->h + 2) * scaleY, corners);
        return FontRun_EmitQuad(tex, g, corners, colours);
    }, [&](uint32_t, const FontGlyph* g) { run = run + g->shift * scaleX; });
}

void CFontQX::DrawTransformedColour(const uint32_t* line, float x, float y, float xs, float ys, float angle,
                                   uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha) {
    const int width = GradientWidth(this, line);
    if (spriteIndex >= 0) {
        FontRun_SpriteDrawColour(this, line, x, y, xs, ys, angle, true, width, c1, c2, c3, c4, alpha);
        return;
    }
    FontRunTexture tex;
    if (!FontRun_Texture(this, &tex)) return;
    const float radians = angle * 0.017453292f;
    const float s = std::sin(radians), c = std::cos(radians);
    const float ux = s * ys, uy = c * ys;
    Pen pen{x - static_cast<float>(ascenderOffset) * ys * s, y - static_cast<float>(ascenderOffset) * ys * c, c * xs,
            -s * xs};
    const float e = Margin(this) + 1;
    float run = 0;
    WalkGlyphs(this, line, true, pen, [&](const FontGlyph* g, int) {
        uint32_t colours[4];
        GradientColours(c1, c2, c3, c4, alpha, run, run + g->shift * scaleX, width, colours);
        float corners[8];
        RotatedQuad(g, pen.x, pen.y, pen.dx, pen.dy, ux, uy, e, corners);
        return FontRun_EmitQuad(tex, g, corners, colours);
    }, [&](uint32_t, const FontGlyph* g) { run = run + g->shift * scaleX; });
}
