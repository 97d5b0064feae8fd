// Pixel-exact collision tests: room positions are taken into a sprite's mask
// space (undoing the instance's position, rotation and scale) and looked up
// in the frame's mask.
#include "Files/Code/VM_Compare.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/SpritePlacement.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// Point tests and the whole-pixel shortcuts treat smaller angles as none,
// whatever the script's math epsilon.
constexpr float kAngleLimit = 0.0001f;

// Right and bottom are inclusive, so a box of 0..15 accepts sixteen columns. The half-open float
// version of this test is in Accepts.
bool InBox(const CSprite& sprite, int x, int y) {
    return x >= sprite.bbox.left && x <= sprite.bbox.right && y >= sprite.bbox.top && y <= sprite.bbox.bottom;
}

// The float acceptance: inside [left, right + 1) x [top, bottom + 1) and, with
// a mask, the bit at the truncated position.
bool Accepts(const CSprite& sprite, const uint8_t* mask, float mx, float my) {
    // The inclusive right edge becomes an open one a pixel further on: with a box of 0..15, 15.9
    // still passes and falls on column 15, while 16.0 fails. The negated form also turns NaN away,
    // since each comparison with it is false, before the casts to int below.
    const SpriteRect& b = sprite.bbox;
    if (!(mx >= b.left && mx < b.right + 1 && my >= b.top && my < b.bottom + 1)) return false;
    return mask == nullptr || sprite.MaskPixel(static_cast<int>(mx), static_cast<int>(my), mask);
}

// Integer parts taken on values shifted by 32768, so negatives floor too.
float FloorShifted(float v) { return static_cast<float>(static_cast<int>(v + 32768.0f) - 32768); }
// Negating twice turns the floor into a ceiling: 3.2 becomes -3.2, floors to -4 and comes back as
// 4, while a whole 3 stays 3. Floats near 32768 are coarse, so a tiny fraction such as that of
// 3.0005 is lost and gives 3. The shift gives a true ceiling for values up to 32768.
float CeilShifted(float v) { return -FloorShifted(-v); }

// The subtraction runs in double, and a difference equal to epsilon still counts as one.
bool NearOne(float scale, double epsilon) { return std::fabs(scale - 1.0) <= epsilon; }

// A whole-pixel lookup: inside the box and set (set when there is no mask).
bool SolidAt(const CSprite& sprite, const uint8_t* mask, int x, int y) {
    // The box comes first, so a position outside it is empty whatever the mask. With a null mask
    // MaskPixel answers true, which makes the whole box solid.
    return InBox(sprite, x, y) && sprite.MaskPixel(x, y, mask);
}

// A whole-pixel lookup of an offset from the instance's pixel corner taken
// through the placement's rotation and scales, floored.
bool MappedSolid(const CSprite& sprite, const uint8_t* mask, const Placement& p, float dx, float dy) {
    // The results are floored because a cast alone would send -0.5 to pixel 0, making that pixel
    // catch offsets from both sides of zero. Flooring puts it on pixel -1.
    float fx, fy;
    p.MapOffset(dx, dy, &fx, &fy);
    return SolidAt(sprite, mask, static_cast<int>(std::floor(fx)), static_cast<int>(std::floor(fy)));
}

}  // namespace

// Walks the centres of the room pixels where the two boxes overlap, maps each centre into both
// sprites' mask space and reports a hit at the first one that both accept. Zero scales are refused
// up front because the mapping has to undo the scale.
bool CSprite::PreciseCollision(int frameA, const SpriteRect& boxA, const CSprite* spriteB, int frameB,
                               const SpriteRect& boxB, float xA, float yA, float xscaleA, float yscaleA, float angleA,
                               float xB, float yB, float xscaleB, float yscaleB, float angleB) const {
    if (spriteB == nullptr || xscaleA == 0 || yscaleA == 0 || xscaleB == 0 || yscaleB == 0) return false;
    // The last argument says whether the angle counts as a rotation. Here that depends on the
    // script's epsilon, not on kAngleLimit as in the point tests.
    const Placement a(*this, xA, yA, xscaleA, yscaleA, angleA, std::fabs(angleA) > g_MathEpsilon);
    const Placement b(*spriteB, xB, yB, xscaleB, yscaleB, angleB, std::fabs(angleB) > g_MathEpsilon);
    const uint8_t* maskA = GetMask(frameA);
    const uint8_t* maskB = spriteB->GetMask(frameB);
    // The overlap is widened outward to whole pixels. Boxes spanning 10.3..20.6 and 15.2..30 give
    // a start of 15.5 and an end of 21, so the centres 15.5 to 20.5 are sampled.
    const float right = CeilShifted(std::fmin(boxA.right, boxB.right));
    const float bottom = CeilShifted(std::fmin(boxA.bottom, boxB.bottom));
    for (float cx = FloorShifted(std::fmax(boxA.left, boxB.left)) + 0.5f; cx < right; cx += 1) {
        for (float cy = FloorShifted(std::fmax(boxA.top, boxB.top)) + 0.5f; cy < bottom; cy += 1) {
            float mx, my;
            a.Map(cx, cy, &mx, &my);
            // The second sprite is mapped only where the first is solid, so mx and my can be
            // reused for it.
            if (!Accepts(*this, maskA, mx, my)) continue;
            b.Map(cx, cy, &mx, &my);
            if (Accepts(*spriteB, maskB, mx, my)) return true;
        }
    }
    return false;
}

