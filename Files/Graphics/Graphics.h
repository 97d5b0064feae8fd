#pragma once
// The rendering services the rest of the runner calls: the GR layer (frame
// bracket, viewport and 2D view, start-up), the OpenGL back end's entry
// points (`Graphics::`), textures and the vertex batch. Services not built
// yet keep stand-in bodies in Graphics_StandIns.cpp.
#include <cstdint>

// A texture of the back end (texture page, surface, screen, white texture).
// Its GPU objects, pixel store and sampler cache are the back end's own: the
// rest of the runner holds it by pointer and asks about it through the
// texture calls below.
struct GraphicsTexture;
// The GL side of a frozen vertex buffer (the back end's own record).
struct VertexBufferGL;

// ---- Frames ----
// Set by the back end after drawing a frame that is to be presented.
extern bool PresentFlag;
bool GR_BeginScene();
bool GR_EndScene(bool present);
bool GR_RefreshScreen();
void GR_SetViewport(int x, int y, int w, int h);
void GR_SetView2D(float x, float y, float w, float h, float angle);
void GR_SetVisibleArea(float x, float y, float w, float h, float angle);
void GR_GetScreenSize(int* w, int* h);
void GR_SetScreenSize(int w, int h);
// The 2D view, viewport and visible area last set (left, top, right, bottom).
struct GRDisplay {
    int screenWidth = 640;
    int screenHeight = 480;
    int viewportX = -1, viewportY = -1, viewportW = -1, viewportH = -1;
    float viewX = -1.0f, viewY = -1.0f, viewW = -1.0f, viewH = -1.0f, viewAngle = -1.0f;
    float visibleLeft = 0, visibleTop = 0, visibleRight = 0, visibleBottom = 0;
};
extern GRDisplay g_GRDisplay;
// Microseconds the last present took.
extern int64_t GR_LastSwapTime;
// The current draw colour word (colour in the low 24 bits, red lowest; the
// draw alpha in the top byte) and the game's default one.
extern uint32_t Draw_Colour;
extern uint32_t Draw_DefaultColour;
// `view_current`: the view being drawn. `application_surface`: the surface
// the game draws into (SURFACE_NO_APPLICATION, negative: none).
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
// Options word bit 4 of the graphics start-up: letterbox the application surface.
extern bool KeepAspectRatio;
// The caption setter of window_set_caption: stores the text and applies it.
void GR_Window_SetCaption(const char* text, bool force);
const char* GR_Window_GetCaption();
// The colour the window is cleared to outside the room (red in the low byte).
uint32_t GR_Window_GetColour();
void Window_SetRect(int x, int y, int w, int h);
bool GR_D3D_Init(void* window, int width, int height, uint32_t flags);
// At shutdown, while the back end still runs: every surface and its GL
// objects go, the surface stack is emptied, and frozen vertex buffers drop
// their GL buffers.
void GR_D3D_Finish();
void Graphics_ReleaseDevice();
void GraphicsResetM();
// The two steps of the device reset the frame loop counts down to: waiting
// does nothing; the reset re-creates the screen at a requested window size,
// clears it and sends every render state again (false before graphics start).
void GR_WaitDeviceReset();
bool GR_ResetDevice();

// ---- Textures and batches ----
// Width, height, bits per pixel, a zero word and the surface format.
struct TextureSizeFormat {
    int width;
    int height;
    int bitsPerPixel;
    int reserved;
    int format;
};
// One vertex of the 24-byte layout: texture coordinates, colour (red in the
// low byte), position.
struct SplashVertex {
    float u, v;
    uint32_t colour;
    float x, y, z;
};
// One vertex of an indexed list, 20 bytes, as the debug overlay's GUI
// writes them: position, texture coordinates, colour (red in the low byte).
struct IndexedVertex {
    float x, y;
    float u, v;
    uint32_t colour;
};
// One draw of an indexed triangle list: `indexCount` indices from
// `firstIndex` on, each naming a vertex counted from `firstVertex`, drawn
// with `texture` under the scissor rectangle x, y, w, h (top down).
struct IndexedDraw {
    GraphicsTexture* texture;
    int scissor[4];
    uint32_t firstIndex, indexCount, firstVertex;
};
// Flags of Graphics::AllocateTexture.
constexpr int ALLOC_RENDER_TARGET = 0x02;
constexpr int ALLOC_DEPTH = 0x04;
constexpr int ALLOC_NO_STORAGE = 0x80;
// Primitive kinds of the batch.
constexpr int PRIM_POINTS = 1;
constexpr int PRIM_LINES = 2;
constexpr int PRIM_LINE_STRIP = 3;
constexpr int PRIM_TRIANGLES = 4;
constexpr int PRIM_TRIANGLE_STRIP = 5;
constexpr int PRIM_TRIANGLE_FAN = 6;

