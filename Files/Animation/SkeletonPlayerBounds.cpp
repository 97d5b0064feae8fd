// A player's bounds: the world polygons of the bounding-box attachments its
// slots show, rotated as the skeleton is drawn, and the point and line
// piece tests on them.
#include <algorithm>

#include "Files/Animation/SkeletonPlayer.h"

namespace {

// Whether segments p1-p2 and q1-q2 cross or touch.
bool SegmentsMeet(float p1x, float p1y, float p2x, float p2y, float q1x, float q1y, float q2x, float q2y) {
    // The sign tells on which side of the line a-b the point c lies; zero means it is on that
    // line.
    auto cross = [](double ax, double ay, double bx, double by, double cx, double cy) {
        return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    };
    const double d1 = cross(q1x, q1y, q2x, q2y, p1x, p1y), d2 = cross(q1x, q1y, q2x, q2y, p2x, p2y);
    const double d3 = cross(p1x, p1y, p2x, p2y, q1x, q1y), d4 = cross(p1x, p1y, p2x, p2y, q2x, q2y);
    // A proper crossing needs each segment's ends strictly on opposite sides of the other. For
    // (0,0)-(4,4) and (0,4)-(4,0), d1 and d2 are -16 and 16, d3 and d4 are 16 and -16.
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
    auto within = [](double ax, double ay, double bx, double by, double px, double py) {
        return std::min(ax, bx) <= px && px <= std::max(ax, bx) && std::min(ay, by) <= py && py <= std::max(ay, by);
    };
    // A zero only puts the end on the endless line, so the box check decides whether it lies on
    // the segment itself. This catches touching ends and overlapping segments on one line.
    return (d1 == 0 && within(q1x, q1y, q2x, q2y, p1x, p1y)) || (d2 == 0 && within(q1x, q1y, q2x, q2y, p2x, p2y)) ||
           (d3 == 0 && within(p1x, p1y, p2x, p2y, q1x, q1y)) || (d4 == 0 && within(p1x, p1y, p2x, p2y, q2x, q2y));
}

// e_k of the edge from vertex a to vertex b for the point.
float Edge(const float* v, size_t a, size_t b, float px, float py) {
    // For the edge (0,0)-(10,0) and the point (5,5) this gives -50; reversing the edge flips the
    // sign, so the result depends on the winding.
    return (v[b * 2 + 1] - v[a * 2 + 1]) * (px - v[a * 2]) - (v[b * 2] - v[a * 2]) * (py - v[a * 2 + 1]);
}

// Every edge of the polygon, the last back to the first, on one side.
bool AllEdges(const std::vector<float>& v, float px, float py, bool negative) {
    const size_t n = v.size() / 2;
    // Without this an empty list would pass the loop untested and count as a hit.
    if (n < 2) return false;
    for (size_t k = 0; k < n; ++k) {
        const float e = Edge(v.data(), k, (k + 1) % n, px, py);
        // Zero fails for either sign, so a point exactly on an edge is outside.
        if (negative ? !(e < 0) : !(e > 0)) return false;
    }
    return true;
}

}  // namespace

// Reads the world transforms as they stand, so they must be up to date first; GetMinMax and
// GetNumBounds see to that.
void CSkeletonPlayer::UpdateBounds() {
    boundsCount_ = 0;
    if (!skeleton_) return;
    const Skel::Skeleton& s = *skeleton_;
    for (size_t i = 0; i < s.slots.size(); ++i) {
        const Skel::Attachment* a = s.slots[i].attachment;
        if (a == nullptr || a->kind != Skel::ATTACH_BOUNDING_BOX) continue;
        // The list grows but does not shrink here. After three boxes and then one, it still has
        // three entries, and those from boundsCount_ on are stale and must not be read.
        if (boundsCount_ == bounds_.size()) bounds_.push_back({});
        Polygon& p = bounds_[boundsCount_++];
        p.attachment = a;
        s.ComputeWorldVertices(static_cast<int>(i), *a, p.points);
        for (size_t v = 0; v + 1 < p.points.size(); v += 2) Skeleton_RotatePoint(angle_, s.x, s.y, p.points[v], p.points[v + 1]);
    }
}

bool CSkeletonPlayer::GetMinMax(float& minX, float& minY, float& maxX, float& maxY) {
    if (!skeleton_) return false;
    skeleton_->UpdateWorldTransform();
    UpdateBounds();
    return PosedBoundsBox(minX, minY, maxX, maxY);
}

