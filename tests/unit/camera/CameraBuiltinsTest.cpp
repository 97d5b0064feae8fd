// The camera and view built-ins called as the VM calls them: their results,
// their messages for bad calls, and a camera id that no camera has.
#include <gtest/gtest.h>

#include "Files/Code/ArrayGrow.h"
#include "Files/Code/RefKind.h"
#include "Files/Graphics/Camera.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "tests/unit/corelib/CoreLibCalls.h"

namespace {

// Calls the camera and view built-ins by name and checks three things: the value they answer, the
// message they report, and the state they leave behind. Cameras live in the global g_CameraManager
// and views in the room that Run_Room points to, so the fixture resets both around the tests. Most
// tests create a camera through a built-in, change it through others, then read it back through a
// getter or straight from the manager. The error tests also depend on the report capture, which
// has to be emptied with Take before the next call can be judged.
class CameraBuiltinsTest : public ::testing::Test {
protected:
    void SetUp() override { g_CameraManager.Clear(); }
    // Runs after the test body's locals are gone, so Run_Room must not go on pointing at a room
    // that lived on the test's stack.
    void TearDown() override {
        g_CameraManager.Clear();
        Run_Room = nullptr;
    }
    int32_t NewCamera() { return static_cast<int32_t>(CallBuiltin("camera_create", {}).Number()); }
    // An array holding 0, 1, ... count - 1.
    static Val Numbers(int count) {
        Val array;
        RValue_NewArray(&array.v);
        // The array must have its full length before the loop, which writes to the items directly.
        Array_GrowTo(array.v.arr, count);
        for (int i = 0; i < count; ++i) RValue_InitReal(&array.v.arr->items[i], i);
        return array;
    }
    // Take hands over the message and clears it, so a later Reported speaks only of the calls made
    // since.
    ReportCapture reports;
};

TEST_F(CameraBuiltinsTest, BadCallsReportTheirMessageAndAnswerMinusOne) {
    const int32_t id = NewCamera();
    // A second valid camera makes id 99 clearly absent and marks the highest id in use for the
    // check at the end.
    const int32_t other = NewCamera();
    struct Case {
        const char* builtin;
        std::vector<Val> args;
        const char* message;
    };
    // camera_copy_transforms takes the destination first: (99, id) complains about the camera to
    // copy to, (id, 99) about the one to copy from. The matrix setters have separate messages for
    // an array of the wrong length and for a value that is no array.
    const std::vector<Case> cases = {
        {"camera_create", {R(1)}, "camera_create() - doesn't take any arguments"},
        {"camera_create_view", {R(0), R(0), R(320)}, "camera_create_view() - must have at least 4 arguments"},
        {"camera_destroy", {}, "camera_destroy() - wrong number of arguments"},
        {"camera_get_view_x", {R(id), R(1)}, "camera_get_view_x() - wrong number of arguments"},
        {"camera_set_view_mat", {R(id), Numbers(15)}, "camera_set_view_mat() - must be 16 entries in array"},
        {"camera_set_view_mat", {R(id), R(4)}, "camera_set_view_mat() - array invalid (has it been created properly?)"},
        {"camera_set_proj_mat", {R(id), Numbers(17)}, "camera_set_proj_mat() - must be 16 entries in array"},
        {"camera_set_proj_mat", {R(id), S("m")}, "camera_set_proj_mat() - array invalid (has it been created properly?)"},
        {"camera_copy_transforms", {R(99), R(id)}, "camera_copy_transforms() - camera to copy to doesn't exist"},
        {"camera_copy_transforms", {R(id), R(99)}, "camera_copy_transforms() - camera to copy from doesn't exist"},
        {"camera_copy_transforms", {R(id), R(id)},
         "camera_copy_transforms() - source and destination cameras are the same"},
    };
    // Taken as a copy before the loop, since the rows with 15 and 17 entries aim at this very
    // camera.
    const Matrix44 viewBefore = g_CameraManager.GetCamera(id)->GetViewMat();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const Val result = CallBuiltin(c.builtin, c.args);
        EXPECT_EQ(reports.Take(), c.message);
        EXPECT_EQ(result.Kind(), static_cast<uint32_t>(KIND_NUMBER));
        EXPECT_EQ(result.Number(), -1);
    }
    // Nothing was created or changed by the refused calls.
    EXPECT_EQ(g_CameraManager.GetCamera(other + 1), nullptr);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(g_CameraManager.GetCamera(id)->GetViewMat().m[i], viewBefore.m[i]);
}

