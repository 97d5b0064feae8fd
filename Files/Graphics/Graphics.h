#pragma once
// The rendering services that the start-up, the game-file loader, the splash
// and the window code call. Their stand-in bodies are in Graphics_StandIns.cpp
// until the renderer provides them.
#include <cstdint>

// ---- Frames ----
// Set by the back end after drawing a frame that is to be presented.
extern bool PresentFlag;
bool GR_BeginScene();
void GR_EndScene(bool present);
void GR_Draw_Clear(uint32_t colour);
void GR_SetViewport(int x, int y, int w, int h);
void GR_SetView2D(float x, float y, float w, float h, float angle);
// The current and the default draw colour.
extern uint32_t Draw_Colour;
extern uint32_t Draw_DefaultColour;
void Draw_InitCircleTable();
// `view_current`: the view being drawn. `application_surface`: the surface
// the game draws into (-1: none).
extern int32_t Graphics_ViewCurrent;
extern int32_t Graphics_ApplicationSurface;

// ---- Window and display ----
struct WindowSizePair {
    int width;
    int height;
};
// The window size pair the splash covers.
extern WindowSizePair WindowSize;
extern WindowSizePair g_DeviceSize;
extern WindowSizePair g_ClientSize;
extern WindowSizePair g_RealDeviceSize;
extern WindowSizePair g_WindowedSize;
extern WindowSizePair g_GameSize;
// The requested size and reset flag that Window_SetSize hands over.
extern WindowSizePair g_RequestedSize;
extern bool g_GraphicsResetPending;
// The caption setter of window_set_caption: stores the text and applies it.
void GR_Window_SetCaption(const char* text, bool force);
const char* GR_Window_GetCaption();
// The colour the window is cleared to outside the room (red in the low byte).
uint32_t GR_Window_GetColour();
void Window_SetRect(int x, int y, int w, int h);
bool GR_D3D_Init(void* window, int width, int height, uint32_t flags);
void Graphics_ReleaseDevice();

// ---- Textures and batches ----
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
// `texture_global_scale`: 1 = full size; PNG decoding with scaling halves
// texture pages once for 2 or 3, twice for 4 to 7, and so on.
extern int32_t TextureGlobalScale;
// Creates a texture from a TXTR chunk record and answers its id.
int GR_Texture_CreateFromChunk(const void* data, uint32_t length, int kind, bool flag);

// ---- Render state, cameras and views ----
// RenderStateManager::PushState.
void RenderState_PushState();
void RenderState_Shutdown();
// CCameraManager::Reset on the camera manager.
void CameraManager_Reset();
void View_ResetAll();

// ---- Built-ins and release ----
void Graphics_RegisterBuiltins();
void Camera_RegisterBuiltins();
void Matrix_RegisterBuiltins();
void Shader_RegisterBuiltins();
void VertexFormat_RegisterBuiltins();
void VertexBuffer_RegisterFunctions();
void VertexBuffer_RegisterWriters(unsigned char mode);
void VertexFormat_FreeAll();