bool CSkeletonPlayer::PosedBoundsBox(float& minX, float& minY, float& maxX, float& maxY) const {
    bool any = false;
    for (size_t n = 0; n < boundsCount_; ++n) {
        const std::vector<float>& points = bounds_[n].points;
        for (size_t v = 0; v + 1 < points.size(); v += 2) {
            const float x = points[v], y = points[v + 1];
            // The first point seeds all four limits; without any point the caller's variables are
            // not written.
            if (!any) minX = maxX = x, minY = maxY = y;
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
            any = true;
        }
    }
    return any;
}

int32_t CSkeletonPlayer::GetNumBounds() {
    if (!skeleton_) return 0;
    skeleton_->UpdateWorldTransform();
    UpdateBounds();
    return static_cast<int32_t>(boundsCount_);
}

bool CSkeletonPlayer::GetBounds(int32_t n, std::string& name, std::vector<float>& points) {
    // GetNumBounds runs first and rebuilds the polygons, so the name and points copied below
    // belong to the current pose. With two polygons, n may be 0 or 1.
    if (GetNumBounds() <= n || n < 0) return false;
    name = bounds_[n].attachment->name;
    points = bounds_[n].points;
    return true;
}

bool CSkeletonPlayer::BoundsIntersect(float x1, float y1, float x2, float y2) const {
    for (size_t n = 0; n < boundsCount_; ++n) {
        const std::vector<float>& p = bounds_[n].points;
        const size_t count = p.size() / 2;
        // j starts at the last vertex, so the closing edge is tested too. With no points count - 1
        // wraps round, and the count >= 2 condition keeps that index from being used.
        for (size_t i = 0, j = count - 1; i < count && count >= 2; j = i++)
            if (SegmentsMeet(p[j * 2], p[j * 2 + 1], p[i * 2], p[i * 2 + 1], x1, y1, x2, y2)) return true;
    }
    return false;
}

// The diagonal finds some polygons that lie inside without touching the sides: for (0,0)-(10,10),
// a small one around (5,5) is met, one around (8,2) is not.
bool CSkeletonPlayer::BoundsIntersectRect(float x1, float y1, float x2, float y2) const {
    return BoundsIntersect(x1, y1, x2, y2) || BoundsIntersect(x1, y1, x2, y1) || BoundsIntersect(x2, y1, x2, y2) ||
           BoundsIntersect(x2, y2, x1, y2) || BoundsIntersect(x1, y2, x1, y1);
}

// Uses the world transforms as last computed and works on its own vertices, leaving the stored
// polygons alone.
void CSkeletonPlayer::FindSlotsAt(float x, float y, std::vector<std::string>& names) const {
    names.clear();
    if (!skeleton_) return;
    const Skel::Skeleton& s = *skeleton_;
    std::vector<float> v;
    // The draw order runs from back to front, so it is walked from its end; testing before the
    // decrement keeps the unsigned counter from wrapping inside the loop.
    for (size_t order = s.drawOrder.size(); order-- > 0;) {
        const int slot = s.drawOrder[order];
        const Skel::Attachment* a = s.slots[slot].attachment;
        if (a == nullptr) continue;
        bool hit = false;
        if (a->kind == Skel::ATTACH_REGION || a->kind == Skel::ATTACH_BOUNDING_BOX) {
            s.ComputeWorldVertices(slot, *a, v);
            // Regions need every edge value negative and bounding boxes every one positive, so the
            // two are expected with opposite windings.
            hit = AllEdges(v, x, y, a->kind == Skel::ATTACH_REGION);
        } else if (a->kind == Skel::ATTACH_MESH) {
            s.ComputeWorldVertices(slot, *a, v);
            // Each three indices name one triangle's vertices; the search stops at the first
            // triangle that holds the point, and leftover indices short of three are ignored.
            for (size_t t = 0; !hit && t + 2 < a->triangles.size(); t += 3) {
                const size_t i = a->triangles[t], j = a->triangles[t + 1], k = a->triangles[t + 2];
                hit = Edge(v.data(), i, j, x, y) < 0 && Edge(v.data(), j, k, x, y) < 0 && Edge(v.data(), k, i, x, y) < 0;
            }
        }
        // The name is looked up by slot index, not by place in the draw order.
        if (hit) names.push_back(data_->slots[slot].name);
    }
}
