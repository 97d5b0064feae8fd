// The arithmetic of the room drawing pass that needs no window: where the
// application surface lands in the window, and the GUI view that puts GUI
// coordinates on the surface's rectangle.
#include <gtest/gtest.h>

#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/View.h"
#include "Files/Room/RoomDraw.h"

TEST(RoomDraw, ApplicationSurfaceLandsLetterboxedOrStretched) {
    const struct {
        float sw, sh, w, h;
        bool keepAspect;
        DrawArea expected;
    } cases[] = {
        // A wider window: bars left and right.
        {640, 480, 1000, 600, true, {100, 0, 900, 600}},
        // A taller window: bars above and below.
        {640, 480, 800, 800, true, {0, 100, 800, 700}},
        // The same aspect ratio, larger: no bars.
        {320, 240, 640, 480, true, {0, 0, 640, 480}},
        // A square surface in a 32 x 16 window.
        {16, 16, 32, 16, true, {8, 0, 24, 16}},
        // Without keeping the aspect ratio the surface covers the window.
        {640, 480, 1000, 600, false, {0, 0, 1000, 600}},
        {16, 16, 32, 16, false, {0, 0, 32, 16}},
    };
    for (const auto& c : cases) {
        const DrawArea r = Room_LetterboxRect(c.sw, c.sh, c.w, c.h, c.keepAspect);
        EXPECT_FLOAT_EQ(r.left, c.expected.left) << c.sw << "x" << c.sh << " in " << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(r.top, c.expected.top) << c.sw << "x" << c.sh << " in " << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(r.right, c.expected.right) << c.sw << "x" << c.sh << " in " << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(r.bottom, c.expected.bottom) << c.sw << "x" << c.sh << " in " << c.w << "x" << c.h;
    }
}

namespace {

// A window point through the GUI inverse matrix.
void ToGUI(const GUIView& g, float x, float y, float* gx, float* gy) {
    *gx = g.inverse[0] * x + g.inverse[4] * y + g.inverse[12];
    *gy = g.inverse[1] * x + g.inverse[5] * y + g.inverse[13];
}

// A GUI point through the view matrix and a W x H orthographic projection
// with y down, as window pixels.
void ToWindow(const GUIView& g, float w, float h, float gx, float gy, float* x, float* y) {
    const float vx = g.view[0] * gx + g.view[4] * gy + g.view[12];
    const float vy = g.view[1] * gx + g.view[5] * gy + g.view[13];
    *x = (vx * 2 / w + 1) * w / 2;
    *y = (1 - vy * 2 / -h) * h / 2;
}

}  // namespace

