// The surface stack and cameras: a set shows the surface through the default
// camera, and the matching reset puts back the camera that was active before
// (its matrices, or the rectangle it showed when it was destroyed meanwhile),
// so what is drawn after the reset lands where that camera puts it.
#include "Files/Graphics/Camera.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Surface.h"
#include "tests/unit/gl/GLTestContext.h"

using gltest::kHeight;
using gltest::kWidth;

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kRed = 0xFF0000FFu;

class GLSurfaceCameraTest : public gltest::GLTest {
protected:
    void SetUp() override {
        gltest::ShowWholeWindow();
        GR_SetDrawAlpha(1);
        surface = GR_Surface_Create(16, 8, -1, SURFACE_FORMAT_RGBA8);
    }
    void TearDown() override {
        while (GR_Surface_StackDepth() > 0) GR_Surface_ResetTarget();
        GR_Surface_Free(surface, true);
        if (camera != nullptr) g_CameraManager.DestroyCamera(camera->GetId());
        g_CameraManager.SetActiveCamera(-1);
        GR_SetView2D(0, 0, kWidth, kHeight, 0);
        GR_SetDrawColour(0xFFFFFF);
        gltest::GLTest::TearDown();
    }
    // A camera showing the window-sized room rectangle at (100, 50), active.
    void ApplyCamera() {
        camera = g_CameraManager.CreateCamera();
        camera->SetViewX(100);
        camera->SetViewY(50);
        camera->SetViewWidth(kWidth);
        camera->SetViewHeight(kHeight);
        camera->SetDirty(true);
        g_CameraManager.SetActiveCamera(camera->GetId());
        camera->Apply();
    }
    // Where a one-pixel rectangle drawn at the room point lands in the window.
    bool DrawsAt(float roomX, float roomY, int windowX, int windowY) {
        GR_Draw_Clear(kBlack);
        GR_SetDrawColour(kRed);
        GR_Draw_Rectangle(false, roomX, roomY, roomX, roomY);
        return gltest::BackBufferPixel(windowX, windowY) == kRed;
    }
    int surface = -1;
    CCamera* camera = nullptr;
};

TEST_F(GLSurfaceCameraTest, SetShowsTheSurfaceThroughTheDefaultCamera) {
    ApplyCamera();
    ASSERT_GE(surface, 0);
    ASSERT_TRUE(GR_Surface_SetTarget(0, surface, -1));
    const CCamera* active = g_CameraManager.GetActiveCamera();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active, Room_GetDefaultCamera());
    EXPECT_EQ(active->GetViewWidth(), 16.0f);
    EXPECT_EQ(active->GetViewHeight(), 8.0f);
    EXPECT_EQ(g_GRDisplay.viewX, 0.0f);
    EXPECT_EQ(g_GRDisplay.viewW, 16.0f);
}

// What the reset brings back, by what was active before the set and what
// became of it meanwhile.
TEST_F(GLSurfaceCameraTest, ResetRestoresWhatWasActiveBeforeTheSet) {
    enum Before { NoCamera, Kept, Destroyed, Moved };
    struct Case {
        const char* name;
        Before before;
        bool cameraActiveAfter;  // the test's camera (else none or the default)
        bool defaultActiveAfter;
        float roomX, roomY;  // drawn after the reset, lands at window (1, 2)
    } cases[] = {
        {"no camera", NoCamera, false, false, 1, 2},
        {"camera kept", Kept, true, false, 101, 52},
        // The default camera takes over the rectangle the destroyed one showed.
        {"camera destroyed", Destroyed, false, true, 101, 52},
        // A camera moved while the surface was set is rebuilt at its apply.
        {"camera moved", Moved, true, false, 201, 52},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before != NoCamera) ApplyCamera();
        ASSERT_GE(surface, 0);
        ASSERT_TRUE(GR_Surface_SetTarget(0, surface, -1));
        GR_Draw_Clear(kBlack);
        if (c.before == Destroyed) {
            g_CameraManager.DestroyCamera(camera->GetId());
            camera = nullptr;
        }
        if (c.before == Moved) {
            camera->SetViewX(200);
            camera->SetDirty(true);
        }
        ASSERT_TRUE(GR_Surface_ResetTarget());
        const CCamera* active = g_CameraManager.GetActiveCamera();
        if (c.cameraActiveAfter) {
            EXPECT_EQ(active, camera);
        } else if (c.defaultActiveAfter) {
            ASSERT_NE(active, nullptr);
            EXPECT_EQ(active, Room_GetDefaultCamera());
            EXPECT_EQ(active->GetViewX(), 100.0f);
            EXPECT_EQ(active->GetViewY(), 50.0f);
        } else {
            EXPECT_EQ(active, nullptr);
        }
        EXPECT_EQ(g_GRDisplay.viewW, static_cast<float>(kWidth));
        EXPECT_TRUE(DrawsAt(c.roomX, c.roomY, 1, 2));
        if (camera != nullptr) g_CameraManager.DestroyCamera(camera->GetId());
        camera = nullptr;
        g_CameraManager.SetActiveCamera(-1);
        GR_SetView2D(0, 0, kWidth, kHeight, 0);
    }
}

}  // namespace
