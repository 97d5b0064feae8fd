// What drawing culls against: the sprite-culling switch, the cull rectangle
// in world space and the frustum planes of the view and projection.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Matrix44.h"

bool GR_SpriteCull = true;
// Spans the whole finite float range, so the rectangle excludes no finite position until the first
// update.
GRCullRect GR_CullRect = {-FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX};

namespace {

bool s_worldMatrixChanged = true;
bool s_worldIsIdentity = true;
// Six planes of four floats: the normal, then the distance term.
float s_planes[24];

}  // namespace

// The cull rectangle also depends on the visible area, so a view change needs this call too;
// GR_SetView2DMatrices makes it.
void GR_MarkWorldMatrixDirty() { s_worldMatrixChanged = true; }

void GR_UpdateCullRect() {
    if (!s_worldMatrixChanged) return;
    s_worldMatrixChanged = false;
    // A world matrix without an inverse is used as it is.
    Matrix44 inverse = Graphics::GetMatrix(MATRIX_WORLD);
    Matrix44 identity;
    Matrix_Identity(&identity);
    // Compared before the inversion overwrites the matrix. The test is bytewise, so a -0.0 element
    // counts as not identity.
    s_worldIsIdentity = std::memcmp(inverse.m, identity.m, sizeof identity.m) == 0;
    Matrix_Invert(&inverse);
    const float* m = inverse.m;
    const GRDisplay& d = g_GRDisplay;
    const float corners[4][2] = {{d.visibleLeft, d.visibleTop},
                                 {d.visibleRight, d.visibleTop},
                                 {d.visibleRight, d.visibleBottom},
                                 {d.visibleLeft, d.visibleBottom}};
    // Starts inside out, so the first corner sets all four sides.
    GRCullRect r = {FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (const auto& c : corners) {
        // All four corners are needed because a rotation can make any of them the extreme. With an
        // identity world, edges of -0.999 and 640.999 truncate to 0 and 640.
        const float x = std::trunc(c[0] * m[0] + c[1] * m[4] + m[12]);
        const float y = std::trunc(c[0] * m[1] + c[1] * m[5] + m[13]);
        r.left = std::fmin(r.left, x), r.right = std::fmax(r.right, x);
        r.top = std::fmin(r.top, y), r.bottom = std::fmax(r.bottom, y);
    }
    GR_CullRect = r;
}

bool GR_CullWorldIsIdentity() { return s_worldIsIdentity; }

// The result points to static storage that a later recalculation overwrites.
const float* GR_GetFrustumPlanes() {
    if (!Graphics::TakeViewProjectionChanged()) return s_planes;
    Matrix44 view = Graphics::GetMatrix(MATRIX_VIEW), projection = Graphics::GetMatrix(MATRIX_PROJECTION), vp;
    Matrix_Multiply(&vp, &view, &projection);
    auto column = [&vp](int c, int r) { return vp.m[r * 4 + c]; };
    for (int r = 0; r < 4; ++r) {
        // Sums and differences of the columns give left, right, top, bottom, near and far, each
        // positive on the inner side.
        s_planes[0 + r] = column(3, r) + column(0, r);
        s_planes[4 + r] = column(3, r) - column(0, r);
        s_planes[8 + r] = column(3, r) - column(1, r);
        s_planes[12 + r] = column(3, r) + column(1, r);
        s_planes[16 + r] = column(2, r);
        s_planes[20 + r] = column(3, r) - column(2, r);
    }
    for (int p = 0; p < 6; ++p) {
        float* q = s_planes + p * 4;
        const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
        // The distance term is scaled too, so a point put into the plane equation yields a true
        // distance.
        if (length > 0) q[0] /= length, q[1] /= length, q[2] /= length, q[3] /= length;
    }
    return s_planes;
}
