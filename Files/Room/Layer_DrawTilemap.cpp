// Drawing tilemaps and single tile words from a tileset. The tiles of a map
// are culled to the cells the visible area touches and written straight into
// the vertex batch in large reservations with the tileset's one texture;
// only tilesets on trimmed page entries fall back to one draw per tile.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Files/Background/Background.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Room/Layer.h"
#include "Files/Room/LayerDraw.h"
#include "Files/Room/Tilemap.h"
#include "Files/Sprite/TexturePageEntry.h"

namespace {

// How many quads one reservation of the batch may hold.
constexpr int32_t kQuadsPerReservation = Graphics::MaxBatchVertices() / 6;

// Texture coordinates of the four corners of one tile after the mirror,
// flip and rotate bits, in the order top-left, top-right, bottom-left,
// bottom-right.
struct TileUV {
    // Index i in both arrays is the same corner of the cell on screen, whichever corner of the
    // tile's image ends up there.
    float u[4], v[4];
};

// The step covers a tile with the border on both sides, and the origin already skips the first
// border. With 4 columns, tile 6 sits in column 2 of row 1. Columns must not be zero, which
// UsableGeometry has ruled out before the draw functions get here.
TileUV TileCoordinates(const TilesetDrawInfo& info, uint32_t columns, uint32_t tile, uint32_t word) {
    const float u = static_cast<float>(tile % columns) * info.stepU + info.originU;
    const float v = static_cast<float>(tile / columns) * info.stepV + info.originV;
    float l = u, r = u + info.tileU, t = v, b = v + info.tileV;
    // Mirror and flip swap the edges before the turn is looked at, so they act along the image's
    // own axes, not the screen's.
    if (word & TILE_MIRROR) std::swap(l, r);
    if (word & TILE_FLIP) std::swap(t, b);
    // A quarter turn clockwise: the cell's top-left corner shows the image's bottom-left (l, b),
    // and its top-right corner the image's top-left (l, t).
    if (word & TILE_ROTATE) return {{l, l, r, r}, {b, t, b, t}};
    return {{l, r, l, r}, {t, t, b, b}};
}

// Two triangles: (top-left, top-right, bottom-left), (bottom-left,
// top-right, bottom-right). Colours go to top-left, top-right, bottom-right
// and bottom-left.
void PutTile(SplashVertex* v, const TileUV& uv, float left, float top, float right, float bottom, float z,
             const uint32_t* colours) {
    // The colours run round the quad while the vertices go row by row, so bottom-left takes
    // colours[3] and bottom-right colours[2].
    const SplashVertex tl = {uv.u[0], uv.v[0], colours[0], left, top, z};
    const SplashVertex tr = {uv.u[1], uv.v[1], colours[1], right, top, z};
    const SplashVertex bl = {uv.u[2], uv.v[2], colours[3], left, bottom, z};
    const SplashVertex br = {uv.u[3], uv.v[3], colours[2], right, bottom, z};
    v[0] = tl;
    v[1] = tr;
    v[2] = bl;
    v[3] = bl;
    v[4] = tr;
    v[5] = br;
}

// A tile of a tileset that cannot be batched: the region of the image it
// takes, placed so that mirroring, flipping and the quarter turn stay inside
// the tile's cell.
void DrawTileApart(CBackground* tileset, const TilesetDrawInfo& info, uint32_t tile, uint32_t word, float x, float y,
                   const uint32_t* colours, float alpha) {
    const uint32_t columns = static_cast<uint32_t>(tileset->tileColumns);
    const float tw = static_cast<float>(tileset->tileWidth), th = static_cast<float>(tileset->tileHeight);
    const float bx = static_cast<float>(tileset->tileHorizontalSeparator);
    const float by = static_cast<float>(tileset->tileVerticalSeparator);
    const float xs = (word & TILE_MIRROR) ? -1.0f : 1.0f;
    const float ys = (word & TILE_FLIP) ? -1.0f : 1.0f;
    const bool rotated = (word & TILE_ROTATE) != 0;
    const float hw = tw / 2, hh = th / 2;
    // Scaling by -1 or turning swings the image about its origin and out of the cell, so the
    // origin moves to the edge that brings it back. For a 16 by 16 tile, mirroring alone gives ox
    // = 16 and oy = 0; the turn alone gives the same pair, since the image's downward axis then
    // points left.
    const float ox = rotated ? ys * hh + hh : hw - xs * hw;
    const float oy = rotated ? hw - xs * hw : hh - ys * hh;
    // Region in stored texels: with 16 pixel tiles, a border of 2 and scaleX 0.5, column 3 starts
    // at (3 * 20 + 2) * 0.5 = 31.
    const float left = static_cast<float>(tile % columns) * (2 * bx + tw) * info.scaleX + bx * info.scaleX;
    const float top = static_cast<float>(tile / columns) * (2 * by + th) * info.scaleY + by * info.scaleY;
    // The region is shrunk by the info scale and drawn at its inverse, so the tile keeps its full
    // size on screen: 16 pixels at scale 0.5 are 8 texels drawn at 2.
    tileset->DrawGeneral(left, top, tw * info.scaleX, th * info.scaleY, x + ox, y + oy, xs / info.scaleX,
                         ys / info.scaleY, rotated ? -90.0f : 0.0f, colours[0], colours[1], colours[2], colours[3],
                         alpha);
}

// The culled cell range on one axis: [first, end).
void CellRange(float areaStart, float areaEnd, float origin, float size, int32_t count, int32_t* first, int32_t* end) {
    // For an area from 100 to 260, origin 0 and size 32, first is 3 and end is trunc(292 / 32) =
    // 9, so cell 8, which starts at 256, is still included. An area wholly before or after the map
    // gives first >= end, which the caller must test for.
    const float o = std::trunc(origin);
    *first = std::max(0, static_cast<int32_t>(std::trunc((areaStart - o) / size)));
    *end = std::min(count, static_cast<int32_t>(std::trunc((areaEnd - o + size) / size)));
}

// Guards the divisors used later: the columns in the tile's grid position, the tile size in
// CellRange and the frame count in Tileset_DrawTile's modulo.
bool UsableGeometry(const CBackground* tileset) {
    return tileset->tileColumns > 0 && tileset->tileWidth > 0 && tileset->tileHeight > 0 && tileset->frameCount > 0;
}

}  // namespace

