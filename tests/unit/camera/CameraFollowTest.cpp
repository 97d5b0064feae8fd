// A camera's follow step and the matrices it builds: where the view goes
// for a target near its borders, past the room's edges, under a speed
// limit, and when the target cannot be followed.
#include <gtest/gtest.h>

#include "Files/Graphics/Camera.h"
#include "Files/Instance/CInstance.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"

namespace {

// Checks where a camera's Update moves its view and which matrices result. The fixture supplies a
// current room, a managed camera and, on request, a target instance that the camera finds by id.
// Each FollowCase describes one such step, and the table test resets every input before each row
// because the camera and room are shared between rows. The CameraMatrices tests need neither room
// nor manager: they build matrices on a local camera and compare entries or project corner points.
struct FollowCase {
    const char* name;
    int32_t roomW, roomH;
    float viewX, viewY, viewW, viewH;
    // Borders are the distance the target should keep from the view's edges. A speed of -1 means
    // no limit, 0 holds the view still, and a positive value is the most it moves in one step.
    float borderX, borderY, speedX, speedY;
    float targetX, targetY;
    // Added to the flags of the new instance; the flags used in the table keep the camera from
    // following it.
    uint32_t targetFlags;
    float expectX, expectY;
};

constexpr uint32_t kNone = 0;

// Right edge: with the view at 100, the inner limit is 100 + 320 - 32 = 388; a target at 400 is 12
// past it, so the view goes to 112. Left edge: 110 is below 100 + 32, so the view goes to 110 - 32
// = 78. Far edges: following would give 390 + 32 - 320 = 102, but the room allows only 400 - 320 =
// 80. For a view wider than the room the far edge wins over zero: 400 - 640 = -240.
const FollowCase kFollowCases[] = {
    {"border of half the size centres on the target (floored)", 2000, 2000, 0, 0, 320, 240, 160, 120, -1, -1, 1000.7f,
     500.2f, kNone, 840, 380},
    {"target inside the border leaves the view", 2000, 2000, 100, 100, 320, 240, 32, 32, -1, -1, 200, 200, kNone, 100,
     100},
    {"target near the right edge pushes the view", 2000, 2000, 100, 100, 320, 240, 32, 32, -1, -1, 400, 150, kNone, 112,
     100},
    {"target near the left and top edges pulls the view", 2000, 2000, 100, 100, 320, 240, 32, 32, -1, -1, 110, 120,
     kNone, 78, 88},
    {"the view stops at the room's top-left corner", 2000, 2000, 10, 10, 320, 240, 32, 32, -1, -1, 5, 5, kNone, 0, 0},
    {"the view stops at the room's far edges", 400, 300, 0, 0, 320, 240, 32, 32, -1, -1, 390, 290, kNone, 80, 60},
    {"a view wider than the room ends at a negative position", 400, 480, 0, 0, 640, 480, 32, 32, -1, -1, 200, 200,
     kNone, -240, 0},
    {"speed 4 moves right by exactly 4", 2000, 2000, 0, 0, 320, 240, 32, 32, 4, 4, 1000, 100, kNone, 4, 0},
    {"speed 4 moves left by exactly 4", 2000, 2000, 500, 500, 320, 240, 32, 32, 4, 4, 100, 100, kNone, 496, 496},
    {"speed 0 keeps the view where it is", 2000, 2000, 0, 0, 320, 240, 32, 32, 0, 0, 1000, 1000, kNone, 0, 0},
    {"a deactivated target is not followed", 2000, 2000, 0, 0, 320, 240, 32, 32, -1, -1, 1000, 1000,
     INSTFLAG_DEACTIVATED, 0, 0},
    {"a target marked for deletion is not followed", 2000, 2000, 0, 0, 320, 240, 32, 32, -1, -1, 1000, 1000,
     INSTFLAG_MARKED, 0, 0},
    {"a target whose destroy is pending is not followed", 2000, 2000, 0, 0, 320, 240, 32, 32, -1, -1, 1000, 1000,
     INSTFLAG_DESTROY_PENDING, 0, 0},
};

// The camera stores only this id, so the same value must be used for SetTarget and for the
// instance placed in the map.
constexpr int32_t kTargetId = 100001;

class CameraFollowTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_CameraManager.Clear();
        room = new CRoom();
        Run_Room = room;
        camera = g_CameraManager.CreateCamera();
        ASSERT_NE(camera, nullptr);
    }
    void TearDown() override {
        // The table test deletes its targets itself and sets the pointer to null, so nothing is
        // deleted twice here.
        if (target != nullptr) {
            // Taken out of the id map before it is deleted, or the map would keep a pointer to
            // freed memory.
            InstanceIdMap_Remove(target);
            delete target;
        }
        g_CameraManager.Clear();
        Run_Room = nullptr;
        delete room;
    }
    void PlaceTarget(float x, float y, uint32_t flags) {
        target = Instance_Create(kTargetId, -1, false, x, y);
        ASSERT_NE(target, nullptr);
        // Or-ed in, so flags that creation has set are kept.
        target->m_Instflags |= flags;
        // The camera looks its target up by id during Update, so the instance must be in the map
        // by then.
        InstanceIdMap_Insert(target);
    }
    void SetView(float x, float y, float w, float h) {
        camera->SetViewX(x);
        camera->SetViewY(y);
        camera->SetViewWidth(w);
        camera->SetViewHeight(h);
        // Takes the centre, not the corner: a 320 x 240 view at (100, 100) is built around (260,
        // 220). Building here keeps the matrices of one row from carrying over to the next.
        camera->BuildOrthographic(x + w / 2, y + h / 2);
    }

    CRoom* room = nullptr;
    CCamera* camera = nullptr;
    CInstance* target = nullptr;
};

