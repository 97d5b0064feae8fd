// Tilemap collision: the cells under a shape's bounding rectangle are
// visited column by column, and within a column row by row; the first
// non-empty tile that the shape meets answers true. A cell shows the tile
// its word names through the tileset's animation table at the map's frame.
// Tiles of a tileset whose collision sprite is per pixel are sampled through
// that sprite's first mask, mirrored, flipped and turned as the word says;
// other tiles collide as whole cells. A tileset without a collision sprite
// with masks collides nowhere.
#include "Files/Room/TilemapCollision.h"

#include <algorithm>
#include <cmath>

#include "Files/Background/Background.h"
#include "Files/Base/ErrorHook.h"
#include "Files/Instance/CInstance.h"
#include "Files/Room/Layer.h"
#include "Files/Room/LayerDraw.h"
#include "Files/Room/TileCorners.h"
#include "Files/Room/Tilemap.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"

namespace {

struct CellRect {
    float left, top, right, bottom;
};

// A tilemap ready for testing: cells expanded, tileset and its collision
// sprite found.
struct MapView {
    const CLayerTilemapElement* map;
    const CBackground* tileset;
    const CSprite* sprite;
    const uint8_t* spriteMask;  // the collision sprite's first mask
    float originX, originY;
    float tileWidth, tileHeight;
    uint32_t wordMask;  // the map's and the global tile mask
    int32_t frame;      // the animation frame, -1 when outside the table
    uint32_t tilesPerRow;
    bool perPixel;

    // The image tile the cell shows, 0 when it is empty; the cell's word in
    // `word`.
    uint32_t ShownTile(int32_t column, int32_t row, uint32_t* word) const {
        *word = map->m_cells[row * map->m_width + column] & wordMask;
        return Tileset_ImageTile(tileset, *word & TILE_INDEX_MASK, frame);
    }
    CellRect Cell(int32_t column, int32_t row) const {
        const float left = originX + column * tileWidth, top = originY + row * tileHeight;
        return {left, top, left + tileWidth, top + tileHeight};
    }
    // An image tile that starts below the last mask row has no solid pixel.
    bool InMaskRows(uint32_t tile) const {
        return static_cast<double>(tile / tilesPerRow) * tileHeight <= sprite->bbox.bottom;
    }
    TileQuad Corners(const CellRect& cell, uint32_t tile, uint32_t word) const {
        return TileCorners_Make(cell.left, cell.top, tileWidth, tileHeight, tile, word, tilesPerRow);
    }
};

// The common preparation; false when there is nothing to test. A map
// whose tileset is missing reports `name`.
bool Prepare(int32_t tilemapId, const char* name, MapView* view) {
    CLayer* layer = nullptr;
    CLayerElement* element = Layer_FindElement(Layer_GetTargetRoom(), tilemapId, &layer);
    if (element == nullptr || element->m_type != LAYER_ELEMENT_TILEMAP || layer == nullptr) return false;
    auto* map = static_cast<CLayerTilemapElement*>(element);
    if (map->m_width <= 0 || map->m_height <= 0 || !Tilemap_ExpandCells(map)) return false;
    const CBackground* tileset = Background_Get(map->m_tilesetIndex);
    if (tileset == nullptr) {
        ErrorHook_Report("%s() - could not find tileset for this map", name);
        return false;
    }
    const CSprite* sprite = Sprite_Get(tileset->spriteIndex);
    const uint8_t* mask = sprite != nullptr ? sprite->GetMask(0) : nullptr;
    if (mask == nullptr || tileset->tileWidth <= 0 || tileset->tileHeight <= 0) return false;
    const float frame = map->m_frame;
    *view = {map,
             tileset,
             sprite,
             mask,
             map->m_x + layer->m_x,
             map->m_y + layer->m_y,
             static_cast<float>(tileset->tileWidth),
             static_cast<float>(tileset->tileHeight),
             map->m_mask & Tile_Mask,
             frame >= 0 && frame < static_cast<float>(tileset->frameCount) ? static_cast<int32_t>(frame) : -1,
             // A collision image narrower than a tile holds one tile a row.
             static_cast<uint32_t>(std::max(1, sprite->width / tileset->tileWidth)),
             sprite->collisionKind == COLLISION_PRECISE};
    return true;
}

// The cells from floor((lo - origin) / size) to floor((hi - origin) / size)
// clipped to 0 .. count - 1; false when none is left (also for a span that
// is not a number).
bool CellSpan(float lo, float hi, float origin, float size, int32_t count, int32_t* first, int32_t* last) {
    const double a = std::floor((static_cast<double>(lo) - origin) / size);
    const double b = std::floor((static_cast<double>(hi) - origin) / size);
    if (!(a <= b) || b < 0 || a >= count) return false;
    *first = static_cast<int32_t>(std::max(a, 0.0));
    *last = static_cast<int32_t>(std::min(b, static_cast<double>(count - 1)));
    return true;
}

// Calls `hit` (cell, image tile, word) on each non-empty cell under the
// rectangle until it answers true.
template <typename Hit>
bool AnyCell(const MapView& view, float minx, float miny, float maxx, float maxy, Hit hit) {
    int32_t c0, c1, r0, r1;
    if (!CellSpan(minx, maxx, view.originX, view.tileWidth, view.map->m_width, &c0, &c1) ||
        !CellSpan(miny, maxy, view.originY, view.tileHeight, view.map->m_height, &r0, &r1))
        return false;
    for (int32_t column = c0; column <= c1; ++column) {
        for (int32_t row = r0; row <= r1; ++row) {
            uint32_t word;
            const uint32_t tile = view.ShownTile(column, row, &word);
            if (tile != 0 && hit(view.Cell(column, row), tile, word)) return true;
        }
    }
    return false;
}

// The per-pixel test of one cell against a query's normalised bounding
// rectangle: only a cell the rectangle reaches into is sampled.
template <typename Sample>
bool SampleCell(const MapView& view, const CellRect& cell, uint32_t tile, uint32_t word, float minx, float miny,
                float maxx, float maxy, Sample sample) {
    if (!(cell.left <= maxx && cell.right > minx && cell.top <= maxy && cell.bottom > miny)) return false;
    return view.InMaskRows(tile) && sample(view.Corners(cell, tile, word));
}

// The cell meets the ellipse filling (x1, y1) - (x2, y2): the cell's point
// nearest the centre lies in it.
bool RectMeetsEllipse(const CellRect& cell, float x1, float y1, float x2, float y2) {
    const float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    const float rx = std::fabs(x2 - x1) / 2, ry = std::fabs(y2 - y1) / 2;
    const float nx = std::clamp(cx, cell.left, cell.right), ny = std::clamp(cy, cell.top, cell.bottom);
    // A flat ellipse is its segment.
    if (rx == 0 || ry == 0) return (rx == 0 ? nx == cx : true) && (ry == 0 ? ny == cy : true);
    const float dx = (nx - cx) / rx, dy = (ny - cy) / ry;
    return dx * dx + dy * dy <= 1.0f;
}

// The segment meets the cell (edges included): the segment clipped to the
// cell on both axes keeps a part.
bool RectMeetsLine(const CellRect& cell, float x1, float y1, float x2, float y2) {
    float t0 = 0, t1 = 1;
    auto clip = [&](float p, float q) {
        if (p == 0) return q >= 0;
        const float t = q / p;
        if (p < 0) {
            if (t > t1) return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0) return false;
            t1 = std::min(t1, t);
        }
        return true;
    };
    const float dx = x2 - x1, dy = y2 - y1;
    return clip(-dx, x1 - cell.left) && clip(dx, cell.right - x1) && clip(-dy, y1 - cell.top) &&
           clip(dy, cell.bottom - y1) && t0 <= t1;
}