// Works on whole room pixels and takes one of three paths: plain integer offsets when neither
// instance is scaled or rotated, the full mapping when at least one is rotated, and a division by
// the scales when there is scaling alone.
bool CSprite::PreciseCollisionLegacy(int frameA, const SpriteRect& boxA, const CSprite* spriteB, int frameB,
                                     const SpriteRect& boxB, float xA, float yA, float xscaleA, float yscaleA,
                                     float angleA, float xB, float yB, float xscaleB, float yscaleB,
                                     float angleB) const {
    if (spriteB == nullptr || frameCount <= 0 || spriteB->frameCount <= 0) return false;
    if (xscaleA == 0 || yscaleA == 0 || xscaleB == 0 || yscaleB == 0) return false;
    const double eps = g_MathEpsilon;
    const uint8_t* maskA = GetMask(frameA);
    const uint8_t* maskB = spriteB->GetMask(frameB);
    // The casts drop the fractions and the loops below include both ends: a shared range of
    // 10.7..20.6 tests columns 10 to 20.
    const int x0 = static_cast<int>(std::fmax(boxA.left, boxB.left));
    const int x1 = static_cast<int>(std::fmin(boxA.right, boxB.right));
    const int y0 = static_cast<int>(std::fmax(boxA.top, boxB.top));
    const int y1 = static_cast<int>(std::fmin(boxA.bottom, boxB.bottom));
    const bool rotatedA = std::fabs(angleA) > eps;
    const bool rotatedB = std::fabs(angleB) > eps;
    if (NearOne(xscaleA, eps) && NearOne(yscaleA, eps) && NearOne(xscaleB, eps) && NearOne(yscaleB, eps) &&
        !rotatedA && !rotatedB) {
        // Turns origin and position into one offset added to each room pixel. With an origin of 8
        // and xA at 100, ax is -92, so room column 95 reads mask column 3. In the default rounding
        // mode lrint takes ties to even: 2.5 gives 2 and 3.5 gives 4.
        const int ax = xOrigin - static_cast<int>(std::lrint(xA)), ay = yOrigin - static_cast<int>(std::lrint(yA));
        const int bx = spriteB->xOrigin - static_cast<int>(std::lrint(xB));
        const int by = spriteB->yOrigin - static_cast<int>(std::lrint(yB));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                if (SolidAt(*this, maskA, x + ax, y + ay) && SolidAt(*spriteB, maskB, x + bx, y + by)) return true;
            }
        }
        return false;
    }
    // A mirrored instance is tested one pixel towards its mirrored side.
    if (xscaleA < 0) xA -= 1;
    // With a scale of -1, an origin of 0 and yA at 50, the image lies on rows 49 and upwards.
    // Moving yA to 49 makes row 49 read mask row 0 and row 48 read row 1; without the shift row 49
    // would read row 1.
    if (yscaleA < 0) yA -= 1;
    if (xscaleB < 0) xB -= 1;
    if (yscaleB < 0) yB -= 1;
    // One rotated instance sends both through the mapping, but each keeps its own rotation flag.
    if (rotatedA || rotatedB) {
        const Placement a(*this, xA, yA, xscaleA, yscaleA, angleA, rotatedA);
        const Placement b(*spriteB, xB, yB, xscaleB, yscaleB, angleB, rotatedB);
        auto solid = [](const CSprite& sprite, const uint8_t* mask, const Placement& p, int x, int y) {
            float mx, my;
            p.Map(static_cast<float>(x), static_cast<float>(y), &mx, &my);
            // The limit here is the frame, not the bounding box. Without a mask the whole frame is
            // therefore solid, while with one SolidAt narrows it to the box. Since negatives are
            // gone by then, the casts act as a floor.
            if (!(mx >= 0 && mx < sprite.width && my >= 0 && my < sprite.height)) return false;
            return mask == nullptr || SolidAt(sprite, mask, static_cast<int>(mx), static_cast<int>(my));
        };
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                if (solid(*this, maskA, a, x, y) && solid(*spriteB, maskB, b, x, y)) return true;
            }
        }
        return false;
    }
    // Scaling alone needs no rotation, so each pixel is divided back directly. With an origin of
    // 4, a scale of 2 and xA at 100, room column 103 gives 4 + 1.5 and reads mask column 5.
    // Without a mask the bounding box decides, unlike in the rotated path.
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const int axp = static_cast<int>(xOrigin + (x - xA) / xscaleA);
            const int ayp = static_cast<int>((y - yA) / yscaleA + yOrigin);
            const int bxp = static_cast<int>(spriteB->xOrigin + (x - xB) / xscaleB);
            const int byp = static_cast<int>((y - yB) / yscaleB + spriteB->yOrigin);
            if (SolidAt(*this, maskA, axp, ayp) && SolidAt(*spriteB, maskB, bxp, byp)) return true;
        }
    }
    return false;
}

