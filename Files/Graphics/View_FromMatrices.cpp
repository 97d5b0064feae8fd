// The 2D view record and visible area of the GR layer derived from
// arbitrary view and projection matrices (cameras), so that culling knows
// which room rectangle the matrices show.
#include <algorithm>
#include <cmath>

#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Graphics/View.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"

namespace {

constexpr float kTwoPi = 6.2831855f;

float RowLength(const Matrix44& m, int row) {
    const float* r = m.m + 4 * row;
    return std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
}

}  // namespace

void GR_SetViewFromMatrices(const Matrix44* view, const Matrix44* projection, const Matrix44* invView,
                            const Matrix44* invViewProjection) {
    GRDisplay& d = g_GRDisplay;
    GR_MarkWorldMatrixDirty();
    if (projection->m[11] != 0.0f) {
        // A perspective projection can show anything: cull against the room.
        const float w = Run_Room ? static_cast<float>(Run_Room->m_width) : 1.0f;
        const float h = Run_Room ? static_cast<float>(Run_Room->m_height) : 1.0f;
        d.viewX = 0, d.viewY = 0, d.viewW = w, d.viewH = h, d.viewAngle = 0;
        d.visibleLeft = -0.999f, d.visibleTop = -0.999f;
        d.visibleRight = w + 0.999f, d.visibleBottom = h + 0.999f;
        return;
    }
    Matrix44 inverseView, inverseViewProjection;
    if (invView != nullptr) {
        inverseView = *invView;
    } else {
        inverseView = *view;
        Matrix_Invert(&inverseView);
    }
    if (invViewProjection != nullptr) {
        inverseViewProjection = *invViewProjection;
    } else {
        Matrix_Multiply(&inverseViewProjection, view, projection);
        Matrix_Invert(&inverseViewProjection);
    }
    // Clip-space (+-1, 0) and (0, +-1) carried back into the room.
    const float width = 2.0f * RowLength(inverseViewProjection, 0);
    const float height = 2.0f * RowLength(inverseViewProjection, 1);
    const float x = inverseView.m[12] - width / 2, y = inverseView.m[13] - height / 2;
    const float* up = inverseViewProjection.m + 4;
    const float upLength = RowLength(inverseViewProjection, 1);
    float angle = 0;
    if (upLength > 0) {
        angle = std::acos(std::clamp(up[1] / upLength, -1.0f, 1.0f));
        if (up[0] / upLength < 0) angle = kTwoPi - angle;
    }
    angle = angle * 360.0f / kTwoPi;
    d.viewX = x, d.viewY = y, d.viewW = width, d.viewH = height, d.viewAngle = angle;
    GR_SetVisibleArea(x, y, width, height, angle);
}
