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

// A mask coordinate truncated toward zero; outside the int range it names
// no pixel, so it becomes a value the mask lookup refuses.
int SkeletonMaskCoordinate(float v) {
    if (!(std::fabs(v) < static_cast<float>(kScanLimit))) return -1;
    return static_cast<int>(v);
}

bool SkeletonPolygonBox(const CSkeletonPlayer& player, float& minX, float& minY, float& maxX, float& maxY) {
    bool any = false;
    for (size_t n = 0; n < player.BoundsCount(); ++n) {
        const std::vector<float>& p = player.BoundsPoints(n);
        for (size_t v = 0; v + 1 < p.size(); v += 2) {
            if (!any) minX = maxX = p[v], minY = maxY = p[v + 1];
            minX = std::min(minX, p[v]), maxX = std::max(maxX, p[v]);
            minY = std::min(minY, p[v + 1]), maxY = std::max(maxY, p[v + 1]);
            any = true;
        }
    }
    return any;
}

}  // namespace

bool CSkeletonPlayer::GetBoundingBox(float* box, const SkeletonPose& pose) {
    const CSprite* sprite = CurrentDrawInstance != nullptr ? Sprite_Get(CurrentDrawInstance->i_spriteindex) : nullptr;
    ApplyPose(nullptr, sprite, pose.frame, pose.x, pose.y, pose.xScale, pose.yScale, pose.angle);
    if (boundsCount_ == 0) return false;
    return SkeletonPolygonBox(*this, box[0], box[1], box[2], box[3]);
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
    if (!SkeletonPolygonBox(*this, minX, minY, maxX, maxY)) return false;
    const uint8_t* mask = sprite->GetMask(spriteFrame);
    int64_t x0, x1, y0, y1;
    if (!SkeletonScanRange(std::max(minX, spriteBox.left), std::min(maxX, spriteBox.right), x0, x1)) return false;
    if (!SkeletonScanRange(std::max(minY, spriteBox.top), std::min(maxY, spriteBox.bottom), y0, y1)) return false;
    const float a = spriteAngle * -0.017453292f;
    const float s = std::sin(a), c = std::cos(a);
    for (int64_t x = x0; x <= x1; ++x) {
        const float dx = static_cast<float>(x) - spriteX;
        for (int64_t y = y0; y <= y1; ++y) {
            const float dy = static_cast<float>(y) - spriteY;
            const int u = SkeletonMaskCoordinate(static_cast<float>(sprite->xOrigin) + (c * dx + s * dy) / spriteXScale);
            const int v = SkeletonMaskCoordinate(static_cast<float>(sprite->yOrigin) + (c * dy - s * dx) / spriteYScale);
            if (sprite->MaskPixel(u, v, mask) && BoundsContain(static_cast<float>(x), static_cast<float>(y)))
                return true;
        }
    }
    return false;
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
    if (!SkeletonPolygonBox(*this, minX, minY, maxX, maxY)) return false;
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
