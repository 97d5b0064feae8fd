// Collision tests of one instance against a point, a rectangle, an
// ellipse, a line segment and another instance. Cheap rejections come
// first (the box, the flags, the oriented box of a rotated-rectangle
// shape); only precise shapes go on to the sprite's mask tests. Boxes are
// half-open in the float mode (a point on the right edge misses) and
// inclusive in the whole-pixel mode.
#include <algorithm>
#include <cmath>

#include "Files/Animation/SkeletonPlayer.h"
#include "Files/Base/Profiler.h"
#include "Files/Instance/CInstance.h"
#include "Files/Option/Options.h"
#include "Files/Sprite/Sprite_Class.h"

namespace {

// An instance with either flag set meets nothing. CollisionSkeleton does not look at these flags
// itself: CollisionInstance has checked both sides before handing over.
constexpr uint32_t kUntestable = INSTFLAG_MARKED | INSTFLAG_DESTROY_PENDING;

// Rounds by the current rounding mode, by default to nearest with ties to even: 2.5 gives 2 and
// 3.5 gives 4.
float Whole(float v) { return static_cast<float>(std::lrint(v)); }
// Cuts the fraction off, so image index 2.9 is frame 2. The index is not wrapped to the sprite's
// frame count here.
int32_t Frame(const CInstance* instance) { return static_cast<int32_t>(instance->i_imageindex); }
// The instance's box as the sprite's mask tests take it.
SpriteRect Box(const float* bbox) { return {bbox[0], bbox[1], bbox[2], bbox[3]}; }

// Separating-axis tests over oriented boxes given as four corners
// (x0, y0, ..., x3, y3). Projections that merely touch overlap.
struct Axis {
    float x, y;
};

// Unit normal of the edge from a to b. The unit length matters to OBB_Ellipse, which adds a radius
// straight onto projections. An edge of no length gives the zero axis, on which everything
// projects to 0, so it never separates anything and the other axes decide.
Axis EdgeNormal(float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length == 0) return {0, 0};
    return {-dy / length, dx / length};
}

// Two neighbouring edges are enough because opposite edges are parallel. That still holds for the
// parallelogram OBB_Ellipse makes by scaling x.
void BoxAxes(const float* c, Axis* out) {
    out[0] = EdgeNormal(c[0], c[1], c[2], c[3]);
    out[1] = EdgeNormal(c[2], c[3], c[4], c[5]);
}

// Needs at least one point, since the first one seeds both ends of the span.
void Project(const float* points, int count, Axis axis, float* lo, float* hi) {
    *lo = *hi = points[0] * axis.x + points[1] * axis.y;
    for (int i = 1; i < count; ++i) {
        const float p = points[2 * i] * axis.x + points[2 * i + 1] * axis.y;
        *lo = std::min(*lo, p);
        *hi = std::max(*hi, p);
    }
}

// Strict comparisons make touching count as overlap: spans 0..4 and 4..9 are not separated, as 4 <
// 4 is false.
bool Separated(const float* a, int countA, const float* b, int countB, Axis axis) {
    float loA, hiA, loB, hiB;
    Project(a, countA, axis, &loA, &hiA);
    Project(b, countB, axis, &loB, &hiB);
    return hiA < loB || hiB < loA;
}

// Two rectangles are apart exactly when an edge normal of one of them separates them, so two axes
// from each box settle it.
bool OBB_Box(const float* a, const float* b) {
    Axis axes[4];
    BoxAxes(a, axes);
    BoxAxes(b, axes + 2);
    for (Axis axis : axes)
        if (Separated(a, 4, b, 4, axis)) return false;
    return true;
}

// The point is a set of one, whose span on an axis has no width. It has no edges to add axes, so
// lying within the box's span on both box axes is enough.
bool OBB_Point(const float* box, float px, float py) {
    const float point[2] = {px, py};
    Axis axes[2];
    BoxAxes(box, axes);
    for (Axis axis : axes)
        if (Separated(box, 4, point, 1, axis)) return false;
    return true;
}