// Looks up which tile of the image a tile index shows at a frame. Zero means nothing to draw: it
// is the result for index 0, for an index or frame out of range and for a tileset without a table,
// and callers skip a stored zero in the same way.
uint32_t Tileset_ImageTile(const CBackground* tileset, uint32_t index, int32_t frame) {
    if (index == 0 || tileset->frames == nullptr || frame < 0 || tileset->frameCount <= 0) return 0;
    if (index >= static_cast<uint32_t>(tileset->tileCount) || frame >= tileset->frameCount) return 0;
    // The table holds frameCount entries in a row for each index: with 4 frames, index 5 at frame
    // 2 is entry 22, at byte 88. The sum is made in 64 bits so that a large index cannot wrap.
    const uint64_t entry = static_cast<uint64_t>(frame) + static_cast<uint64_t>(index) * tileset->frameCount;
    uint32_t tile;
    std::memcpy(&tile, tileset->frames + entry * 4, sizeof tile);
    return tile;
}

// Works out the texture and the tile grid within it. Both callers take a null texture as nothing
// to draw, and batchable decides whether the grid coordinates or the scales are used.
TilesetDrawInfo Tileset_GetDrawInfo(CBackground* tileset) {
    TilesetDrawInfo info;
    const float bx = static_cast<float>(tileset->tileHorizontalSeparator);
    const float by = static_cast<float>(tileset->tileVerticalSeparator);
    const float tw = static_cast<float>(tileset->tileWidth), th = static_cast<float>(tileset->tileHeight);
    const TPE* tpe = tileset->entry;
    // Without a page entry the image has a texture of its own, and coordinates are plain fractions
    // of the image size: for a width of 256, tiles of 16 and a border of 2, originU is 2/256 and
    // stepU 20/256.
    if (tpe == nullptr) {
        const int id = tileset->ownTexture;
        if (id < 0 || !GR_Texture_EnsureLoaded(id, false, false, false, true)) return info;
        TexturePage* page = GR_Texture_Get(id, false, false, false, true);
        if (page == nullptr || tileset->width <= 0 || tileset->height <= 0) return info;
        const float iw = static_cast<float>(tileset->width), ih = static_cast<float>(tileset->height);
        info.texture = page->texture;
        info.originU = bx / iw;
        info.originV = by / ih;
        info.tileU = tw / iw;
        info.tileV = th / ih;
        info.stepU = 2 * bx / iw + info.tileU;
        info.stepV = 2 * by / ih + info.tileV;
        info.batchable = true;
        return info;
    }
    if (!GR_Texture_EnsureLoaded(tpe->textureId, false, false, false, true)) return info;
    TexturePage* page = GR_Texture_GetEntry(tpe->textureId);
    if (page == nullptr || page->texture == nullptr) return info;
    info.texture = page->texture;
    const float texelU = page->invTextureWidth, texelV = page->invTextureHeight;
    const bool trimmed = tpe->xOffset != 0 || tpe->yOffset != 0 || tpe->cropWidth != tpe->untrimmedWidth ||
                         tpe->cropHeight != tpe->untrimmedHeight;
    // Cropping shifts the image or cuts parts away, so one regular grid no longer describes the
    // tiles. Only the scales are filled in, for DrawTileApart, and batchable is not set.
    if (trimmed) {
        info.scaleX = tpe->untrimmedWidth > 0 ? static_cast<float>(tpe->width) / tpe->untrimmedWidth : 1.0f;
        info.scaleY = tpe->untrimmedHeight > 0 ? static_cast<float>(tpe->height) / tpe->untrimmedHeight : 1.0f;
        return info;
    }
    // An entry may be stored at another size than its image: 1024 pixels kept in 512 texels give
    // 0.5, so a 32 pixel tile spans 16 texels. A zero crop size falls back to 1 instead of
    // dividing by it.
    info.scaleX = tpe->cropWidth > 0 ? static_cast<float>(tpe->width) / tpe->cropWidth : 1.0f;
    info.scaleY = tpe->cropHeight > 0 ? static_cast<float>(tpe->height) / tpe->cropHeight : 1.0f;
    info.tileU = tw * texelU * info.scaleX;
    info.tileV = th * texelV * info.scaleY;
    // The entry's position is already in page texels and stays unscaled; the border is in image
    // pixels and needs the scale.
    info.originU = tpe->x * texelU + bx * texelU * info.scaleX;
    info.originV = tpe->y * texelV + by * texelV * info.scaleY;
    info.stepU = 2 * bx * texelU * info.scaleX + info.tileU;
    info.stepV = 2 * by * texelV * info.scaleY + info.tileV;
    info.batchable = true;
    return info;
}

