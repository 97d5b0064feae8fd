// Matrix builders against the matrices they must give, and the five matrices
// of the renderer: products kept in step, uploaded to programs lazily.
#include <cmath>

#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Graphics_API/CommonOpenGL/GLProgram.h"
#include "Files/Graphics_API/CommonOpenGL/GraphicsGL.h"
#include "tests/unit/gl/GLTestContext.h"

using gltest::GLTest;

namespace {

// The absolute tolerance of 1e-5 absorbs rounding in the sines and divisions. Elements are
// compared in stored order, four to a row, so an expected array reads row by row with the
// translation in elements 12 to 14.
void ExpectMatrix(const Matrix44& m, const float (&expected)[16], const char* name) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], expected[i], 1e-5f) << name << " element " << i;
}

// (x, y, z, 1) x m, divided by w.
void Transform(const Matrix44& m, const float* p, float* out) {
    float r[4];
    // The fourth input component is taken as 1, which is why row 3 is added unscaled. r[3] becomes
    // w and must not be zero for the points passed in.
    for (int c = 0; c < 4; ++c) r[c] = p[0] * m.m[c] + p[1] * m.m[4 + c] + p[2] * m.m[8 + c] + m.m[12 + c];
    for (int c = 0; c < 3; ++c) out[c] = r[c] / r[3];
}

