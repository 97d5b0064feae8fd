// The view geometry of the boundary events: the box around the camera's
// view quadrilateral, which boxes lie outside it and which cross its
// border, for a plain, a mirrored and a turned camera and for a view
// without one. Damaged input (NaN matrices or boxes) gives an answer.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Files/Run/ViewBounds.h"

namespace {

// An inverse view-projection whose x and y rows are u and v and whose
// translation is the centre: the view sees centre +- u +- v.
Matrix44 Inverse(float cx, float cy, float ux, float uy, float vx, float vy) {
    Matrix44 m = {};
    m.m[0] = ux, m.m[1] = uy;
    m.m[4] = vx, m.m[5] = vy;
    m.m[10] = 1, m.m[15] = 1;
    m.m[12] = cx, m.m[13] = cy;
    return m;
}

// A 64 x 64 view of (0, 0) to (64, 64), turned by 45 degrees about its
// centre: the diamond |x - 32| + |y - 32| <= 45.25.
Matrix44 Turned45() {
    const float half = 32.0f * std::sqrt(0.5f);
    return Inverse(32, 32, half, half, -half, half);
}

struct Case {
    const char* name;
    float box[4];
    bool outside, crosses;
};

void Check(const ViewBounds& view, const Case& c) {
    EXPECT_EQ(ViewBounds_Outside(view, c.box), c.outside) << c.name;
    EXPECT_EQ(ViewBounds_Crosses(view, c.box), c.crosses) << c.name;
}

TEST(ViewBounds, TheViewBoxIsTheTruncatedBoxAroundTheQuadrilateral) {
    const ViewBounds plain = ViewBounds_FromInverseViewProjection(Inverse(32, 32, 32, 0, 0, 32));
    EXPECT_EQ(plain.box[0], 0);
    EXPECT_EQ(plain.box[1], 0);
    EXPECT_EQ(plain.box[2], 64);
    EXPECT_EQ(plain.box[3], 64);
    const ViewBounds turned = ViewBounds_FromInverseViewProjection(Turned45());
    EXPECT_EQ(turned.box[0], -13);  // 32 - 45.25, towards zero
    EXPECT_EQ(turned.box[1], -13);
    EXPECT_EQ(turned.box[2], 77);
    EXPECT_EQ(turned.box[3], 77);
}

TEST(ViewBounds, AnUnturnedCameraSeesItsRectangle) {
    const Case cases[] = {
        {"inside", {10, 10, 20, 20}, false, false},
        {"across the bottom-right corner", {50, 50, 70, 70}, false, true},
        {"wholly to the right", {70, 0, 90, 10}, true, false},
        {"touching the right edge from outside: no corner inside it", {64, 10, 80, 20}, true, false},
        {"the whole view and more", {-10, -10, 80, 80}, false, true},
        {"a point inside", {32, 32, 32, 32}, false, false},
        {"a point on the edge", {64, 32, 64, 32}, true, false},
    };
    for (const Matrix44& m : {Inverse(32, 32, 32, 0, 0, 32), Inverse(32, 32, -32, 0, 0, 32)}) {
        const ViewBounds view = ViewBounds_FromInverseViewProjection(m);  // plain, then mirrored
        for (const Case& c : cases) Check(view, c);
    }
}

TEST(ViewBounds, ATurnedCameraSeesADiamond) {
    const ViewBounds view = ViewBounds_FromInverseViewProjection(Turned45());
    const Case cases[] = {
        {"inside the diamond", {16, 16, 48, 48}, false, false},
        {"across the lower-right edge", {48, 48, 80, 80}, false, true},
        {"inside the view box, beyond the upper-right edge", {64, -16, 96, 16}, true, false},
        {"beyond the view box", {184, 184, 216, 216}, true, false},
        {"a point in the view box, beyond the upper-right edge", {70, 0, 70, 0}, true, false},
        {"a point inside", {60, 32, 60, 32}, false, false},
    };
    for (const Case& c : cases) Check(view, c);
}

TEST(ViewBounds, AViewWithoutACameraIsThePointAtTheOrigin) {
    const ViewBounds view = ViewBounds_None();
    const Case cases[] = {
        {"not touching (0, 0)", {1, 1, 5, 5}, true, false},
        {"around (0, 0)", {-5, -5, 5, 5}, false, true},
        {"touching (0, 0) at its corner", {0, 0, 5, 5}, false, true},
    };
    for (const Case& c : cases) Check(view, c);
}

TEST(ViewBounds, NaNMatricesAndBoxesGiveAnAnswer) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const ViewBounds broken = ViewBounds_FromInverseViewProjection(Inverse(nan, nan, nan, nan, nan, nan));
    Check(broken, {"a box in a NaN view", {10, 10, 20, 20}, true, false});
    const ViewBounds half = ViewBounds_FromInverseViewProjection(Inverse(32, 32, nan, 0, 0, 32));
    Check(half, {"a box in a view with one NaN row", {10, 10, 20, 20}, true, false});
    const ViewBounds plain = ViewBounds_FromInverseViewProjection(Inverse(32, 32, 32, 0, 0, 32));
    Check(plain, {"a NaN box", {nan, nan, nan, nan}, true, false});
    // Without a camera only the box comparisons count, and none holds for NaN.
    Check(ViewBounds_None(), {"a NaN box without a camera", {nan, nan, nan, nan}, false, true});
}

}  // namespace