TEST_F(CameraFollowTest, FollowStepTable) {
    for (const FollowCase& c : kFollowCases) {
        SCOPED_TRACE(c.name);
        room->m_width = c.roomW;
        room->m_height = c.roomH;
        SetView(c.viewX, c.viewY, c.viewW, c.viewH);
        camera->SetBorderX(c.borderX);
        camera->SetBorderY(c.borderY);
        camera->SetSpeedX(c.speedX);
        camera->SetSpeedY(c.speedY);
        camera->SetTarget(kTargetId);
        PlaceTarget(c.targetX, c.targetY, c.targetFlags);
        camera->Update();
        EXPECT_FLOAT_EQ(camera->GetViewX(), c.expectX);
        EXPECT_FLOAT_EQ(camera->GetViewY(), c.expectY);
        // The matrices follow the new position: the view centre is on the eye.
        EXPECT_FLOAT_EQ(camera->GetViewMat().m[12], -(c.expectX + c.viewW / 2));
        EXPECT_FLOAT_EQ(camera->GetViewMat().m[13], -(c.expectY + c.viewH / 2));
        // The next row inserts a new instance under the same id, so this one has to leave the map
        // first.
        InstanceIdMap_Remove(target);
        delete target;
        target = nullptr;
    }
}

TEST_F(CameraFollowTest, SpeedLimitTakesRepeatedEqualSteps) {
    room->m_width = room->m_height = 2000;
    SetView(0, 0, 320, 240);
    camera->SetBorderX(32);
    camera->SetBorderY(32);
    camera->SetSpeedX(4);
    camera->SetSpeedY(-1);
    camera->SetTarget(kTargetId);
    // Following without a limit would take x to 1000 + 32 - 320 = 712 at once; the limit gives 4,
    // 8 and 12 instead. The target's y of 100 lies inside the borders.
    PlaceTarget(1000, 100, kNone);
    for (int step = 1; step <= 3; ++step) {
        camera->Update();
        EXPECT_FLOAT_EQ(camera->GetViewX(), 4.0f * static_cast<float>(step));
    }
}

TEST_F(CameraFollowTest, UpdateScriptReplacesFollowingUntilSetBackToMinusOne) {
    room->m_width = room->m_height = 2000;
    SetView(0, 0, 320, 240);
    camera->SetBorderX(160);
    camera->SetBorderY(120);
    camera->SetSpeedX(-1);
    camera->SetSpeedY(-1);
    camera->SetTarget(kTargetId);
    PlaceTarget(1000, 1000, kNone);
    RValue script;
    RValue_InitReal(&script, 3);
    camera->SetUpdateScript(&script);
    camera->Update();
    // Without the script this step would have centred on the target, as the last check does with
    // 1000 - 160 = 840.
    EXPECT_FLOAT_EQ(camera->GetViewX(), 0);
    RValue_InitReal(&script, -1);
    camera->SetUpdateScript(&script);
    camera->Update();
    EXPECT_FLOAT_EQ(camera->GetViewX(), 840);
}

TEST_F(CameraFollowTest, NoTargetRebuildsADirtyView) {
    SetView(0, 0, 320, 240);
    // Changes x after the matrices were built, so they still describe x = 0 until Update rebuilds
    // them to -(50 + 160) = -210.
    camera->SetViewX(50);
    camera->SetDirty(true);
    camera->Update();
    EXPECT_FALSE(camera->IsDirty());
    EXPECT_FLOAT_EQ(camera->GetViewX(), 50);
    EXPECT_FLOAT_EQ(camera->GetViewMat().m[12], -210);
}