void Tilemap_Draw(const DrawArea& area, const CLayer* layer, CLayerTilemapElement* map, float x, float y, float depth) {
    CBackground* tileset = Background_Get(map->m_tilesetIndex);
    // The cells must be expanded before m_cells is read below; if that fails, nothing is drawn.
    if (tileset == nullptr || !UsableGeometry(tileset) || !Tilemap_ExpandCells(map)) return;
    const TilesetDrawInfo info = Tileset_GetDrawInfo(tileset);
    if (info.texture == nullptr) return;
    // With a layer, the position and depth passed in are ignored; they count only when the layer
    // is null.
    if (layer != nullptr) {
        x = layer->m_x + map->m_x;
        y = layer->m_y + map->m_y;
        depth = GR_Depth;
    }
    // A bit cleared in either mask is dropped from every cell, be it part of the index or a
    // mirror, flip or rotate bit.
    const uint32_t mask = map->m_mask & Tile_Mask;
    const int32_t frame = static_cast<int32_t>(map->m_frame);
    const uint32_t columns = static_cast<uint32_t>(tileset->tileColumns);
    const float tw = static_cast<float>(tileset->tileWidth), th = static_cast<float>(tileset->tileHeight);

    if (!info.batchable) {
        // Maps are drawn in white at full alpha, so the current draw colour does not tint them.
        // The four values are copied so that the loop does not depend on the returned pointer.
        const uint32_t* white = GR_MakeQuadColours(0xFFFFFFFFu, 1.0f);
        const uint32_t colours[4] = {white[0], white[1], white[2], white[3]};
        for (int32_t r = 0; r < map->m_height; ++r) {
            for (int32_t c = 0; c < map->m_width; ++c) {
                const uint32_t word = map->m_cells[c + r * map->m_width] & mask;
                const uint32_t tile = Tileset_ImageTile(tileset, word & TILE_INDEX_MASK, frame);
                if (tile != 0) DrawTileApart(tileset, info, tile, word, x + c * tw, y + r * th, colours, 1.0f);
            }
        }
        return;
    }

    // With culling off, the whole map is the range.
    int32_t firstColumn = 0, endColumn = map->m_width, firstRow = 0, endRow = map->m_height;
    if (GR_SpriteCull) {
        const DrawArea cull = Layer_CullArea(area);
        CellRange(cull.left, cull.right, x, tw, map->m_width, &firstColumn, &endColumn);
        CellRange(cull.top, cull.bottom, y, th, map->m_height, &firstRow, &endRow);
    }
    if (firstColumn >= endColumn || firstRow >= endRow) return;
    const uint32_t* white = GR_MakeQuadColours(0xFFFFFFFFu, 1.0f);
    const uint32_t colours[4] = {white[0], white[1], white[2], white[3]};
    // Cells still to visit, the current one included. It also counts down on empty cells, so a
    // reservation never asks for more quads than there are cells left.
    int64_t remaining = static_cast<int64_t>(endColumn - firstColumn) * (endRow - firstRow);
    SplashVertex* v = nullptr;
    int32_t reserved = 0;
    for (int32_t r = firstRow; r < endRow; ++r) {
        for (int32_t c = firstColumn; c < endColumn; ++c, --remaining) {
            const uint32_t word = map->m_cells[c + r * map->m_width] & mask;
            const uint32_t tile = Tileset_ImageTile(tileset, word & TILE_INDEX_MASK, frame);
            if (tile == 0) continue;
            // Reserves for the worst case, in which no remaining cell is empty. A new reservation
            // is made only once the last is full, so a failed one leaves nothing to hand back.
            if (reserved == 0) {
                reserved = static_cast<int32_t>(std::min<int64_t>(remaining, kQuadsPerReservation));
                v = static_cast<SplashVertex*>(
                    Graphics::AllocVerts(PRIM_TRIANGLES, info.texture, sizeof(SplashVertex), reserved * 6));
                if (v == nullptr) return;
            }
            const float left = x + c * tw, top = y + r * th;
            PutTile(v, TileCoordinates(info, columns, tile, word), left, top, left + tw, top + th, depth, colours);
            v += 6;
            --reserved;
        }
    }
    // Empty cells leave the tail of the last reservation unwritten: of 100 quads reserved with 30
    // cells empty, 180 vertices go back. Kept, they would be drawn with whatever they hold.
    if (reserved > 0) Graphics::ReturnVerts(reserved * 6);
}

