#pragma once
// Temporary stand-ins for the rendering services the start-up and the
// splash use; the rendering subsystem replaces them.
#include <cstdint>

// Set by the back end after drawing a frame that is to be presented.
extern bool PresentFlag;
// The window size pair the splash covers.
struct WindowSizePair {
    int width;
    int height;
};
extern WindowSizePair WindowSize;

void Draw_InitCircleTable();
void View_ResetAll();
void Camera_RegisterBuiltins();
bool GR_BeginScene();
void GR_EndScene(bool present);
void GR_Draw_Clear(uint32_t colour);
void GR_SetViewport(int x, int y, int w, int h);
void GR_SetView2D(float x, float y, float w, float h, float angle);

struct GraphicsTexture;
struct TextureSizeFormat {
    int width;
    int height;
    int format;
};
// One vertex of the batch: position, colour and texture coordinates (24 bytes).
struct SplashVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
namespace Graphics {
GraphicsTexture* CreateTextureFromImage(const void* data, int size, TextureSizeFormat* info, int flags, int kind);
void* AllocVerts(int primitive, GraphicsTexture* texture, int stride, int count);
void Flush();
}  // namespace Graphics

void Graphics_RegisterBuiltins();
void Matrix_RegisterBuiltins();
void VertexBuffer_RegisterFunctions();
void VertexBuffer_RegisterWriters(unsigned char mode);
void Shader_RegisterBuiltins();
void VertexFormat_RegisterBuiltins();
void VertexFormat_FreeAll();
void Graphics_ReleaseDevice();
void RenderState_Shutdown();
