// The room drawing pass of a frame, in its fixed order: pre-draw into the
// window; each visible view (or the whole room once when views are off)
// with draw begin, the layers from the deepest and draw end; post-draw; the
// GUI pass. Instance changes made by each pass's events are applied after
// it. Each view shows what its camera shows; the cameras are updated and
// the views recorded for the window <-> room mapping before anything is
// drawn. Surfaces are not built yet, so every view draws into its port of
// the window.
#include <algorithm>

#include "Files/Graphics/Camera.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/View.h"
#include "Files/Object/EventType.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomDraw.h"
#include "Files/Run/Run.h"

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

namespace {

// The drawable the frame goes to; the room's size until a window reports one.
void ScreenSize(const CRoom* room, int32_t* w, int32_t* h) {
    *w = g_ClientSize.width > 0 ? g_ClientSize.width : room->m_width;
    *h = g_ClientSize.height > 0 ? g_ClientSize.height : room->m_height;
}

// Before anything is drawn: the cameras of the visible views take their
// follow step, every visible view is recorded for the window mapping, and
// the ports of the visible views scale to fill the screen.
void PrepareViews(const CRoom* room, int32_t screenW, int32_t screenH) {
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
    Room_PortScaleX = static_cast<float>(screenW) / (right - left);
    Room_PortScaleY = static_cast<float>(screenH) / (bottom - top);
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
    if (room->m_showColour) GR_Draw_Clear(0xFF000000u | room->m_colour);
    Room_DrawEventByLayer(area, EVENT_DRAW, EVENT_DRAW_BEGIN, LAYER_MASK_VIEWS);
    Run_ProcessDeferredChanges();
    Room_DrawLayers(area, LAYER_MASK_VIEWS);
    Run_ProcessDeferredChanges();
    Room_DrawEventByLayer(area, EVENT_DRAW, EVENT_DRAW_END, LAYER_MASK_VIEWS);
    Run_ProcessDeferredChanges();
}

}  // namespace

void Room_Draw() {
    CRoom* room = Run_Room;
    if (room == nullptr) return;
    int32_t screenW = 0, screenH = 0;
    ScreenSize(room, &screenW, &screenH);
    const DrawArea screen = {0, 0, static_cast<float>(screenW), static_cast<float>(screenH)};
    Room_SetViewport(0, 0, screenW, screenH);
    Room_UseDefaultCamera2D(screen.left, screen.top, screen.right, screen.bottom, 0);
    Room_View = screen;
    Room_VisibleArea = {g_GRDisplay.visibleLeft, g_GRDisplay.visibleTop, g_GRDisplay.visibleRight,
                        g_GRDisplay.visibleBottom};
    Room_PortScaleX = Room_PortScaleY = 1;

    if (!Room_DrawEventAll(screen, EVENT_DRAW, EVENT_DRAW_PRE, room->m_clearDisplayBuffer) &&
        room->m_clearDisplayBuffer)
        GR_Draw_Clear(GR_Window_GetColour());

    PrepareViews(room, screenW, screenH);
    if (room->m_viewsEnabled) {
        if (room->m_clearViewBackground) GR_Draw_Clear(GR_Window_GetColour());
        for (int32_t i = 0; i < kRoomViewCount; ++i) {
            Graphics_ViewCurrent = i;
            const RoomView& view = room->m_views[i];
            if (!view.visible) continue;
            const float scaleX = Room_PortScaleX, scaleY = Room_PortScaleY;
            Room_SetViewport(Room_ScalePort(view.portX, scaleX), Room_ScalePort(view.portY, scaleY),
                             Room_ScalePort(view.portW, scaleX), Room_ScalePort(view.portH, scaleY));
            BeginCamera(view.cameraId);
            DrawView(room, Room_VisibleArea);
            EndCamera(view.cameraId);
            Room_PortScaleX = scaleX;
            Room_PortScaleY = scaleY;
        }
        Graphics::Flush();
    } else {
        Graphics_ViewCurrent = 0;
        Graphics::Flush();
        Room_SetViewport(0, 0, screenW, screenH);
        Room_UseDefaultCamera2D(0, 0, static_cast<float>(room->m_width), static_cast<float>(room->m_height), 0);
        const CCamera* camera = Room_GetDefaultCamera();
        const int32_t cameraId = camera != nullptr ? camera->GetId() : -1;
        BeginCamera(cameraId);
        DrawView(room, Room_VisibleArea);
        EndCamera(cameraId);
    }

    // Window space for post-draw.
    Room_SetViewport(0, 0, screenW, screenH);
    Room_SetView(screen);
    const float scaleX = Room_PortScaleX, scaleY = Room_PortScaleY;
    Room_PortScaleX = Room_PortScaleY = 1;
    Room_DrawEventByLayer(screen, EVENT_DRAW, EVENT_DRAW_POST, LAYER_MASK_VIEWS);
    Run_ProcessDeferredChanges();
    Room_PortScaleX = scaleX;
    Room_PortScaleY = scaleY;
    Room_DrawDepth = 0;

    // The GUI pass, in window pixels.
    Room_DrawingGUI = true;
    Room_SetView(screen);
    Room_DrawEventByLayer(screen, EVENT_DRAW, EVENT_DRAW_BEGIN, LAYER_MASK_GUI);
    Run_ProcessDeferredChanges();
    Room_DrawEventByLayer(screen, EVENT_DRAW, EVENT_DRAW_GUI_BEGIN, LAYER_MASK_VIEWS);
    Run_ProcessDeferredChanges();
    Room_DrawLayers(screen, LAYER_MASK_GUI);
    Run_ProcessDeferredChanges();
    Room_DrawEventByLayer(screen, EVENT_DRAW, EVENT_DRAW_GUI, LAYER_MASK_VIEWS);
    Run_ProcessDeferredChanges();
    Room_DrawEventByLayer(screen, EVENT_DRAW, EVENT_DRAW_END, LAYER_MASK_GUI);
    Run_ProcessDeferredChanges();
    Room_DrawEventByLayer(screen, EVENT_DRAW, EVENT_DRAW_GUI_END, LAYER_MASK_VIEWS);
    Run_ProcessDeferredChanges();
    Room_DrawingGUI = false;
    Graphics_ViewCurrent = 0;
    ++CameraCache_FrameCount;
}
