// Window positions mapped to room positions through the views drawn in the
// last frame: the letterbox rectangle, the port scale, overlapping ports,
// points outside every port, views drawn into surfaces, and the way back
// from room to window.
#include <gtest/gtest.h>

#include <vector>

#include "Files/Graphics/Camera.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/View.h"
#include "Files/IO/IO.h"
#include "Files/IO/InputMapping.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomDraw.h"
#include "Files/Run/Run.h"

namespace {

struct ViewSetup {
    int32_t surfaceId;
    float portX, portY, portW, portH;
    float camX, camY, camW, camH;
};

struct MappingCase {
    const char* name;
    float app;  // application surface and window of app x (app * 3/4)
    float portScale;
    std::vector<ViewSetup> views;  // views 0, 1, ... (all visible)
    float wx, wy;
    int32_t expectView;  // GR_View_FindAtWindowPoint
    int32_t expectX, expectY;
};

const MappingCase kMappingCases[] = {
    {"camera offset inside one port", 640, 1, {{-1, 0, 0, 640, 480, 100, 50, 640, 480}}, 10, 20, 0, 110, 70},
    {"view rectangle half the port size zooms", 640, 1, {{-1, 0, 0, 640, 480, 0, 0, 320, 240}}, 100, 100, 0, 50, 50},
    {"ports scaled by 2 on a 1280 x 960 surface", 1280, 2,
     {{-1, 0, 0, 320, 480, 0, 0, 320, 480}, {-1, 320, 0, 320, 240, 1000, 1000, 320, 240}}, 700, 100, 1, 1030, 1050},
    {"overlap goes to the higher view", 640, 1,
     {{-1, 0, 0, 640, 480, 0, 0, 640, 480}, {-1, 0, 0, 320, 240, 500, 500, 320, 240}}, 10, 10, 1, 510, 510},
    {"outside the higher view's port maps through the lower", 640, 1,
     {{-1, 0, 0, 640, 480, 0, 0, 640, 480}, {-1, 0, 0, 320, 240, 500, 500, 320, 240}}, 400, 300, 0, 400, 300},
    {"outside every port maps through the lowest view", 640, 1,
     {{-1, 0, 0, 100, 100, 0, 0, 100, 100}, {-1, 200, 200, 100, 100, 1000, 1000, 100, 100}}, 150, 150, -1, 150, 150},
    {"a view drawn into a surface gets no positions", 640, 1,
     {{-1, 0, 0, 640, 480, 0, 0, 640, 480}, {7, 0, 0, 320, 240, 500, 500, 320, 240}}, 10, 10, 0, 10, 10},
};

class WindowMappingTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedScale[0] = Room_PortScaleX, savedScale[1] = Room_PortScaleY;
        Fresh();
    }
    void TearDown() override {
        Clean();
        KeepAspectRatio = false;
        Room_PortScaleX = savedScale[0], Room_PortScaleY = savedScale[1];
    }
    // A new room with views on, no cameras and no recorded views.
    void Fresh() {
        Clean();
        room = new CRoom();
        room->m_viewsEnabled = true;
        Run_Room = room;
        Room_PortScaleX = Room_PortScaleY = 1;
    }
    void Clean() {
        GR_View_OverrideMappingSizes(nullptr);
        GR_View_ResetAll();
        g_CameraManager.Clear();
        Run_Room = nullptr;
        delete room;
        room = nullptr;
    }
    void SetSizes(float appW, float appH, float windowW, float windowH, bool inUse) {
        const ViewMappingSizes sizes = {appW, appH, inUse, windowW, windowH, windowW, windowH};
        GR_View_OverrideMappingSizes(&sizes);
    }
    // Views 0.. as given, visible and recorded as the drawing pass records them.
    void AddViews(const std::vector<ViewSetup>& views) {
        for (size_t i = 0; i < views.size(); ++i) {
            const ViewSetup& v = views[i];
            CCamera* camera = g_CameraManager.CreateCamera();
            camera->SetViewX(v.camX);
            camera->SetViewY(v.camY);
            camera->SetViewWidth(v.camW);
            camera->SetViewHeight(v.camH);
            camera->RebuildFromView();
            RoomView& view = room->m_views[i];
            view.visible = true;
            view.surfaceId = v.surfaceId;
            view.cameraId = camera->GetId();
            GR_View_RecordDrawn(static_cast<int32_t>(i), v.surfaceId, camera->GetId(), v.portX, v.portY, v.portW,
                                v.portH, v.camX, v.camY, v.camW, v.camH, 0);
        }
    }

    CRoom* room = nullptr;
    float savedScale[2] = {1, 1};
};

