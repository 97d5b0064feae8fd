// The renderer's five matrices: view, projection and world are set; world-
// view and world-view-projection follow. Every change bumps the matrix
// version; every program, built-in or user, receives the set again at its
// next draw only when its copy is stale.
#include <cstring>

#include "Files/Graphics/Matrix44.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics_API/CommonOpenGL/GraphicsGL.h"

namespace Graphics {

namespace {
// Set when the view or projection changes; the frustum planes are worked
// out again at their next use.
bool s_viewProjectionChanged = true;
}  // namespace

bool TakeViewProjectionChanged() {
    const bool changed = s_viewProjectionChanged;
    s_viewProjectionChanged = false;
    return changed;
}

void SetMatrix(int index, const Matrix44* m) {
    if (!g_GLState.started || m == nullptr || index < 0 || index > 2) return;
    Flush();
    g_GLState.matrices[index] = *m;
    Matrix44& world = g_GLState.matrices[MATRIX_WORLD];
    Matrix44& view = g_GLState.matrices[MATRIX_VIEW];
    Matrix44& projection = g_GLState.matrices[MATRIX_PROJECTION];
    if (index != MATRIX_PROJECTION) Matrix_Multiply(&g_GLState.matrices[MATRIX_WORLD_VIEW], &world, &view);
    Matrix_Multiply(&g_GLState.matrices[MATRIX_WORLD_VIEW_PROJECTION], &g_GLState.matrices[MATRIX_WORLD_VIEW],
                    &projection);
    // The front face follows the target orientation that the projection encodes.
    if (index == MATRIX_PROJECTION) ApplyRenderState(rs::CULLMODE, static_cast<uint32_t>(g_GLState.cullMode));
    ++g_GLState.matrixVersion;
    if (index != MATRIX_WORLD) s_viewProjectionChanged = true;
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
    return g_GLState.matrices[index];
}

}  // namespace Graphics
