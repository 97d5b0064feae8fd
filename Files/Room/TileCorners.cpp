// Tile corner permutation: corners are numbered top-left, top-right,
// bottom-right, bottom-left; the mirror swaps them across the vertical
// axis, then the flip across the horizontal one, then the rotation code
// turns them by quarters.
#include "Files/Room/TileCorners.h"

#include <algorithm>
#include <utility>

#include "Files/Room/Tilemap.h"

TileQuad TileCorners_Make(float left, float top, float tileWidth, float tileHeight, uint32_t tile, uint32_t word,
                          uint32_t tilesPerRow) {
    const float x0 = static_cast<float>(tile % tilesPerRow) * tileWidth;
    const float y0 = static_cast<float>(tile / tilesPerRow) * tileHeight;
    const float right = left + tileWidth, bottom = top + tileHeight;
    TileQuad q = {{left, right, right, left},
                  {top, top, bottom, bottom},
                  {x0, x0 + tileWidth, x0 + tileWidth, x0},
                  {y0, y0, y0 + tileHeight, y0 + tileHeight}};
    auto swap = [&q](int a, int b) {
        std::swap(q.sourceX[a], q.sourceX[b]);
        std::swap(q.sourceY[a], q.sourceY[b]);
    };
    if ((word & TILE_MIRROR) != 0) swap(0, 1), swap(2, 3);
    if ((word & TILE_FLIP) != 0) swap(0, 3), swap(1, 2);
    // A quarter turn gives corner i the position corner i - 1 had.
    const uint32_t turns = word >> 30;
    std::rotate(q.sourceX, q.sourceX + (4 - turns) % 4, q.sourceX + 4);
    std::rotate(q.sourceY, q.sourceY + (4 - turns) % 4, q.sourceY + 4);
    return q;
}
