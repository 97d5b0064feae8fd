#pragma once
// Where a tilemap cell's corners fall in its tileset's collision image. The
// image holds `tilesPerRow` tiles a row, packed without gaps; the shown tile
// n takes the cell (n mod tilesPerRow, n div tilesPerRow). The tile word's
// mirror and flip bits and its rotation code (bits 30-31, quarter turns)
// permute the image corners so that each room corner meets the image corner
// it shows.
#include <cstdint>

#include "Files/Sprite/Sprite_Class.h"

// The two corner sets of the cell whose top-left room corner is (left, top),
// for shown tile `tile` (at least 1) of `tilesPerRow` (at least 1) tiles a row.
TileQuad TileCorners_Make(float left, float top, float tileWidth, float tileHeight, uint32_t tile, uint32_t word,
                          uint32_t tilesPerRow);
