// The point and rectangle tests against shapes. They touch no instance.
// The rectangle, circle and separating-axis arithmetic is single precision
// and the triangle corner test double, as games have always seen them, so
// a point on an edge answers the same here as there.
#include "Files/Function/Function_ShapePredicates.h"

#include <algorithm>
#include <cmath>

#include "Files/Code/ArgGetters.h"
#include "Files/Support/Support_Triangle.h"

namespace {

constexpr double SHAPE_APART = 0, SHAPE_INSIDE = 1, SHAPE_OVERLAP = 2;

struct AxisSpan {
    float low, high;
};

AxisSpan ProjectOnAxis(const float (*points)[2], int count, float axisX, float axisY) {
    AxisSpan span{points[0][0] * axisX + points[0][1] * axisY, 0};
    span.high = span.low;
    for (int i = 1; i < count; ++i) {
        const float d = points[i][0] * axisX + points[i][1] * axisY;
        span.low = std::min(span.low, d);
        span.high = std::max(span.high, d);
    }
    return span;
}

// Whether the rectangle (four corners) and the triangle overlap on every
// axis of the rectangle's sides and the triangle's edge normals; intervals
// that only touch keep them apart.
bool NoAxisSeparates(const float (&rectangle)[4][2], const float (&triangle)[3][2]) {
    const float axes[5][2] = {
        {0, 1},
        {1, 0},
        {-(triangle[1][1] - triangle[0][1]), triangle[1][0] - triangle[0][0]},
        {-(triangle[2][1] - triangle[1][1]), triangle[2][0] - triangle[1][0]},
        {-(triangle[0][1] - triangle[2][1]), triangle[0][0] - triangle[2][0]},
    };
    for (const auto& axis : axes) {
        const AxisSpan r = ProjectOnAxis(rectangle, 4, axis[0], axis[1]);
        const AxisSpan t = ProjectOnAxis(triangle, 3, axis[0], axis[1]);
        if (!(r.high > t.low && t.high > r.low)) return false;
    }
    return true;
}

}  // namespace

// Edges included; the corners are taken as given, so a rectangle given
// right to left holds no point.
void F_PointInRectangle(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const float px = Arg_GetFloat(args, 0), py = Arg_GetFloat(args, 1);
    const float x1 = Arg_GetFloat(args, 2), y1 = Arg_GetFloat(args, 3);
    const float x2 = Arg_GetFloat(args, 4), y2 = Arg_GetFloat(args, 5);
    RValue_InitReal(&result, px >= x1 && px <= x2 && py >= y1 && py <= y2 ? 1 : 0);
}

void F_PointInTriangle(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    double v[8];
    for (int i = 0; i < 8; ++i) v[i] = Arg_GetReal(args, i);
    RValue_InitReal(&result, PointInTriangle(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]) ? 1 : 0);
}

// The circle's edge counts as inside.
void F_PointInCircle(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const float px = Arg_GetFloat(args, 0), py = Arg_GetFloat(args, 1);
    const float cx = Arg_GetFloat(args, 2), cy = Arg_GetFloat(args, 3), r = Arg_GetFloat(args, 4);
    const float dx = px - cx, dy = py - cy;
    RValue_InitReal(&result, r >= std::sqrt(dx * dx + dy * dy) ? 1 : 0);
}

// Both rectangles are sorted per axis first; coinciding edges still count
// as inside.
void F_RectangleInRectangle(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    float v[8];
    for (int i = 0; i < 8; ++i) v[i] = Arg_GetFloat(args, i);
    const float sl = std::min(v[0], v[2]), sr = std::max(v[0], v[2]);
    const float st = std::min(v[1], v[3]), sb = std::max(v[1], v[3]);
    const float dl = std::min(v[4], v[6]), dr = std::max(v[4], v[6]);
    const float dt = std::min(v[5], v[7]), db = std::max(v[5], v[7]);
    double answer = SHAPE_APART;
    if (sl >= dl && sr <= dr && st >= dt && sb <= db)
        answer = SHAPE_INSIDE;
    else if (sl <= dr && sr >= dl && st <= db && sb >= dt)
        answer = SHAPE_OVERLAP;
    RValue_InitReal(&result, answer);
}

// Corners inside the triangle decide first (all: inside, some: overlap);
// with none inside, the shapes overlap when no axis separates them.
void F_RectangleInTriangle(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    double v[10];
    for (int i = 0; i < 10; ++i) v[i] = Arg_GetReal(args, i);
    const double corners[4][2] = {{v[0], v[1]}, {v[2], v[1]}, {v[2], v[3]}, {v[0], v[3]}};
    int inside = 0;
    for (const auto& c : corners)
        if (PointInTriangle(c[0], c[1], v[4], v[5], v[6], v[7], v[8], v[9])) ++inside;
    double answer = inside == 4 ? SHAPE_INSIDE : SHAPE_OVERLAP;
    if (inside == 0) {
        float rectangle[4][2], triangle[3][2];
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 2; ++j) rectangle[i][j] = static_cast<float>(corners[i][j]);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 2; ++j) triangle[i][j] = static_cast<float>(v[4 + 2 * i + j]);
        answer = NoAxisSeparates(rectangle, triangle) ? SHAPE_OVERLAP : SHAPE_APART;
    }
    RValue_InitReal(&result, answer);
}

// The rectangle's nearest point to the centre decides contact; inside when
// every corner lies within the radius too. The corners are not sorted.
void F_RectangleInCircle(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const float x1 = Arg_GetFloat(args, 0), y1 = Arg_GetFloat(args, 1);
    const float x2 = Arg_GetFloat(args, 2), y2 = Arg_GetFloat(args, 3);
    const float cx = Arg_GetFloat(args, 4), cy = Arg_GetFloat(args, 5), r = Arg_GetFloat(args, 6);
    auto squared = [&](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy); };
    const float nx = std::min(x2, std::max(x1, cx)), ny = std::min(y2, std::max(y1, cy));
    const float r2 = r * r;
    double answer = SHAPE_APART;
    if (!(r2 < squared(nx, ny))) {
        const bool whole = squared(x1, y1) <= r2 && squared(x2, y1) <= r2 && squared(x2, y2) <= r2 &&
                           squared(x1, y2) <= r2;
        answer = whole ? SHAPE_INSIDE : SHAPE_OVERLAP;
    }
    RValue_InitReal(&result, answer);
}
