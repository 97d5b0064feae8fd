#pragma once
// Views as the frame drew them, and the mapping between window positions
// (mouse, touch) and room positions through them. The room drawing pass
// records every visible view before it draws anything, so between frames the
// records describe the last frame drawn, which is what input maps through.
//
// Window positions are first brought into port units: the letterbox offset
// of the application surface is taken off and the window's client size is
// scaled to the application surface and then by the port scale
// (Room_PortScaleX and Y, application-surface pixels per port unit). A room
// position is found through the camera of the view whose port holds the
// point (the highest-numbered view wins where ports overlap).
#include <cstdint>

struct Matrix44;

constexpr int kViewDrawRecordCount = 32;

struct ViewDrawRecord {
    bool drawn = false;
    float viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0;
    float portX = 0, portY = 0, portWidth = 0, portHeight = 0;
    float angle = 0;
    int32_t surfaceId = -1;  // -1: drawn into the application surface
    int32_t cameraId = -1;
};

extern ViewDrawRecord g_ViewDrawRecords[kViewDrawRecordCount];
extern int32_t DrawnViewCount;

// The window size the runner reports (the application-surface size once
// that exists); 640 x 480 until the window is made.
extern int32_t GR_WindowWidth;
extern int32_t GR_WindowHeight;

void GR_View_ResetAll();
void GR_View_RecordDrawn(int32_t n, int32_t surfaceId, int32_t cameraId, float portX, float portY, float portWidth,
                         float portHeight, float viewX, float viewY, float viewWidth, float viewHeight, float angle);
void GR_View_Hide(int32_t n);

// The window rectangle the application surface fills (right and bottom edges).
struct AppSurfaceRect {
    float x1, y1, x2, y2;
};
AppSurfaceRect GR_GetAppSurfaceDrawRect();
// Window position to room position through record n; false (and the
// outputs untouched) when the record has nothing to map through.
bool GR_Window_ToRoomThroughView(int32_t n, float wx, float wy, int32_t* rx, int32_t* ry);
// Room position to a pixel of the application surface through record n.
void GR_Room_ToWindowThroughView(int32_t n, float x, float y, int32_t* px, int32_t* py);
// The view whose port holds the window position, -1 when none does.
int32_t GR_View_FindAtWindowPoint(float wx, float wy);
void GR_Window_ToRoom(float wx, float wy, int32_t* rx, int32_t* ry);
int32_t GR_Device_GetRoomMouseX(int32_t device);
int32_t GR_Device_GetRoomMouseY(int32_t device);
// Device 0 through view n; 0 when the view has nothing to map through.
int32_t GR_View_GetMouseX(int32_t n);
int32_t GR_View_GetMouseY(int32_t n);
int32_t GR_Window_GetMouseX();
int32_t GR_Window_GetMouseY();
int32_t GR_Window_GetWidth();
int32_t GR_Window_GetHeight();
// The window colour is kept with alpha 255 (GR_Window_GetColour gives the low 24 bits).
void GR_Window_SetColour(uint32_t colour);
// The window's size limits (-1: none); only kept, nothing reads them.
void GR_Window_SetMinWidth(int32_t value);
void GR_Window_SetMaxWidth(int32_t value);
void GR_Window_SetMinHeight(int32_t value);
void GR_Window_SetMaxHeight(int32_t value);
// Moves the window, then sizes it.
void GR_Window_SetRectangle(int32_t x, int32_t y, int32_t w, int32_t h);

// Derives the 2D view record and the visible area from a camera's matrices
// (the inverses are computed when null is given).
void GR_SetViewFromMatrices(const Matrix44* view, const Matrix44* projection, const Matrix44* invView,
                            const Matrix44* invViewProjection);

// The sizes the mapping reads, kept here so that tests can set them: the
// application surface (in use or not) and the window's client area.
struct ViewMappingSizes {
    float appWidth, appHeight;
    bool appSurfaceInUse;
    float clientWidth, clientHeight;
    float screenWidth, screenHeight;
};
ViewMappingSizes GR_View_MappingSizes();
// Overrides the sizes for tests; null restores the live ones.
void GR_View_OverrideMappingSizes(const ViewMappingSizes* sizes);
