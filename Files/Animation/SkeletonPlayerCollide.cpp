// Collision tests of a posed skeleton: its bounding polygons against another
// skeleton's, a sprite's mask, a point, a line piece, a rectangle's edges and
// an ellipse. Every test poses the player first (no instance, so no
// animation-update event) and finds nothing without a polygon.
#include <algorithm>
#include <cmath>

#include "Files/Animation/SkeletonPlayer.h"
#include "Files/Instance/CInstance.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"

namespace {

// Scan limits beyond this are not whole pixels a room can hold; a range
// reaching them (or not a number) is taken as empty rather than cast.
constexpr double kScanLimit = 1 << 30;

bool SkeletonScanRange(float lo, float hi, int64_t& first, int64_t& last) {
    const double a = std::floor(static_cast<double>(lo)), b = std::floor(static_cast<double>(hi));
    if (!(a >= -kScanLimit && a <= kScanLimit && b >= -kScanLimit && b <= kScanLimit)) return false;
    first = static_cast<int64_t>(a);
    last = static_cast<int64_t>(b);
    return first <= last;
}

// A number known not to be NaN truncated toward zero, values beyond +-2^30
// (no mask reaches them) held there so that the conversion is defined.
inline int SkeletonClampedPixel(float v) {
    return static_cast<int>(std::max(std::min(v, static_cast<float>(kScanLimit)), -static_cast<float>(kScanLimit)));
}

// One pixel scan of CollideSprite: the overlap row by row (the answer does
// not depend on the order, and rows walk an upright mask's bytes in turn),
// each pixel mapped into the sprite and, when its mask bit is set, tested
// against the polygons. `Unit`: both scales are 1; `Clamp`: mask coordinates
// may leave the int range.
struct SkeletonMaskScan {
    const uint8_t* mask;
    unsigned stride;
    int uLo, uHi, vLo, vHi, left, top;
    float xo, yo, spriteX, spriteY, xScale, yScale, s, c;
    int x0, x1, y0, y1;
};

// The first x of [a, b] where `pass` holds, for a test that fails at a,
// holds at b and changes once between; the search starts at the estimate
// (any value: not a number or out of range starts at an end).
template <typename Pass>
int SkeletonFirstPassing(int a, int b, double estimate, Pass pass) {
    int x = a;
    if (estimate >= a && estimate <= b) x = static_cast<int>(estimate);
    else if (estimate > b) x = b;
    if (pass(x)) {
        while (x > a && pass(x - 1)) --x;
    } else {
        while (!pass(x)) ++x;
    }
    return x;
}

// Narrows [lo, hi] to the x where `pass` holds, for a test monotone in x
// (it changes at most once over the row); `root` estimates where it changes.
template <typename Pass>
void SkeletonNarrowRow(int& lo, int& hi, double root, Pass pass) {
    if (lo > hi) return;
    const bool first = pass(lo), last = pass(hi);
    if (first && last) return;
    if (!first && !last) {
        lo = hi + 1;
    } else if (!first) {
        lo = SkeletonFirstPassing(lo, hi, root, pass);
    } else {
        hi = SkeletonFirstPassing(lo, hi, root, [&](int x) { return !pass(x); }) - 1;
    }
}

template <bool Unit, bool Clamp>
bool SkeletonScanMask(const CSkeletonPlayer& player, const SkeletonMaskScan& m) {
    // Locals, so that the loop keeps them in registers.
    const uint8_t* const mask = m.mask;
    const unsigned stride = m.stride;
    const int uLo = m.uLo, uHi = m.uHi, vLo = m.vLo, vHi = m.vHi, left = m.left, top = m.top;
    const float xo = m.xo, yo = m.yo, sx = m.spriteX, xScale = m.xScale, yScale = m.yScale, s = m.s, c = m.c;
    for (int y = m.y0; y <= m.y1; ++y) {
        const float dy = static_cast<float>(y) - m.spriteY;
        const float sdy = s * dy, cdy = c * dy;
        // The pixel's mask coordinates, one expression for the row's limits
        // and its pixels, so both see the same values.
        const auto maskU = [&](int x) {
            const float su = c * (static_cast<float>(x) - sx) + sdy;
            const float fu = xo + (Unit ? su : su / xScale);
            return Clamp ? SkeletonClampedPixel(fu) : static_cast<int>(fu);
        };
        const auto maskV = [&](int x) {
            const float sv = cdy - s * (static_cast<float>(x) - sx);
            const float fv = yo + (Unit ? sv : sv / yScale);
            return Clamp ? SkeletonClampedPixel(fv) : static_cast<int>(fv);
        };
        // Each coordinate moves one way along the row (its float maths and
        // the truncation keep the order of x), so the pixels inside the mask's
        // box are one run, found once; the run is then scanned unguarded.
        int lo = m.x0, hi = m.x1;
        const double u0 = static_cast<double>(sdy), v0 = static_cast<double>(cdy);
        const double uScale = Unit ? 1.0 : static_cast<double>(xScale), vScale = Unit ? 1.0 : static_cast<double>(yScale);
        SkeletonNarrowRow(lo, hi, sx + ((uLo - xo) * uScale - u0) / c, [&](int x) { return maskU(x) >= uLo; });
        SkeletonNarrowRow(lo, hi, sx + ((uHi - xo) * uScale - u0) / c, [&](int x) { return maskU(x) <= uHi; });
        SkeletonNarrowRow(lo, hi, sx + (v0 - (vLo - yo) * vScale) / s, [&](int x) { return maskV(x) >= vLo; });
        SkeletonNarrowRow(lo, hi, sx + (v0 - (vHi - yo) * vScale) / s, [&](int x) { return maskV(x) <= vHi; });
        for (int x = lo; x <= hi; ++x) {
            const unsigned du = static_cast<unsigned>(maskU(x) - left), dv = static_cast<unsigned>(maskV(x) - top);
            if ((mask[(du >> 3) + dv * stride] & (0x80u >> (du & 7))) == 0) continue;
            if (player.BoundsContain(static_cast<float>(x), static_cast<float>(y))) return true;
        }
    }
    return false;
}

// Without a mask every pixel of the overlap is tested against the polygons.
bool SkeletonScanWhole(const CSkeletonPlayer& player, int x0, int x1, int y0, int y1) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (player.BoundsContain(static_cast<float>(x), static_cast<float>(y))) return true;
    return false;
}

}  // namespace