TEST_F(CameraBuiltinsTest, MissingCameraIsNoErrorAndChangesNothing) {
    for (const char* builtin : {"camera_get_view_x", "camera_get_view_angle", "camera_get_view_target",
                                "camera_get_view_mat", "camera_apply", "camera_destroy", "camera_get_begin_script"}) {
        SCOPED_TRACE(builtin);
        // Only the report tells this apart from a malformed call: both answer -1, but an id
        // without a camera stays silent.
        const Val result = CallBuiltin(builtin, {R(42)});
        EXPECT_FALSE(reports.Reported());
        EXPECT_EQ(result.Number(), -1);
    }
    EXPECT_EQ(CallBuiltin("camera_set_view_pos", {R(42), R(1), R(2)}).Number(), -1);
    EXPECT_FALSE(reports.Reported());
    // Set by hand so that the check does not depend on an earlier default; had the id 42 been
    // stored, the next line would find it.
    DefaultCameraId = -1;
    CallBuiltin("camera_set_default", {R(42)});
    EXPECT_EQ(DefaultCameraId, -1);
    EXPECT_EQ(CallBuiltin("camera_get_default", {}).Number(), -1);
}

TEST_F(CameraBuiltinsTest, CreateViewGivesItsDefaultsAndReadsBack) {
    // Only the rectangle is given, so the angle, target, speeds and borders read back below are
    // the built-in's own defaults.
    const int32_t id = static_cast<int32_t>(CallBuiltin("camera_create_view", {R(0), R(0), R(320), R(240)}).Number());
    struct Case {
        const char* getter;
        double expect;
    } cases[] = {
        {"camera_get_view_x", 0},         {"camera_get_view_y", 0},         {"camera_get_view_width", 320},
        {"camera_get_view_height", 240},  {"camera_get_view_angle", 0},     {"camera_get_view_speed_x", -1},
        {"camera_get_view_speed_y", -1},  {"camera_get_view_border_x", 0},  {"camera_get_view_border_y", 0},
        {"camera_get_view_target", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(CallBuiltin(c.getter, {R(id)}).Number(), c.expect) << c.getter;
    const Val view = CallBuiltin("camera_get_view_mat", {R(id)});
    // The last four entries hold the translation: the view's centre negated, -(0 + 320 / 2) = -160
    // and -(0 + 240 / 2) = -120, then 16000 for the depth.
    EXPECT_EQ(view.Text(), "[ 1,0,0,0,0,1,0,0,0,0,1,0,-160,-120,16000,1 ]");
    const Val proj = CallBuiltin("camera_get_proj_mat", {R(id)});
    ASSERT_EQ(proj.Length(), 16);
    // Entries 0 and 5 scale x and y: 2 / 320 = 0.00625 maps the 320 units of width onto the clip
    // range of length 2. The items hold doubles, hence the cast before comparing as floats.
    EXPECT_FLOAT_EQ(static_cast<float>(proj.v.arr->items[0].real), 2.0f / 320);
    EXPECT_FLOAT_EQ(static_cast<float>(proj.v.arr->items[5].real), 2.0f / 240);

    // All ten arguments, in order.
    const int32_t full = static_cast<int32_t>(
        CallBuiltin("camera_create_view", {R(1), R(2), R(3), R(4), R(5), R(6), R(7), R(8), R(9), R(10)}).Number());
    // Each argument equals its position, so a getter's answer names the argument it came from:
    // angle 5, target 6, vertical speed 8, vertical border 10.
    EXPECT_EQ(CallBuiltin("camera_get_view_angle", {R(full)}).Number(), 5);
    EXPECT_EQ(CallBuiltin("camera_get_view_speed_y", {R(full)}).Number(), 8);
    EXPECT_EQ(CallBuiltin("camera_get_view_border_y", {R(full)}).Number(), 10);
    // The target went in as the plain number 6 and comes back as an instance reference with index
    // 6.
    const Val target = CallBuiltin("camera_get_view_target", {R(full)});
    EXPECT_EQ(target.Kind(), static_cast<uint32_t>(KIND_REF));
    EXPECT_EQ(RValue_RefKindOf(&target.v), static_cast<uint32_t>(REFKIND_INSTANCE));
    EXPECT_EQ(RValue_RefIndexOf(&target.v), 6);
}

TEST_F(CameraBuiltinsTest, PositionChangeIsSeenByTheNextMatrixQuery) {
    const int32_t id = static_cast<int32_t>(CallBuiltin("camera_create_view", {R(0), R(0), R(320), R(240)}).Number());
    CallBuiltin("camera_set_view_pos", {R(id), R(100), R(50)});
    // Must come before the matrix query: setting the position only marks the camera, and the query
    // does the rebuild and clears the mark. The new translation is -(100 + 160) = -260 and -(50 +
    // 120) = -170.
    EXPECT_TRUE(g_CameraManager.GetCamera(id)->IsDirty());
    EXPECT_EQ(CallBuiltin("camera_get_view_mat", {R(id)}).Text(), "[ 1,0,0,0,0,1,0,0,0,0,1,0,-260,-170,16000,1 ]");
    // Speeds and borders do not touch the matrices.
    CallBuiltin("camera_set_view_speed", {R(id), R(3), R(4)});
    CallBuiltin("camera_set_view_border", {R(id), R(5), R(6)});
    // Holds only because the query above already cleared the mark; the speed and border setters
    // must not set it again.
    EXPECT_FALSE(g_CameraManager.GetCamera(id)->IsDirty());
    EXPECT_EQ(CallBuiltin("camera_get_view_border_y", {R(id)}).Number(), 6);
}

TEST_F(CameraBuiltinsTest, ViewMatrixSetDirectlyIsReplacedWhenThePositionChanges) {
    const int32_t id = static_cast<int32_t>(CallBuiltin("camera_create_view", {R(0), R(0), R(320), R(240)}).Number());
    CallBuiltin("camera_set_view_mat", {R(id), Numbers(16)});
    EXPECT_EQ(CallBuiltin("camera_get_view_mat", {R(id)}).Text(), "[ 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15 ]");
    // The position was (0, 0) already, so the expected matrix shows that the rectangle's own
    // matrix was rebuilt over the one set directly, not that the view moved.
    CallBuiltin("camera_set_view_pos", {R(id), R(0), R(0)});
    g_CameraManager.GetCamera(id)->Apply();
    EXPECT_EQ(CallBuiltin("camera_get_view_mat", {R(id)}).Text(), "[ 1,0,0,0,0,1,0,0,0,0,1,0,-160,-120,16000,1 ]");
}

TEST_F(CameraBuiltinsTest, DestroyingTheActiveCameraLeavesNoneActive) {
    const int32_t id = NewCamera();
    g_CameraManager.SetActiveCamera(id);
    EXPECT_EQ(CallBuiltin("camera_get_active", {}).Number(), id);
    CallBuiltin("camera_destroy", {R(id)});
    EXPECT_EQ(CallBuiltin("camera_get_active", {}).Number(), -1);
    // The destroyed camera's slot is free again, so the next camera gets the same id.
    EXPECT_EQ(NewCamera(), id);
}

TEST_F(CameraBuiltinsTest, ScriptValuesAreCheckedButStored) {
    const int32_t id = NewCamera();
    CallBuiltin("camera_set_update_script", {R(id), R(7)});
    EXPECT_FALSE(reports.Reported());
    EXPECT_EQ(CallBuiltin("camera_get_update_script", {R(id)}).Number(), 7);
    // A bad value is reported and still stored: the getter afterwards answers undefined, not the
    // earlier or default script.
    CallBuiltin("camera_set_begin_script", {R(id), Val::Undef()});
    EXPECT_EQ(reports.Take(), "camera_set_begin_script :: invalid script reference");
    EXPECT_EQ(CallBuiltin("camera_get_begin_script", {R(id)}).Kind(), static_cast<uint32_t>(KIND_UNDEFINED));
    CallBuiltin("camera_set_end_script", {R(id), S("scr")});
    EXPECT_EQ(reports.Take(), "camera_set_end_script :: invalid script reference");
    Val script;
    // Besides a plain number such as the 7 above, a script reference is accepted without a report.
    RValue_InitRef(&script.v, REFKIND_SCRIPT, 3);
    CallBuiltin("camera_set_end_script", {R(id), script});
    EXPECT_FALSE(reports.Reported());
}

TEST_F(CameraBuiltinsTest, CopyTransformsTakesRectangleSettingsAndMatrices) {
    // The arguments after the rectangle are angle 0, target -1, speeds 2 and 3, borders 4 and 5,
    // so the getters compared below should read 10, 200, 2 and 5 on both cameras.
    const int32_t from =
        static_cast<int32_t>(CallBuiltin("camera_create_view", {R(10), R(20), R(300), R(200), R(0), R(-1), R(2), R(3), R(4), R(5)}).Number());
    const int32_t to = NewCamera();
    CallBuiltin("camera_copy_transforms", {R(to), R(from)});
    EXPECT_FALSE(reports.Reported());
    for (const char* getter : {"camera_get_view_x", "camera_get_view_height", "camera_get_view_speed_x",
                               "camera_get_view_border_y"})
        EXPECT_EQ(CallBuiltin(getter, {R(to)}).Number(), CallBuiltin(getter, {R(from)}).Number()) << getter;
    EXPECT_EQ(CallBuiltin("camera_get_view_mat", {R(to)}).Text(), CallBuiltin("camera_get_view_mat", {R(from)}).Text());
}

TEST_F(CameraBuiltinsTest, ViewBuiltinsReadAndWriteTheCurrentRoomsViews) {
    // Without a room: getters answer -1 (the camera 0, the surface a -1 handle).
    EXPECT_EQ(CallBuiltin("view_get_xport", {R(0)}).Number(), -1);
    EXPECT_EQ(CallBuiltin("view_get_visible", {R(0)}).Number(), -1);
    EXPECT_EQ(CallBuiltin("view_get_camera", {R(0)}).Number(), 0);
    const Val noSurface = CallBuiltin("view_get_surface_id", {R(0)});
    EXPECT_EQ(RValue_RefKindOf(&noSurface.v), static_cast<uint32_t>(REFKIND_SURFACE));
    EXPECT_EQ(RValue_RefIndexOf(&noSurface.v), -1);
    // With no room there is nothing to write to; the call must simply return, and the last report
    // check covers it too.
    CallBuiltin("view_set_xport", {R(0), R(5)});

    CRoom room;
    Run_Room = &room;
    room.m_views[0].portX = 11;
    room.m_views[3].portY = 33;
    room.m_views[0].visible = true;
    // View 12 answers with view 0's port, and the camera set for view -1 below also lands in view
    // 0.
    EXPECT_EQ(CallBuiltin("view_get_xport", {R(12)}).Number(), 11);
    EXPECT_EQ(CallBuiltin("view_get_yport", {R(3)}).Number(), 33);
    // Visibility is neither truncated nor tested against zero: 0.4 counts as false and 0.6 as
    // true.
    CallBuiltin("view_set_visible", {R(0), R(0.4)});
    EXPECT_FALSE(room.m_views[0].visible);
    CallBuiltin("view_set_visible", {R(0), R(0.6)});
    EXPECT_TRUE(room.m_views[0].visible);
    // Halves go to the even neighbour: 100.5 becomes 100 while 101.5 becomes 102. Rounding halves
    // up would give 101 for the first, truncating 101 for the second.
    CallBuiltin("view_set_wport", {R(2), R(100.5)});
    EXPECT_EQ(room.m_views[2].portW, 100);
    CallBuiltin("view_set_hport", {R(2), R(101.5)});
    EXPECT_EQ(room.m_views[2].portH, 102);
    CallBuiltin("view_set_camera", {R(-1), R(6.7)});
    EXPECT_EQ(room.m_views[0].cameraId, 7);
    CallBuiltin("view_set_surface_id", {R(1), R(4)});
    EXPECT_EQ(room.m_views[1].surfaceId, 4);
    EXPECT_FALSE(reports.Reported());
    // The room is a local, so the global pointer is dropped before the room goes out of scope.
    Run_Room = nullptr;
}

}  // namespace