TEST(RoomDraw, GUICoordinatesCoverTheApplicationSurfaceRectangle) {
    const struct {
        float appW, appH, windowW, windowH;
        bool keepAspect;
        int32_t guiW, guiH;
        float scaleX, scaleY;
        // Window corners of the GUI area.
        float left, top, right, bottom;
    } cases[] = {
        // Automatic GUI size: the application surface's, scaled to the window.
        {640, 360, 1280, 720, true, -1, -1, 2, 2, 0, 0, 1280, 720},
        // Letterboxed: the GUI follows the surface into its rectangle.
        {640, 480, 1000, 600, true, -1, -1, 1.25f, 1.25f, 100, 0, 900, 600},
        {16, 16, 32, 16, true, -1, -1, 1, 1, 8, 0, 24, 16},
        // Stretched: so is the GUI.
        {16, 16, 32, 16, false, -1, -1, 2, 1, 0, 0, 32, 16},
        // A GUI size of its own.
        {640, 360, 1280, 720, true, 320, 180, 4, 4, 0, 0, 1280, 720},
    };
    const int32_t savedSurface = Graphics_ApplicationSurface;
    const ApplicationSurfaceState savedState = g_ApplicationSurface;
    const bool savedKeep = KeepAspectRatio;
    for (const auto& c : cases) {
        const ViewMappingSizes sizes = {c.appW, c.appH, true, c.windowW, c.windowH, c.windowW, c.windowH};
        GR_View_OverrideMappingSizes(&sizes);
        KeepAspectRatio = c.keepAspect;
        Graphics_ApplicationSurface = 0;
        g_ApplicationSurface.width = static_cast<int32_t>(c.appW);
        g_ApplicationSurface.height = static_cast<int32_t>(c.appH);
        Room_GUIWidth = c.guiW;
        Room_GUIHeight = c.guiH;
        const GUIView g = GUI_BuildViewMatrix(static_cast<int32_t>(c.windowW), static_cast<int32_t>(c.windowH));
        const std::string at = std::to_string(c.appW) + " in " + std::to_string(c.windowW);
        EXPECT_FLOAT_EQ(g.scaleX, c.scaleX) << at;
        EXPECT_FLOAT_EQ(g.scaleY, c.scaleY) << at;
        const float gw = c.guiW >= 0 ? static_cast<float>(c.guiW) : c.appW;
        const float gh = c.guiH >= 0 ? static_cast<float>(c.guiH) : c.appH;
        float x = 0, y = 0;
        ToWindow(g, c.windowW, c.windowH, 0, 0, &x, &y);
        EXPECT_FLOAT_EQ(x, c.left) << at;
        EXPECT_FLOAT_EQ(y, c.top) << at;
        ToWindow(g, c.windowW, c.windowH, gw, gh, &x, &y);
        EXPECT_FLOAT_EQ(x, c.right) << at;
        EXPECT_FLOAT_EQ(y, c.bottom) << at;
        // The inverse takes the window corners back to the GUI corners.
        ToGUI(g, c.left, c.top, &x, &y);
        EXPECT_NEAR(x, 0, 1e-3) << at;
        EXPECT_NEAR(y, 0, 1e-3) << at;
        ToGUI(g, c.right, c.bottom, &x, &y);
        EXPECT_NEAR(x, gw, 1e-3) << at;
        EXPECT_NEAR(y, gh, 1e-3) << at;
    }
    GR_View_OverrideMappingSizes(nullptr);
    Room_GUIWidth = Room_GUIHeight = -1;
    KeepAspectRatio = savedKeep;
    Graphics_ApplicationSurface = savedSurface;
    g_ApplicationSurface = savedState;
}

TEST(RoomDraw, MaximisedGUIFollowsTheWindowAtItsScaleFromItsOffset) {
    const struct {
        float scaleX, scaleY, offsetX, offsetY;
        // Window position of the GUI origin, and of the GUI point (100, 50).
        float originX, originY, pointX, pointY;
    } cases[] = {
        // No offset: the GUI starts at the window's corner.
        {1, 1, ROOM_GUI_NO_OFFSET, ROOM_GUI_NO_OFFSET, 0, 0, 100, 50},
        {2, 2, ROOM_GUI_NO_OFFSET, ROOM_GUI_NO_OFFSET, 0, 0, 200, 100},
        // An offset moves the GUI origin to that window position.
        {1, 1, 100, 50, 100, 50, 200, 100},
        {0.5f, 2, 10, 20, 10, 20, 60, 120},
    };
    const int32_t savedSurface = Graphics_ApplicationSurface;
    for (const auto& c : cases) {
        Room_GUIMaximised = true;
        Room_GUIScaleX = c.scaleX;
        Room_GUIScaleY = c.scaleY;
        Room_GUIOffsetX = c.offsetX;
        Room_GUIOffsetY = c.offsetY;
        // Neither the GUI size nor the application surface counts.
        Room_GUIWidth = 320;
        Graphics_ApplicationSurface = 0;
        const GUIView g = GUI_BuildViewMatrix(1280, 720);
        const std::string at = std::to_string(c.scaleX) + "," + std::to_string(c.offsetX);
        EXPECT_FLOAT_EQ(g.scaleX, c.scaleX) << at;
        EXPECT_FLOAT_EQ(g.scaleY, c.scaleY) << at;
        float x = 0, y = 0;
        ToWindow(g, 1280, 720, 0, 0, &x, &y);
        EXPECT_NEAR(x, c.originX, 1e-3) << at;
        EXPECT_NEAR(y, c.originY, 1e-3) << at;
        ToWindow(g, 1280, 720, 100, 50, &x, &y);
        EXPECT_NEAR(x, c.pointX, 1e-3) << at;
        EXPECT_NEAR(y, c.pointY, 1e-3) << at;
        ToGUI(g, c.pointX, c.pointY, &x, &y);
        EXPECT_NEAR(x, 100, 1e-3) << at;
        EXPECT_NEAR(y, 50, 1e-3) << at;
    }
    Room_ResetGUISettings();
    Graphics_ApplicationSurface = savedSurface;
}