bool OBB_Rect(const float* box, float x1, float y1, float x2, float y2) {
    // The corners must run round the outline, because BoxAxes takes consecutive corners as edges.
    // Swapped x1 and x2, or y1 and y2, still give such a run, so callers need not sort them.
    const float rect[8] = {x1, y1, x2, y1, x2, y2, x1, y2};
    return OBB_Box(box, rect);
}

bool OBB_Line(const float* box, float x1, float y1, float x2, float y2) {
    const float line[4] = {x1, y1, x2, y2};
    Axis axes[3];
    BoxAxes(box, axes);
    // The box's own axes only reject a segment that stops short of a side. The segment's normal is
    // needed for one that passes a corner diagonally, where the spans overlap on both box axes.
    axes[2] = EdgeNormal(x1, y1, x2, y2);
    for (Axis axis : axes)
        if (Separated(box, 4, line, 2, axis)) return false;
    return true;
}

// The ellipse becomes a circle of radius ry once x is scaled by |ry / rx|.
bool OBB_Ellipse(const float* box, float x1, float y1, float x2, float y2) {
    const float rx = std::fabs(x1 - x2) / 2, ry = std::fabs(y2 - y1) / 2;
    // For x 0..20 and y 0..10, rx is 10, ry is 5 and k is 0.5: the centre (10, 5) moves to (5, 5)
    // and the shape is a circle of radius 5. rx must not be 0; CollisionEllipse ensures that by
    // sending flat ellipses to the rectangle test first.
    const float k = std::fabs(ry / rx);
    float scaled[8];
    for (int i = 0; i < 4; ++i) {
        scaled[2 * i] = box[2 * i] * k;
        scaled[2 * i + 1] = box[2 * i + 1];
    }
    const float centre[2] = {(x1 + x2) / 2 * k, (y1 + y2) / 2};
    Axis axes[2];
    // The axes come from the scaled corners, since scaling x alone turns the edges of a rotated
    // box and their normals with them.
    BoxAxes(scaled, axes);
    for (Axis axis : axes) {
        float lo, hi;
        Project(scaled, 4, axis, &lo, &hi);
        const float c = centre[0] * axis.x + centre[1] * axis.y;
        // A circle reaches ry to both sides of its centre on whatever unit axis it is projected,
        // so no corner points are needed for it.
        if (c + ry < lo || c - ry > hi) return false;
    }
    return true;
}

// The mask sprite if one is set, else the instance's own sprite. A sprite without frames counts as
// no shape, which keeps the callers from asking for a frame of an empty sprite.
const CSprite* ShapeWithFrames(const CInstance* instance) {
    const CSprite* sprite = instance->ShapeSprite();
    return sprite != nullptr && sprite->frameCount > 0 ? sprite : nullptr;
}

// A shape given with a coordinate that is not a number meets nothing.
bool AnyNaN(float a, float b, float c, float d) { return std::isnan(a) || std::isnan(b) || std::isnan(c) || std::isnan(d); }

// The overlap [lo, hi] of two spans on one axis covers a pixel centre.
bool CoversCentre(float lo, float hi, float loOffset) {
    // Pixel centres lie at n + 0.5. With offset 0.5, the overlap 10.2..10.8 gives floors 10 and 11
    // and covers 10.5, while 10.6..11.4 gives 11 and 11 and covers none. A centre exactly at hi
    // counts; one exactly at lo counts only with an offset just under 0.5.
    return std::floor(lo + loOffset) != std::floor(hi + 0.5f);
}

// The pose a collision test takes: the frame with the wrapped frames
// consumed, at the instance's transform.
SkeletonPose CollisionPose(CInstance* instance) { return instance->SkeletonPoseAt(instance->GetSkeletonFrame(true)); }

}  // namespace