bool CSkeletonPlayer::GetBoundingBox(float* box, const SkeletonPose& pose) {
    const CSprite* sprite = CurrentDrawInstance != nullptr ? Sprite_Get(CurrentDrawInstance->i_spriteindex) : nullptr;
    ApplyPose(nullptr, sprite, pose.frame, pose.x, pose.y, pose.xScale, pose.yScale, pose.angle);
    if (boundsCount_ == 0) return false;
    return PosedBoundsBox(box[0], box[1], box[2], box[3]);
}

bool CSkeletonPlayer::CollideSkeleton(CSkeletonPlayer& other, const SkeletonPose& pose, const SkeletonPose& otherPose) {
    ApplyPose(nullptr, nullptr, pose.frame, pose.x, pose.y, pose.xScale, pose.yScale, pose.angle);
    other.ApplyPose(nullptr, nullptr, otherPose.frame, otherPose.x, otherPose.y, otherPose.xScale, otherPose.yScale,
                    otherPose.angle);
    for (size_t n = 0; n < other.boundsCount_; ++n) {
        const std::vector<float>& p = other.bounds_[n].points;
        const size_t count = p.size() / 2;
        for (size_t k = 0; k < count; ++k) {
            const size_t next = (k + 1) % count;
            if (BoundsIntersect(p[k * 2], p[k * 2 + 1], p[next * 2], p[next * 2 + 1])) return true;
        }
    }
    return false;
}

