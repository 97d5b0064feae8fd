// Stand-ins until the rest of the renderer lands: cameras and views draw
// nothing, the texture table hands out ids without textures (render
// targets excepted: they are kept in a plain list and drawn as one quad);
// the window values are plain storage and the caption is applied to the
// window directly. Delete each line here as its service
// becomes real.
#include "Files/Graphics/Graphics.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Files/Graphics/Matrix44.h"
#include "Linux/LinuxWindow.h"

int32_t Graphics_ViewCurrent = 0;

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
uint32_t GR_Window_GetColour() { return 0; }

void Window_SetRect(int, int, int w, int h) { g_WindowedSize = {w, h}; }

int32_t TextureGlobalScale = 1;

// Texture ids are handed out in order, as a texture table would.
int GR_Texture_CreateFromChunk(const void*, uint32_t, int, bool) {
    static int s_nextId = 0;
    return s_nextId++;
}

// Render-target textures kept by id, each drawn as one quad (no tiling).
namespace {
std::vector<GLTexture*> s_targetTextures;

void StandInQuad(int id, const uint32_t* colours, float x, float y, float left, float top, float w, float h,
                 float xScale, float yScale, float angle) {
    GLTexture* t = GR_Texture_GetHandle(id);
    if (t == nullptr || t->width <= 0 || t->height <= 0) return;
    const float dx[4] = {0, w * xScale, w * xScale, 0}, dy[4] = {0, 0, h * yScale, h * yScale};
    const float u[4] = {left / t->width, (left + w) / t->width, (left + w) / t->width, left / t->width};
    const float v[4] = {top / t->height, top / t->height, (top + h) / t->height, (top + h) / t->height};
    const float c = std::cos(angle), s = std::sin(angle);
    SplashVertex corner[4];
    for (int k = 0; k < 4; ++k)
        corner[k] = {u[k], v[k], colours[k], x + dx[k] * c + dy[k] * s, y - dx[k] * s + dy[k] * c, GR_Depth};
    auto* out = static_cast<SplashVertex*>(Graphics::AllocVerts(PRIM_TRIANGLES, t, sizeof(SplashVertex), 6));
    if (out == nullptr) return;
    out[0] = corner[0], out[1] = corner[1], out[2] = corner[2];
    out[3] = corner[2], out[4] = corner[3], out[5] = corner[0];
}
}  // namespace

int GR_Texture_CreateTarget(int width, int height, bool, bool, int format) {
    if (!Graphics::IsStarted()) return -1;
    const int flags = ALLOC_RENDER_TARGET | (format == 7 || format == 8 ? ALLOC_DEPTH : 0);
    s_targetTextures.push_back(Graphics::AllocateTexture(width, height, 0, flags, format));
    return static_cast<int>(s_targetTextures.size()) - 1;
}
void GR_Texture_Free(int id) {
    if (id < 0 || id >= static_cast<int>(s_targetTextures.size())) return;
    Graphics::DestroyTexture(s_targetTextures[static_cast<size_t>(id)]);
    s_targetTextures[static_cast<size_t>(id)] = nullptr;
}
GLTexture* GR_Texture_GetHandle(int id) {
    return id >= 0 && id < static_cast<int>(s_targetTextures.size()) ? s_targetTextures[static_cast<size_t>(id)]
                                                                      : nullptr;
}
bool GR_Texture_IsFormatSupported(int format) { return Graphics::IsFormatSupported(format); }
bool GR_Texture_DrawSimple(int id, float x, float y) {
    const GLTexture* t = GR_Texture_GetHandle(id);
    if (t == nullptr) return false;
    return GR_Texture_DrawPart(id, 0xFFFFFF, 0, 0, static_cast<float>(t->width), static_cast<float>(t->height), x, y,
                               1, 1, 0, GR_GetDrawAlphaFloat());
}
bool GR_Texture_Draw(int id, uint32_t colour, float, float, float x, float y, float xScale, float yScale, float angle,
                     float alpha) {
    const GLTexture* t = GR_Texture_GetHandle(id);
    if (t == nullptr) return false;
    return GR_Texture_DrawPart(id, colour, 0, 0, static_cast<float>(t->width), static_cast<float>(t->height), x, y,
                               xScale, yScale, angle, alpha);
}
bool GR_Texture_DrawPart(int id, uint32_t colour, float left, float top, float width, float height, float x, float y,
                         float xScale, float yScale, float angle, float alpha) {
    StandInQuad(id, GR_MakeQuadColours(colour, alpha), x, y, left, top, width, height, xScale, yScale, angle);
    return true;
}
bool GR_Texture_DrawGeneral(int id, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float left, float top,
                            float width, float height, float x, float y, float xScale, float yScale, float angle,
                            float alpha) {
    const uint32_t a = Alpha_ToByte(alpha);
    const uint32_t colours[4] = {GR_ColourWithAlpha(c1, a), GR_ColourWithAlpha(c2, a), GR_ColourWithAlpha(c3, a),
                                 GR_ColourWithAlpha(c4, a)};
    StandInQuad(id, colours, x, y, left, top, width, height, xScale, yScale, angle);
    return true;
}
bool GR_Texture_DrawTiled(int id, bool, bool, uint32_t colour, float, float, float x, float y, float xScale,
                          float yScale, float, float, float, float, float alpha) {
    return GR_Texture_Draw(id, colour, 0, 0, x, y, xScale, yScale, 0, alpha);
}

void CameraManager_Reset() {}
void View_ResetAll() {}

void Camera_RegisterBuiltins() {}
void Matrix_RegisterBuiltins() {}
void Shader_RegisterBuiltins() {}
void VertexBuffer_RegisterFunctions() {}
void VertexBuffer_RegisterWriters(unsigned char) {}