namespace {

// Shared by both point tests; dx and dy are the point's offset from the instance's position.
// Without a mask the answer is true for whatever offset is given, so it means something only once
// the point is known to lie in the instance's box.
bool PointTest(const CSprite& sprite, int frame, float dx, float dy, float xscale, float yscale, float angle) {
    if (sprite.frameCount <= 0) return false;
    const uint8_t* mask = sprite.GetMask(frame);
    if (mask == nullptr) return true;
    // The position is 0, 0 because the offset passed to MapOffset is already relative to the
    // instance.
    const Placement p(sprite, 0, 0, xscale, yscale, angle, std::fabs(angle) >= kAngleLimit);
    float mx, my;
    p.MapOffset(dx, dy, &mx, &my);
    const int ix = static_cast<int>(std::floor(mx));
    const int iy = static_cast<int>(std::floor(my));
    return SolidAt(sprite, mask, ix, iy);
}

}  // namespace

// The box is not looked at. The point is taken as it stands, with no move to a pixel centre.
bool CSprite::PointCollision(int frame, const SpriteRect&, float x, float y, float xscale, float yscale,
                             float angle, float px, float py) const {
    return PointTest(*this, frame, px - x, py - y, xscale, yscale, angle);
}

// Here px stands before the scales and py comes last, unlike in PointCollision. All of them are
// floats, so the compiler accepts a call with the arguments in the wrong order.
bool CSprite::PointCollisionLegacy(int frame, const SpriteRect&, float x, float y, float px, float xscale,
                                   float yscale, float angle, float py) const {
    // The half pixel moves the test to the pixel's centre: px 10 with x 4 gives an offset of 6.5,
    // which a scale of 2 maps to 3.25 from the origin.
    return PointTest(*this, frame, px - x + 0.5f, py - y + 0.5f, xscale, yscale, angle);
}

// Samples pixel centres as PreciseCollision does, with the rectangle in place of the second
// sprite. A null mask makes the answer true without comparing box and rectangle, so the caller
// must know that they overlap.
bool CSprite::RectangleCollision(int frame, const SpriteRect& box, const SpriteRect& rectangle, float x, float y,
                                 float xscale, float yscale, float angle) const {
    const uint8_t* mask = GetMask(frame);
    if (mask == nullptr) return true;
    const Placement p(*this, x, y, xscale, yscale, angle, std::fabs(angle) > g_MathEpsilon);
    const float right = CeilShifted(std::fmin(box.right, rectangle.right));
    const float bottom = CeilShifted(std::fmin(box.bottom, rectangle.bottom));
    for (float cx = FloorShifted(std::fmax(box.left, rectangle.left)) + 0.5f; cx < right; cx += 1) {
        // Widening to whole pixels can put the first or last centre outside the rectangle. With a
        // left edge of 10.7 the walk starts at 10.5, which is skipped here. A rectangle too thin
        // to contain a centre hits nothing.
        if (cx < rectangle.left || cx > rectangle.right) continue;
        for (float cy = FloorShifted(std::fmax(box.top, rectangle.top)) + 0.5f; cy < bottom; cy += 1) {
            if (cy < rectangle.top || cy > rectangle.bottom) continue;
            float mx, my;
            p.Map(cx, cy, &mx, &my);
            if (Accepts(*this, mask, mx, my)) return true;
        }
    }
    return false;
}