bool CInstance::CollisionPoint(bool precise, float px, float py) {
    EnsureBoundingBox(true);
    const float g = Option_WholePixelCollisions ? 1.0f : 0.0f;
    // With a box of 10..20, x = 20 misses in float mode; in whole-pixel mode it hits and 21 is the
    // first miss. The condition is negated as a whole so that a NaN in the point or the box fails
    // it, which is why no AnyNaN call is needed here.
    if (!(px >= i_bbox[0] && px < i_bbox[2] + g && py >= i_bbox[1] && py < i_bbox[3] + g)) return false;
    if ((m_Instflags & kUntestable) != 0) return false;
    const CSprite* sprite = ShapeWithFrames(this);
    if (sprite == nullptr) return false;
    if (sprite->collisionKind == COLLISION_ROTATED_RECT) {
        float corners[8];
        GetOrientedBox(corners);
        if (!OBB_Point(corners, px, py)) return false;
    }
    if (!precise) return true;
    // Asked before the sprite's collision kind is looked at, so a skeleton shape is tested in its
    // pose whatever that kind says.
    if (CSkeletonPlayer* skeleton = GetCollisionSkeleton()) return skeleton->CollidePoint(CollisionPose(this), px, py);
    if (sprite->collisionKind != COLLISION_PRECISE) return true;
    // The two modes place the instance differently: at x = 3.7 the legacy test sees 4 and the
    // current one 3. The legacy test also rounds the point, the current one takes it as given.
    if (Option_WholePixelCollisions)
        return sprite->PointCollisionLegacy(Frame(this), Box(i_bbox), Whole(i_x), Whole(i_y), Whole(px),
                                            i_imagescalex, i_imagescaley, i_imageangle, Whole(py));
    // The current test takes the position truncated toward zero.
    return sprite->PointCollision(Frame(this), Box(i_bbox), std::trunc(i_x), std::trunc(i_y), i_imagescalex,
                                  i_imagescaley, i_imageangle, px, py);
}

bool CInstance::CollisionRectangle(bool precise, float x1, float y1, float x2, float y2) {
    EnsureBoundingBox(true);
    // Must come before the sorting below: std::min and std::max return their first argument when
    // the second is NaN, so a bad coordinate could vanish unnoticed.
    if (AnyNaN(x1, y1, x2, y2)) return false;
    const bool whole = Option_WholePixelCollisions;
    const float g = whole ? 1.0f : 0.0f;
    // The corners may come in any order; from here on the tests need sorted bounds.
    const float minx = std::min(x1, x2), maxx = std::max(x1, x2), miny = std::min(y1, y2), maxy = std::max(y1, y2);
    // Box rejections are written as what must hold, so that a box that is
    // not a number (an instance at a NaN position) meets nothing.
    if (!(minx < i_bbox[2] + g && i_bbox[0] <= maxx && miny < i_bbox[3] + g && i_bbox[1] <= maxy)) return false;
    if ((m_Instflags & kUntestable) != 0) return false;
    const CSprite* sprite = ShapeWithFrames(this);
    if (sprite == nullptr) return false;
    if (sprite->collisionKind == COLLISION_ROTATED_RECT) {
        float corners[8];
        GetOrientedBox(corners);
        if (!OBB_Rect(corners, x1, y1, x2, y2)) return false;
    }
    // Without the instance's precise flag the box answer stands even if the caller asked for
    // precision. In float mode the shared area must also cover a pixel centre on both axes, so a
    // sliver between two centres does not count.
    if (!precise || (m_Instflags & INSTFLAG_PRECISE) == 0) {
        if (whole) return true;
        return CoversCentre(std::max(minx, i_bbox[0]), std::min(maxx, i_bbox[2]), 0.5f) &&
               CoversCentre(std::max(miny, i_bbox[1]), std::min(maxy, i_bbox[3]), 0.5f);
    }
    if (CSkeletonPlayer* skeleton = GetCollisionSkeleton()) {
        if (whole) return skeleton->CollideRect(CollisionPose(this), Whole(minx), Whole(miny), Whole(maxx), Whole(maxy));
        return skeleton->CollideRect(CollisionPose(this), minx, miny, maxx, maxy);
    }
    if (whole)
        return sprite->RectangleCollisionLegacy(Frame(this), Box(i_bbox), Whole(i_x), Whole(i_y),
                                                {Whole(minx), Whole(miny), Whole(maxx), Whole(maxy)}, i_imagescalex,
                                                i_imagescaley, i_imageangle);
    // Unlike CollisionPoint, the float mode passes the instance's position with its fraction.
    return sprite->RectangleCollision(Frame(this), Box(i_bbox), {minx, miny, maxx, maxy}, i_x, i_y, i_imagescalex,
                                      i_imagescaley, i_imageangle);
}