void Tileset_DrawTile(const DrawArea&, CBackground* tileset, uint32_t word, int32_t frame, float x, float y,
                      float depth) {
    if (!UsableGeometry(tileset)) return;
    const TilesetDrawInfo info = Tileset_GetDrawInfo(tileset);
    if (info.texture == nullptr) return;
    word &= Tile_Mask;
    // Unlike in Tilemap_Draw, the frame wraps: frame 9 of 4 shows frame 1. A negative remainder
    // draws nothing, as Tileset_ImageTile turns it down.
    const uint32_t tile = Tileset_ImageTile(tileset, word & TILE_INDEX_MASK, frame % tileset->frameCount);
    if (tile == 0) return;
    // A single tile takes the current draw colour and alpha, unlike the tiles of a map.
    const uint32_t* quad = GR_MakeQuadColours(GR_GetDrawColour(), GR_GetDrawAlpha());
    const uint32_t colours[4] = {quad[0], quad[1], quad[2], quad[3]};
    if (!info.batchable) {
        DrawTileApart(tileset, info, tile, word, x, y, colours, GR_GetDrawAlpha());
        return;
    }
    auto* v = static_cast<SplashVertex*>(Graphics::AllocVerts(PRIM_TRIANGLES, info.texture, sizeof(SplashVertex), 6));
    if (v == nullptr) return;
    const float tw = static_cast<float>(tileset->tileWidth), th = static_cast<float>(tileset->tileHeight);
    PutTile(v, TileCoordinates(info, static_cast<uint32_t>(tileset->tileColumns), tile, word), x, y, x + tw, y + th,
            depth, colours);
}
