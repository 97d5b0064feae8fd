// The renderer's five matrices: view, projection and world are set; world-
// view and world-view-projection follow. Every change bumps the matrix
// version; every program, built-in or user, receives the set again at its
// next draw only when its copy is stale.
#include <cstring>

#include "Files/Graphics/Matrix44.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics_API/CommonOpenGL/GraphicsGL.h"

bool g_ViewProjectionChanged = true;

namespace Graphics {

int32_t g_MatrixVersion = 0;

namespace {
Matrix44 s_matrices[MATRIX_COUNT];
}  // namespace

void SetMatrix(int index, const Matrix44* m) {
    if (!g_Started || m == nullptr || index < 0 || index > 2) return;
    Flush();
    s_matrices[index] = *m;
    Matrix44& world = s_matrices[MATRIX_WORLD];
    Matrix44& view = s_matrices[MATRIX_VIEW];
    Matrix44& projection = s_matrices[MATRIX_PROJECTION];
    if (index != MATRIX_PROJECTION) Matrix_Multiply(&s_matrices[MATRIX_WORLD_VIEW], &world, &view);
    Matrix_Multiply(&s_matrices[MATRIX_WORLD_VIEW_PROJECTION], &s_matrices[MATRIX_WORLD_VIEW], &projection);
    // The front face follows the target orientation that the projection encodes.
    if (index == MATRIX_PROJECTION) ApplyRenderState(rs::CULLMODE, static_cast<uint32_t>(g_CullMode));
    ++g_MatrixVersion;
    if (index != MATRIX_WORLD) g_ViewProjectionChanged = true;
}

void SetMatrices(const Matrix44* world, const Matrix44* view, const Matrix44* projection) {
    if (world != nullptr) SetMatrix(MATRIX_WORLD, world);
    if (view != nullptr) SetMatrix(MATRIX_VIEW, view);
    if (projection != nullptr) SetMatrix(MATRIX_PROJECTION, projection);
}

Matrix44 GetMatrix(int index) {
    if (index < 0 || index >= MATRIX_COUNT) {
        Matrix44 zero;
        std::memset(zero.m, 0, sizeof zero.m);
        return zero;
    }
    return s_matrices[index];
}

}  // namespace Graphics
