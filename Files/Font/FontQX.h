#pragma once
// A font: the glyph table behind all text drawing, with its metrics, scale,
// SDF and effect settings. Fonts come from the game file's FONT chunk (glyphs
// on a texture page, pointing into the game data), from font files rasterised
// by FreeType on demand (glyphs allocated one by one, image in a glyph cache),
// from sprites (one frame per character) and from the compiled-in default font.
//
// Invariant: `glyphs` is sorted ascending by character code, so every lookup
// is a binary search; FreeType fonts, and only they, have cache slots.
#include <cstdint>

#include "Files/Code/DoubleTrunc.h"
#include "Files/Font/FontEffects.h"
#include "Files/Font/GlyphCache.h"

struct TPE;
struct RValue;
class ZZObjectBase;

// One glyph: 16 bytes followed by its kerning pairs, the same layout in the
// game file and in memory.
struct FontGlyph {
    uint16_t character;  // code point (Basic Multilingual Plane only)
    int16_t x, y;        // rectangle in the font image; -1, -1: not in the glyph cache yet
    int16_t w;           // width; for sprite fonts the frame index of this character
    int16_t h;
    int16_t shift;   // advance to the next character, unscaled pixels
    int16_t offset;  // pen position to the rectangle's left edge
    int16_t kerningCount;
    // {other character, amount} pairs, sorted ascending by the other character.
    const int16_t* Kerning() const { return reinterpret_cast<const int16_t*>(this + 1); }
};
static_assert(sizeof(FontGlyph) == 16, "a glyph record is 16 bytes before its kerning pairs");

constexpr int FONT_MISSING_GLYPH = 0x25AF;

// The part of a glyph's quad that can change a pixel: its texels of nonzero
// alpha, grown one texel on every side for the texture filter's reach, in
// texels from the glyph rectangle's top-left corner, half-open, inside the
// whole quad's [-1, w + 1) x [-1, h + 1). Empty (x0 == x1) when nothing is
// inked; x0 > x1 when not known (the whole quad is drawn). `point` is the
// inked texels alone, what point sampling can reach where every texel
// lands on one pixel (kept apart: the grown rectangle is cut at the quad's
// edge, so it cannot be shrunk back).
struct GlyphInkRect {
    int16_t x0, y0, x1, y1;
};
struct GlyphInk {
    int16_t x0, y0, x1, y1;
    GlyphInkRect point;
};

class CFontQX {
public:
    CFontQX();
    virtual ~CFontQX();
    CFontQX(const CFontQX&) = delete;
    CFontQX& operator=(const CFontQX&) = delete;

    // Back to the state of a new font, releasing everything owned.
    void Clear();

    // Fills the font from a FONT record in the game image (old layout: games
    // of bytecode version 16 and below); false, the font cleared, when the
    // record, its page entry or a glyph does not lie inside the image.
    bool LoadFromChunk(const uint8_t* record, bool oldLayout);
    // The compiled-in default font.
    void CreateDefault();
    // A sprite font: one glyph per character of the UTF-8 map, in frame order.
    void LoadFromSprite(int32_t sprite, const char* map, bool proportional, int32_t separation);
    // A FreeType font from a file of the save area or the bundle.
    void LoadFromFile(float size, const char* fileName, bool bold, bool italic, int32_t first, int32_t last);

    // The glyph of a code point, else the U+25AF glyph, else null. With
    // render set a FreeType glyph is rasterised into the cache first.
    FontGlyph* GetGlyph(int codePoint, bool render);
    // The same, also giving the glyph's index in `glyphs` (-1 with null).
    FontGlyph* GetGlyphAt(int codePoint, bool render, int* index);
    // Fills `glyphInk` from the font's page as RGBA words (alpha in the top
    // byte), w x h, the glyph rectangles at (ex, ey) on it. A glyph reaching
    // past the page keeps its whole quad.
    void FindInk(const uint32_t* pixels, int w, int h, int ex, int ey);
    // For a font on a texture page of the game (an entry it does not own):
    // its ink read from the page,
    // once the page is loaded; the runs ask before they draw. Fonts with a
    // glyph cache or a sprite keep whole quads.
    void FindInkOnPage();
    // For a font with a glyph cache: every glyph's ink not known until it
    // is rasterised, then found from the cell it was given (FindCachedInk,
    // after each rasterisation, with the glyph's index).
    void StartCachedInk();
    void FindCachedInk(int index);
    int GetAdvance(int codePoint);
    // Width of one zero-terminated UTF-32 line (no kerning).
    int TextWidth(const uint32_t* line, int spacing);
    float RangeWidth(const uint32_t* characters, int n, float spacing);
    // A damaged record's scale can take these past the int range: they
    // convert as the processor does, without undefined behaviour.
    int LineHeight() const { return Double_TruncToInt32(static_cast<float>(lineHeight) * scaleY); }

