// The room drawing pass of a frame, in its fixed order: the application
// surface is made ready; pre-draw goes into the window; each visible view
// (or the whole room once when views are off) draws begin, the layers from
// the deepest and draw end into the view's own surface when it has one,
// else into the application surface while it is in use, else into its port
// of the window; post-draw goes into the window; the application surface is
// shown in the window (letterboxed when the game keeps its aspect ratio);
// then the GUI pass and the cursor sprite. Instance changes made by each
// pass's events are applied after it. The cameras are updated and the views
// recorded for the window <-> room mapping before anything is drawn.
#include <algorithm>

#include "Files/Base/ErrorHook.h"
#include "Files/Base/Profiler.h"
#include "Files/Graphics/Camera.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/Shader.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/View.h"
#include "Files/IO/IO.h"
#include "Files/Object/EventType.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomDraw.h"
#include "Files/Run/Run.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"

float Room_PortScaleX = 1;
float Room_PortScaleY = 1;
bool Room_DrawingGUI = false;
int32_t Room_Viewport[4] = {0, 0, 0, 0};
DrawArea Room_View = {0, 0, 0, 0};

void Room_SetViewport(int32_t x, int32_t y, int32_t w, int32_t h) {
    Room_Viewport[0] = x;
    Room_Viewport[1] = y;
    Room_Viewport[2] = w;
    Room_Viewport[3] = h;
    GR_SetViewport(x, y, w, h);
}

void Room_SetView(const DrawArea& view) {
    Room_View = view;
    GR_SetView2D(view.left, view.top, view.right - view.left, view.bottom - view.top, 0);
    Room_VisibleArea = view;
}

void Room_ScreenSize(int32_t* w, int32_t* h) {
    GR_GetScreenSize(w, h);
    if (Run_Room != nullptr) *w = Run_Room->m_width, *h = Run_Room->m_height;
    if (g_ClientSize.width > 0 && g_ClientSize.height > 0) *w = g_ClientSize.width, *h = g_ClientSize.height;
}

