// Applying a camera on the device: the matrices the back end receives (the
// projection turned for the back buffer, whose y grows the other way) and
// the visible area the culling uses.
#include "Files/Graphics/Camera.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Matrix44.h"
#include "tests/unit/gl/GLTestContext.h"

using gltest::GLTest;

namespace {

// (x, y, 0, 1) x m, divided by w.
void ToClip(const Matrix44& m, float x, float y, float* cx, float* cy) {
    const float X = x * m.m[0] + y * m.m[4] + m.m[12];
    const float Y = x * m.m[1] + y * m.m[5] + m.m[13];
    const float W = x * m.m[3] + y * m.m[7] + m.m[15];
    *cx = X / W;
    *cy = Y / W;
}

TEST_F(GLTest, AppliedCameraShowsItsRectangleTopDownOnTheBackBuffer) {
    CCamera camera;
    camera.SetViewX(100);
    camera.SetViewY(50);
    camera.SetViewWidth(320);
    camera.SetViewHeight(240);
    camera.SetDirty(true);
    camera.Apply();
    EXPECT_FALSE(camera.IsDirty());
    Matrix44 vp;
    const Matrix44 view = Graphics::GetMatrix(MATRIX_VIEW), projection = Graphics::GetMatrix(MATRIX_PROJECTION);
    Matrix_Multiply(&vp, &view, &projection);
    struct Case {
        float x, y, clipX, clipY;
    } cases[] = {{100, 50, -1, 1}, {420, 290, 1, -1}, {260, 170, 0, 0}};
    for (const Case& c : cases) {
        float cx = 0, cy = 0;
        ToClip(vp, c.x, c.y, &cx, &cy);
        EXPECT_NEAR(cx, c.clipX, 1e-5) << c.x << "," << c.y;
        EXPECT_NEAR(cy, c.clipY, 1e-5) << c.x << "," << c.y;
    }
    // The camera keeps its own projection; only the device's is turned.
    EXPECT_FLOAT_EQ(camera.GetProjMat().m[5], 2.0f / 240);
    const GRDisplay& d = g_GRDisplay;
    EXPECT_NEAR(d.visibleLeft, 99.001f, 1e-3);
    EXPECT_NEAR(d.visibleTop, 49.001f, 1e-3);
    EXPECT_NEAR(d.visibleRight, 420.999f, 1e-3);
    EXPECT_NEAR(d.visibleBottom, 290.999f, 1e-3);
    GR_SetView2D(0, 0, gltest::kWidth, gltest::kHeight, 0);
}

TEST_F(GLTest, AppliedCameraTurnsOnlyTheProjectionsYColumn) {
    CCamera camera;
    Matrix44 projection;
    for (int i = 0; i < 16; ++i) projection.m[i] = static_cast<float>(i + 1);
    projection.m[11] = 0;
    camera.SetProjMat(projection);
    camera.Apply();
    const Matrix44 device = Graphics::GetMatrix(MATRIX_PROJECTION);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(device.m[i], i % 4 == 1 ? -projection.m[i] : projection.m[i]) << i;
    GR_SetView2D(0, 0, gltest::kWidth, gltest::kHeight, 0);
}

TEST_F(GLTest, VisibleAreaOfATurnedOrPerspectiveCamera) {
    CCamera turned;
    turned.SetViewWidth(640);
    turned.SetViewHeight(480);
    turned.SetAngle(90);
    turned.RebuildFromView();
    turned.Apply();
    const GRDisplay& d = g_GRDisplay;
    EXPECT_NEAR(d.visibleLeft, 80, 1e-2);
    EXPECT_NEAR(d.visibleRight, 560, 1e-2);
    EXPECT_NEAR(d.visibleTop, -80, 1e-2);
    EXPECT_NEAR(d.visibleBottom, 560, 1e-2);
    // A perspective camera can show anything: culling falls back to the
    // whole room (1 x 1 without one).
    CCamera perspective;
    perspective.SetViewWidth(640);
    perspective.SetViewHeight(480);
    perspective.BuildPerspective(320, 240);
    perspective.Apply();
    EXPECT_NEAR(d.visibleLeft, -0.999f, 1e-4);
    EXPECT_NEAR(d.visibleRight, 1.999f, 1e-4);
    GR_SetView2D(0, 0, gltest::kWidth, gltest::kHeight, 0);
}

}  // namespace