namespace Graphics {
// Device.
bool Init(void* window, int width, int height, uint32_t options);
void DetectCapabilities();
bool CreateScreen(int width, int height);
bool BeginScene();
void EndScene();
bool Present();
void SetViewport(int x, int y, int w, int h);
void SetScissor(int x, int y, int w, int h);
// The scissor rectangle as SetViewport or SetScissor last set it (top down).
void GetScissor(int* x, int* y, int* w, int* h);
// flags: 1 colour, 2 depth, 4 stencil; depth in -1..1.
void Clear(uint32_t colour, int stencil, int flags, float depth);
void InitTargetSize();
void CheckGLError(const char* label);
void SetVSync(bool on);
bool ShadersAvailable();
bool IsFormatSupported(int format);
int GetFogKind();
void Shutdown();
void ReleaseResources();
void FreePrograms();
void RestoreResources();
void DebugHookNoOp();
// +1 while drawing to the window's back buffer, -1 into a texture target.
int GetTargetOrientation();
// True between a successful Init and Shutdown.
bool IsStarted();
// The frame counter: advances once per scene begun.
int32_t FrameCount();
// The interpolate-pixels option of the start-up's options word.
bool InterpolatePixels();
// The size of the screen texture (the back buffer), left unchanged without one.
void GetScreenSize(int* w, int* h);

// Textures.
GraphicsTexture* AllocateTexture(int width, int height, int tag, int flags, int format);
GraphicsTexture* CreateTextureFromImage(const void* data, int size, TextureSizeFormat* info, int format, int applyScale);
GraphicsTexture* CreateTextureFromPixels(const void* pixels, int length, int width, int height, TextureSizeFormat* info,
                                         int format, int flags);
bool CopySurface(GraphicsTexture* texture, int unused, int width, int height, const void* source, int length, int format);
void UploadTexture(GraphicsTexture* texture, bool rebindWhite, int mipMode, const void* pixels, int width, int height);
void EnsureTextureUploaded(GraphicsTexture* texture);
void UpdateTexturePixels(GraphicsTexture* texture, const void* pixels, int width, int height);
bool UpdateTextureRegion(GraphicsTexture* texture, int x, int y, int w, int h);
void SetTexture(int stage, GraphicsTexture* texture);
void RebindAllStages();
void Shader_SetStageTexture(int stage, GraphicsTexture* texture);
void ReleaseTextureGL(GraphicsTexture* texture);
void DestroyTexture(GraphicsTexture* texture);
int GetMaxTextureSize();
int ClampToMaxTextureSize(int n);
int GetTextureBindCount();
// What the rest of the runner reads of a texture: the size and surface
// format the back end holds it at.
int TextureWidth(const GraphicsTexture* texture);
int TextureHeight(const GraphicsTexture* texture);
int TextureFormat(const GraphicsTexture* texture);
// The bytes one pixel of a surface format takes.
int FormatBytesPerPixel(int format);
// The pixel store that is uploaded (rows in upload order); null for render
// targets and textures made from an encoded image.
uint8_t* TexturePixels(GraphicsTexture* texture);
// True while the texture has its GPU copy.
bool IsTextureResident(const GraphicsTexture* texture);
// True for a texture kept when GR_Texture_FlushAll(false) drops the others.
bool IsTexturePinned(const GraphicsTexture* texture);
// True for a render target whose GPU texture and framebuffer both exist.
bool IsRenderTargetUsable(const GraphicsTexture* texture);
// The texture-table id the back end reports the texture's GPU copy to, and
// the id set (-1 for a texture of no table entry).
void SetTexturePage(GraphicsTexture* texture, int id);
int TexturePageId(const GraphicsTexture* texture);
// Mipmaps are made at upload when the stage leaves the choice to the texture.
void RequestMipmaps(GraphicsTexture* texture);
// Whether the texture has or asked for mipmaps.
bool TextureHasMipmaps(const GraphicsTexture* texture);
// The texture frees its encoded image when it is destroyed.
void SetTextureOwnsImage(GraphicsTexture* texture);

// States (the manager hands changed states here at its flush).
void ApplyRenderState(int id, uint32_t value);
void ApplySamplerState(int stage, int id, uint32_t value);
void ResetStatesHook();

// Batch.
void* AllocVerts(int primitive, GraphicsTexture* texture, int stride, int count);
void ReturnVerts(int count);
void Flush();
void DrawPrimitives(int primitive, int count, int first, const void* base, int layout);
constexpr int MaxBatchVertices() { return 16384; }
constexpr int MaxBatchBytes() { return 0x90000; }
void DrawTexturedQuad(GraphicsTexture* texture, uint32_t colour, float left, float top, float right, float bottom,
                      float texLeft, float texTop, float texRight, float texBottom);
// Copies the whole texture, a render target, to the window's back buffer as
// an opaque quad at (x, y) of that size would draw it, when it can do so
// exactly: the current matrices and viewport put every texel on one pixel
// and no state but those an opaque draw turns off (blending, alpha and depth
// and stencil tests, fog, culling, lighting, a shader) could change a pixel.
// False when it cannot, with nothing drawn.
bool CopyOpaqueToBackBuffer(GraphicsTexture* texture, float x, float y, float width, float height);
// The current matrices and viewport move every point of the drawing space
// by whole pixels of the target, mirrored or not on either axis, without
// scaling or turning it: a quad on whole positions drawn one texel a unit
// puts every texel on one pixel, and every pixel centre on a texel centre.
bool DrawSpaceOnWholePixels();
// Frozen vertex buffers: a record owning one GL buffer of vertices in a
// layout (a vertex-format id or a fixed stride), drawn without copying.
// Usage bit 1 asks for a buffer written often. The record outlives its GL
// buffer: DeleteVertexBufferGL drops the GL side only.
bool SupportsFrozenBuffers();
VertexBufferGL* NewVertexBufferGL();
void FreeVertexBufferGL(VertexBufferGL* buffer);
bool CreateVertexBufferGL(VertexBufferGL* buffer, int32_t layout, int32_t capacity, int32_t usage);
void UploadVertexBufferGL(VertexBufferGL* buffer, const void* data, int32_t bytes);
bool HasVertexBufferGL(const VertexBufferGL* buffer);
void DeleteVertexBufferGL(VertexBufferGL* buffer);
// Vertices from the one at byte offset firstByteOffset on; flushes first.
void DrawVertexBuffer(int primitive, int count, int firstByteOffset, int32_t layout, GraphicsTexture* texture,
                      VertexBufferGL* buffer);
// Draws `count` vertices of one primitive kind from `data` (a layout's
// vertices) as draws of `piece` vertices each, the last one what is left.
// Flushes first; the vertices are uploaded to GL once for all the draws.
void DrawVerticesInPieces(int primitive, int count, int piece, int32_t layout, GraphicsTexture* texture,
                          const void* data);
// Draws an indexed triangle list as it is: the vertices and the 16-bit
// indices are uploaded once, then each draw in turn, with the states and
// matrices the batch would draw with (a position's z is 0). Flushes the
// batch first and leaves the last draw's scissor set. A draw whose indices
// or first vertex lie outside the arrays is left out; the indices of a draw
// must name vertices of the array.
void DrawIndexedTriangles(const IndexedVertex* vertices, int32_t vertexCount, const uint16_t* indices,
                          int32_t indexCount, const IndexedDraw* draws, int32_t drawCount);
// The batch statistics: largest batch, vertices drawn this frame, flushes.
int32_t BatchLargest();
int32_t BatchFrameVertices();
int32_t BatchFlushCount();
int32_t BatchCapacityBytes();
// Draws what is batched and frees the buffer (at shutdown).
void ReleaseBatch();
}  // namespace Graphics
// `texture_global_scale`: 1 = full size; PNG decoding with scaling halves
// texture pages once for 2 or 3, twice for 4 to 7, and so on.
extern int32_t TextureGlobalScale;