// The overlap of the box and the cell holds a pixel after rounding.
bool CoversPixel(float boxLo, float boxHi, float cellLo, float cellHi) {
    return std::floor(std::max(boxLo, cellLo) + 0.49999f) != std::floor(std::min(boxHi, cellHi) + 0.5f);
}

}  // namespace

bool Tilemap_PointPlace(int32_t tilemapId, float x, float y) {
    MapView view;
    if (!Prepare(tilemapId, "Tilemap_PointPlace", &view)) return false;
    int32_t column, row, unused;
    if (!CellSpan(x, x, view.originX, view.tileWidth, view.map->m_width, &column, &unused) ||
        !CellSpan(y, y, view.originY, view.tileHeight, view.map->m_height, &row, &unused))
        return false;
    uint32_t word;
    const uint32_t tile = view.ShownTile(column, row, &word);
    if (tile == 0) return false;
    if (!view.perPixel) return true;
    if (!view.InMaskRows(tile)) return false;
    // The point's place in the cell, carried through the corners and kept
    // inside the tile's own cell of the image.
    const CellRect cell = view.Cell(column, row);
    const TileQuad q = view.Corners(cell, tile, word);
    const float fx = (x - cell.left) / view.tileWidth, fy = (y - cell.top) / view.tileHeight;
    const float ix = q.sourceX[0] + fx * (q.sourceX[1] - q.sourceX[0]) + fy * (q.sourceX[3] - q.sourceX[0]);
    const float iy = q.sourceY[0] + fx * (q.sourceY[1] - q.sourceY[0]) + fy * (q.sourceY[3] - q.sourceY[0]);
    const float left = std::min({q.sourceX[0], q.sourceX[1], q.sourceX[2]});
    const float top = std::min({q.sourceY[0], q.sourceY[1], q.sourceY[2]});
    const float px = std::clamp(std::floor(ix), left, left + view.tileWidth - 1);
    const float py = std::clamp(std::floor(iy), top, top + view.tileHeight - 1);
    return view.sprite->MaskPixel(static_cast<int>(px), static_cast<int>(py), view.spriteMask);
}

