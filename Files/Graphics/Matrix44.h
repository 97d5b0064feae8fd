#pragma once
// 4 x 4 float matrices in row-major order used with row vectors: p' = p x M,
// translation in elements 12..14. Left-handed; projections map the near
// distance to depth 0 and the far distance to depth 1. A x B applies A first.
#include <cstdint>

struct Matrix44 {
    float m[16];
};

// Indexes of the renderer's matrix set.
constexpr int MATRIX_VIEW = 0;
constexpr int MATRIX_PROJECTION = 1;
constexpr int MATRIX_WORLD = 2;
constexpr int MATRIX_WORLD_VIEW = 3;
constexpr int MATRIX_WORLD_VIEW_PROJECTION = 4;
constexpr int MATRIX_COUNT = 5;

void Matrix_Identity(Matrix44* out);
void Matrix_Multiply(Matrix44* out, const Matrix44* a, const Matrix44* b);
void Matrix_MultiplyPacked(Matrix44* out, const Matrix44* a, const Matrix44* b);
void Matrix_Transpose(Matrix44* out, const Matrix44* m);
void Matrix_BuildRotationX(Matrix44* out, float degrees);
void Matrix_BuildRotationY(Matrix44* out, float degrees);
void Matrix_BuildRotationZ(Matrix44* out, float degrees);
// Normalises `axis` (3 floats) in place, then builds the rotation.
void Matrix_BuildRotationAxis(Matrix44* out, float* axis, float degrees);
void Matrix_BuildLookAt(Matrix44* out, const float* eye, const float* target, const float* up);
void Matrix_BuildPerspectiveFov(Matrix44* out, float fovRadians, float aspect, float zNear, float zFar);
void Matrix_BuildPerspective(Matrix44* out, float width, float height, float zNear, float zFar);
void Matrix_BuildOrtho(Matrix44* out, float width, float height, float zNear, float zFar);
// Inverts in place; false (and no change) when the determinant is 0.
bool Matrix_Invert(Matrix44* m);
void EmptyFunction();

namespace Graphics {
// Index 0 view, 1 projection or 2 world; the products follow. Flushes first.
void SetMatrix(int index, const Matrix44* m);
void SetMatrices(const Matrix44* world, const Matrix44* view, const Matrix44* projection);
Matrix44 GetMatrix(int index);
// True once after each change of the view or projection matrix.
bool TakeViewProjectionChanged();
}  // namespace Graphics

// ---- GR transform layer ----
float GR_ClampDepth(float z);
void GR_SetDepth(float z);
extern float GR_Depth;
// The projection record of the last view set: 1 orthographic, 0 perspective.
extern int32_t GR_ProjectionKind;
extern float GR_ProjectionNear;
extern float GR_ProjectionFar;
void GR_SetView2DMatrices(float x, float y, float w, float h, float angle);
void GR_SetViewLookAt(float ex, float ey, float ez, float tx, float ty, float tz, float ux, float uy, float uz);
void GR_SetWorldIdentity();
void GR_SetWorldTranslation(float x, float y, float z);
void GR_SetWorldScaling(float x, float y, float z);
void GR_SetWorldRotationX(float degrees);
void GR_SetWorldRotationY(float degrees);
void GR_SetWorldRotationZ(float degrees);
void GR_SetWorldRotationAxis(float x, float y, float z, float degrees);
void GR_AddWorldTranslation(float x, float y, float z);
void GR_AddWorldScaling(float x, float y, float z);
void GR_AddWorldRotationX(float degrees);
void GR_AddWorldRotationY(float degrees);
void GR_AddWorldRotationZ(float degrees);
void GR_AddWorldRotationAxis(float x, float y, float z, float degrees);
// A view from eye, target and up with a perspective projection of a
// vertical field of view in degrees.
void GR_SetViewPerspective(const float* eye, const float* target, const float* up, float fovDegrees, float aspect,
                           float zNear, float zFar);
// The 2D view of a rectangle seen through a perspective projection.
void GR_SetView2DPerspective(float x, float y, float w, float h, float angle);
void GR_WorldStackClear();
bool GR_WorldStackIsEmpty();
bool GR_WorldStackPush();
bool GR_WorldStackPop();
bool GR_WorldStackSetTop();
bool GR_WorldStackDiscard();
void GR_TransformPoint(float& x, float& y, float& z);
uint32_t GR_LerpColour(uint32_t a, uint32_t b, float t);
void GR_MarkWorldMatrixDirty();
