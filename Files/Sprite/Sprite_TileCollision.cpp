// Tile collision sampling: room positions inside a tilemap cell are mapped
// through the cell's corner correspondence into the tileset's collision
// sprite image and looked up in its frame-0 mask. Each test stops at its
// first colliding sample.
#include <cmath>
#include <cstdlib>
#include <utility>

#include "Files/Code/VM_Compare.h"
#include "Files/Sprite/SpritePlacement.h"
#include "Files/Sprite/Sprite_Class.h"

namespace {

// The cell's room rectangle and the mapping of room positions to source
// positions, with the source bounds (corners 0, 1 and 2).
struct CellMap {
    float left, top, right, bottom;
    float x0, y0, dxAcross, dyAcross, dxDown, dyDown;
    float minX, minY, maxX, maxY;

    explicit CellMap(const TileQuad& q)
        : left(q.roomX[0]), top(q.roomY[0]), right(q.roomX[2]), bottom(q.roomY[2]), x0(q.sourceX[0]),
          y0(q.sourceY[0]), dxAcross(q.sourceX[1] - q.sourceX[0]), dyAcross(q.sourceY[1] - q.sourceY[0]),
          dxDown(q.sourceX[3] - q.sourceX[0]), dyDown(q.sourceY[3] - q.sourceY[0]) {
        minX = std::fmin(q.sourceX[0], std::fmin(q.sourceX[1], q.sourceX[2]));
        maxX = std::fmax(q.sourceX[0], std::fmax(q.sourceX[1], q.sourceX[2]));
        minY = std::fmin(q.sourceY[0], std::fmin(q.sourceY[1], q.sourceY[2]));
        maxY = std::fmax(q.sourceY[0], std::fmax(q.sourceY[1], q.sourceY[2]));
    }

    void Source(float sx, float sy, float* ox, float* oy) const {
        const float u = (sx - left) / (right - left), v = (sy - top) / (bottom - top);
        *ox = x0 + dxAcross * u + dxDown * v;
        *oy = y0 + dyAcross * u + dyDown * v;
    }
    bool InsideHalfOpen(float x, float y) const { return x >= minX && x < maxX && y >= minY && y < maxY; }
};

// Sample centres over [lo, hi): floor(lo) + 0.5 while below ceil(hi) (a
// centre never equals the whole ceiling, so "while not above" is the same
// walk). Counted rather than stepped: a float position far from the origin
// no longer moves when one is added.
template <typename Visit>
bool Centres(float lo, float hi, Visit visit) {
    const double first = std::floor(static_cast<double>(lo)), count = std::ceil(static_cast<double>(hi)) - first;
    if (!(count > 0)) return false;  // also not a number
    for (double i = 0; i < count; ++i) {
        if (visit(static_cast<float>(first + 0.5 + i))) return true;
    }
    return false;
}

// Whole steps from `from` while not past `to`, counted as above.
template <typename Visit>
bool Steps(double from, double to, Visit visit) {
    const double count = std::floor(to - from) + 1;
    if (!(count > 0)) return false;
    for (double i = 0; i < count; ++i) {
        if (visit(static_cast<float>(from + i))) return true;
    }
    return false;
}

// The collision sprite's frame-0 mask at the truncated source position; no
// mask makes every position solid.
bool SourceSolid(const CSprite& collision, const uint8_t* mask, float x, float y) {
    return collision.MaskPixel(static_cast<int>(x), static_cast<int>(y), mask);
}

// A line sample's source position: inside with both edges included, a
// truncated coordinate on the greatest bound moved onto the last pixel.
bool LineSourceSolid(const CSprite& collision, const uint8_t* mask, const CellMap& m, float sx, float sy) {
    float x, y;
    m.Source(sx, sy, &x, &y);
    if (!(x >= m.minX && x <= m.maxX && y >= m.minY && y <= m.maxY)) return false;
    int ix = static_cast<int>(x), iy = static_cast<int>(y);
    if (ix == static_cast<int>(m.maxX)) ix = static_cast<int>(m.maxX) - 1;
    if (iy == static_cast<int>(m.maxY)) iy = static_cast<int>(m.maxY) - 1;
    return collision.MaskPixel(ix, iy, mask);
}

// Walks a line (endpoints ordered by x) through the cell along its major
// axis; `hit` tests each sample. `wholeLimits` truncates the steep walk's
// limits first, as the box test does.
template <typename Hit>
bool WalkLine(const CellMap& m, float x1, float y1, float x2, float y2, bool wholeLimits, bool boxStartRule, Hit hit) {
    const float dx = x2 - x1, dy = y2 - y1;
    if (!std::isfinite(dx) || !std::isfinite(dy)) return false;
    if (std::fabs(std::trunc(dx)) < std::fabs(std::trunc(dy))) {
        float xl = x1, yl = y1, xh = x2, yh = y2;
        if (yl > yh) std::swap(xl, xh), std::swap(yl, yh);
        float from = std::fmax(m.top, yl), to = std::fmin(m.bottom, yh);
        if (wholeLimits) from = std::trunc(from), to = std::trunc(to);
        return Steps(from, to, [&](float y) { return hit(xl + (y - yl) * (xh - xl) / (yh - yl), y, false); });
    }
    const double from = std::trunc(std::fmax(m.left, x1)), to = std::trunc(std::fmin(m.right, x2));
    if (boxStartRule && from < m.left) return false;
    return Steps(from, to, [&](float x) {
        const float y = x2 != x1 ? y1 + (x - x1) * (y2 - y1) / (x2 - x1) : y1;
        return hit(x, y, true);
    });
}

}  // namespace