namespace {

void SelectShader(CShader* shader) {
    Shader_SetPending(shader);
    if (Shader_IsDirty()) Shader_ApplyPending();
}

// The camera just applied decides what the view shows and what is culled.
void TakeViewFromCamera(const CCamera& camera) {
    const GRDisplay& d = g_GRDisplay;
    Room_VisibleArea = {d.visibleLeft, d.visibleTop, d.visibleRight, d.visibleBottom};
    Room_View = {camera.GetViewX(), camera.GetViewY(), camera.GetViewX() + camera.GetViewWidth(),
                 camera.GetViewY() + camera.GetViewHeight()};
}

// Makes the camera active, runs its begin script and applies it; a missing
// camera leaves the view and projection from before.
void BeginCamera(int32_t cameraId) {
    CCamera* camera = g_CameraManager.SetActiveCamera(cameraId);
    if (camera == nullptr) return;
    camera->RunBeginScript();
    camera->Apply();
    TakeViewFromCamera(*camera);
}

void EndCamera(int32_t cameraId) {
    if (CCamera* camera = g_CameraManager.SetActiveCamera(cameraId)) camera->RunEndScript();
    g_CameraManager.SetActiveCamera(-1);
}

void DrawView(const CRoom* room, const DrawArea& area) {
    Room_VisibleArea = area;
    GR_MarkWorldMatrixDirty();
    if (room->m_showColour) {
        Graphics::Clear(0xFF000000u | room->m_colour, 0, 7, 1.0f);
    } else if (room->m_clearDisplayBuffer) {
        Graphics::Clear(0, 0, 6, 1.0f);
    }
    Room_DrawEventByLayer(area, EVENT_DRAW, EVENT_DRAW_BEGIN, LAYER_MASK_VIEWS);
    Run_ProcessDeferredChanges();
    Room_DrawLayers(area, LAYER_MASK_VIEWS);
    Run_ProcessDeferredChanges();
    Room_DrawEventByLayer(area, EVENT_DRAW, EVENT_DRAW_END, LAYER_MASK_VIEWS);
    Run_ProcessDeferredChanges();
}

// One visible view: into its own surface when that exists, else into its
// port of the current target scaled by the port scale.
void DrawViewThroughCamera(const CRoom* room, const RoomView& view) {
    const float scaleX = Room_PortScaleX, scaleY = Room_PortScaleY;
    bool intoSurface = false;
    if (view.surfaceId != -1 && GR_Surface_Exists(view.surfaceId)) {
        Graphics::Flush();
        g_CameraManager.SetActiveCamera(view.cameraId);
        intoSurface = GR_Surface_SetTarget(0, view.surfaceId, -1);
    }
    if (intoSurface) {
        Room_SetViewport(0, 0, GR_Surface_GetWidth(view.surfaceId), GR_Surface_GetHeight(view.surfaceId));
    } else {
        Room_SetViewport(Room_ScalePort(view.portX, scaleX), Room_ScalePort(view.portY, scaleY),
                         Room_ScalePort(view.portW, scaleX), Room_ScalePort(view.portH, scaleY));
    }
    BeginCamera(view.cameraId);
    DrawView(room, Room_VisibleArea);
    EndCamera(view.cameraId);
    if (intoSurface) GR_Surface_ResetTarget();
    Room_PortScaleX = scaleX;
    Room_PortScaleY = scaleY;
}

void DrawViews(const CRoom* room) {
    if (room->m_viewsEnabled) {
        if (room->m_clearViewBackground) GR_Draw_Clear(GR_Window_GetColour());
        for (int32_t i = 0; i < kRoomViewCount; ++i) {
            // Every slot is walked, so view_current reads 7 after the views.
            Graphics_ViewCurrent = i;
            const RoomView& view = room->m_views[i];
            if (view.visible) DrawViewThroughCamera(room, view);
        }
        Graphics::Flush();
        return;
    }
    Graphics_ViewCurrent = 0;
    Graphics::Flush();
    Room_SetViewport(0, 0, g_ApplicationSurface.width, g_ApplicationSurface.height);
    Room_UseDefaultCamera2D(0, 0, static_cast<float>(room->m_width), static_cast<float>(room->m_height), 0);
    const CCamera* camera = Room_GetDefaultCamera();
    const int32_t cameraId = camera != nullptr ? camera->GetId() : -1;
    BeginCamera(cameraId);
    DrawView(room, Room_VisibleArea);
    EndCamera(cameraId);
}

// The cursor sprite at the mouse's window position, over everything; its
// frame is the count of drawn frames.
void DrawCursor(int32_t screenW, int32_t screenH) {
    CSprite* sprite = Sprite_Get(IO_CursorSprite);
    if (sprite == nullptr) return;
    Matrix44 view;
    Matrix_Identity(&view);
    view.m[12] = -static_cast<float>(screenW) / 2;
    view.m[13] = -static_cast<float>(screenH) / 2;
    view.m[14] = 16000;
    Graphics::SetMatrix(MATRIX_VIEW, &view);
    const bool cull = GR_SpriteCull;
    GR_SpriteCull = false;
    sprite->Draw(0xFFFFFF, static_cast<float>(Run_DrawnFrameCount), static_cast<float>(g_InputState.rawMouseX[0]),
                 static_cast<float>(g_InputState.rawMouseY[0]), 1, 1, 0, 1);
    GR_SpriteCull = cull;
}

void DrawRoom(CRoom* room) {
    ProfilerSection section(Profiler::KIND_RUNNER, Profiler::RUNNER_DRAW_THE_ROOM);
    int32_t screenW = 0, screenH = 0;
    Room_ScreenSize(&screenW, &screenH);
    const DrawArea screen = {0, 0, static_cast<float>(screenW), static_cast<float>(screenH)};

    GR_ApplicationSurface_BeginFrame(screenW, screenH);
    const bool appInUse = g_ApplicationSurface.inUse;

    // Window space for pre-draw.
    Room_SetViewport(0, 0, screenW, screenH);
    Room_UseDefaultCamera2D(screen.left, screen.top, screen.right, screen.bottom, 0);
    Room_View = screen;
    Room_VisibleArea = {g_GRDisplay.visibleLeft, g_GRDisplay.visibleTop, g_GRDisplay.visibleRight,
                        g_GRDisplay.visibleBottom};
    Room_PortScaleX = Room_PortScaleY = 1;

    // With the application surface in use, the window is cleared only once
    // the room has gone into the surface, just before post-draw.
    bool clearWindowLater = false;
    if (!Room_DrawEventAll(screen, EVENT_DRAW, EVENT_DRAW_PRE, room->m_clearDisplayBuffer) &&
        room->m_clearDisplayBuffer) {
        if (appInUse) {
            clearWindowLater = true;
        } else {
            GR_Draw_Clear(GR_Window_GetColour());
        }
    }

    // A surface that could not be made leaves the room drawn into the window.
    const bool intoAppSurface = appInUse && GR_Surface_Exists(Graphics_ApplicationSurface) &&
                                GR_Surface_SetTarget(0, Graphics_ApplicationSurface, -1);
    Room_PrepareViews();
    DrawViews(room);
    if (intoAppSurface) {
        GR_Surface_ResetTarget();
        // The views ended with no camera active; the reset puts back the
        // default camera's view without making it active again.
        g_CameraManager.SetActiveCamera(-1);
    }

    // Window space for post-draw.
    Room_SetViewport(0, 0, screenW, screenH);
    Room_SetView(screen);
    const float scaleX = Room_PortScaleX, scaleY = Room_PortScaleY;
    Room_PortScaleX = Room_PortScaleY = 1;
    if (clearWindowLater) GR_Draw_Clear(GR_Window_GetColour());
    Room_DrawEventByLayer(screen, EVENT_DRAW, EVENT_DRAW_POST, LAYER_MASK_VIEWS);
    Run_ProcessDeferredChanges();

    if (GR_Surface_StackDepth() != 0) {
        ErrorHook_Report("Unbalanced surface stack. You MUST use surface_reset_target() for each set.");
        return;
    }
    Room_PortScaleX = scaleX;
    Room_PortScaleY = scaleY;
    Room_DrawDepth = 0;

    if (g_ApplicationSurface.drawEnabled && intoAppSurface)
        Room_DrawApplicationSurface(Graphics_ApplicationSurface, 0, 0, screenW, screenH, KeepAspectRatio, true);

    Room_DrawingGUI = true;
    Room_BeginGUIPass();
    const DrawArea gui = Room_VisibleArea;
    Room_DrawEventByLayer(gui, EVENT_DRAW, EVENT_DRAW_BEGIN, LAYER_MASK_GUI);
    Run_ProcessDeferredChanges();
    Room_DrawEventByLayer(gui, EVENT_DRAW, EVENT_DRAW_GUI_BEGIN, LAYER_MASK_VIEWS);
    Run_ProcessDeferredChanges();
    Room_DrawLayers(gui, LAYER_MASK_GUI);
    Run_ProcessDeferredChanges();
    Room_DrawEventByLayer(gui, EVENT_DRAW, EVENT_DRAW_GUI, LAYER_MASK_VIEWS);
    Run_ProcessDeferredChanges();
    Room_DrawEventByLayer(gui, EVENT_DRAW, EVENT_DRAW_END, LAYER_MASK_GUI);
    Run_ProcessDeferredChanges();
    Room_DrawEventByLayer(gui, EVENT_DRAW, EVENT_DRAW_GUI_END, LAYER_MASK_VIEWS);
    Run_ProcessDeferredChanges();
    Room_DrawingGUI = false;

    DrawCursor(screenW, screenH);
    Graphics_ViewCurrent = 0;
}

}  // namespace