TEST(MatrixBuilders, GiveTheExpectedMatrices) {
    // std::sin and std::cos take radians, while the rotation builders below are given degrees.
    const float s = std::sin(0.5235988f), c = std::cos(0.5235988f);  // 30 degrees
    struct Case {
        const char* name;
        void (*build)(Matrix44*);
        // Worked from the perspective case with width 2, height 4, near 1 and far 11: 2 * 1 / 2 =
        // 1, 2 * 1 / 4 = 0.5, 11 / (11 - 1) = 1.1 and -1 * 1.1 = -1.1. Depth 1 thus maps to 0 and
        // depth 11 to 1. A zero width or near equal to far would divide by zero, and the identity
        // is expected there.
        float expected[16];
    } cases[] = {
        {"rotation x 30", [](Matrix44* m) { Matrix_BuildRotationX(m, 30); }, {1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1}},
        {"rotation y 30", [](Matrix44* m) { Matrix_BuildRotationY(m, 30); }, {c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1}},
        {"rotation z 30", [](Matrix44* m) { Matrix_BuildRotationZ(m, 30); }, {c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"rotation about z turns the other way",
         [](Matrix44* m) {
             // An axis of length 2 must still give a pure rotation, so its length may not scale
             // the result.
             float axis[3] = {0, 0, 2};
             Matrix_BuildRotationAxis(m, axis, 30);
         },
         {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"ortho 800 x -600", [](Matrix44* m) { Matrix_BuildOrtho(m, 800, -600, 1, 32000); },
         {2.0f / 800, 0, 0, 0, 0, -2.0f / 600, 0, 0, 0, 0, 1.0f / 31999, 0, 0, 0, 1.0f / -31999, 1}},
        {"perspective", [](Matrix44* m) { Matrix_BuildPerspective(m, 2, 4, 1, 11); },
         {1, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1.1f, 1, 0, 0, -1.1f, 0}},
        {"perspective with near equal to far", [](Matrix44* m) { Matrix_BuildPerspective(m, 2, 4, 5, 5); },
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"perspective fov 90", [](Matrix44* m) { Matrix_BuildPerspectiveFov(m, 1.5707964f, 2, 1, 11); },
         {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.1f, 1, 0, 0, -1.1f, 0}},
        {"ortho of zero width", [](Matrix44* m) { Matrix_BuildOrtho(m, 0, 5, 1, 2); },
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"look at along +z from (1, 2, -3)",
         [](Matrix44* m) {
             // Neither the distance to the target, 3, nor the length of up, 5, may show in the
             // result. The last row is the negated eye position.
             const float eye[3] = {1, 2, -3}, target[3] = {1, 2, 0}, up[3] = {0, 5, 0};
             Matrix_BuildLookAt(m, eye, target, up);
         },
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, 3, 1}},
    };
    for (const Case& k : cases) {
        Matrix44 m;
        k.build(&m);
        ExpectMatrix(m, k.expected, k.name);
    }
}

TEST(MatrixBuilders, ProductsInvertAndPointsMapAsTheViewNeeds) {
    Matrix44 a, b, product, packed;
    // Row 0 becomes (0, -1, 0), so the point (1, 0, 0) goes to (0, -1, 0).
    Matrix_BuildRotationZ(&a, 90);
    const float p[3] = {1, 0, 0};
    float out[3];
    Transform(a, p, out);
    EXPECT_NEAR(out[0], 0, 1e-6f);
    EXPECT_NEAR(out[1], -1, 1e-6f);

    Matrix_BuildPerspective(&b, 3, 5, 2, 50);
    Matrix_Multiply(&product, &a, &b);
    Matrix_MultiplyPacked(&packed, &a, &b);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(product.m[i], packed.m[i]);
    // Matrix_Invert works in place, so a copy is inverted and product stays intact for the
    // multiplication below.
    Matrix44 inverse = product;
    ASSERT_TRUE(Matrix_Invert(&inverse));
    Matrix44 identity;
    Matrix_Multiply(&identity, &product, &inverse);
    const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ExpectMatrix(identity, expected, "product times inverse");
    // An all-zero matrix has no inverse: the call must return false, and element 0 must still be
    // zero.
    Matrix44 singular = {};
    EXPECT_FALSE(Matrix_Invert(&singular));
    EXPECT_EQ(singular.m[0], 0.0f);

    EXPECT_EQ(GR_ClampDepth(20000), 16000);
    EXPECT_EQ(GR_ClampDepth(-20000), -16000);
    EXPECT_EQ(GR_ClampDepth(12.5f), 12.5f);
    // Each channel is blended by itself: halfway between 0 and 255 is 127.5, which gives 0x80 in
    // both the rising and the falling channel.
    EXPECT_EQ(GR_LerpColour(0x000000FFu, 0x00FF0000u, 0.5f), 0x00800080u);
}

TEST_F(GLTest, The2DViewMapsTheRectangleOntoClipSpace) {
    GR_SetView2D(0, 0, 800, 600, 0);
    // Points are row vectors, so the view goes on the left of the projection to be applied first.
    const Matrix44 vp = [] {
        Matrix44 view = Graphics::GetMatrix(MATRIX_VIEW), projection = Graphics::GetMatrix(MATRIX_PROJECTION), out;
        Matrix_Multiply(&out, &view, &projection);
        return out;
    }();
    struct Case {
        // Room y grows downwards and clip y upwards, so the top-left corner (0, 0) lands on (-1,
        // 1).
        float point[3];
        float clipX, clipY;
    } cases[] = {{{400, 300, 0}, 0, 0}, {{0, 0, 0}, -1, 1}, {{800, 600, 0}, 1, -1}};
    for (const Case& c : cases) {
        float out[3];
        Transform(vp, c.point, out);
        EXPECT_NEAR(out[0], c.clipX, 1e-5f);
        EXPECT_NEAR(out[1], c.clipY, 1e-5f);
    }
    // A reference, so the checks after the second GR_SetView2D read the new bounds.
    GRDisplay& d = g_GRDisplay;
    EXPECT_FLOAT_EQ(d.visibleLeft, -0.999f);
    EXPECT_FLOAT_EQ(d.visibleBottom, 600.999f);
    // A quarter turn about the centre (320, 240) swaps the half sizes 320 and 240: x runs from 320
    // - 240 = 80 to 560, y from 240 - 320 = -80 to 560.
    GR_SetView2D(0, 0, 640, 480, 90);
    EXPECT_NEAR(d.visibleLeft, 80, 1e-3f);
    EXPECT_NEAR(d.visibleRight, 560, 1e-3f);
    EXPECT_NEAR(d.visibleTop, -80, 1e-3f);
    EXPECT_NEAR(d.visibleBottom, 560, 1e-3f);
    GR_SetView2D(0, 0, gltest::kWidth, gltest::kHeight, 0);
}

TEST_F(GLTest, ProductsFollowAndProgramsAreUpdatedOnlyWhenStale) {
    Matrix44 world, view, projection;
    Matrix_BuildRotationZ(&world, 10);
    Matrix_BuildRotationX(&view, 20);
    Matrix_BuildOrtho(&projection, 100, 50, 1, 10);
    // Copied before SetMatrices replaces them, so that they can be put back at the end.
    const Matrix44 oldView = Graphics::GetMatrix(MATRIX_VIEW), oldProjection = Graphics::GetMatrix(MATRIX_PROJECTION);
    Graphics::SetMatrices(&world, &view, &projection);
    Matrix44 wv, wvp;
    Matrix_Multiply(&wv, &world, &view);
    Matrix_Multiply(&wvp, &wv, &projection);
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(Graphics::GetMatrix(MATRIX_WORLD_VIEW).m[i], wv.m[i]);
        EXPECT_FLOAT_EQ(Graphics::GetMatrix(MATRIX_WORLD_VIEW_PROJECTION).m[i], wvp.m[i]);
    }
    const int32_t version = Graphics::g_GLState.matrixVersion;
    Graphics::SetMatrix(3, &world);  // the products are never set directly
    EXPECT_EQ(Graphics::g_GLState.matrixVersion, version);

    int lights = 0;
    GLProgram* program = Graphics::ChooseBuiltinProgram(7, &lights);
    ASSERT_NE(program, nullptr);
    // OpenGL sets uniforms on the program in use, so the program is bound before its matrices are
    // uploaded.
    Graphics::UseGLProgram(program->program);
    Graphics::UploadMatrices(program);
    EXPECT_EQ(program->matrixVersion, Graphics::g_GLState.matrixVersion);
    GLfloat uploaded[16];
    g_GL.GetUniformfv(program->program, g_GL.GetUniformLocation(program->program, "qx_Matrices[4]"), uploaded);
    // OpenGL reads the 16 floats column by column, so rows sent as they are become columns, and a
    // shader's matrix times vector equals the row vector product used here.
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(uploaded[i], wvp.m[i]);  // not transposed

    Matrix44 identity;
    Matrix_Identity(&identity);
    // Setting matrices moves the shared version on but leaves the program's own behind; the two
    // match again only after another upload.
    Graphics::SetMatrices(&identity, &oldView, &oldProjection);
    EXPECT_NE(program->matrixVersion, Graphics::g_GLState.matrixVersion);
}

}  // namespace