// ---- Draw state the textured quads read ----
// The draw alpha as 0..1.
float GR_GetDrawAlpha();
// Four corner colour words for one colour and alpha (valid until the next
// call); with corner ids on, bit 0 of red and of blue carry the corner index.
const uint32_t* GR_MakeQuadColours(uint32_t colour, float alpha);
// `shader_enable_corner_id`.
extern bool CornerIdFlag;
// `gpu_set_sprite_cull`: sprites outside the view are not submitted.
extern bool GR_SpriteCull;
// The six planes (a, b, c, d) of the current view and projection, worked
// out again only after the view or projection changed.
const float* GR_GetFrustumPlanes();
// The visible area carried back through the inverse world matrix, whole
// numbers toward zero; recomputed by GR_UpdateCullRect after the world
// matrix changed.
struct GRCullRect {
    float left, top, right, bottom;
};
extern GRCullRect GR_CullRect;
void GR_UpdateCullRect();
// Whether the world matrix was the identity when GR_UpdateCullRect last
// worked the rectangle out (then what is drawn lands where it is given).
bool GR_CullWorldIsIdentity();
// False when the active camera's view is rotated or not orthographic 2D.
bool Camera_ActiveIsAxisAligned2D();

// ---- The texture table and textured quads ----
#include "Files/Graphics/GR_Texture.h"