bool CSprite::RectangleCollisionLegacy(int frame, const SpriteRect& box, float x, float y,
                                       const SpriteRect& rectangle, float xscale, float yscale, float angle) const {
    const uint8_t* mask = GetMask(frame);
    // This precedes the frame count, so a null mask answers true even for a sprite without frames;
    // PointTest checks in the opposite order.
    if (mask == nullptr) return true;
    if (frameCount <= 0) return false;
    const int x0 = static_cast<int>(std::fmax(box.left, rectangle.left));
    const int x1 = static_cast<int>(std::fmin(box.right, rectangle.right));
    const int y0 = static_cast<int>(std::fmax(box.top, rectangle.top));
    const int y1 = static_cast<int>(std::fmin(box.bottom, rectangle.bottom));
    // The scales must be exactly 1 here, with no epsilon as in PreciseCollisionLegacy.
    const bool whole = xscale == 1 && yscale == 1 && std::fabs(angle) < kAngleLimit;
    const Placement p(*this, 0, 0, xscale, yscale, angle, true);
    for (int py = y0; py <= y1; ++py) {
        for (int px = x0; px <= x1; ++px) {
            // This is the pixel centre's offset from the instance. With x at 100 and an origin of
            // 8, column 95 gives -4.5, and the whole-pixel lookup truncates 3.5 to column 3.
            const float dx = px - (x - 0.5f);
            const float dy = py - (y - 0.5f);
            const bool hit = whole ? SolidAt(*this, mask, static_cast<int>(dx + xOrigin), static_cast<int>(dy + yOrigin))
                                   : MappedSolid(*this, mask, p, dx, dy);
            if (hit) return true;
        }
    }
    return false;
}


bool CSprite::EllipseCollision(int frame, const SpriteRect& box, float x, float y, const SpriteRect& rectangle,
                               float xscale, float yscale, float angle) const {
    const uint8_t* mask = GetMask(frame);
    if (mask == nullptr) return true;
    if (frameCount <= 0) return false;
    // The ellipse is the one inscribed in the rectangle. For 0..10 on both axes the centre is 5, 5
    // and both radii are 5: pixel (10, 5) sums to exactly 1 and counts, while the corner (0, 0)
    // sums to 2 and does not.
    const float cx = (rectangle.left + rectangle.right) / 2, cy = (rectangle.top + rectangle.bottom) / 2;
    const float rx = (rectangle.right - rectangle.left) / 2, ry = (rectangle.bottom - rectangle.top) / 2;
    const bool whole = xscale == 1 && yscale == 1 && std::fabs(angle) < kAngleLimit;
    const Placement p(*this, 0, 0, xscale, yscale, angle, true);
    const int x0 = static_cast<int>(std::fmax(box.left, rectangle.left));
    const int x1 = static_cast<int>(std::fmin(box.right, rectangle.right));
    const int y0 = static_cast<int>(std::fmax(box.top, rectangle.top));
    const int y1 = static_cast<int>(std::fmin(box.bottom, rectangle.bottom));
    for (int py = y0; py <= y1; ++py) {
        for (int px = x0; px <= x1; ++px) {
            const float ex = (px - cx) / rx, ey = (py - cy) / ry;
            // Negated so that NaN is skipped. A rectangle of zero width gives 0/0 on its centre
            // column and infinity elsewhere, so no pixel passes.
            if (!(ex * ex + ey * ey <= 1)) continue;
            // Unrotated and unscaled, the pixel is taken whole; otherwise its
            // offset from the instance's pixel corner goes through the mapping.
            const bool hit = whole ? SolidAt(*this, mask, static_cast<int>(px + xOrigin - x),
                                             static_cast<int>(py + yOrigin - y))
                                   : MappedSolid(*this, mask, p, px - (x - 0.5f), py - (y - 0.5f));
            if (hit) return true;
        }
    }
    return false;
}

