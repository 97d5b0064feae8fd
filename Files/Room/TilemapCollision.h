#pragma once
// Whether a point, a rectangle, an ellipse (filling its rectangle), a line
// or an instance placed at (x, y) meets a non-empty tile of a tilemap
// element, named by its element id in the layer target room. With
// `precise`, tiles of a per-pixel tileset, and any tile under an instance
// with a per-pixel mask, are tested by their pixels (the point test always
// is); otherwise each tile is its whole cell. A missing
// tileset is a runtime error naming the test; a missing or empty map, a
// tileset without a collision sprite with masks, a shape outside the map and
// empty tiles meet nothing.
#include <cstdint>

class CInstance;

bool Tilemap_PointPlace(int32_t tilemapId, float x, float y);
bool Tilemap_CollisionRect(int32_t tilemapId, bool precise, float x1, float y1, float x2, float y2);
bool Tilemap_CollisionEllipse(int32_t tilemapId, bool precise, float x1, float y1, float x2, float y2);
bool Tilemap_CollisionLine(int32_t tilemapId, bool precise, float x1, float y1, float x2, float y2);
// The instance's position and box are as before afterwards.
bool Tilemap_InstancePlace(CInstance* instance, int32_t tilemapId, bool precise, float x, float y);
