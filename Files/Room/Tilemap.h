#pragma once
// The tile word of a tilemap cell: the tile index in bits 0-18 (0 is the
// empty tile), mirror bit 28, flip bit 29, rotate bit 30; bits 19-27 are
// kept by every setter and bit 31 is removed by the default masks.
#include <cstdint>

struct CLayerTilemapElement;

constexpr uint32_t TILE_INDEX_MASK = 0x0007FFFFu;
constexpr uint32_t TILE_MIRROR = 0x10000000u;
constexpr uint32_t TILE_FLIP = 0x20000000u;
constexpr uint32_t TILE_ROTATE = 0x40000000u;

// ANDed into every tile word before it is drawn or its index is tested;
// 0x7FFFFFFF whenever the layer pools are filled.
extern uint32_t Tile_Mask;

// Cells still in the game file's run-length form are decoded into an array
// the element owns; false when the map has no cells at all.
bool Tilemap_ExpandCells(CLayerTilemapElement* map);
// New size (each at least 1), keeping the overlapping top-left cells.
void Tilemap_Resize(CLayerTilemapElement* map, int32_t width, int32_t height);