// ---- Render targets and pixel transfer ----
// Pixel buffers come from the memory manager; the caller frees them. Rows
// are top first for the back buffer, in GL order for textures and targets.
namespace Graphics {
bool PushRenderTarget();
// Binds texture as colour slot `slot` of the current entry (slot 0 also
// takes its framebuffer, and depth or the texture's own depth); false when
// the slot is unusable or the framebuffer is incomplete.
bool SetRenderTarget(int slot, GraphicsTexture* texture, GraphicsTexture* depth);
bool ResetRenderTarget();
int GetRenderTargetDepth();
uint32_t GetCurrentTarget();
int GetCurrentTargetFormat();
int GetUsableColourSlots();
bool IsBoundAsTarget(const GraphicsTexture* texture);
uint8_t* ReadTexturePixels(GraphicsTexture* texture, int x, int y, int w, int h);
uint8_t* ReadTargetPixels(GraphicsTexture* texture, int x, int y, int w, int h);
// The current target's rectangle; *format receives the target's format.
uint8_t* ReadBackBufferPixels(int x, int y, int w, int h, int* format);
void WriteTexturePixels(const void* pixels, GraphicsTexture* texture, int x, int y, int w, int h);
// Fills the texture from its first row on with rows that lie `rowLength`
// pixels apart (a decoder's padded rows upload as they are); what lies
// past the texture's size is left out.
void WriteTexturePlane(const void* rows, GraphicsTexture* texture, int w, int h, int rowLength);
// A depth texture's whole contents as floats -1..1, rows in GL order; null
// without a GL texture or when GL cannot read it.
float* ReadDepthPixels(GraphicsTexture* texture);
// Fills a depth texture from floats -1..1; false without a GL texture.
bool WriteDepthPixels(const float* values, GraphicsTexture* texture);
void CopySurfaceRegion(GraphicsTexture* dest, int x, int y, GraphicsTexture* source, int sx, int sy, int w, int h);
}  // namespace Graphics

// ---- Draw colour and primitives ----
void GR_SetDrawColour(uint32_t colour);
void GR_SetDrawAlpha(float alpha);
uint32_t GR_GetDrawColour();
// The draw alpha 0..255 (GR_GetDrawAlpha gives it as 0..1).
int GR_GetDrawAlphaByte();
uint32_t Alpha_ToByte(float alpha);
uint32_t GR_ColourWithAlpha(uint32_t colour, uint32_t alphaByte);
uint32_t GR_MergeColour(uint32_t c1, uint32_t c2, float t);

void GR_Draw_Clear(uint32_t colour);
void GR_Draw_ClearAlpha(uint32_t colour, float alpha);
void GR_Draw_ClearStencil(int value);
void GR_Draw_ClearExt(bool hasColour, uint32_t colour, bool hasDepth, bool hasStencil, int stencil, float depth);
void GR_Draw_Point(float x, float y);
void GR_Draw_PointColour(uint32_t colour, float x, float y);
void GR_Draw_Line(float x1, float y1, float x2, float y2);
void GR_Draw_LineColour(uint32_t c1, uint32_t c2, float x1, float y1, float x2, float y2);
void GR_Draw_LineWidth(float x1, float y1, float x2, float y2, float w);
void GR_Draw_LineWidthColour(uint32_t c1, uint32_t c2, float x1, float y1, float x2, float y2, float w);
void GR_Draw_Triangle(bool outline, float x1, float y1, float x2, float y2, float x3, float y3);
void GR_Draw_TriangleColour(uint32_t c1, uint32_t c2, uint32_t c3, bool outline, float x1, float y1, float x2,
                            float y2, float x3, float y3);