TEST_F(WindowMappingTest, WindowToRoomTable) {
    for (const MappingCase& c : kMappingCases) {
        SCOPED_TRACE(c.name);
        Fresh();
        SetSizes(c.app, c.app * 0.75f, c.app, c.app * 0.75f, true);
        Room_PortScaleX = Room_PortScaleY = c.portScale;
        AddViews(c.views);
        EXPECT_EQ(GR_View_FindAtWindowPoint(c.wx, c.wy), c.expectView);
        int32_t rx = -99, ry = -99;
        GR_Window_ToRoom(c.wx, c.wy, &rx, &ry);
        EXPECT_EQ(rx, c.expectX);
        EXPECT_EQ(ry, c.expectY);
    }
}

TEST_F(WindowMappingTest, LetterboxRectangleTable) {
    struct Case {
        const char* name;
        bool keepAspect;
        float windowW, windowH;
        AppSurfaceRect expect;
    } cases[] = {
        {"wider window: bars left and right", true, 1000, 600, {100, 0, 900, 600}},
        {"taller window: bars above and below", true, 800, 800, {0, 100, 800, 700}},
        {"option off, wide", false, 1000, 600, {0, 0, 1000, 600}},
        {"option off, tall", false, 800, 800, {0, 0, 800, 800}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeepAspectRatio = c.keepAspect;
        SetSizes(640, 480, c.windowW, c.windowH, true);
        const AppSurfaceRect r = GR_GetAppSurfaceDrawRect();
        EXPECT_FLOAT_EQ(r.x1, c.expect.x1);
        EXPECT_FLOAT_EQ(r.y1, c.expect.y1);
        EXPECT_FLOAT_EQ(r.x2, c.expect.x2);
        EXPECT_FLOAT_EQ(r.y2, c.expect.y2);
    }
}

// A 640 x 480 surface letterboxed in a 1000 x 600 window: the bars are
// taken off before the window is scaled to the surface.
TEST_F(WindowMappingTest, LetterboxOffsetIsTakenOffFirst) {
    KeepAspectRatio = true;
    SetSizes(640, 480, 1000, 600, true);
    AddViews({{-1, 0, 0, 640, 480, 0, 0, 640, 480}});
    int32_t rx = 0, ry = 0;
    // x: (500 - 100) * 640 / 800 = 320; y: 300 * 480 / 600 = 240.
    GR_Window_ToRoom(500, 300, &rx, &ry);
    EXPECT_EQ(rx, 320);
    EXPECT_EQ(ry, 240);
}

TEST_F(WindowMappingTest, WithoutViewsTheRoomIsStretchedOverTheWindow) {
    SetSizes(640, 480, 640, 480, false);
    room->m_width = 1280;
    room->m_height = 960;
    int32_t rx = 0, ry = 0;
    GR_Window_ToRoom(100, 50, &rx, &ry);
    EXPECT_EQ(rx, 200);
    EXPECT_EQ(ry, 100);
    Run_Room = nullptr;
    GR_Window_ToRoom(100, 50, &rx, &ry);
    EXPECT_EQ(rx, 100);
    EXPECT_EQ(ry, 50);
    Run_Room = room;
}

TEST_F(WindowMappingTest, ViewsWithNothingToMapThroughWriteNothing) {
    SetSizes(640, 480, 640, 480, false);
    AddViews({{-1, 0, 0, 640, 480, 0, 0, 640, 480}});
    GR_View_RecordDrawn(2, -1, -1, 0, 0, 0, 100, 0, 0, 100, 100, 0);
    for (int32_t n : {-1, 1, 2, 32}) {
        SCOPED_TRACE(n);
        int32_t rx = -7, ry = -7;
        EXPECT_FALSE(GR_Window_ToRoomThroughView(n, 10, 10, &rx, &ry));
        EXPECT_EQ(rx, -7);
        EXPECT_EQ(ry, -7);
    }
    // A record whose camera is gone gives the position inside its port.
    GR_View_RecordDrawn(3, -1, 12345, 100, 100, 200, 200, 0, 0, 200, 200, 0);
    int32_t rx = 0, ry = 0;
    EXPECT_TRUE(GR_Window_ToRoomThroughView(3, 150, 130, &rx, &ry));
    EXPECT_EQ(rx, 50);
    EXPECT_EQ(ry, 30);
}

// What input reads for the mouse: mouse_x/y and device_mouse_x/y through
// the views, window_view_mouse_get_x/y through one view, and outside a room
// the window position itself. View 0 shows (100, 50) in the left half of a
// letterboxed window, view 1 shows (1000, 1000) zoomed in the right half.
TEST_F(WindowMappingTest, MousePositionsMapThroughTheViews) {
    KeepAspectRatio = true;
    SetSizes(640, 480, 1000, 600, true);
    AddViews({{-1, 0, 0, 320, 480, 100, 50, 320, 480}, {-1, 320, 0, 320, 480, 1000, 1000, 160, 240}});
    struct Case {
        const char* name;
        bool inRoom;
        int32_t wx, wy;
        float roomX, roomY;
        int32_t view1X;  // window_view_mouse_get_x(1)
    } cases[] = {
        // (300 - 100) * 640 / 800 = 160 in port units.
        {"left port", true, 300, 100, 260, 130, 920},
        // 420 port units: 100 inside view 1's port, at half scale.
        {"right port", true, 625, 100, 1050, 1040, 1050},
        // The bar left of the picture maps through the lowest view.
        {"letterbox bar", true, 50, 0, 60, 50, 820},
        {"no room", false, 300, 100, 300, 100, 920},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run_Room = c.inRoom ? room : nullptr;
        g_InputState.rawMouseX[0] = g_InputState.rawMouseX[3] = c.wx;
        g_InputState.rawMouseY[0] = g_InputState.rawMouseY[3] = c.wy;
        EXPECT_EQ(Input_DeviceRoomX(0), c.roomX);
        EXPECT_EQ(Input_DeviceRoomY(0), c.roomY);
        EXPECT_EQ(Input_DeviceRoomX(3), c.roomX);
        EXPECT_EQ(Input_DeviceRoomY(3), c.roomY);
        EXPECT_EQ(GR_Device_GetRoomMouseX(0), static_cast<int32_t>(c.roomX));
        EXPECT_EQ(GR_View_GetMouseX(1), c.view1X);
    }
    Run_Room = room;
    g_InputState.rawMouseX[0] = g_InputState.rawMouseY[0] = 0;
    g_InputState.rawMouseX[3] = g_InputState.rawMouseY[3] = 0;
}

TEST_F(WindowMappingTest, RecordCountFollowsRecordAndHide) {
    GR_View_RecordDrawn(0, -1, -1, 0, 0, 1, 1, 0, 0, 1, 1, 0);
    GR_View_RecordDrawn(0, -1, -1, 0, 0, 1, 1, 0, 0, 1, 1, 0);
    GR_View_RecordDrawn(5, -1, -1, 0, 0, 1, 1, 0, 0, 1, 1, 0);
    GR_View_RecordDrawn(40, -1, -1, 0, 0, 1, 1, 0, 0, 1, 1, 0);
    EXPECT_EQ(DrawnViewCount, 2);
    GR_View_Hide(0);
    GR_View_Hide(0);
    GR_View_Hide(-3);
    EXPECT_EQ(DrawnViewCount, 1);
}

TEST_F(WindowMappingTest, RoomToWindowInvertsTheMapping) {
    SetSizes(640, 480, 640, 480, false);
    // Sizes in powers of two keep the float arithmetic exact.
    AddViews({{-1, 0, 0, 512, 512, 64, 32, 256, 256}});
    struct Case {
        float x, y;
        int32_t px, py;
    } cases[] = {{64, 32, 0, 0}, {320, 288, 512, 512}, {128, 224, 128, 384}};
    for (const Case& c : cases) {
        int32_t px = 0, py = 0;
        GR_Room_ToWindowThroughView(0, c.x, c.y, &px, &py);
        EXPECT_EQ(px, c.px) << c.x;
        EXPECT_EQ(py, c.py) << c.y;
    }
    // Without a view to go through the room position is only rounded, ties to even.
    int32_t px = 0, py = 0;
    GR_Room_ToWindowThroughView(4, 2.5f, 3.5f, &px, &py);
    EXPECT_EQ(px, 2);
    EXPECT_EQ(py, 4);
}

}  // namespace