bool CSkeletonPlayer::CollideSprite(const CSprite* sprite, const SpriteRect& spriteBox, int32_t spriteFrame,
                                    const SkeletonPose& pose, float spriteX, float spriteY, float spriteXScale,
                                    float spriteYScale, float spriteAngle) {
    ApplyPose(nullptr, nullptr, pose.frame, pose.x, pose.y, pose.xScale, pose.yScale, pose.angle);
    if (sprite == nullptr || sprite->frameCount <= 0 || boundsCount_ == 0) return false;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    if (!PosedBoundsBox(minX, minY, maxX, maxY)) return false;
    // A sprite at a place, scale or angle that is not a number, or squashed
    // to nothing, shows no pixel.
    if (!std::isfinite(spriteX) || !std::isfinite(spriteY) || !std::isfinite(spriteAngle) ||
        !std::isfinite(spriteXScale) || !std::isfinite(spriteYScale) || spriteXScale == 0 || spriteYScale == 0)
        return false;
    const uint8_t* mask = sprite->GetMask(spriteFrame);
    int64_t x0, x1, y0, y1;
    if (!SkeletonScanRange(std::max(minX, spriteBox.left), std::min(maxX, spriteBox.right), x0, x1)) return false;
    if (!SkeletonScanRange(std::max(minY, spriteBox.top), std::min(maxY, spriteBox.bottom), y0, y1)) return false;
    const float a = spriteAngle * -0.017453292f;
    // The mask's pixels as MaskPixel reads them, with its box and row
    // stride taken once. The scan range lies within +-2^30, so its pixels
    // are ints.
    const SpriteRect& bbox = sprite->bbox;
    SkeletonMaskScan scan;
    scan.mask = mask;
    scan.stride = static_cast<unsigned>(sprite->MaskStride());
    scan.uLo = static_cast<int>(std::ceil(std::clamp(bbox.left, -1e9f, 1e9f)));
    scan.uHi = static_cast<int>(std::floor(std::clamp(bbox.right, -1e9f, 1e9f)));
    scan.vLo = static_cast<int>(std::ceil(std::clamp(bbox.top, -1e9f, 1e9f)));
    scan.vHi = static_cast<int>(std::floor(std::clamp(bbox.bottom, -1e9f, 1e9f)));
    scan.left = static_cast<int>(std::clamp(bbox.left, -1e9f, 1e9f));
    scan.top = static_cast<int>(std::clamp(bbox.top, -1e9f, 1e9f));
    scan.xo = static_cast<float>(sprite->xOrigin), scan.yo = static_cast<float>(sprite->yOrigin);
    scan.spriteX = spriteX, scan.spriteY = spriteY, scan.xScale = spriteXScale, scan.yScale = spriteYScale;
    scan.s = std::sin(a), scan.c = std::cos(a);
    scan.x0 = static_cast<int>(x0), scan.x1 = static_cast<int>(x1), scan.y0 = static_cast<int>(y0), scan.y1 = static_cast<int>(y1);
    // Mask coordinates that may pass +-2^30 (a tiny scale) are held there so
    // that their conversion is defined; dividing by a scale of 1 changes
    // nothing, so it is skipped.
    const double reach = (std::fabs(static_cast<double>(x0) - spriteX) + std::fabs(static_cast<double>(x1) - spriteX) +
                          std::fabs(static_cast<double>(y0) - spriteY) + std::fabs(static_cast<double>(y1) - spriteY)) /
                             std::min(std::fabs(static_cast<double>(spriteXScale)), std::fabs(static_cast<double>(spriteYScale))) +
                         std::fabs(static_cast<double>(scan.xo)) + std::fabs(static_cast<double>(scan.yo));
    if (mask == nullptr) return SkeletonScanWhole(*this, scan.x0, scan.x1, scan.y0, scan.y1);
    if (reach >= kScanLimit) return SkeletonScanMask<false, true>(*this, scan);
    if (spriteXScale == 1 && spriteYScale == 1) return SkeletonScanMask<true, false>(*this, scan);
    return SkeletonScanMask<false, false>(*this, scan);
}

bool CSkeletonPlayer::CollidePoint(const SkeletonPose& pose, float x, float y) {
    ApplyPose(nullptr, nullptr, pose.frame, pose.x, pose.y, pose.xScale, pose.yScale, pose.angle);
    return BoundsContain(x, y);
}

bool CSkeletonPlayer::CollideLine(const SkeletonPose& pose, float x1, float y1, float x2, float y2) {
    ApplyPose(nullptr, nullptr, pose.frame, pose.x, pose.y, pose.xScale, pose.yScale, pose.angle);
    return BoundsIntersect(x1, y1, x2, y2);
}