void Room_PrepareViews() {
    const CRoom* room = Run_Room;
    if (room == nullptr) return;
    if (!room->m_viewsEnabled) {
        for (int32_t i = 0; i < kRoomViewCount; ++i) GR_View_Hide(i);
        return;
    }
    for (int32_t i = 0; i < kRoomViewCount; ++i) {
        const RoomView& view = room->m_views[i];
        if (!view.visible) continue;
        Graphics_ViewCurrent = i;
        if (CCamera* camera = g_CameraManager.GetCamera(view.cameraId)) camera->Update();
    }
    Graphics_ViewCurrent = 0;
    float left = 999999, top = 999999, right = -999999, bottom = -999999;
    for (int32_t i = 0; i < kRoomViewCount; ++i) {
        const RoomView& view = room->m_views[i];
        GR_View_Hide(i);
        if (!view.visible) continue;
        GR_View_RecordDrawn(i, view.surfaceId, view.cameraId, static_cast<float>(view.portX),
                            static_cast<float>(view.portY), static_cast<float>(view.portW),
                            static_cast<float>(view.portH), view.viewX, view.viewY, view.viewW, view.viewH, view.angle);
        left = std::min(left, static_cast<float>(view.portX));
        top = std::min(top, static_cast<float>(view.portY));
        right = std::max(right, static_cast<float>(view.portX + view.portW));
        bottom = std::max(bottom, static_cast<float>(view.portY + view.portH));
    }
    // The union of the ports fills the application surface (the screen
    // while the surface is off, whose size then follows the screen).
    Room_PortScaleX = static_cast<float>(g_ApplicationSurface.width) / (right - left);
    Room_PortScaleY = static_cast<float>(g_ApplicationSurface.height) / (bottom - top);
}

