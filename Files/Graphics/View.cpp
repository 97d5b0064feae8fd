// The table of views drawn in the last frame and the window <-> room mapping
// through it. Arithmetic is single precision throughout, as the drawing pass
// computes its ports.
#include "Files/Graphics/View.h"

#include <cmath>

#include "Files/Graphics/Camera.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Surface.h"
#include "Files/IO/IO.h"
#include "Files/Option/Options.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomDraw.h"
#include "Files/Run/Run.h"
#include "Linux/LinuxWindow.h"

ViewDrawRecord g_ViewDrawRecords[kViewDrawRecordCount];
int32_t DrawnViewCount = 0;
int32_t Graphics_ViewCurrent = 0;
int32_t GR_WindowWidth = 640;
int32_t GR_WindowHeight = 480;

namespace {

bool s_sizesOverridden = false;
ViewMappingSizes s_overrideSizes;

// Ties go to the even neighbour (the default rounding mode).
float Nearest(float v) { return std::nearbyint(v); }

bool RecordIndexValid(int32_t n) { return n >= 0 && n < kViewDrawRecordCount; }

// A window position in port units.
void ToPortUnits(float wx, float wy, float* ux, float* uy) {
    // Takes off the left and top bars, then scales the client area between the bars to the
    // application surface. With a client width of 1000, bars of 100, a surface width of 400 and a
    // port scale of 1, window x 300 becomes 400 / 800 * 200 = 100. Doubling x1 and y1 relies on
    // the bars being equal on both sides, which the centring in GR_GetAppSurfaceDrawRect provides.
    const ViewMappingSizes s = GR_View_MappingSizes();
    const AppSurfaceRect r = GR_GetAppSurfaceDrawRect();
    *ux = std::trunc(s.appWidth / (s.clientWidth - 2.0f * r.x1) / Room_PortScaleX * (wx - r.x1));
    *uy = std::trunc(s.appHeight / (s.clientHeight - 2.0f * r.y1) / Room_PortScaleY * (wy - r.y1));
}

// The views that receive window positions: drawn last frame, visible in the
// current room and drawn into the application surface (not a surface of
// their own).
bool IsCandidate(int32_t n) {
    // The index is held to the room's view count because it also indexes the room's own view
    // array.
    const CRoom* room = Run_Room;
    if (room == nullptr || n < 0 || n >= kRoomViewCount || !g_ViewDrawRecords[n].drawn) return false;
    const RoomView& view = room->m_views[n];
    return view.visible && view.surfaceId == -1;
}

// The left and top edges belong to the port and the right and bottom ones do not, so ports that
// touch never both hold a point: with ports 0 to 320 and 320 to 640, x 320 is in the second.
bool PortHolds(const ViewDrawRecord& r, float ux, float uy) {
    return r.portX <= ux && ux < r.portX + r.portWidth && r.portY <= uy && uy < r.portY + r.portHeight;
}

}  // namespace

// Unknown sizes fall back in steps, the client size to the screen and the surface size to the
// client, so the order of these assignments matters.
ViewMappingSizes GR_View_MappingSizes() {
    if (s_sizesOverridden) return s_overrideSizes;
    ViewMappingSizes s;
    int screenW = 0, screenH = 0;
    GR_GetScreenSize(&screenW, &screenH);
    s.screenWidth = static_cast<float>(screenW);
    s.screenHeight = static_cast<float>(screenH);
    s.clientWidth = g_ClientSize.width > 0 ? static_cast<float>(g_ClientSize.width) : s.screenWidth;
    s.clientHeight = g_ClientSize.height > 0 ? static_cast<float>(g_ClientSize.height) : s.screenHeight;
    // Until the first frame has made the application surface its size is
    // the window's; while it is off its size follows the screen.
    const ApplicationSurfaceState& a = g_ApplicationSurface;
    s.appWidth = a.width > 0 ? static_cast<float>(a.width) : s.clientWidth;
    s.appHeight = a.height > 0 ? static_cast<float>(a.height) : s.clientHeight;
    s.appSurfaceInUse = a.inUse && GR_Surface_Exists(Graphics_ApplicationSurface);
    return s;
}

