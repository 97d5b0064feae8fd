// Stand-ins until the rest of the renderer lands: the window values are
// plain storage and the caption is applied to the window directly. Delete each line here as its service becomes real.
#include "Files/Graphics/Graphics.h"

#include <cmath>
#include <cstring>

#include "Files/Graphics/Matrix44.h"

#include "Linux/LinuxWindow.h"


WindowSizePair WindowSize = {0, 0};
WindowSizePair g_DeviceSize;
WindowSizePair g_ClientSize;
WindowSizePair g_RealDeviceSize;
WindowSizePair g_WindowedSize;
WindowSizePair g_GameSize;
WindowSizePair g_RequestedSize;
bool g_GraphicsResetPending;

static char s_caption[1024];

void GR_Window_SetCaption(const char* text, bool force) {
    std::strncpy(s_caption, text ? text : "", sizeof s_caption - 1);
    Window_SetCaption(s_caption, force);
}

const char* GR_Window_GetCaption() { return s_caption; }

void Window_SetRect(int, int, int w, int h) { g_WindowedSize = {w, h}; }

int32_t TextureGlobalScale = 1;

// Sprite culling and the frustum planes, until the cameras provide them.
bool GR_SpriteCull = true;

const float* GR_GetFrustumPlanes() {
    static float s_planes[24];
    Matrix44 view = Graphics::GetMatrix(MATRIX_VIEW), projection = Graphics::GetMatrix(MATRIX_PROJECTION), vp;
    Matrix_Multiply(&vp, &view, &projection);
    auto column = [&vp](int c, int r) { return vp.m[r * 4 + c]; };
    for (int r = 0; r < 4; ++r) {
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
        if (length > 0) q[0] /= length, q[1] /= length, q[2] /= length, q[3] /= length;
    }
    return s_planes;
}

void Matrix_RegisterBuiltins() {}
void VertexBuffer_RegisterFunctions() {}
void VertexBuffer_RegisterWriters(unsigned char) {}

// Effect built-ins: they do nothing and return undefined.
void F_FxCreate(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_FxGetName(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_FxGetParameterNames(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_FxGetParameter(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_FxGetParameters(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_FxGetSingleLayer(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_FxSetParameter(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_FxSetParameters(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_FxSetSingleLayer(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_LayerSetFx(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_LayerGetFx(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_LayerClearFx(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_LayerEnableFx(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_LayerFxIsEnabled(RValue&, CInstance*, CInstance*, int, RValue*) {}
