// The boundary events' view geometry; see ViewBounds.h.
#include "Files/Run/ViewBounds.h"

#include <algorithm>
#include <cmath>

namespace {

// The comparisons are strict, so boxes that share only an edge still count as touching.
bool BeyondBox(const ViewBounds& view, const float box[4]) {
    return view.box[0] > box[2] || box[0] > view.box[2] || view.box[1] > box[3] || box[1] > view.box[3];
}

// Which side of edge e the point lies on, relative to the winding: positive
// strictly inside, negative strictly outside, zero on the line (or NaN).
double Side(const ViewBounds& view, int e, double x, double y) {
    // Cross product of the edge with the vector from its start to the point; multiplying by the
    // winding gives the same sign for either corner order. With an edge from (0, 0) to (10, 0) and
    // winding 1, (5, 5) gives 50 and (5, -1) gives -10.
    const double* a = view.corner[e];
    const double* b = view.corner[(e + 1) % 4];
    return ((b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0])) * view.winding;
}

void Corners(const float box[4], double out[4][2]) {
    const double l = box[0], t = box[1], r = box[2], b = box[3];
    const double corners[4][2] = {{l, t}, {r, t}, {r, b}, {l, b}};
    std::copy(&corners[0][0], &corners[0][0] + 8, &out[0][0]);
}

// True when some edge has none of the corners strictly inside it.
bool SomeEdgeHasNoCornerInside(const ViewBounds& view, const double corners[4][2]) {
    // BeyondBox covers separation along the axes, this loop separation along the view's own edges.
    // With winding 0 no side is positive, so the first edge already answers true.
    for (int e = 0; e < 4; ++e) {
        bool anyInside = false;
        for (int c = 0; c < 4; ++c) anyInside = anyInside || Side(view, e, corners[c][0], corners[c][1]) > 0;
        if (!anyInside) return true;
    }
    return false;
}

bool SomeCornerOutsideSomeEdge(const ViewBounds& view, const double corners[4][2]) {
    for (int e = 0; e < 4; ++e)
        for (int c = 0; c < 4; ++c)
            if (Side(view, e, corners[c][0], corners[c][1]) < 0) return true;
    return false;
}

}  // namespace

ViewBounds ViewBounds_None() { return ViewBounds{}; }

ViewBounds ViewBounds_FromInverseViewProjection(const Matrix44& inverse) {
    ViewBounds view;
    const double cx = inverse.m[12], cy = inverse.m[13];
    const double ux = inverse.m[0], uy = inverse.m[1];
    const double vx = inverse.m[4], vy = inverse.m[5];
    // The signs go around the square, so neighbouring entries share an edge; Side relies on this
    // when it pairs corner e with (e + 1) % 4.
    const double signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) {
        view.corner[i][0] = cx + signs[i][0] * ux + signs[i][1] * vx;
        view.corner[i][1] = cy + signs[i][0] * uy + signs[i][1] * vy;
    }
    const double area = ux * vy - uy * vx;
    view.winding = area > 0 ? 1 : (area < 0 ? -1 : 0);
    // The box in float arithmetic, where an overflow is an infinity.
    const float* m = inverse.m;
    // fmin and fmax drop a NaN operand. If every x is NaN, the box keeps left at +infinity and
    // right at -infinity, and BeyondBox then rejects any finite box.
    float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
    for (const auto& s : signs) {
        const float x = m[12] + static_cast<float>(s[0]) * m[0] + static_cast<float>(s[1]) * m[4];
        const float y = m[13] + static_cast<float>(s[0]) * m[1] + static_cast<float>(s[1]) * m[5];
        lo[0] = std::fmin(lo[0], x), hi[0] = std::fmax(hi[0], x);
        lo[1] = std::fmin(lo[1], y), hi[1] = std::fmax(hi[1], y);
    }
    // Truncation moves -10.7 to -10 but 10.7 to 10, so a side can shift inwards or outwards by
    // less than one unit.
    view.box[0] = std::trunc(lo[0]);
    view.box[1] = std::trunc(lo[1]);
    view.box[2] = std::trunc(hi[0]);
    view.box[3] = std::trunc(hi[1]);
    view.quadTest = true;
    return view;
}

bool ViewBounds_Outside(const ViewBounds& view, const float box[4]) {
    if (BeyondBox(view, box)) return true;
    if (!view.quadTest) return false;
    double corners[4][2];
    Corners(box, corners);
    return SomeEdgeHasNoCornerInside(view, corners);
}

bool ViewBounds_Crosses(const ViewBounds& view, const float box[4]) {
    if (BeyondBox(view, box)) return false;
    // Without the quadrilateral, only a box strictly within all four sides does not cross; one
    // that touches a side does.
    if (!view.quadTest) return !(box[0] > view.box[0] && box[2] < view.box[2] && box[1] > view.box[1] && box[3] < view.box[3]);
    double corners[4][2];
    Corners(box, corners);
    if (SomeEdgeHasNoCornerInside(view, corners)) return false;
    // A corner exactly on an edge's line gives zero and does not count as outside here.
    return SomeCornerOutsideSomeEdge(view, corners);
}