// The sizes are copied, so the caller's struct need not outlive the call. Null returns to the live
// sizes.
void GR_View_OverrideMappingSizes(const ViewMappingSizes* sizes) {
    s_sizesOverridden = sizes != nullptr;
    if (sizes != nullptr) s_overrideSizes = *sizes;
}

// Only the drawn flags are cleared. The other fields keep their old values, so a reader must test
// drawn first.
void GR_View_ResetAll() {
    for (ViewDrawRecord& r : g_ViewDrawRecords) r.drawn = false;
    DrawnViewCount = 0;
}

void GR_View_RecordDrawn(int32_t n, int32_t surfaceId, int32_t cameraId, float portX, float portY, float portWidth,
                         float portHeight, float viewX, float viewY, float viewWidth, float viewHeight, float angle) {
    if (!RecordIndexValid(n)) return;
    ViewDrawRecord& r = g_ViewDrawRecords[n];
    // A view recorded twice is counted once, which keeps DrawnViewCount equal to the number of set
    // flags. The later values replace the earlier ones.
    if (!r.drawn) ++DrawnViewCount;
    r.drawn = true;
    r.surfaceId = surfaceId;
    r.cameraId = cameraId;
    r.portX = portX, r.portY = portY, r.portWidth = portWidth, r.portHeight = portHeight;
    r.viewX = viewX, r.viewY = viewY, r.viewWidth = viewWidth, r.viewHeight = viewHeight;
    r.angle = angle;
}

void GR_View_Hide(int32_t n) {
    if (!RecordIndexValid(n)) return;
    ViewDrawRecord& r = g_ViewDrawRecords[n];
    // Hiding a view that is not drawn must not lower the count.
    if (r.drawn) --DrawnViewCount;
    r.drawn = false;
}

// Without a kept aspect ratio, or with the application surface not in use, the result is the whole
// screen and the bars are zero.
AppSurfaceRect GR_GetAppSurfaceDrawRect() {
    const ViewMappingSizes s = GR_View_MappingSizes();
    AppSurfaceRect r = {0, 0, s.screenWidth, s.screenHeight};
    if (!KeepAspectRatio || !s.appSurfaceInUse) return r;
    const float ratio = s.appWidth / s.appHeight, w = s.screenWidth, h = s.screenHeight;
    // For a surface of 400 by 200 the ratio is 2. A window of 800 by 600 is taller than 800 / 2,
    // so the image is 400 high and runs from y 100 to 500. A window of 1000 by 400 takes the other
    // branch, with the image 800 wide from x 100 to 900.
    if (h > w / ratio) {
        // Relatively taller window: bars above and below.
        const float hs = w * (s.appHeight / s.appWidth);
        r.y1 = Nearest((h - hs) * 0.5f);
        r.x2 = Nearest(w);
        r.y2 = Nearest(r.y1 + hs);
    } else {
        const float ws = ratio * h;
        r.x1 = Nearest((w - ws) * 0.5f);
        r.x2 = Nearest(r.x1 + ws);
        r.y2 = Nearest(h);
    }
    return r;
}

