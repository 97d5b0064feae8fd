// The camera table (ids, growth, lookups after destruction), the cameras of
// room views across room start and end, and the cache of 2D transforms that
// makes a camera show a rectangle.
#include <gtest/gtest.h>

#include "Files/Code/VM_Compare.h"
#include "Files/Graphics/Camera.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"

namespace {

TEST(CameraManager, IdsAreSlotsAndTheLowestFreeSlotIsReused) {
    CCameraManager manager;
    EXPECT_EQ(manager.Capacity(), 1);
    const int32_t a = manager.CreateCamera()->GetId();
    const int32_t b = manager.CreateCamera()->GetId();
    const int32_t c = manager.CreateCamera()->GetId();
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 2);
    EXPECT_EQ(manager.Capacity(), 4);
    manager.DestroyCamera(b);
    EXPECT_EQ(manager.GetCamera(b), nullptr);
    EXPECT_EQ(manager.GetCamera(-1), nullptr);
    EXPECT_EQ(manager.CreateCamera()->GetId(), 1);
    EXPECT_EQ(manager.GetCamera(c)->GetId(), c);
    manager.Clear();
}

TEST(CameraManager, AddAtIdGrowsByDoublingOrPastTheId) {
    CCameraManager manager;
    manager.CreateCamera();
    manager.CreateCamera();
    ASSERT_EQ(manager.Capacity(), 2);
    manager.AddCameraAtId(new CCamera(), 3);
    EXPECT_EQ(manager.Capacity(), 4);
    manager.AddCameraAtId(new CCamera(), 40);
    EXPECT_EQ(manager.Capacity(), 56);
    EXPECT_EQ(manager.GetCamera(40)->GetId(), 40);
    // A camera already under the id is replaced.
    CCamera* replacement = new CCamera();
    manager.AddCameraAtId(replacement, 3);
    EXPECT_EQ(manager.GetCamera(3), replacement);
    manager.Clear();
}

TEST(CameraManager, DestroyingTheActiveOrFallbackCameraForgetsIt) {
    CCameraManager manager;
    CCamera* fallback = manager.GetDefaultCamera();
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(manager.GetDefaultCamera(), fallback);
    EXPECT_EQ(manager.SetActiveCamera(fallback->GetId()), fallback);
    manager.DestroyCamera(fallback->GetId());
    EXPECT_EQ(manager.GetActiveCamera(), nullptr);
    EXPECT_NE(manager.GetDefaultCamera(), nullptr);
    EXPECT_EQ(manager.SetActiveCamera(99), nullptr);
    manager.Clear();
}

// Views of a definition get cameras; a live room gets clones; the room's end
// destroys the clones unless the room is persistent.
TEST(CameraManager, RoomViewCamerasLiveAsLongAsTheirRoom) {
    g_CameraManager.Clear();
    RoomView record;
    record.viewX = 10, record.viewY = 20, record.viewW = 320, record.viewH = 240;
    record.borderH = 64, record.borderV = 48, record.speedH = 3, record.speedV = -1, record.objectFollowed = 5;
    CCamera* definitionCamera = g_CameraManager.CreateFromRoomView(record);
    ASSERT_NE(definitionCamera, nullptr);
    EXPECT_FLOAT_EQ(definitionCamera->GetBorderX(), 64);
    EXPECT_FLOAT_EQ(definitionCamera->GetSpeedX(), 3);
    EXPECT_EQ(definitionCamera->GetTarget(), 5);
    EXPECT_FLOAT_EQ(definitionCamera->GetViewMat().m[12], -170);

    for (bool persistent : {false, true}) {
        SCOPED_TRACE(persistent ? "persistent" : "plain");
        CRoom room;
        room.m_persistent = persistent;
        Run_Room = &room;
        CCamera* clone = g_CameraManager.CloneCamera(definitionCamera->GetId());
        ASSERT_NE(clone, nullptr);
        const int32_t cloneId = clone->GetId();
        EXPECT_NE(cloneId, definitionCamera->GetId());
        EXPECT_FLOAT_EQ(clone->GetViewY(), 20);
        EXPECT_FLOAT_EQ(clone->GetBorderY(), 48);
        EXPECT_FALSE(clone->IsDirty());
        room.m_views[0].cameraId = cloneId;
        g_CameraManager.RoomStart();
        EXPECT_NE(g_CameraManager.ScriptInstance(), nullptr);
        EXPECT_EQ(g_CameraManager.GetCamera(cloneId), clone);
        clone->m_kept = room.m_persistent;
        g_CameraManager.RoomEnd();
        EXPECT_EQ(g_CameraManager.ScriptInstance(), nullptr);
        EXPECT_EQ(g_CameraManager.GetCamera(cloneId) != nullptr, persistent);
        EXPECT_NE(g_CameraManager.GetCamera(definitionCamera->GetId()), nullptr);
        Run_Room = nullptr;
    }
    g_CameraManager.Clear();
}