void GR_Draw_Rectangle(bool outline, float x1, float y1, float x2, float y2);
void GR_Draw_RectangleColour(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, bool outline, float x1, float y1,
                             float x2, float y2);
void GR_Draw_RoundRect(bool outline, float x1, float y1, float x2, float y2, float rx, float ry);
void GR_Draw_RoundRectColour(uint32_t centre, uint32_t edge, bool outline, float x1, float y1, float x2, float y2,
                             float rx, float ry);
void GR_Draw_RoundRectColourAlpha(uint32_t centre, uint32_t edge, bool outline, float x1, float y1, float x2,
                                  float y2, float rx, float ry);
void GR_Draw_Ellipse(bool outline, float x1, float y1, float x2, float y2);
void GR_Draw_EllipseColour(uint32_t centre, uint32_t edge, bool outline, float x1, float y1, float x2, float y2);
void GR_Draw_EllipseColourAlpha(uint32_t centre, uint32_t edge, bool outline, float x1, float y1, float x2, float y2);
void GR_Draw_Circle(bool outline, float x, float y, float r);
void GR_Draw_CircleColour(uint32_t centre, uint32_t edge, bool outline, float x, float y, float r);
void GR_Draw_Arrow(float x1, float y1, float x2, float y2, float size);
void GR_Draw_Button(bool up, float x1, float y1, float x2, float y2);
void GR_Draw_Healthbar(uint32_t back, uint32_t min, uint32_t mid, uint32_t max, int direction, bool showBack,
                       float x1, float y1, float x2, float y2, float amount, bool showBorder);
// Circle precision: a multiple of 4 from 4 to 64, 24 at start.
void GR_InitCircleTable();
void GR_SetCirclePrecision(int n);
int GR_GetCirclePrecision();
// The user primitive (draw_primitive_begin ... draw_primitive_end).
void GR_Primitive_Begin(int kind, int64_t texture);
void GR_Primitive_Vertex(float x, float y);
void GR_Primitive_VertexColour(uint32_t colour, float x, float y, float alpha);
void GR_Primitive_VertexTexture(float x, float y, float u, float v);
void GR_Primitive_VertexTextureColour(uint32_t colour, float x, float y, float u, float v, float alpha);
void GR_Primitive_End();

// ---- Colours and pixels ----
struct RValue;
// result becomes a new array of the values as numbers.
void CreateRealArray(RValue* result, int n, const double* values);
// One pixel of a surface format as a script value: 1 done, 0 no pixel, -1
// a format it does not know (result stays the number 0).
int PixelToValue(RValue* result, const void* pixel, int format);
// The colour of one pixel of the current target; 0 and false when unreadable.
bool GR_ReadPixel(int x, int y, RValue* value);
uint32_t Colour_GetRed(uint32_t colour);
uint32_t Colour_GetGreen(uint32_t colour);
uint32_t Colour_GetBlue(uint32_t colour);
uint32_t Colour_MakeRGB(int r, int g, int b);

// ---- Render state ----
// RenderStateManager::PushState.
void RenderState_PushState();
void RenderState_Shutdown();

// ---- Built-ins and release ----
// The graphics registration: the draw, colour and surface built-ins.
void Graphics_RegisterBuiltins();
// The display and window built-ins, and the vector-sprite anti-aliasing ones.
void Window_RegisterBuiltins();
void VectorSpriteAA_RegisterBuiltins();
// The skeleton built-ins (Files/Function/Function_Skeleton.cpp).
void Skeleton_RegisterBuiltins();
void Draw_RegisterBuiltins();
void Colour_RegisterBuiltins();
void Surface_RegisterBuiltins();
// application_surface_enable and its sisters.
void ApplicationSurface_RegisterBuiltins();
// display_set_gui_size and its sisters.
void GUISize_RegisterBuiltins();
// The camera and view built-ins (Camera.h, View.h).
void Camera_RegisterBuiltins();
// The gpu_* built-ins, then the matrix, light and flush built-ins.
void Matrix_RegisterBuiltins();
void GPUState_RegisterBuiltins();
void Shader_RegisterBuiltins();
void VertexFormat_RegisterBuiltins();
void VertexBuffer_RegisterFunctions();
void VertexBuffer_RegisterWriters(unsigned char mode);
void VertexFormat_FreeAll();

