#pragma once
// Shared pieces of the glyph runs (Font_Draw.cpp, Font_SpriteDraw.cpp).
#include <cstdint>

#include "Files/Font/FontTexture.h"

class CFontQX;
struct FontGlyph;

// The texture a font's glyph rectangles lie on, and the page position (ex,
// ey) added to them.
struct FontRunTexture {
    FontTextureInfo info;
    int ex = 0, ey = 0;
};

// The colour with A = alpha x 255, clamped to 0..255, in the top byte.
uint32_t FontRun_ColourWord(uint32_t colour, float alpha);
// The kerning amount for `glyph` drawn right after `previous`; 0 when none.
int FontRun_Kerning(const FontGlyph* glyph, const FontGlyph* previous);
bool FontRun_Texture(const CFontQX* font, FontRunTexture* out);
// One glyph quad (six vertices) with the rectangle grown one texel on every
// side; corners and colours run top-left, top-right, bottom-right,
// bottom-left. False when the batch has no room.
bool FontRun_EmitQuad(const FontRunTexture& tex, const FontGlyph* glyph, const float corners[8],
                      const uint32_t colours[4]);
// The same for the texels [tx0, tx1) x [ty0, ty1) of the page (before the
// page position is added).
bool FontRun_EmitTexels(const FontRunTexture& tex, int tx0, int ty0, int tx1, int ty1, const float corners[8],
                        const uint32_t colours[4]);

// Sprite fonts: one sprite frame per character. The plain and unrotated runs
// get y already moved up by the ascender offset; the rotated runs (angle of
// 0.001 degrees or more for FontRun_SpriteDraw, `rotated` for the colour run)
// get the line's own origin.
void FontRun_SpriteDraw(CFontQX* font, const uint32_t* line, float x, float y, float xs, float ys, float angle,
                        uint32_t colour, float alpha);
void FontRun_SpriteDrawSpaced(CFontQX* font, const uint32_t* line, float x, float y, float alpha, float charSpacing,
                              uint32_t colour);
void FontRun_SpriteDrawColour(CFontQX* font, const uint32_t* line, float x, float y, float xs, float ys, float angle,
                              bool rotated, int width, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha);