bool CSkeletonPlayer::CollideRect(const SkeletonPose& pose, float x1, float y1, float x2, float y2) {
    ApplyPose(nullptr, nullptr, pose.frame, pose.x, pose.y, pose.xScale, pose.yScale, pose.angle);
    return BoundsIntersectRect(x1, y1, x2, y2);
}

// The candidate points must also fall in the polygons' box. Unturned, that
// is the box as posed; turned, it is the box of the polygons turned back
// into the skeleton's own frame, where the points are mapped too (taking the
// box as posed there would cut off parts of the polygons and miss an
// ellipse lying wholly inside one).
bool CSkeletonPlayer::CollideEllipse(const SpriteRect& box, const SkeletonPose& pose) {
    ApplyPose(nullptr, nullptr, pose.frame, pose.x, pose.y, pose.xScale, pose.yScale, pose.angle);
    if (!skeleton_ || boundsCount_ == 0) return false;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    if (!PosedBoundsBox(minX, minY, maxX, maxY)) return false;
    int64_t x0, x1, y0, y1;
    if (!SkeletonScanRange(std::max(minX, box.left), std::min(maxX, box.right), x0, x1)) return false;
    if (!SkeletonScanRange(std::max(minY, box.top), std::min(maxY, box.bottom), y0, y1)) return false;
    const float rootX = skeleton_->x, rootY = skeleton_->y;
    const float cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    const float rx = (box.right - box.left) / 2, ry = (box.bottom - box.top) / 2;
    const bool plain = pose.xScale == 1 && pose.yScale == 1 && std::fabs(pose.angle) < 0.0001f;
    const float a = pose.angle * -3.1415927f / 180.0f;
    const float s = std::sin(a), c = std::cos(a);
    // The own-frame offset of a room point from the root.
    auto ownX = [&](float i, float j) { return s * (j - rootY) + c * (i - rootX); };
    auto ownY = [&](float i, float j) { return c * (j - rootY) - s * (i - rootX); };
    float W = maxX - minX, H = maxY - minY, ox = rootX - minX, oy = rootY - minY;
    if (!plain) {
        float lo[2] = {0, 0}, hi[2] = {0, 0};
        bool first = true;
        for (size_t n = 0; n < boundsCount_; ++n) {
            const std::vector<float>& p = bounds_[n].points;
            for (size_t v = 0; v + 1 < p.size(); v += 2) {
                const float u = ownX(p[v], p[v + 1]), w = ownY(p[v], p[v + 1]);
                if (first) lo[0] = hi[0] = u, lo[1] = hi[1] = w, first = false;
                lo[0] = std::min(lo[0], u), hi[0] = std::max(hi[0], u);
                lo[1] = std::min(lo[1], w), hi[1] = std::max(hi[1], w);
            }
        }
        W = hi[0] - lo[0], H = hi[1] - lo[1], ox = -lo[0], oy = -lo[1];
    }
    const double X = std::trunc(static_cast<double>(pose.x) - ox - 0.5);
    const double Y = std::trunc(static_cast<double>(pose.y) - oy - 0.5);
    for (int64_t i = x0; i <= x1; ++i) {
        const float fi = static_cast<float>(i);
        for (int64_t j = y0; j <= y1; ++j) {
            const float fj = static_cast<float>(j);
            const float ex = (fi - cx) / rx, ey = (fj - cy) / ry;
            if (!(ex * ex + ey * ey <= 1)) continue;
            if (plain) {
                const double u = static_cast<double>(i) - X, v = static_cast<double>(j) - Y;
                if (!(u >= 0 && u < W && v >= 0 && v < H)) continue;
            } else {
                // Within a pixel of the turned-back box: the scale is in the
                // polygons already, so the offsets are not divided by it.
                const float u = std::floor(ownX(fi, fj) + ox), v = std::floor(ownY(fi, fj) + oy);
                if (!(u >= -1 && u <= W && v >= -1 && v <= H)) continue;
            }
            if (BoundsContain(fi, fj)) return true;
        }
    }
    return false;
}