// The matrices of a 320 x 240 view at the origin: centred on (160, 120)
// seen from z -16000, orthographic 320 x 240 with depth 0..32000.
TEST(CameraMatrices, OrthographicViewIsCentredOnTheRectangle) {
    CCamera camera;
    camera.SetViewWidth(320);
    camera.SetViewHeight(240);
    camera.RebuildFromView();
    const Matrix44 view = camera.GetViewMat(), proj = camera.GetProjMat();
    const float expectView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -160, -120, 16000, 1};
    // The depth scale of 1 / 32000 puts the room plane in the middle: z 0 becomes 16000 in view
    // space and 0.5 after projection.
    const float expectProj[16] = {2.0f / 320, 0, 0, 0, 0, 2.0f / 240, 0, 0, 0, 0, 1.0f / 32000, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(view.m[i], expectView[i]) << "view " << i;
        EXPECT_FLOAT_EQ(proj.m[i], expectProj[i]) << "projection " << i;
    }
    EXPECT_TRUE(camera.IsAxisAligned2D());
    EXPECT_TRUE(camera.IsOrthographic());
    // The inverse view-projection carries clip-space corners to the rectangle's.
    const Matrix44 inv = camera.GetInvViewProjMat();
    // Transforms the corner (-1, -1) with z 0, so the z terms drop out. Half the width, 160, is
    // both scale and offset: -160 + 160 = 0, and for the corner (1, 1) below 160 + 160 = 320.
    EXPECT_NEAR(-inv.m[0] - inv.m[4] + inv.m[12], 0, 1e-3);
    EXPECT_NEAR(-inv.m[1] - inv.m[5] + inv.m[13], 0, 1e-3);
    EXPECT_NEAR(inv.m[0] + inv.m[4] + inv.m[12], 320, 1e-3);
    EXPECT_NEAR(inv.m[1] + inv.m[5] + inv.m[13], 240, 1e-3);
}

TEST(CameraMatrices, AxisAlignedFlagTable) {
    struct Case {
        const char* name;
        float angle;
        bool perspective;
        bool expect2D;
    } cases[] = {
        {"plain", 0, false, true},
        {"turned about z by 90 stays 2D", 90, false, true},
        {"turned about z by 33 stays 2D", 33, false, true},
        {"perspective", 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCamera camera;
        camera.SetViewWidth(640);
        camera.SetViewHeight(480);
        camera.SetAngle(c.angle);
        if (c.perspective)
            camera.BuildPerspective(320, 240);
        else
            camera.BuildOrthographic(320, 240);
        EXPECT_EQ(camera.IsAxisAligned2D(), c.expect2D);
        EXPECT_EQ(camera.IsOrthographic(), !c.perspective);
    }
    // A view tilted about x is not 2D.
    CCamera tilted;
    Matrix44 view;
    Matrix_BuildRotationX(&view, 30);
    // The flag must also follow a matrix that is set directly; a turn about x mixes y with z,
    // unlike the turns about z in the table.
    tilted.SetViewMat(view);
    EXPECT_FALSE(tilted.IsAxisAligned2D());
}

TEST(CameraMatrices, AngleOf90TurnsTheUpVector) {
    CCamera camera;
    camera.SetViewWidth(640);
    camera.SetViewHeight(480);
    camera.SetAngle(90);
    camera.RebuildFromView();
    const Matrix44 view = camera.GetViewMat();
    // Column 1 holds the view's y axis: the up vector (-1, 0, 0).
    EXPECT_NEAR(view.m[1], -1, 1e-6);
    EXPECT_NEAR(view.m[5], 0, 1e-6);
    EXPECT_NEAR(view.m[9], 0, 1e-6);
}

TEST(CameraMatrices, PerspectiveFramesTheViewAtTheRoomPlane) {
    CCamera camera;
    camera.SetViewWidth(640);
    camera.SetViewHeight(480);
    camera.BuildPerspective(320, 240);
    const Matrix44 vp = camera.GetViewProjMat();
    // The room point (640, 480) sits on a clip-space corner.
    const float x = 640, y = 480;
    const float X = vp.m[0] * x + vp.m[4] * y + vp.m[12];
    const float Y = vp.m[1] * x + vp.m[5] * y + vp.m[13];
    // Under perspective W varies with depth, so the point reaches clip space only after the
    // division. The z terms are left out because the room plane is z 0.
    const float W = vp.m[3] * x + vp.m[7] * y + vp.m[15];
    EXPECT_NEAR(X / W, 1, 1e-4);
    // The bottom edge lands on -1 here, whereas the orthographic test above maps clip y 1 to the
    // bottom edge.
    EXPECT_NEAR(Y / W, -1, 1e-4);
}

}  // namespace
