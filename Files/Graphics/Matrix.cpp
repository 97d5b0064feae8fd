// Matrix arithmetic shared across the engine and the GR layer's transform
// functions (depth clamp, 2D view of a rectangle, world matrix and its stack).
#include <cmath>
#include <cstring>

#include "Files/Graphics/Matrix44.h"

#include "Files/Graphics/Graphics.h"

namespace {

constexpr float kDegToRad = 0.017453292f;

// Works in place. A zero vector is left as it is, which keeps a division by zero from filling it
// with NaN.
void Normalise3(float* v) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length == 0.0f) return;
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
}

// `out` must not be `a` or `b`: out[0] is written before a[0] and b[0] are read for the other
// components.
void Cross3(float* out, const float* a, const float* b) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

void Matrix_Identity(Matrix44* out) {
    std::memset(out->m, 0, sizeof out->m);
    out->m[0] = out->m[5] = out->m[10] = out->m[15] = 1.0f;
}

// Elements are stored row by row and points are row vectors, so the product applies `a` first and
// `b` second. Results go straight into `out`, which therefore must be a different matrix from both
// inputs.
void Matrix_Multiply(Matrix44* out, const Matrix44* a, const Matrix44* b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out->m[r * 4 + c] = a->m[r * 4 + 0] * b->m[0 * 4 + c] + a->m[r * 4 + 1] * b->m[1 * 4 + c] +
                                a->m[r * 4 + 2] * b->m[2 * 4 + c] + a->m[r * 4 + 3] * b->m[3 * 4 + c];
}

void Matrix_MultiplyPacked(Matrix44* out, const Matrix44* a, const Matrix44* b) {
    // Row i of the product is the sum of the rows of b weighted by row i of a;
    // written row-wise so the compiler can keep four lanes together.
    for (int i = 0; i < 4; ++i) {
        float row[4] = {0, 0, 0, 0};
        for (int k = 0; k < 4; ++k) {
            const float w = a->m[i * 4 + k];
            for (int c = 0; c < 4; ++c) row[c] += w * b->m[k * 4 + c];
        }
        // Row i of `a` is fully read before this write, so `out` may be the same matrix as `a`. It
        // must not be `b`, whose rows are all needed again for the next i.
        std::memcpy(&out->m[i * 4], row, sizeof row);
    }
}

// `out` must not be `m`: writing element 4 from element 1 would destroy the value that element 1
// needs later.
void Matrix_Transpose(Matrix44* out, const Matrix44* m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out->m[c * 4 + r] = m->m[r * 4 + c];
}

// With row vectors, 90 degrees takes (0, 1, 0) to (0, 0, -1).
void Matrix_BuildRotationX(Matrix44* out, float degrees) {
    const float s = std::sin(degrees * kDegToRad), c = std::cos(degrees * kDegToRad);
    Matrix_Identity(out);
    out->m[5] = c;
    out->m[6] = -s;
    out->m[9] = s;
    out->m[10] = c;
}

// 90 degrees takes (1, 0, 0) to (0, 0, 1).
void Matrix_BuildRotationY(Matrix44* out, float degrees) {
    const float s = std::sin(degrees * kDegToRad), c = std::cos(degrees * kDegToRad);
    Matrix_Identity(out);
    out->m[0] = c;
    out->m[2] = s;
    out->m[8] = -s;
    out->m[10] = c;
}

// 90 degrees takes (1, 0, 0) to (0, -1, 0).
void Matrix_BuildRotationZ(Matrix44* out, float degrees) {
    const float s = std::sin(degrees * kDegToRad), c = std::cos(degrees * kDegToRad);
    Matrix_Identity(out);
    out->m[0] = c;
    out->m[1] = -s;
    out->m[4] = s;
    out->m[5] = c;
}

// Normalises the caller's `axis` array in place, so pass a copy if the original length matters.
// For axis (0, 0, 1), 90 degrees takes (1, 0, 0) to (0, 1, 0), the opposite of
// Matrix_BuildRotationZ. A zero axis stays zero and leaves cos(angle) on the first three diagonal
// elements, which is a scaling and not a rotation.
void Matrix_BuildRotationAxis(Matrix44* out, float* axis, float degrees) {
    Normalise3(axis);
    const float x = axis[0], y = axis[1], z = axis[2];
    const float s = std::sin(degrees * kDegToRad), c = std::cos(degrees * kDegToRad), t = 1.0f - c;
    const float rows[16] = {t * x * x + c,     t * x * y + z * s, t * x * z - y * s, 0,
                            t * x * y - z * s, t * y * y + c,     t * y * z + x * s, 0,
                            t * x * z + y * s, t * y * z - x * s, t * z * z + c,     0,
                            0,                 0,                 0,                 1};
    std::memcpy(out->m, rows, sizeof rows);
}

