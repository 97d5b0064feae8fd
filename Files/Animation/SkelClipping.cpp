// Triangle clipping against a convex clipping polygon: each triangle is cut
// by the polygon's edges in turn and what remains is fanned into triangles.
#include "Files/Animation/SkelClipping.h"

namespace Skel {

namespace {

struct Point {
    float x, y, u, v;
};

// Which side of the edge a -> b a point is on, positive on the inside.
float Side(const float* a, const float* b, float x, float y, float winding) {
    return ((b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0])) * winding;
}

}  // namespace

void Clipper::Start(const std::vector<float>& worldPolygon, int endSlot) {
    polygon_ = worldPolygon;
    endSlot_ = endSlot;
    // The winding decides which side of each edge is inside.
    double area = 0;
    const size_t n = polygon_.size() / 2;
    // Sums twice the signed area over the edges, the last one leading back to the first point. The
    // sign tells the winding, and Side multiplies by it so that inside is positive for either
    // direction.
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        area += static_cast<double>(polygon_[i * 2]) * polygon_[j * 2 + 1] -
                static_cast<double>(polygon_[j * 2]) * polygon_[i * 2 + 1];
    }
    winding_ = area >= 0 ? 1.0f : -1.0f;
    // Fewer than three points enclose nothing, so clipping stays off.
    active_ = n >= 3;
}

void Clipper::EndSlot(int slot) {
    if (active_ && slot == endSlot_) End();
}

void Clipper::End() {
    active_ = false;
    polygon_.clear();
    endSlot_ = -1;
}

void Clipper::ClipTriangles(const float* vertices, const float* uvs, const uint16_t* indices, size_t indexCount) {
    // Each call replaces the last result, so the caller has to use the arrays before clipping
    // again.
    clippedVertices.clear();
    clippedUVs.clear();
    clippedTriangles.clear();
    const size_t n = polygon_.size() / 2;
    std::vector<Point> shape, next;
    for (size_t t = 0; t + 2 < indexCount; t += 3) {
        shape.clear();
        for (size_t k = 0; k < 3; ++k) {
            const uint16_t i = indices[t + k];
            shape.push_back({vertices[i * 2], vertices[i * 2 + 1], uvs[i * 2], uvs[i * 2 + 1]});
        }
        // Every edge cuts what the edge before it left, and an empty shape ends the work early.
        for (size_t e = 0; e < n && !shape.empty(); ++e) {
            const float* a = &polygon_[e * 2];
            const float* b = &polygon_[((e + 1) % n) * 2];
            next.clear();
            for (size_t p = 0; p < shape.size(); ++p) {
                const Point& cur = shape[p];
                const Point& nxt = shape[(p + 1) % shape.size()];
                const float sc = Side(a, b, cur.x, cur.y, winding_), sn = Side(a, b, nxt.x, nxt.y, winding_);
                // A point exactly on the edge counts as inside.
                if (sc >= 0) next.push_back(cur);
                if ((sc >= 0) != (sn >= 0)) {
                    // The two sides differ here, so the divisor is not 0. With sc = 1 and sn = -3,
                    // f is 0.25 and the new point, its uv included, lies a quarter of the way
                    // along.
                    const float f = sc / (sc - sn);
                    next.push_back({cur.x + (nxt.x - cur.x) * f, cur.y + (nxt.y - cur.y) * f,
                                    cur.u + (nxt.u - cur.u) * f, cur.v + (nxt.v - cur.v) * f});
                }
            }
            shape.swap(next);
        }
        if (shape.size() < 3) continue;
        const auto base = static_cast<uint16_t>(clippedVertices.size() / 2);
        for (const Point& p : shape) {
            clippedVertices.push_back(p.x);
            clippedVertices.push_back(p.y);
            clippedUVs.push_back(p.u);
            clippedUVs.push_back(p.v);
        }
        // The fan turns around the first point: a shape of five points gives 0 1 2, 0 2 3 and 0 3
        // 4, each raised by base.
        for (size_t k = 1; k + 1 < shape.size(); ++k) {
            clippedTriangles.push_back(base);
            clippedTriangles.push_back(static_cast<uint16_t>(base + k));
            clippedTriangles.push_back(static_cast<uint16_t>(base + k + 1));
        }
    }
}

}  // namespace Skel