// A destroyed camera must not be found through the room-view slots even
// when no room is current to refresh them.
TEST(CameraManager, DestroyedRoomViewCameraIsNotFoundWithoutARoom) {
    g_CameraManager.Clear();
    CRoom room;
    Run_Room = &room;
    CCamera* camera = g_CameraManager.CreateCamera();
    const int32_t id = camera->GetId();
    room.m_views[2].cameraId = id;
    g_CameraManager.RefreshRoomCameras();
    Run_Room = nullptr;
    g_CameraManager.DestroyCamera(id);
    EXPECT_EQ(g_CameraManager.GetCamera(id), nullptr);
    g_CameraManager.Clear();
}

class CameraCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        CameraCache_Reset();
        savedEpsilon = g_MathEpsilon;
    }
    void TearDown() override {
        g_MathEpsilon = savedEpsilon;
        CameraCache_Reset();
    }
    // Where the camera's view starts after being asked for (x, y): the
    // cached rectangle when an entry matched, else exactly x.
    static float ShownX(float x, float y) {
        CCamera camera;
        Camera_SetView2D(&camera, x, y, 320, 240, 0);
        return camera.GetViewX();
    }
    double savedEpsilon = 0;
};

TEST_F(CameraCacheTest, NearlyEqualRectanglesMatchWithinTheEpsilon) {
    EXPECT_FLOAT_EQ(ShownX(100, 0), 100);
    EXPECT_FLOAT_EQ(ShownX(100.000005f, 0), 100);
    EXPECT_FLOAT_EQ(ShownX(100.05f, 0), 100.05f);
    g_MathEpsilon = 0.1;
    EXPECT_FLOAT_EQ(ShownX(200, 0), 200);
    EXPECT_FLOAT_EQ(ShownX(200.05f, 0), 200);
}

TEST_F(CameraCacheTest, SeventeenthRectangleReplacesTheOldestLowestEntry) {
    CameraCache_FrameCount = 10;
    for (int i = 0; i < 16; ++i) ShownX(static_cast<float>(i * 1000), 0);
    CameraCache_FrameCount = 11;
    ShownX(1000, 0);  // entry 1 is refreshed to this frame
    ShownX(99000, 0); // replaces entry 0, the lowest of the oldest
    EXPECT_FLOAT_EQ(ShownX(0.05f, 0), 0.05f);
    EXPECT_FLOAT_EQ(ShownX(2000.000005f, 0), 2000);
    EXPECT_FLOAT_EQ(ShownX(99000.000005f, 0), 99000);
}

TEST_F(CameraCacheTest, CachedTransformsEqualBuiltOnes) {
    CCamera first, second;
    Camera_SetView2D(&first, 30, 40, 320, 240, 0);
    Camera_SetView2D(&second, 30, 40, 320, 240, 0);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(first.GetViewMat().m[i], second.GetViewMat().m[i]);
        EXPECT_EQ(first.GetInvViewProjMat().m[i], second.GetInvViewProjMat().m[i]);
    }
    Camera_SetView2D(nullptr, 0, 0, 1, 1, 0);
}

// A perspective camera keeps its kind: the eye stands back by the width.
TEST_F(CameraCacheTest, PerspectiveCameraIsFramedFromTheWidth) {
    CCamera camera;
    camera.SetViewWidth(640);
    camera.SetViewHeight(480);
    camera.BuildPerspective(0, 0);
    Camera_SetView2D(&camera, 0, 0, 640, 480, 0);
    const Matrix44 inv = camera.GetInvViewMat();
    EXPECT_NEAR(inv.m[12], 320, 1e-3);
    EXPECT_NEAR(inv.m[13], 240, 1e-3);
    EXPECT_NEAR(inv.m[14], -640, 1e-3);
    EXPECT_NEAR(inv.m[5], 1, 1e-6);
    EXPECT_FALSE(camera.IsOrthographic());
}

}  // namespace
