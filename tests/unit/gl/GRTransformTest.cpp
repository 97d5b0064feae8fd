// The GR layer's world rotations and perspective views, the cull rectangle
// carried back through the world matrix, and the frustum planes worked out
// again only after the view or projection changed.
#include <cmath>

#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Matrix44.h"
#include "tests/unit/gl/GLTestContext.h"

namespace gr_transform_test {

void ExpectMatrix(const Matrix44& m, const float (&expected)[16], const char* name) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], expected[i], 1e-5f) << name << " element " << i;
}

// Signed distances of a point to the six planes.
bool InsideAllPlanes(const float* planes, float x, float y, float z) {
    for (int p = 0; p < 6; ++p) {
        const float* q = planes + 4 * p;
        if (q[0] * x + q[1] * y + q[2] * z + q[3] < -1e-4f) return false;
    }
    return true;
}

class GRTransformTest : public gltest::GLTest {
protected:
    void SetUp() override { gltest::ShowWholeWindow(); }
    void TearDown() override {
        GR_SetWorldIdentity();
        gltest::ShowWholeWindow();
        gltest::GLTest::TearDown();
    }
};

TEST_F(GRTransformTest, WorldRotationsSetAndCompose) {
    const float s = std::sin(0.5235988f), c = std::cos(0.5235988f);  // 30 degrees
    struct Case {
        const char* name;
        void (*apply)();
        float expected[16];
    } cases[] = {
        {"x 90", [] { GR_SetWorldRotationX(90); }, {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1}},
        {"y 90", [] { GR_SetWorldRotationY(90); }, {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1}},
        // About the z axis the axis rotation turns as the z rotation does.
        {"axis z 30", [] { GR_SetWorldRotationAxis(0, 0, 5, 30); }, {c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"translation then x 90",
         [] {
             GR_SetWorldTranslation(1, 2, 3);
             GR_AddWorldRotationX(90);
         },
         {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 1, 3, -2, 1}},
        {"y 90 then y -90", [] {
             GR_SetWorldRotationY(90);
             GR_AddWorldRotationY(-90);
         },
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"axis z 30 twice", [] {
             GR_SetWorldRotationAxis(0, 0, 1, 30);
             GR_AddWorldRotationAxis(0, 0, 1, 30);
         },
         {0.5f, -0.8660254f, 0, 0, 0.8660254f, 0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
    };
    for (const Case& k : cases) {
        k.apply();
        ExpectMatrix(Graphics::GetMatrix(MATRIX_WORLD), k.expected, k.name);
    }
}

TEST_F(GRTransformTest, PerspectiveViewsRecordTheirProjection) {
    GR_SetView2DPerspective(0, 0, 64, 48, 0);
    EXPECT_EQ(GR_ProjectionKind, 0);
    EXPECT_EQ(GR_ProjectionNear, 1.0f);
    EXPECT_EQ(GR_ProjectionFar, 32000.0f);
    // width 1 and height 48 / 64 at near 1; the eye 64 back from the centre.
    const Matrix44 p = Graphics::GetMatrix(MATRIX_PROJECTION), v = Graphics::GetMatrix(MATRIX_VIEW);
    EXPECT_NEAR(p.m[0], 2.0f, 1e-5f);
    EXPECT_NEAR(p.m[5], 2.0f / 0.75f, 1e-4f);
    EXPECT_NEAR(p.m[11], 1.0f, 1e-6f);
    EXPECT_NEAR(v.m[14], 64.0f, 1e-4f);
    // The rectangle's corners fill the view exactly: (0, 0) maps to x = -1.
    const float corner[4] = {0, 0, 0, 1};
    float clip[4] = {0, 0, 0, 0};
    Matrix44 vp;
    Matrix_Multiply(&vp, &v, &p);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) clip[c] += corner[r] * vp.m[r * 4 + c];
    EXPECT_NEAR(clip[0] / clip[3], -1.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(clip[1] / clip[3]), 1.0f, 1e-4f);

    const float eye[3] = {0, 0, -10}, target[3] = {0, 0, 0}, up[3] = {0, 1, 0};
    GR_SetViewPerspective(eye, target, up, 90, 2, 1, 11);
    const Matrix44 fov = Graphics::GetMatrix(MATRIX_PROJECTION);
    EXPECT_NEAR(fov.m[0], 0.5f, 1e-5f);
    EXPECT_NEAR(fov.m[5], 1.0f, 1e-5f);
    EXPECT_NEAR(fov.m[10], 1.1f, 1e-5f);
    EXPECT_EQ(GR_ProjectionFar, 11.0f);
}

TEST_F(GRTransformTest, TheCullRectangleFollowsTheInverseWorld) {
    struct Case {
        const char* name;
        void (*apply)();
        GRCullRect expected;
    } cases[] = {
        // The visible area is the window widened by 0.999: (-0.999, -0.999, 64.999, 48.999).
        {"identity", [] { GR_SetWorldIdentity(); }, {0, 0, 64, 48}},
        {"moved", [] { GR_SetWorldTranslation(10, 20, 0); }, {-10, -20, 54, 28}},
        {"doubled", [] { GR_SetWorldScaling(2, 2, 1); }, {0, 0, 32, 24}},
    };
    for (const Case& c : cases) {
        c.apply();
        GR_UpdateCullRect();
        EXPECT_EQ(GR_CullRect.left, c.expected.left) << c.name;
        EXPECT_EQ(GR_CullRect.top, c.expected.top) << c.name;
        EXPECT_EQ(GR_CullRect.right, c.expected.right) << c.name;
        EXPECT_EQ(GR_CullRect.bottom, c.expected.bottom) << c.name;
    }
    // Without a world change the rectangle is not worked out again.
    GR_CullRect.left = 1234;
    GR_UpdateCullRect();
    EXPECT_EQ(GR_CullRect.left, 1234);
}

TEST_F(GRTransformTest, FrustumPlanesFollowTheViewOnly) {
    const float* planes = GR_GetFrustumPlanes();
    EXPECT_TRUE(InsideAllPlanes(planes, 32, 24, 0));
    EXPECT_FALSE(InsideAllPlanes(planes, -10, 24, 0));
    EXPECT_FALSE(InsideAllPlanes(planes, 32, 60, 0));
    GR_SetWorldTranslation(500, 0, 0);  // the world matrix is not part of the planes
    EXPECT_TRUE(InsideAllPlanes(GR_GetFrustumPlanes(), 32, 24, 0));
    GR_SetView2D(100, 0, 64, 48, 0);
    planes = GR_GetFrustumPlanes();
    EXPECT_FALSE(InsideAllPlanes(planes, 32, 24, 0));
    EXPECT_TRUE(InsideAllPlanes(planes, 132, 24, 0));
}

}  // namespace gr_transform_test