bool CInstance::CollisionEllipse(bool precise, float x1, float y1, float x2, float y2) {
    EnsureBoundingBox(true);
    if (AnyNaN(x1, y1, x2, y2)) return false;
    // In float mode the right and bottom edges move in by a hair. At large coordinates the hair is
    // lost to float precision, but the strict comparisons still exclude the edge itself.
    const float d = Option_WholePixelCollisions ? 1.0f : -0.00001f;
    const float minx = std::min(x1, x2), maxx = std::max(x1, x2), miny = std::min(y1, y2), maxy = std::max(y1, y2);
    const float left = i_bbox[0], top = i_bbox[1], right = i_bbox[2], bottom = i_bbox[3];
    if (!(minx < right + d && left <= maxx && miny < bottom + d && top <= maxy)) return false;
    if ((m_Instflags & kUntestable) != 0) return false;
    // An ellipse that rounds to no width or no height, such as x 10.2..10.4, is tested as a
    // rectangle. This also keeps the radii below from being 0, both here and in OBB_Ellipse.
    if (std::lrint(x1) == std::lrint(x2) || std::lrint(y1) == std::lrint(y2))
        return CollisionRectangle(precise, x1, y1, x2, y2);
    const float t = Whole(minx), v = Whole(miny), a = Whole(maxx), c = Whole(maxy);
    const float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    // With its centre off the box on both axes, the ellipse can reach the box only over a corner,
    // though their bounds overlap. For an ellipse of 0..20 both ways and a box starting at (18,
    // 18), 0.8 squared twice gives 1.28, a miss; starting at (16, 16) it gives 0.72 and goes on.
    if ((cx < left || cx > right) && (cy < top || cy > bottom)) {
        const float ex = (t + a) / 2, ey = (v + c) / 2, rx = (a - t) / 2, ry = (c - v) / 2;
        auto inside = [&](float px, float py) {
            const float dx = (px - ex) / rx, dy = (py - ey) / ry;
            return dx * dx + dy * dy <= 1.0f;
        };
        if (!inside(left, top) && !inside(left, bottom) && !inside(right, top) && !inside(right, bottom)) return false;
    }
    const CSprite* sprite = ShapeWithFrames(this);
    if (sprite == nullptr) return false;
    if (sprite->collisionKind == COLLISION_ROTATED_RECT) {
        float corners[8];
        GetOrientedBox(corners);
        if (!OBB_Ellipse(corners, x1, y1, x2, y2)) return false;
    }
    if (!precise || (m_Instflags & INSTFLAG_PRECISE) == 0) return true;
    if (CSkeletonPlayer* skeleton = GetCollisionSkeleton()) {
        SkeletonPose pose = CollisionPose(this);
        // The pose is moved to whole pixels because the ellipse handed over with it is rounded
        // too.
        pose.x = Whole(pose.x), pose.y = Whole(pose.y);
        return skeleton->CollideEllipse({t, v, a, c}, pose);
    }
    // The sprite's ellipse test has no separate legacy form here: both modes use it with rounded
    // position and bounds.
    return sprite->EllipseCollision(Frame(this), Box(i_bbox), Whole(i_x), Whole(i_y), {t, v, a, c}, i_imagescalex,
                                    i_imagescaley, i_imageangle);
}