// On false the outputs are left untouched, so callers set them beforehand. A port without width or
// height is refused because the sizes are divisors below.
bool GR_Window_ToRoomThroughView(int32_t n, float wx, float wy, int32_t* rx, int32_t* ry) {
    if (!RecordIndexValid(n)) return false;
    const ViewDrawRecord& r = g_ViewDrawRecords[n];
    if (!r.drawn || r.portWidth == 0.0f || r.portHeight == 0.0f) return false;
    float ux, uy;
    ToPortUnits(wx, wy, &ux, &uy);
    const float inX = ux - std::trunc(r.portX), inY = uy - std::trunc(r.portY);
    CCamera* camera = g_CameraManager.GetCamera(r.cameraId);
    // Without a camera the position inside the port is itself the result.
    if (camera == nullptr) {
        *rx = static_cast<int32_t>(inX);
        *ry = static_cast<int32_t>(inY);
        return true;
    }
    // The inverse matrix is read below, so pending camera changes must be worked in first.
    if (camera->IsDirty()) camera->RebuildFromView();
    // Maps the port to the range -1 to 1 that the inverse matrix takes: 100 into a port 400 wide
    // gives 100 / 400 * 2 - 1 = -0.5.
    const float nx = inX / r.portWidth * 2.0f - 1.0f, ny = inY / r.portHeight * 2.0f - 1.0f;
    // The perspective row is left out: exact for the 2D cameras.
    const float* m = camera->m_invViewProjection.m;
    *rx = static_cast<int32_t>(std::trunc(m[0] * nx + m[4] * ny + m[12] + 0.5f));
    *ry = static_cast<int32_t>(std::trunc(m[1] * nx + m[5] * ny + m[13] + 0.5f));
    return true;
}

// The outputs start as the rounded room position, which is what the caller gets when the view was
// not drawn, has no size or has no camera.
void GR_Room_ToWindowThroughView(int32_t n, float x, float y, int32_t* px, int32_t* py) {
    *px = static_cast<int32_t>(Nearest(x));
    *py = static_cast<int32_t>(Nearest(y));
    if (!RecordIndexValid(n)) return;
    const ViewDrawRecord& r = g_ViewDrawRecords[n];
    if (!r.drawn || r.viewWidth == 0.0f || r.viewHeight == 0.0f) return;
    const CCamera* camera = g_CameraManager.GetCamera(r.cameraId);
    if (camera == nullptr) return;
    const float* m = camera->m_viewProjection.m;
    const float X = m[0] * x + m[4] * y + m[12];
    const float Y = m[1] * x + m[5] * y + m[13];
    // The divide by W brings the point into the range -1 to 1, and the port then places it. An X /
    // W of -0.5 in a port at 10 and 400 wide gives 0.25 * 400 + 10 = 110, in port units.
    const float W = m[3] * x + m[7] * y + m[15];
    *px = static_cast<int32_t>(std::trunc((X / W * 0.5f + 0.5f) * r.portWidth + r.portX));
    *py = static_cast<int32_t>(std::trunc((Y / W * 0.5f + 0.5f) * r.portHeight + r.portY));
}

int32_t GR_View_FindAtWindowPoint(float wx, float wy) {
    if (Run_Room == nullptr) return -1;
    float ux, uy;
    ToPortUnits(wx, wy, &ux, &uy);
    // Runs from the highest index down, so the higher view wins where ports overlap.
    // GR_Window_ToRoom uses the same order, and the two must agree on which view is under the
    // point.
    for (int32_t n = kRoomViewCount - 1; n >= 0; --n)
        if (IsCandidate(n) && PortHolds(g_ViewDrawRecords[n], ux, uy)) return n;
    return -1;
}

void GR_Window_ToRoom(float wx, float wy, int32_t* rx, int32_t* ry) {
    const AppSurfaceRect r = GR_GetAppSurfaceDrawRect();
    const CRoom* room = Run_Room;
    if (room == nullptr) {
        *rx = static_cast<int32_t>(std::trunc(wx - r.x1));
        *ry = static_cast<int32_t>(std::trunc(wy - r.y1));
        return;
    }
    float ux, uy;
    ToPortUnits(wx, wy, &ux, &uy);
    bool anyCandidate = false;
    *rx = *ry = 0;
    for (int32_t n = kRoomViewCount - 1; n >= 0; --n) {
        if (!IsCandidate(n)) continue;
        anyCandidate = true;
        // Done before the port test on purpose: if no port holds the point, the outputs keep the
        // last successful conversion, which comes from the lowest-numbered candidate that could
        // convert.
        GR_Window_ToRoomThroughView(n, wx, wy, rx, ry);
        if (PortHolds(g_ViewDrawRecords[n], ux, uy)) return;
    }
    if (anyCandidate) return;
    // With no candidate view the room is stretched over the client area between the bars. For a
    // room 1000 wide, a client width of 800 and bars of 100, window x 400 gives 300 * 1000 / 600 =
    // 500.
    const ViewMappingSizes s = GR_View_MappingSizes();
    *rx = static_cast<int32_t>(
        std::trunc((wx - r.x1) * static_cast<float>(room->m_width) / (s.clientWidth - 2.0f * r.x1)));
    *ry = static_cast<int32_t>(
        std::trunc((wy - r.y1) * static_cast<float>(room->m_height) / (s.clientHeight - 2.0f * r.y1)));
}

