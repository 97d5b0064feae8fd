#pragma once
// The pictures of the embedded image archive, painted into RGBA pixels.
#include <cstddef>
#include <cstdint>

constexpr int EMBEDDED_SHAPE_SIZE = 64;
constexpr int EMBEDDED_FONT_WIDTH = 256;
constexpr int EMBEDDED_FONT_HEIGHT = 128;

// Shape 0 is a plain white square; 1 to 14 are the particle shapes pixel,
// disk, square, line, star, circle, ring, sphere, flare, spark, explosion,
// cloud, smoke and snow: white with the shape in the alpha channel.
void EmbeddedArt_PaintShape(int shape, uint8_t* rgba);
// The debug font: white glyphs on transparent black.
void EmbeddedArt_PaintFont(uint8_t* rgba);
// Where a character's glyph lies on the font image (texels) and how far it
// advances the pen (its width) and how high it is. Codes 32 to 136 have a
// glyph (127 to 136 the blank's picture); false for every other code.
struct EmbeddedGlyph {
    uint8_t x, y, width, height;
};
bool EmbeddedArt_FontGlyph(int code, EmbeddedGlyph* out);
// A PNG of exactly size bytes; false when it cannot be made that small.
bool EmbeddedArt_MakePng(uint8_t* out, size_t size);