bool CInstance::CollisionLine(bool precise, float x1, float y1, float x2, float y2) {
    EnsureBoundingBox(true);
    if (AnyNaN(x1, y1, x2, y2)) return false;
    const bool whole = Option_WholePixelCollisions;
    const float m = whole ? 1.0f : -0.00001f;
    const float left = i_bbox[0], top = i_bbox[1], right = i_bbox[2], bottom = i_bbox[3];
    const float minx = std::min(x1, x2), maxx = std::max(x1, x2);
    // The upper y bound is left to the line after this, which both modes share. The conditions are
    // phrased as what must hold, so a NaN box is rejected.
    if (whole) {
        if (!(minx < right + 1 && left <= maxx && std::min(y1, y2) < bottom + 1)) return false;
    } else if (!(minx < right && left <= maxx && std::min(y1, y2) < bottom)) {
        return false;
    }
    if (!(top <= std::max(y1, y2)) || (m_Instflags & kUntestable) != 0) return false;
    float xa = x1, ya = y1, xb = x2, yb = y2;
    // Puts the left end first; y is swapped along with x, so it stays the same segment.
    if (xb < xa) std::swap(xa, xb), std::swap(ya, yb);
    // Cuts the segment at the box's left edge. From (0, 0) to (20, 10) with left at 10, ya becomes
    // 0 + 10 * 10 / 20 = 5. The divisor is not 0, since xa lies left of the edge and xb, the
    // larger x, does not.
    if (xa < left) {
        ya += (yb - ya) * (left - xa) / (xb - xa);
        xa = left;
    }
    const float e = right + m;
    // Cuts the right end the same way, from the already cut left end, which is on the same line.
    // Going on from (10, 5) to (20, 10) with e at 15, yb becomes 10 + 5 * -5 / 10 = 7.5.
    if (xb > e) {
        yb = yb + (yb - ya) * (e - xb) / (xb - xa);
        xb = e;
    }
    // Only x has been cut. What is left lies within the box's width, so it misses only if both
    // ends are above or both below; one end on each side means it crosses. The later tests also
    // get this cut segment, not the caller's.
    if (ya < top && yb < top) return false;
    if (whole ? (ya >= bottom + 1 && yb >= bottom + 1) : (ya > bottom && yb > bottom)) return false;
    const CSprite* sprite = ShapeWithFrames(this);
    if (sprite == nullptr) return false;
    if (sprite->collisionKind == COLLISION_ROTATED_RECT) {
        float corners[8];
        GetOrientedBox(corners);
        if (!OBB_Line(corners, xa, ya, xb, yb)) return false;
    }
    if (!precise || (m_Instflags & INSTFLAG_PRECISE) == 0) return true;
    if (CSkeletonPlayer* skeleton = GetCollisionSkeleton()) return skeleton->CollideLine(CollisionPose(this), xa, ya, xb, yb);
    if (whole)
        return sprite->LineCollisionLegacy(Frame(this), Box(i_bbox), Whole(i_x), Whole(i_y), Whole(xa), i_imagescalex,
                                           i_imagescaley, i_imageangle, Whole(ya), Whole(xb), Whole(yb));
    return sprite->LineCollision(Frame(this), Box(i_bbox), i_x, i_y, i_imagescalex, i_imagescaley, i_imageangle, xa,
                                 ya, xb, yb);
}