int32_t GR_Device_GetRoomMouseX(int32_t device) {
    if (device < 0 || device >= INPUT_DEVICE_COUNT) return 0;
    const float wx = static_cast<float>(g_InputState.rawMouseX[device]);
    const float wy = static_cast<float>(g_InputState.rawMouseY[device]);
    // Without a room the raw position is returned with the bars still in it, whereas
    // GR_Window_ToRoom would take them off.
    if (Run_Room == nullptr) return g_InputState.rawMouseX[device];
    int32_t rx = 0, ry = 0;
    GR_Window_ToRoom(wx, wy, &rx, &ry);
    return rx;
}

// Converts both axes although only y is returned, since a camera can be rotated and room y then
// depends on window x too.
int32_t GR_Device_GetRoomMouseY(int32_t device) {
    if (device < 0 || device >= INPUT_DEVICE_COUNT) return 0;
    const float wx = static_cast<float>(g_InputState.rawMouseX[device]);
    const float wy = static_cast<float>(g_InputState.rawMouseY[device]);
    if (Run_Room == nullptr) return g_InputState.rawMouseY[device];
    int32_t rx = 0, ry = 0;
    GR_Window_ToRoom(wx, wy, &rx, &ry);
    return ry;
}

// Reads device 0 only. The result is 0 when the view has no usable record, which looks the same as
// a real position of 0.
int32_t GR_View_GetMouseX(int32_t n) {
    int32_t rx = 0, ry = 0;
    GR_Window_ToRoomThroughView(n, static_cast<float>(g_InputState.rawMouseX[0]),
                                static_cast<float>(g_InputState.rawMouseY[0]), &rx, &ry);
    return rx;
}

int32_t GR_View_GetMouseY(int32_t n) {
    int32_t rx = 0, ry = 0;
    GR_Window_ToRoomThroughView(n, static_cast<float>(g_InputState.rawMouseX[0]),
                                static_cast<float>(g_InputState.rawMouseY[0]), &rx, &ry);
    return ry;
}

int32_t GR_Window_GetMouseX() { return g_InputState.rawMouseX[0]; }
int32_t GR_Window_GetMouseY() { return g_InputState.rawMouseY[0]; }
int32_t GR_Window_GetWidth() { return GR_WindowWidth; }
int32_t GR_Window_GetHeight() { return GR_WindowHeight; }
// The options chunk sets the window colour at game load; scripts replace it.
void GR_Window_SetColour(uint32_t colour) { Option_WindowColour = colour | 0xFF000000u; }
// Drops the top byte that the setter forces to 0xFF: 0x123456 is stored as 0xFF123456 and read
// back as 0x123456.
uint32_t GR_Window_GetColour() { return Option_WindowColour & 0xFFFFFFu; }

namespace {
int32_t s_windowMinWidth = -1, s_windowMaxWidth = -1, s_windowMinHeight = -1, s_windowMaxHeight = -1;
}  // namespace

void GR_Window_SetMinWidth(int32_t value) { s_windowMinWidth = value; }
void GR_Window_SetMaxWidth(int32_t value) { s_windowMaxWidth = value; }
void GR_Window_SetMinHeight(int32_t value) { s_windowMinHeight = value; }
void GR_Window_SetMaxHeight(int32_t value) { s_windowMaxHeight = value; }

// Moves first and resizes second in two separate calls, so the change is not a single step.
void GR_Window_SetRectangle(int32_t x, int32_t y, int32_t w, int32_t h) {
    Window_SetPosition(x, y);
    Window_SetSize(w, h);
}