// Builds a left-handed view: the eye maps to the origin and points towards the target get positive
// z. The axes fill the columns, and the last row moves the eye to zero along each of them. `up`
// must not be parallel to the viewing direction, nor the target equal to the eye, or the cross
// product is zero and the matrix collapses.
void Matrix_BuildLookAt(Matrix44* out, const float* eye, const float* target, const float* up) {
    float z[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    Normalise3(z);
    float u[3] = {up[0], up[1], up[2]};
    Normalise3(u);
    float x[3];
    Cross3(x, u, z);
    Normalise3(x);
    float y[3];
    // The up axis is derived again from z and x, so the three axes are perpendicular even when the
    // given `up` leans towards the target.
    Cross3(y, z, x);
    Normalise3(y);
    const float rows[16] = {x[0], y[0], z[0], 0, x[1], y[1], z[1], 0, x[2], y[2], z[2], 0,
                            -Dot3(x, eye), -Dot3(y, eye), -Dot3(z, eye), 1};
    std::memcpy(out->m, rows, sizeof rows);
}

// `fov` is the vertical angle in radians. Element 11 copies view z into w, and the division by w
// then maps depth `n` to 0 and `f` to 1. With n = 1 and f = 3, elements 10 and 14 are 1.5 and
// -1.5: z = 1 gives 0, and z = 3 gives 3 / 3 = 1.
void Matrix_BuildPerspectiveFov(Matrix44* out, float fov, float aspect, float n, float f) {
    // These values would divide by zero below, so the caller gets an identity matrix with no sign
    // of failure.
    if (fov == 0.0f || aspect == 0.0f || n == f) return Matrix_Identity(out);
    const float h = 1.0f / std::tan(fov / 2.0f);
    std::memset(out->m, 0, sizeof out->m);
    out->m[0] = h / aspect;
    out->m[5] = h;
    out->m[10] = f / (f - n);
    out->m[11] = 1.0f;
    out->m[14] = -n * f / (f - n);
}

// `w` and `h` are the size of the visible area at the near plane, not at the target: a point at x
// = w / 2, z = n lands on 1 after the division by w.
void Matrix_BuildPerspective(Matrix44* out, float w, float h, float n, float f) {
    if (w == 0.0f || h == 0.0f || n == f) return Matrix_Identity(out);
    std::memset(out->m, 0, sizeof out->m);
    out->m[0] = 2.0f * n / w;
    out->m[5] = 2.0f * n / h;
    out->m[10] = f / (f - n);
    out->m[11] = 1.0f;
    out->m[14] = -n * f / (f - n);
}

// Depth is linear here, `n` to 0 and `f` to 1, and w stays 1, so size does not change with
// distance.
void Matrix_BuildOrtho(Matrix44* out, float w, float h, float n, float f) {
    if (w == 0.0f || h == 0.0f || n == f) return Matrix_Identity(out);
    std::memset(out->m, 0, sizeof out->m);
    out->m[0] = 2.0f / w;
    out->m[5] = 2.0f / h;
    out->m[10] = 1.0f / (f - n);
    out->m[14] = n / (n - f);
    out->m[15] = 1.0f;
}

// Inverts in place by cofactors, gathered in `inv` because each one reads the original elements.
// On a zero determinant it returns false and leaves the matrix untouched. The test is exact, so a
// nearly singular matrix is still divided and can give huge values.
bool Matrix_Invert(Matrix44* matrix) {
    const float* m = matrix->m;
    float inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // The first row times its cofactors gives the determinant without further products. Scaling by
    // 2 on x, y and z has inv[0] = 4 and det = 8, so element 0 becomes 0.5.
    const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    if (det == 0.0f) return false;
    for (int i = 0; i < 16; ++i) matrix->m[i] = inv[i] / det;
    return true;
}

void EmptyFunction() {}

// ---- GR transform layer ----

float GR_Depth = 0.0f;
// Both perspective setters below store 0 here, along with the near and far distances they used.
int32_t GR_ProjectionKind = 1;
float GR_ProjectionNear = 1.0f;
float GR_ProjectionFar = 32000.0f;

namespace {

constexpr int kWorldStackSize = 50;
Matrix44 s_worldStack[kWorldStackSize];
// Index of the top entry, not a count: -1 means empty and 49 means full.
int s_worldDepth = -1;

// World changes in this layer go through here, so the matrix is never replaced without being
// marked dirty.
void SetWorld(const Matrix44& m) {
    Graphics::SetMatrix(MATRIX_WORLD, &m);
    GR_MarkWorldMatrixDirty();
}

// The new transform is applied after the existing one. With a world translation of 10 on x, adding
// a scaling by 2 moves the origin to 20, not 10. The product needs its own matrix because
// Matrix_Multiply cannot write over an input.
void AddWorld(const Matrix44& m) {
    const Matrix44 world = Graphics::GetMatrix(MATRIX_WORLD);
    Matrix44 product;
    Matrix_Multiply(&product, &world, &m);
    SetWorld(product);
}

Matrix44 Translation(float x, float y, float z) {
    Matrix44 m;
    Matrix_Identity(&m);
    // Row vectors pick up the translation from the last row, elements 12 to 14.
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

Matrix44 RotationX(float degrees) {
    Matrix44 m;
    Matrix_BuildRotationX(&m, degrees);
    return m;
}

Matrix44 RotationY(float degrees) {
    Matrix44 m;
    Matrix_BuildRotationY(&m, degrees);
    return m;
}

Matrix44 RotationZ(float degrees) {
    Matrix44 m;
    Matrix_BuildRotationZ(&m, degrees);
    return m;
}

// The axis builder turns the other way from the z rotation, so the world
// rotations hand it the negated angle.
Matrix44 RotationAxis(float x, float y, float z, float degrees) {
    float axis[3] = {x, y, z};
    Matrix44 m;
    Matrix_BuildRotationAxis(&m, axis, -degrees);
    return m;
}

Matrix44 Scaling(float x, float y, float z) {
    Matrix44 m;
    Matrix_Identity(&m);
    m.m[0] = x;
    m.m[5] = y;
    m.m[10] = z;
    return m;
}

}  // namespace

// For example, 20000 becomes 16000, and values inside the range pass unchanged.
float GR_ClampDepth(float z) { return z < -16000.0f ? -16000.0f : (z > 16000.0f ? 16000.0f : z); }
void GR_SetDepth(float z) { GR_Depth = GR_ClampDepth(z); }

// Sets the view only; the projection matrix and the recorded projection values stay as they were.
void GR_SetViewLookAt(float ex, float ey, float ez, float tx, float ty, float tz, float ux, float uy, float uz) {
    const float eye[3] = {ex, ey, ez}, target[3] = {tx, ty, tz}, up[3] = {ux, uy, uz};
    Matrix44 view;
    Matrix_BuildLookAt(&view, eye, target, up);
    Graphics::SetMatrix(MATRIX_VIEW, &view);
}

void GR_SetWorldIdentity() {
    Matrix44 m;
    Matrix_Identity(&m);
    SetWorld(m);
}
// The Set functions from here replace the whole world matrix; the Add functions combine with it,
// so their call order matters.
void GR_SetWorldTranslation(float x, float y, float z) { SetWorld(Translation(x, y, z)); }
void GR_SetWorldScaling(float x, float y, float z) { SetWorld(Scaling(x, y, z)); }
void GR_SetWorldRotationX(float degrees) { SetWorld(RotationX(degrees)); }
void GR_SetWorldRotationY(float degrees) { SetWorld(RotationY(degrees)); }
void GR_SetWorldRotationZ(float degrees) { SetWorld(RotationZ(degrees)); }
void GR_SetWorldRotationAxis(float x, float y, float z, float degrees) { SetWorld(RotationAxis(x, y, z, degrees)); }
void GR_AddWorldTranslation(float x, float y, float z) { AddWorld(Translation(x, y, z)); }
void GR_AddWorldScaling(float x, float y, float z) { AddWorld(Scaling(x, y, z)); }
void GR_AddWorldRotationX(float degrees) { AddWorld(RotationX(degrees)); }
void GR_AddWorldRotationY(float degrees) { AddWorld(RotationY(degrees)); }
void GR_AddWorldRotationZ(float degrees) { AddWorld(RotationZ(degrees)); }
void GR_AddWorldRotationAxis(float x, float y, float z, float degrees) { AddWorld(RotationAxis(x, y, z, degrees)); }

void GR_SetViewPerspective(const float* eye, const float* target, const float* up, float fovDegrees, float aspect,
                           float zNear, float zFar) {
    Matrix44 view, projection;
    Matrix_BuildLookAt(&view, eye, target, up);
    Graphics::SetMatrix(MATRIX_VIEW, &view);
    GR_ProjectionKind = 0;
    GR_ProjectionNear = zNear;
    GR_ProjectionFar = zFar;
    // The factor goes into both angle and aspect so that its sign cancels in x and remains in y.
    // With 90 degrees, aspect 2 and an orientation of -1, element 0 is -1 / -2 = 0.5 while element
    // 5 is -1, which flips the picture vertically.
    const float o = static_cast<float>(Graphics::GetTargetOrientation());
    Matrix_BuildPerspectiveFov(&projection, fovDegrees * kDegToRad * o, o * aspect, zNear, zFar);
    Graphics::SetMatrix(MATRIX_PROJECTION, &projection);
}

// Places the eye at distance `w` in front of the centre of the rectangle, so that the rectangle
// exactly fills the view at depth 0 while other depths appear larger or smaller. `angle` is in
// degrees and turns only the up vector.
void GR_SetView2DPerspective(float x, float y, float w, float h, float angle) {
    const float cx = x + w / 2, cy = y + h / 2, b = angle * -kDegToRad;
    const float eye[3] = {cx, cy, -w}, target[3] = {cx, cy, 0}, up[3] = {std::sin(b), std::cos(b), 0};
    Matrix44 view, projection;
    Matrix_BuildLookAt(&view, eye, target, up);
    Graphics::SetMatrix(MATRIX_VIEW, &view);
    GR_MarkWorldMatrixDirty();
    GR_ProjectionKind = 0;
    GR_ProjectionNear = 1.0f;
    GR_ProjectionFar = 32000.0f;
    const float o = static_cast<float>(Graphics::GetTargetOrientation());
    // The view is 1 wide at distance 1, hence `w` wide at distance `w`. For 640 by 480 the near
    // height is 0.75, which grows to 480 at distance 640. A zero width passes height 0, which
    // makes the builder return identity instead of dividing by zero here.
    Matrix_BuildPerspective(&projection, 1.0f, w != 0.0f ? o * h / w : 0.0f, 1.0f, 32000.0f);
    Graphics::SetMatrix(MATRIX_PROJECTION, &projection);
}

// Only forgets the saved entries; the current world matrix stays in force.
void GR_WorldStackClear() { s_worldDepth = -1; }
bool GR_WorldStackIsEmpty() { return s_worldDepth < 0; }

// Saves a copy and leaves the current world matrix as it is. With 50 entries held it returns false
// and saves nothing, so a caller that ignores the result would later pop an older matrix.
bool GR_WorldStackPush() {
    if (s_worldDepth + 1 >= kWorldStackSize) return false;
    s_worldStack[++s_worldDepth] = Graphics::GetMatrix(MATRIX_WORLD);
    return true;
}

bool GR_WorldStackPop() {
    if (s_worldDepth < 0) return false;
    SetWorld(s_worldStack[s_worldDepth--]);
    return true;
}

// Restores the saved matrix but keeps it on the stack, so it can be restored again.
bool GR_WorldStackSetTop() {
    if (s_worldDepth < 0) return false;
    SetWorld(s_worldStack[s_worldDepth]);
    return true;
}

// Drops the top entry without restoring it; the current world matrix is unchanged.
bool GR_WorldStackDiscard() {
    if (s_worldDepth < 0) return false;
    --s_worldDepth;
    return true;
}

// Treats the point as having w = 1 and does not divide by the resulting w, which suits world
// matrices whose last column is 0, 0, 0, 1.
void GR_TransformPoint(float& x, float& y, float& z) {
    const Matrix44 w = Graphics::GetMatrix(MATRIX_WORLD);
    // The inputs are references that get overwritten, and y and z still need the original x.
    const float px = x, py = y, pz = z;
    x = px * w.m[0] + py * w.m[4] + pz * w.m[8] + w.m[12];
    y = px * w.m[1] + py * w.m[5] + pz * w.m[9] + w.m[13];
    z = px * w.m[2] + py * w.m[6] + pz * w.m[10] + w.m[14];
}

// Blends the three low bytes separately; the top byte of the result is 0. Halfway between 0 and
// 255 is 127.5, which rounds to 128. `t` is not clamped: from 0 to 200 at t = 1.5 gives 300, and
// the mask wraps that to 44.
uint32_t GR_LerpColour(uint32_t a, uint32_t b, float t) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const float ca = static_cast<float>((a >> shift) & 0xFF), cb = static_cast<float>((b >> shift) & 0xFF);
        out |= (static_cast<uint32_t>(std::lround(ca * (1.0f - t) + cb * t)) & 0xFF) << shift;
    }
    return out;
}
