// Tilemap collision: the cells under a shape's bounding rectangle are
// visited column by column, and within a column row by row; the first
// non-empty tile that the shape meets answers true. Tiles collide as whole
// cells: the tileset's animation table and its collision sprite are not
// reachable from here yet, so a tile's own index decides whether it is
// empty and per-pixel tile masks are not consulted.
#include "Files/Room/TilemapCollision.h"

#include <algorithm>
#include <cmath>

#include "Files/Base/ErrorHook.h"
#include "Files/Instance/CInstance.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Tilemap.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/Sprite_Class.h"

namespace {

struct CellRect {
    float left, top, right, bottom;
};

// A tilemap ready for testing: cells expanded, tile size known.
struct MapView {
    const CLayerTilemapElement* map;
    float originX, originY;
    float tileWidth, tileHeight;

    bool Solid(int32_t column, int32_t row) const {
        const uint32_t word = map->m_cells[row * map->m_width + column] & map->m_mask & Tile_Mask;
        return (word & TILE_INDEX_MASK) != 0;
    }
    CellRect Cell(int32_t column, int32_t row) const {
        const float left = originX + column * tileWidth, top = originY + row * tileHeight;
        return {left, top, left + tileWidth, top + tileHeight};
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
    TilesetInfo info;
    if (!Tileset_GetInfo(map->m_tilesetIndex, &info)) {
        ErrorHook_Report("%s() - could not find tileset for this map", name);
        return false;
    }
    if (info.tileWidth <= 0 || info.tileHeight <= 0) return false;
    *view = {map, map->m_x + layer->m_x, map->m_y + layer->m_y, static_cast<float>(info.tileWidth),
             static_cast<float>(info.tileHeight)};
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

// Calls `hit` on each non-empty cell under the rectangle until it answers true.
template <typename Hit>
bool AnyCell(const MapView& view, float minx, float miny, float maxx, float maxy, Hit hit) {
    int32_t c0, c1, r0, r1;
    if (!CellSpan(minx, maxx, view.originX, view.tileWidth, view.map->m_width, &c0, &c1) ||
        !CellSpan(miny, maxy, view.originY, view.tileHeight, view.map->m_height, &r0, &r1))
        return false;
    for (int32_t column = c0; column <= c1; ++column)
        for (int32_t row = r0; row <= r1; ++row)
            if (view.Solid(column, row) && hit(view.Cell(column, row))) return true;
    return false;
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
    return view.Solid(column, row);
}

bool Tilemap_CollisionRect(int32_t tilemapId, bool, float x1, float y1, float x2, float y2) {
    MapView view;
    if (!Prepare(tilemapId, "Tilemap_CollisionRect", &view)) return false;
    return AnyCell(view, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2),
                   [](const CellRect&) { return true; });
}

bool Tilemap_CollisionEllipse(int32_t tilemapId, bool, float x1, float y1, float x2, float y2) {
    MapView view;
    if (!Prepare(tilemapId, "Tilemap_CollisionRect", &view)) return false;
    return AnyCell(view, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2),
                   [&](const CellRect& cell) { return RectMeetsEllipse(cell, x1, y1, x2, y2); });
}

bool Tilemap_CollisionLine(int32_t tilemapId, bool, float x1, float y1, float x2, float y2) {
    MapView view;
    if (!Prepare(tilemapId, "Tilemap_CollisionLine", &view)) return false;
    return AnyCell(view, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2),
                   [&](const CellRect& cell) { return RectMeetsLine(cell, x1, y1, x2, y2); });
}

bool Tilemap_InstancePlace(CInstance* instance, int32_t tilemapId, bool, float x, float y) {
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
    const bool hit = AnyCell(view, box[0], box[1], box[2], box[3], [&](const CellRect& cell) {
        return CoversPixel(box[0], box[2], cell.left, cell.right) && CoversPixel(box[1], box[3], cell.top, cell.bottom);
    });
    instance->SetPosition(savedX, savedY);
    std::copy(savedBox, savedBox + 4, instance->i_bbox);
    return hit;
}
