#pragma once
// Surfaces: off-screen render targets that scripts create, draw into and draw
// with. Each is a colour texture of a chosen format (and, unless depth is
// switched off, a depth texture) of the texture table, named by an id that is
// never handed out twice. Drawing goes into a surface while it is on the
// surface stack, which saves the viewport and the active camera (or, without
// one, the 2D view and its matrices) with the targets so that the reset
// restores them. The application surface is
// the surface the room is drawn into before it is shown in the window.
#include <cstdint>

class TBitmap;

struct CSurface {
    int32_t id = -1;
    int32_t colourTexture = -1;  // -1 once the textures were released
    int32_t depthTexture = -1;   // -1 without a depth texture
    int32_t width = 0;
    int32_t height = 0;
};

// The id that stands for no application surface (negative as a signed int).
constexpr int32_t SURFACE_NO_APPLICATION = static_cast<int32_t>(0xFEEEDEADu);
constexpr int SURFACE_STACK_SIZE = 17;
constexpr int SURFACE_FORMAT_RGBA8 = 6;
constexpr int SURFACE_FORMAT_DEPTH = 8;

const char* GR_Surface_FormatName(int format);
// A new 32-bit platform bitmap of the rectangle of an RGBA surface (the
// caller owns it); what lies outside the surface is transparent black. Null
// without graphics or surface, for another format, or a size that cannot be
// held.
TBitmap* GR_Surface_Screenshot_Part(int id, int x, int y, int width, int height);
bool GR_Surface_IsValidFormat(int format);
CSurface* GR_Surface_Get(int id);
bool GR_Surface_Exists(int id);
// The surfaces that exist, the application surface among them.
int32_t GR_Surface_Count();
// The next id a new surface could take (a surface reference below it is valid).
int32_t GR_Surface_NextId();
bool GR_Surface_IsValidRef(int32_t id);
// id < 0 makes a new surface, id >= 0 re-creates that one; the id or -1.
int GR_Surface_Create(int width, int height, int id, int format);
void GR_Surface_Free(int id, bool force);
void GR_Surface_FreeAll();
// Fills the surface's colour texture with rows of its own pixel format,
// `rowLength` pixels apart, the first row first (the first of GL's rows);
// false without the surface or its texture.
bool GR_Surface_WritePlane(int id, const void* rows, int width, int height, int rowLength);
bool GR_Surface_Resize(int id, int width, int height);
bool GR_Surface_ReleaseTextures(int id);
int GR_Surface_GetWidth(int id);
int GR_Surface_GetHeight(int id);
int GR_Surface_GetTexture(int id);
int GR_Surface_GetDepthTexture(int id);
int GR_Surface_GetFormat(int id);
bool GR_Surface_HasDepth(int id);
bool GR_Surface_IsInStack(int id);
bool GR_Surface_SetTarget(int slot, int id, int depthId);
bool GR_Surface_ResetTarget();
int GR_Surface_GetTarget();
int GR_Surface_GetTargetDepth();
int GR_Surface_GetTargetExt(int slot);
// The number of saved entries on the surface stack.
int GR_Surface_StackDepth();
void GR_Surface_ForgetCamera(int cameraId);
void GR_Surface_Draw(int id, float x, float y);
void GR_Surface_DrawExt(int id, uint32_t colour, float x, float y, float xScale, float yScale, float angle,
                        float alpha);
void GR_Surface_DrawStretchedExt(int id, uint32_t colour, float x, float y, float width, float height, float alpha);
// Copies the surface opaquely to the window at (x, y), its own size, when
// the back end can do so exactly (Graphics::CopyOpaqueToBackBuffer); false
// when it did not, and the caller draws it.
bool GR_Surface_CopyOpaqueToWindow(int id, float x, float y, float width, float height);
bool GR_Surface_DrawPart(int id, uint32_t colour, float left, float top, float width, float height, float x, float y,
                         float xScale, float yScale, float alpha);
void GR_Surface_DrawGeneral(int id, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float left, float top,
                            float width, float height, float x, float y, float xScale, float yScale, float angle,
                            float alpha);
void GR_Surface_DrawTiled(int id, float x, float y, float xScale, float yScale, uint32_t colour, float alpha,
                          float regionLeft, float regionTop, float regionWidth, float regionHeight);

// `surface_depth_disable`: surfaces made while this is false get no depth.
extern bool SurfaceDepthEnabled;

// The application surface; its id is Graphics_ApplicationSurface (Graphics.h).
struct ApplicationSurfaceState {
    bool enabled = true;
    bool inUse = true;
    bool drawEnabled = true;
    int32_t width = 0;
    int32_t height = 0;
    int32_t savedWidth = -1;
    int32_t savedHeight = -1;
    bool resizePending = false;
    int32_t pendingWidth = -1;
    int32_t pendingHeight = -1;
};
extern ApplicationSurfaceState g_ApplicationSurface;
// No application surface yet: the id none, the current and saved sizes -1,
// and the surface drawn to the window again (process start and exit).
void GR_ApplicationSurface_SetUnset();
// `application_surface_enable`.
void GR_ApplicationSurface_Enable(bool enable);
// `surface_resize` of the application surface: applied at the next frame start.
void GR_ApplicationSurface_RequestResize(int width, int height);
// The frame-start rules: create, re-create at a pending size, or free it when
// disabled; then latch "in use". screenW and screenH are the screen's size.
void GR_ApplicationSurface_BeginFrame(int screenW, int screenH);