// Steps one unit at a time along the line's longer axis and works out the other coordinate from
// the slope, looking up each point in the mask.
bool CSprite::LineCollision(int frame, const SpriteRect& box, float x, float y, float xscale, float yscale,
                            float angle, float x1, float y1, float x2, float y2) const {
    const uint8_t* mask = GetMask(frame);
    if (mask == nullptr) return true;
    if (frameCount <= 0) return false;
    // A line of no length has no slope, and the interpolation below would divide zero by zero.
    if (x1 == x2 && y1 == y2) return PointCollision(frame, box, x, y, xscale, yscale, angle, x1, y1);
    const Placement p(*this, x, y, xscale, yscale, angle, true);
    auto hits = [&](float sx, float sy) {
        float mx, my;
        p.Map(sx, sy, &mx, &my);
        return SolidAt(*this, mask, static_cast<int>(std::floor(mx)), static_cast<int>(std::floor(my)));
    };
    const int dxi = static_cast<int>(x2 - x1), dyi = static_cast<int>(y2 - y1);
    if (std::abs(dxi) < std::abs(dyi)) {
        // Both coordinates are swapped together, so the walk ascends while the line stays the
        // same.
        if (y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
        // The box limits only the axis being walked; the other is left to the box test in SolidAt.
        // For a line from (0, 0) to (4, 8) and a box top of 3, the first point is (1.5, 3).
        for (float sy = std::fmax(box.top, y1); sy <= std::fmin(box.bottom, y2); sy += 1) {
            if (hits(x1 + (x2 - x1) * (sy - y1) / (y2 - y1), sy)) return true;
        }
    } else {
        // Lines whose truncated extents are equal, such as diagonals, are walked along x.
        if (x1 > x2) std::swap(x1, x2), std::swap(y1, y2);
        for (float sx = std::fmax(box.left, x1); sx <= std::fmin(box.right, x2); sx += 1) {
            if (hits(sx, y1 + (y2 - y1) * (sx - x1) / (x2 - x1))) return true;
        }
    }
    return false;
}

// The coordinates are interleaved with the scales and angle, unlike in LineCollision: x1 comes
// before xscale and y1 after angle.
bool CSprite::LineCollisionLegacy(int frame, const SpriteRect& box, float x, float y, float x1, float xscale,
                                  float yscale, float angle, float y1, float x2, float y2) const {
    const uint8_t* mask = GetMask(frame);
    if (mask == nullptr) return true;
    if (frameCount <= 0) return false;
    if (x1 == x2 || y1 == y2) {
        // A horizontal or vertical line is tested as a rectangle one pixel thick. The corners are
        // put in order because the rectangle loops only count upwards: (2, 9) to (2, 3) becomes
        // column 2, rows 3 to 9. Below this point both differences are non-zero, so the slopes can
        // be divided.
        return RectangleCollisionLegacy(frame, box, x, y,
                                        {std::fmin(x1, x2), std::fmin(y1, y2), std::fmax(x1, x2), std::fmax(y1, y2)},
                                        xscale, yscale, angle);
    }
    const Placement p(*this, 0, 0, xscale, yscale, angle, true);
    // Subtracting x - 0.5 adds half a pixel to the offset, the same centring as in the rectangle
    // and ellipse tests.
    auto hits = [&](float sx, float sy) { return MappedSolid(*this, mask, p, sx - (x - 0.5f), sy - (y - 0.5f)); };
    if (std::fabs(x2 - x1) >= std::fabs(y2 - y1)) {
        if (x1 > x2) std::swap(x1, x2), std::swap(y1, y2);
        // Steps fall on whole columns with both ends included. For a line from (0, 0) to (8, 4),
        // column 3 looks up y 1.5 before centring.
        const int from = static_cast<int>(std::fmax(box.left, x1)), to = static_cast<int>(std::fmin(box.right, x2));
        for (int sx = from; sx <= to; ++sx) {
            if (hits(static_cast<float>(sx), y1 + (y2 - y1) * (sx - x1) / (x2 - x1))) return true;
        }
    } else {
        if (y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
        // The same walk with the axes exchanged, for lines steeper than a diagonal.
        const int from = static_cast<int>(std::fmax(box.top, y1)), to = static_cast<int>(std::fmin(box.bottom, y2));
        for (int sy = from; sy <= to; ++sy) {
            if (hits(x1 + (x2 - x1) * (sy - y1) / (y2 - y1), static_cast<float>(sy))) return true;
        }
    }
    return false;
}
