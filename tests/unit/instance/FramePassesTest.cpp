// Pieces of the frame body seen from the instances: every instance shares
// one prototype object, the mouse pass raises nothing while the window is
// hidden, and the draw half removes marked instances and counts the frame
// also with drawing switched off.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/IO/IO.h"
#include "Files/IO/InputDispatch.h"
#include "Files/Instance/CInstance.h"
#include "Files/Run/Run.h"
#include "InstanceTestEnv.h"
#include "Linux/X11WindowRecord.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/support/InstanceWorld.h"
#include "tests/support/ValueMakers.h"

namespace {

using Log = std::vector<std::string>;

// Source text for a handler that logs `text`. The event string carries the subtype, as in mouse
// 53, and the log entry shows it after the event type.
std::string PassHandler(const char* object, const char* event, const char* text) {
    return std::string("[event ") + object + " " + event + "]\n    push.s \"" + text +
           "\"\n    conv.s.v\n    call.i test_log 1\n    popz.v\n";
}


// The window, input and drawing switches are globals that outlast a test, so they are put back in
// TearDown, which runs even when an assertion ended the test body early.
class FramePasses : public InstanceTest {
protected:
    void TearDown() override {
        g_X11WindowState.visible = true;
        std::memset(g_InputState.devices[0].pressed, 0, sizeof g_InputState.devices[0].pressed);
        g_InputState.wheelUp[0] = 0;
        Run_DrawEnabled = true;
        InstanceTest::TearDown();
    }
};

TEST_F(FramePasses, EveryInstanceSharesOnePrototypeOfClassInstance) {
    ASSERT_TRUE(Load("[object a]\n[object b]\n"));
    InstanceWorld world(true);
    CInstance* placed = world.AddInstance(100001, 0);
    CInstance* other = world.AddInstance(100002, 1);
    CInstance* deactivated = world.AddInstance(100003, 1);
    deactivated->m_Instflags |= INSTFLAG_DEACTIVATED;

    // The prototypes are compared by address, so an equal but separate object for each instance or
    // for each object index would not pass.
    const struct {
        const char* how;
        CInstance* instance;
    } cases[] = {{"placed", placed}, {"of another object", other}, {"deactivated", deactivated}};
    for (const auto& c : cases) {
        ASSERT_NE(c.instance->prototype, nullptr) << c.how;
        EXPECT_EQ(c.instance->prototype, placed->prototype) << c.how;
        EXPECT_STREQ(c.instance->prototype->className, "[[Instance]]") << c.how;
    }
}

TEST_F(FramePasses, TheMousePassRaisesNothingWhileTheWindowIsHidden) {
    ASSERT_TRUE(Load("[object a]\n" + PassHandler("a", "mouse 53", "glob left pressed") +
                     PassHandler("a", "mouse 60", "wheel up")));
    InstanceWorld world(true);
    world.AddInstance(100001, 0);
    const struct {
        bool visible;
        Log raised;
    } cases[] = {
        {true, {"a 6 53 self=100001 glob left pressed", "a 6 60 self=100001 wheel up"}},
        {false, {}},
    };
    for (const auto& c : cases) {
        // Button and wheel are set anew for each case, so the hidden window has the same input
        // waiting as the visible one and its empty log is due to the visibility alone.
        g_X11WindowState.visible = c.visible;
        g_InputState.devices[0].pressed[0] = 1;
        g_InputState.wheelUp[0] = 1;
        g_TestLog.clear();
        IO_DispatchMouseEvents();
        EXPECT_EQ(g_TestLog, c.raised) << (c.visible ? "visible" : "hidden");
    }
}

// Ids of the current room's active list, in list order.
std::vector<int32_t> ActiveIds() {
    std::vector<int32_t> ids;
    // Nothing is filtered here: an id goes missing when its instance is unlinked from the list,
    // not when it is marked for removal.
    for (CInstance* i = Run_Room->m_Active.m_pFirst; i != nullptr; i = i->i_next) ids.push_back(i->i_id);
    return ids;
}

TEST_F(FramePasses, TheDrawHalfWithDrawingOffRemovesMarkedInstancesAndCountsTheFrame) {
    ASSERT_TRUE(Load("[object a]\n"));
    InstanceWorld world(true);
    world.AddInstance(100001, 0);
    world.AddInstance(100002, 0);
    // Marks the instance but leaves it linked, as the first look at the list shows; taking it out
    // is left to Run_Draw.
    CallBuiltinNamed("instance_destroy", {Real(100001)});
    Run_DrawEnabled = false;
    const int32_t drawn = Run_DrawnFrameCount;

    // 0 is a pending room like any other number and does not mean none, so Run_Draw neither
    // removes nor counts.
    PendingRoom = 0;
    Run_Draw();
    EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{100001, 100002})) << "nothing while a room change is pending";
    EXPECT_EQ(Run_DrawnFrameCount, drawn);

    // With nothing pending the same call unlinks the marked instance and adds one to the count,
    // although Run_DrawEnabled is still false. A count tied to real drawing would stay at `drawn`.
    PendingRoom = PENDING_ROOM_NONE;
    Run_Draw();
    EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{100002}));
    EXPECT_EQ(Run_DrawnFrameCount, drawn + 1);
}

}  // namespace