void Room_DrawApplicationSurface(int32_t surface, int32_t x, int32_t y, int32_t w, int32_t h, bool keepAspect,
                                 bool opaque) {
    Graphics::Flush();
    if (GR_Texture_GetHandle(GR_Surface_GetTexture(surface)) == nullptr) return;
    const float sw = static_cast<float>(GR_Surface_GetWidth(surface));
    const float sh = static_cast<float>(GR_Surface_GetHeight(surface));
    // The surface replaces what is under it, whatever states and shader the
    // game left set; the shader is the game's again afterwards.
    CShader* const gameShader = Shader_Current();
    if (opaque) {
        for (int state : {rs::CULLMODE, rs::ZTESTENABLE, rs::LIGHTINGENABLE, rs::FOGENABLE, rs::BLENDENABLE,
                          rs::ALPHATESTENABLE, rs::STENCILENABLE})
            Graphics::ApplyRenderState(state, 0);
        SelectShader(nullptr);
    }
    const DrawArea r = Room_LetterboxRect(sw, sh, static_cast<float>(w), static_cast<float>(h), keepAspect);
    const float left = static_cast<float>(x) + r.left, top = static_cast<float>(y) + r.top;
    if (!opaque || !GR_Surface_CopyOpaqueToWindow(surface, left, top, r.right - r.left, r.bottom - r.top))
        GR_Surface_DrawStretchedExt(surface, 0xFFFFFF, left, top, r.right - r.left, r.bottom - r.top, 1);
    Graphics::Flush();
    if (opaque) {
        g_RenderStateManager.ForceFlushAll();
        SelectShader(gameShader);
    }
}

DrawArea Room_LetterboxRect(float sw, float sh, float w, float h, bool keepAspect) {
    DrawArea r = {0, 0, w, h};
    if (!keepAspect) return r;
    const float aspect = sw / sh;
    if (h > w / aspect) {
        const float drawn = (sh / sw) * w;
        r.top = (h - drawn) * 0.5f;
        r.bottom = r.top + drawn;
    } else if (w / aspect > h) {
        const float drawn = aspect * h;
        r.left = (w - drawn) * 0.5f;
        r.right = r.left + drawn;
    }
    return r;
}

void Room_Draw() {
    CRoom* room = Run_Room;
    if (room == nullptr) return;
    ProfilerSection section(Profiler::KIND_RUNNER, Profiler::RUNNER_DRAW_ROOM);
    DrawRoom(room);
    ++CameraCache_FrameCount;
}