bool Tilemap_CollisionRect(int32_t tilemapId, bool precise, float x1, float y1, float x2, float y2) {
    MapView view;
    if (!Prepare(tilemapId, "Tilemap_CollisionRect", &view)) return false;
    const float minx = std::min(x1, x2), miny = std::min(y1, y2), maxx = std::max(x1, x2), maxy = std::max(y1, y2);
    const bool sampled = precise && view.perPixel;
    return AnyCell(view, minx, miny, maxx, maxy, [&](const CellRect& cell, uint32_t tile, uint32_t word) {
        if (!sampled) return true;
        return SampleCell(view, cell, tile, word, minx, miny, maxx, maxy, [&](const TileQuad& q) {
            return view.sprite->TileCollisionRect(q, minx, miny, maxx, maxy);
        });
    });
}

bool Tilemap_CollisionEllipse(int32_t tilemapId, bool precise, float x1, float y1, float x2, float y2) {
    MapView view;
    if (!Prepare(tilemapId, "Tilemap_CollisionRect", &view)) return false;
    const float minx = std::min(x1, x2), miny = std::min(y1, y2), maxx = std::max(x1, x2), maxy = std::max(y1, y2);
    const bool sampled = precise && view.perPixel;
    return AnyCell(view, minx, miny, maxx, maxy, [&](const CellRect& cell, uint32_t tile, uint32_t word) {
        if (!sampled) return RectMeetsEllipse(cell, x1, y1, x2, y2);
        return SampleCell(view, cell, tile, word, minx, miny, maxx, maxy, [&](const TileQuad& q) {
            return view.sprite->TileCollisionEllipse(q, minx, miny, maxx, maxy);
        });
    });
}

bool Tilemap_CollisionLine(int32_t tilemapId, bool precise, float x1, float y1, float x2, float y2) {
    MapView view;
    if (!Prepare(tilemapId, "Tilemap_CollisionLine", &view)) return false;
    const float minx = std::min(x1, x2), miny = std::min(y1, y2), maxx = std::max(x1, x2), maxy = std::max(y1, y2);
    const bool sampled = precise && view.perPixel;
    // The line samplers walk from the endpoint with the smaller x.
    const bool swapped = x2 < x1;
    const float ax = swapped ? x2 : x1, ay = swapped ? y2 : y1, bx = swapped ? x1 : x2, by = swapped ? y1 : y2;
    return AnyCell(view, minx, miny, maxx, maxy, [&](const CellRect& cell, uint32_t tile, uint32_t word) {
        if (!sampled) return RectMeetsLine(cell, x1, y1, x2, y2);
        return SampleCell(view, cell, tile, word, minx, miny, maxx, maxy,
                          [&](const TileQuad& q) { return view.sprite->TileCollisionLine(q, ax, ay, bx, by); });
    });
}

bool Tilemap_InstancePlace(CInstance* instance, int32_t tilemapId, bool precise, float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    const CSprite* shape = instance->ShapeSprite();
    MapView view;
    // Prepared before the move: its error report may leave this routine.
    if (shape == nullptr || shape->GetMask(0) == nullptr || !Prepare(tilemapId, "Tilemap_InstancePlace", &view))
        return false;
    instance->EnsureBoundingBox(true);
    const float savedX = instance->i_x, savedY = instance->i_y;
    float savedBox[4];
    std::copy(instance->i_bbox, instance->i_bbox + 4, savedBox);
    instance->SetPosition(x, y);
    if ((instance->m_Instflags & INSTFLAG_BBOX_DIRTY) != 0) instance->ComputeBoundingBox(false);
    const float* box = instance->i_bbox;
    const SpriteRect shapeBox = {box[0], box[1], box[2], box[3]};
    const bool sampled = precise && (shape->collisionKind == COLLISION_PRECISE || view.perPixel);
    const int frame = static_cast<int>(instance->i_imageindex);
    auto meets = [&](const CellRect& cell, uint32_t tile, uint32_t word) {
        if (!sampled) {
            return CoversPixel(box[0], box[2], cell.left, cell.right) &&
                   CoversPixel(box[1], box[3], cell.top, cell.bottom);
        }
        return view.InMaskRows(tile) &&
               shape->TileCollisionInstance(frame, shapeBox, instance->i_x, instance->i_y, instance->i_imagescalex,
                                            instance->i_imagescaley, instance->i_imageangle,
                                            view.Corners(cell, tile, word), view.sprite);
    };
    const bool hit = AnyCell(view, box[0], box[1], box[2], box[3], meets);
    instance->SetPosition(savedX, savedY);
    std::copy(savedBox, savedBox + 4, instance->i_bbox);
    return hit;
}
