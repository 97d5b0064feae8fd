#pragma once
// Whether a block of bytes is an outline font that a TrueType rasteriser
// (which trusts its input) can take: a TrueType or OpenType file, or a
// collection of them, whose first face FreeType opens as a scalable sfnt
// with the tables that glyph look-up and metrics read.
#include <cstddef>
#include <cstdint>

bool Font_IsOutlineSfnt(const uint8_t* data, size_t size);