    // The texture-page entry when there is one, else the own texture id
    // (the two forms of a script texture handle).
    int64_t GetTexture() const;
    void ReleaseTexture();

    bool HasGlyphCache() const { return cacheSlots != nullptr; }
    void SetSDF(bool on);
    void SetSDFSpread(int spread);
    // Reads the effect keys of a script struct; absent keys stay.
    void SetEffects(ZZObjectBase* settings);
    // A new struct with the eighteen effect members.
    void GetEffectsInfo(RValue* out) const;

    const char* GetName() const { return name; }
    float GetSize() const { return size; }
    bool IsBold() const { return bold; }
    bool IsItalic() const { return italic; }
    int GetFirst() const { return first; }
    int GetLast() const { return last; }
    bool IsSDF() const { return sdfEnabled; }
    int GetSDFSpread() const { return sdfSpread; }

    // Glyph runs over one zero-terminated UTF-32 line (FontDraw.cpp).
    void Draw(const uint32_t* line, float x, float y, uint32_t colour, float alpha);
    void DrawSpaced(const uint32_t* line, float x, float y, float alpha, float charSpacing, float wordSpacing,
                    uint32_t colour, bool shift);
    void DrawTransformed(const uint32_t* line, float x, float y, float xs, float ys, float angle, uint32_t colour,
                         float alpha);
    void DrawColour(const uint32_t* line, float x, float y, float alpha, uint32_t c1, uint32_t c2, uint32_t c3,
                    uint32_t c4);
    void DrawTransformedColour(const uint32_t* line, float x, float y, float xs, float ys, float angle, uint32_t c1,
                               uint32_t c2, uint32_t c3, uint32_t c4, float alpha);

    char* name = nullptr;
    TPE* pageEntry = nullptr;
    bool ownsPageEntry = false;
    FontGlyph** glyphs = nullptr;
    int32_t glyphCount = 0;
    // Where each glyph of `glyphs` (same index) is inked; null when not
    // known, and the glyph quads are drawn whole.
    GlyphInk* glyphInk = nullptr;
    // FindInkOnPage has read the page (found ink or not).
    bool inkSought = false;
    // The block the default and sprite fonts keep their glyphs in; chunk
    // glyphs live in the game data.
    uint8_t* glyphBlock = nullptr;
    // FreeType glyphs are allocated one by one.
    bool glyphsAllocated = false;
    uint8_t* fontFile = nullptr;
    uint32_t fontFileSize = 0;
    GlyphCache cache;
    GlyphCacheCell** cacheSlots = nullptr;
    float size = 12;
    int32_t ascenderOffset = 0;
    int32_t ascender = 0;
    int32_t sdfSpread;
    FontEffects effects;
    int32_t charset = 0;
    int32_t antialias = 0;
    int32_t first = 32, last = 128;
    int32_t spriteIndex = -1;
    int32_t textureWidth = 0, textureHeight = 0;
    int32_t lineHeight = 0;
    int32_t texture = -1;
    float scaleX = 1, scaleY = 1;
    bool bold = false, italic = false;
    bool loaded = true;
    bool sdfEnabled = false;

    void SetLineHeightFromGlyphs();
    // Index of the glyph of a code point in `glyphs`, -1 when none.
    int FindGlyph(int codePoint) const;

private:
    bool LoadFreeType();
};

// The global SDF spread: FreeType's "bsdf" spread as last set, and the
// spread of every new font.
extern int32_t Font_GlobalSDFSpread;
// `font_add_enable_aa`: FreeType fonts added from now on render anti-aliased.
extern bool Font_AddAntialias;