bool CSprite::TileCollisionInstance(int frame, const SpriteRect& box, float x, float y, float xscale, float yscale,
                                    float angle, const TileQuad& cell, const CSprite* collision) const {
    if (collision == nullptr || xscale == 0 || yscale == 0) return false;
    const CellMap m(cell);
    float accLeft = bbox.left, accTop = bbox.top, accRight = bbox.right + 1, accBottom = bbox.bottom + 1;
    if (collisionKind == COLLISION_PRECISE) {
        accLeft = std::fmax(accLeft, 0), accTop = std::fmax(accTop, 0);
        accRight = std::fmin(accRight, static_cast<float>(width));
        accBottom = std::fmin(accBottom, static_cast<float>(height));
    }
    const Placement p(*this, x, y, xscale, yscale, angle, std::fabs(angle) > g_MathEpsilon);
    const uint8_t* ownMask = GetMask(frame);
    const uint8_t* cellMask = collision->GetMask(0);
    return Centres(std::fmax(box.left, m.left), std::fmin(box.right, m.right), [&](float cx) {
        return Centres(std::fmax(box.top, m.top), std::fmin(box.bottom, m.bottom), [&](float cy) {
            float mx, my;
            p.Map(cx, cy, &mx, &my);
            if (!(mx >= accLeft && mx < accRight && my >= accTop && my < accBottom)) return false;
            if (ownMask != nullptr && !MaskPixel(static_cast<int>(mx), static_cast<int>(my), ownMask)) return false;
            float sx, sy;
            m.Source(cx, cy, &sx, &sy);
            return m.InsideHalfOpen(sx, sy) && SourceSolid(*collision, cellMask, sx, sy);
        });
    });
}

bool CSprite::TileCollisionRect(const TileQuad& cell, float x1, float y1, float x2, float y2) const {
    const CellMap m(cell);
    const uint8_t* mask = GetMask(0);
    return Centres(std::fmax(x1, m.left), std::fmin(x2, m.right), [&](float cx) {
        return Centres(std::fmax(y1, m.top), std::fmin(y2, m.bottom), [&](float cy) {
            float sx, sy;
            m.Source(cx, cy, &sx, &sy);
            return m.InsideHalfOpen(sx, sy) && SourceSolid(*this, mask, sx, sy);
        });
    });
}

bool TileCollisionEllipseBox(const TileQuad& cell, float x1, float y1, float x2, float y2) {
    const CellMap m(cell);
    const float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, rx = (x2 - x1) / 2, ry = (y2 - y1) / 2;
    const double x0 = std::floor(std::fmax(x1, m.left)), y0 = std::floor(std::fmax(y1, m.top));
    return Steps(x0, std::ceil(std::fmin(x2, m.right)), [&](float sx) {
        return Steps(y0, std::ceil(std::fmin(y2, m.bottom)), [&](float sy) {
            const float fx = (sx - cx) / rx, fy = (sy - cy) / ry;
            return fx * fx + fy * fy <= 1;
        });
    });
}

bool CSprite::TileCollisionEllipse(const TileQuad& cell, float x1, float y1, float x2, float y2) const {
    const CellMap m(cell);
    const uint8_t* mask = GetMask(0);
    const float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, rx = (x2 - x1) / 2, ry = (y2 - y1) / 2;
    return Centres(std::fmax(x1, m.left), std::fmin(x2, m.right), [&](float sx) {
        return Centres(std::fmax(y1, m.top), std::fmin(y2, m.bottom), [&](float sy) {
            const float fx = (sx - cx) / rx, fy = (sy - cy) / ry;
            if (!(fx * fx + fy * fy <= 1)) return false;
            float ox, oy;
            m.Source(sx, sy, &ox, &oy);
            return m.InsideHalfOpen(ox, oy) && SourceSolid(*this, mask, ox, oy);
        });
    });
}

bool TileCollisionLineBox(const TileQuad& cell, float x1, float y1, float x2, float y2) {
    const CellMap m(cell);
    if (x1 == x2 && y1 == y2) return x1 >= m.left && x1 < m.right && y1 >= m.top && y1 < m.bottom;
    return WalkLine(m, x1, y1, x2, y2, true, true, [&](float sx, float sy, bool shallow) {
        return shallow ? sy >= m.top && sy <= m.bottom : sx >= m.left && sx <= m.right;
    });
}

bool CSprite::TileCollisionLine(const TileQuad& cell, float x1, float y1, float x2, float y2) const {
    const CellMap m(cell);
    const uint8_t* mask = GetMask(0);
    if (x1 == x2 && y1 == y2) return LineSourceSolid(*this, mask, m, x1, y1);
    return WalkLine(m, x1, y1, x2, y2, false, false,
                    [&](float sx, float sy, bool) { return LineSourceSolid(*this, mask, m, sx, sy); });
}