// A skeleton shape on either side hands the test to CollisionSkeleton.
bool CInstance::CollisionInstance(CInstance* other, bool refresh) {
    ProfilerSection section(Profiler::KIND_RUNNER, Profiler::RUNNER_COLLISION_INSTANCE);
    if (other == this || other == nullptr) return false;
    // One flagged side is enough to rule the pair out.
    if (((m_Instflags | other->m_Instflags) & kUntestable) != 0) return false;
    if (HasSkeletonCollision()) return CollisionSkeleton(other);
    if (other->HasSkeletonCollision()) return other->CollisionSkeleton(this);
    // Without refresh the boxes are used as they stand, so the caller must know they are current.
    // The skeleton path above is not affected, as CollisionSkeleton brings both boxes up to date
    // itself.
    if (refresh) {
        if ((other->m_Instflags & INSTFLAG_BBOX_DIRTY) != 0) other->ComputeBoundingBox(true);
        if ((m_Instflags & INSTFLAG_BBOX_DIRTY) != 0) ComputeBoundingBox(true);
    }
    const bool whole = Option_WholePixelCollisions;
    // Boxes 0..10 and 10..20 do not meet in float mode, as 10 < 10 fails, but do in whole-pixel
    // mode, as 10 < 11 holds.
    const float d = whole ? 1.0f : 0.0f;
    const float* a = i_bbox;
    const float* b = other->i_bbox;
    // Written so that a box that is not a number overlaps nothing.
    if (!(b[0] < a[2] + d && a[0] < b[2] + d && b[1] < a[3] + d && a[1] < b[3] + d)) return false;
    const CSprite* mine = ShapeWithFrames(this);
    const CSprite* theirs = ShapeWithFrames(other);
    if (mine == nullptr || theirs == nullptr) return false;
    const bool anyPrecise =
        mine->collisionKind == COLLISION_PRECISE || theirs->collisionKind == COLLISION_PRECISE;
    // The upright box of a turned shape is larger than the shape, so its overlap proves little.
    // Both sides are then compared by their oriented boxes, even if only one of them called for
    // it.
    if (mine->collisionKind == COLLISION_ROTATED_RECT ||
        theirs->collisionKind == COLLISION_ROTATED_RECT ||
        (anyPrecise && (i_imageangle != 0 || other->i_imageangle != 0))) {
        float boxA[8], boxB[8];
        GetOrientedBox(boxA);
        other->GetOrientedBox(boxB);
        if (!OBB_Box(boxA, boxB)) return false;
    }
    // One precise side is enough to send both sprites to the mask test.
    if (anyPrecise) {
        ProfilerSection precise(Profiler::KIND_RUNNER, Profiler::RUNNER_PRECISE_COLLISION);
        if (whole)
            return mine->PreciseCollisionLegacy(Frame(this), Box(a), theirs, Frame(other), Box(b), Whole(i_x),
                                                Whole(i_y), i_imagescalex, i_imagescaley, i_imageangle,
                                                Whole(other->i_x), Whole(other->i_y), other->i_imagescalex,
                                                other->i_imagescaley, other->i_imageangle);
        return mine->PreciseCollision(Frame(this), Box(a), theirs, Frame(other), Box(b), i_x, i_y, i_imagescalex,
                                      i_imagescaley, i_imageangle, other->i_x, other->i_y, other->i_imagescalex,
                                      other->i_imagescaley, other->i_imageangle);
    }
    if (whole) return true;
    // The offset just under 0.5 lets a centre exactly on the overlap's left or top edge count:
    // 10.5..11.2 gives floors 10 and 11, a hit, where CollisionRectangle's 0.5 would give 11 and
    // 11.
    return CoversCentre(std::max(a[0], b[0]), std::min(a[2], b[2]), 0.49999f) &&
           CoversCentre(std::max(a[1], b[1]), std::min(a[3], b[3]), 0.49999f);
}

// No containment test between skeletons: one lying wholly inside the other
// crosses no edge and does not collide.
bool CInstance::CollisionSkeleton(CInstance* other) {
    EnsureBoundingBox(true);
    other->EnsureBoundingBox(true);
    const bool whole = Option_WholePixelCollisions;
    const float d = whole ? 1.0f : -0.00001f;
    const float* a = i_bbox;
    const float* b = other->i_bbox;
    if (!(b[0] < a[2] + d && a[0] < b[2] + 1 && b[1] < a[3] + d && a[1] < b[3] + 1)) return false;
    const CSprite* theirs = other->ShapeSprite();
    if (theirs == nullptr || theirs->frameCount <= 0) return false;
    CSkeletonPlayer* mine = GetCollisionSkeleton();
    if (mine == nullptr) return false;
    if (CSkeletonPlayer* skeleton = other->GetCollisionSkeleton())
        return mine->CollideSkeleton(*skeleton, CollisionPose(this), CollisionPose(other));
    // A precise sprite is tested against the posed skeleton. For any other kind the overlap of the
    // boxes already decides, and the pose is not consulted.
    if (theirs->collisionKind == COLLISION_PRECISE)
        return mine->CollideSprite(theirs, Box(b), Frame(other), CollisionPose(this), other->i_x, other->i_y,
                                   other->i_imagescalex, other->i_imagescaley, other->i_imageangle);
    return true;
}
