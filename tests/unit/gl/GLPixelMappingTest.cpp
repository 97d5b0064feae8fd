// Room positions read back as pixels and window positions mapped to the room
// with the live sizes: draw_getpixel goes through the camera and port of the
// view being drawn, and an application surface narrower than the window is
// letterboxed, so the bars are taken off before the window maps to the room.
#include <vector>

#include "Files/Code/Builtin.h"
#include "Files/Graphics/Camera.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/View.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/unit/gl/GLTestContext.h"
#include "tests/unit/values/ValuesTestSupport.h"

using gltest::kHeight;
using gltest::kWidth;

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kRed = 0xFF0000FFu;

class GLPixelMappingTest : public gltest::GLTest {
protected:
    void SetUp() override {
        Builtin_FreeTable();
        Colour_RegisterBuiltins();
        gltest::ShowWholeWindow();
        GR_SetDrawAlpha(1);
        GR_View_ResetAll();
    }
    void TearDown() override {
        GR_View_ResetAll();
        Graphics_ViewCurrent = 0;
        KeepAspectRatio = false;
        if (Graphics_ApplicationSurface >= 0) GR_Surface_Free(Graphics_ApplicationSurface, true);
        Graphics_ApplicationSurface = SURFACE_NO_APPLICATION;
        g_ApplicationSurface = ApplicationSurfaceState{};
        for (int32_t id : cameras) g_CameraManager.DestroyCamera(id);
        Builtin_FreeTable();
        GR_SetDrawColour(0xFFFFFF);
        GR_SetView2D(0, 0, kWidth, kHeight, 0);
        gltest::GLTest::TearDown();
    }
    // Records view n as drawn through a new camera showing the room rectangle.
    void RecordView(int32_t n, float portX, float portY, float portW, float portH, float x, float y, float w, float h) {
        CCamera* camera = g_CameraManager.CreateCamera();
        camera->SetViewX(x);
        camera->SetViewY(y);
        camera->SetViewWidth(w);
        camera->SetViewHeight(h);
        camera->RebuildFromView();
        cameras.push_back(camera->GetId());
        GR_View_RecordDrawn(n, -1, camera->GetId(), portX, portY, portW, portH, x, y, w, h, 0);
    }
    double Call(const char* name, double x, double y) {
        RValue args[2];
        RValue_InitReal(&args[0], x);
        RValue_InitReal(&args[1], y);
        return CallBuiltinNamed(name, 2, args).real;
    }
    std::vector<int32_t> cameras;
};

// A red block over window pixels (16..23, 8..15); view 0 shows the room
// rectangle (100, 50, 64, 48) in the port (8, 4, 32, 24), at half size.
TEST_F(GLPixelMappingTest, GetPixelMapsThroughTheViewBeingDrawn) {
    GR_Draw_Clear(kBlack);
    GR_SetDrawColour(kRed);
    GR_Draw_Rectangle(false, 16, 8, 23, 15);
    RecordView(0, 8, 4, 32, 24, 100, 50, 64, 48);
    struct Case {
        int32_t view;
        float x, y;
        uint32_t colour;
    } cases[] = {
        {0, 120, 60, kRed},    // pixel (18, 9)
        {0, 130, 70, kRed},    // (23, 14), the block's far corner
        {0, 128.9f, 60, kRed}, // (22.45, 9) truncated
        {0, 100, 50, kBlack},  // the port's corner (8, 4)
        {0, 146, 72, kBlack},  // (31, 16), past the block
        // A view not drawn this frame maps nothing: the position is only rounded.
        {1, 20, 10, kRed},
        {1, 40, 30, kBlack},
        {1, 23.5f, 15.5f, kBlack},  // ties go to even: (24, 16), just past the block
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "view " << c.view << " at " << c.x << "," << c.y);
        Graphics_ViewCurrent = c.view;
        EXPECT_EQ(Call("draw_getpixel_ext", c.x, c.y), static_cast<double>(c.colour));
        EXPECT_EQ(Call("draw_getpixel", c.x, c.y), static_cast<double>(c.colour & 0xFFFFFFu));
    }
}

// The application surface is 32 x 48 in the 64 x 48 window: with the aspect
// kept it is shown in (16, 0, 48, 48) and window x 16 is its column 0.
TEST_F(GLPixelMappingTest, LiveSizesLetterboxTheApplicationSurface) {
    struct Case {
        const char* name;
        bool enabled, keepAspect;
        AppSurfaceRect rect;
        float appWidth;
        int32_t roomXAt40;  // window (40, 10) through view 0
    } cases[] = {
        {"letterboxed", true, true, {16, 0, 48, 48}, 32, 24},
        {"stretched over the window", true, false, {0, 0, 64, 48}, 32, 20},
        // Without an application surface the views fill the window.
        {"no application surface", false, true, {0, 0, 64, 48}, 64, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_ApplicationSurface = ApplicationSurfaceState{};
        g_ApplicationSurface.width = 32;
        g_ApplicationSurface.height = 48;
        g_ApplicationSurface.enabled = c.enabled;
        GR_ApplicationSurface_BeginFrame(kWidth, kHeight);
        KeepAspectRatio = c.keepAspect;
        const ViewMappingSizes sizes = GR_View_MappingSizes();
        EXPECT_EQ(sizes.appSurfaceInUse, c.enabled);
        EXPECT_EQ(sizes.appWidth, c.appWidth);
        EXPECT_EQ(sizes.clientWidth, static_cast<float>(kWidth));
        const AppSurfaceRect r = GR_GetAppSurfaceDrawRect();
        EXPECT_EQ(r.x1, c.rect.x1);
        EXPECT_EQ(r.y1, c.rect.y1);
        EXPECT_EQ(r.x2, c.rect.x2);
        EXPECT_EQ(r.y2, c.rect.y2);
        // One view whose port and camera are the application surface's size.
        GR_View_ResetAll();
        RecordView(0, 0, 0, c.appWidth, 48, 0, 0, c.appWidth, 48);
        int32_t rx = -1, ry = -1;
        ASSERT_TRUE(GR_Window_ToRoomThroughView(0, 40, 10, &rx, &ry));
        EXPECT_EQ(rx, c.roomXAt40);
        EXPECT_EQ(ry, 10);
    }
}

}  // namespace
