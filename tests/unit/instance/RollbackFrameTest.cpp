// The frame hooks a rollback driver takes the frame body over with, and the
// destroys of managed instances it holds back: a fake driver runs the body's
// steps as a rollback driver would, and destroys stay pending until a frame
// after theirs is confirmed (or the room ends).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Instance/CInstance.h"
#include "Files/Instance/CollisionIndex.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "InstanceTestEnv.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/support/InstanceWorld.h"
#include "tests/support/ValueMakers.h"

namespace {

// unit is managed by the rollback game, plain is not; both log their step,
// destroy and clean-up events.
constexpr const char* kRollbackGame = R"(
[object unit]
managed = on
[object plain]

[event unit step]
    push.s "step"
    conv.s.v
    call.i test_log 1
    popz.v
[event unit destroy]
    push.s "destroy"
    conv.s.v
    call.i test_log 1
    popz.v
[event unit cleanup]
    push.s "cleanup"
    conv.s.v
    call.i test_log 1
    popz.v
[event plain destroy]
    push.s "destroy"
    conv.s.v
    call.i test_log 1
    popz.v
)";


// What the fake driver was handed and did.
struct DriverLog {
    std::vector<void*> arguments;
    int simulations = 1;  // game frames simulated per body
};
DriverLog g_driver;

// Runs the steps in a rollback driver's order, simulating the frame as many
// times as asked (a rollback re-simulates earlier frames).
void FakeDriver(void* argument) {
    g_driver.arguments.push_back(argument);
    Run_StepFrameStart(argument);
    for (int i = 0; i < g_driver.simulations; ++i) Run_StepUpdate(argument);
    Run_StepDraw(argument);
    Run_StepGarbageCollect(argument);
}

class RollbackFrame : public InstanceTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(Load(kRollbackGame)) << output;
        world = new InstanceWorld(true);
        Collision_Reset();
        Run_DrawEnabled = false;
        g_driver = DriverLog{};
    }
    void TearDown() override {
        Run_SetFrameHook(nullptr);
        Run_SetRollbackActive(false);
        Run_SetCurrentFrame(-1);
        Run_SetConfirmedFrame(-1);
        Run_DrawEnabled = true;
        delete world;
        Collision_Reset();
        InstanceTest::TearDown();
    }
    int32_t Create(const char* object) {
        RValue made = CallBuiltinNamed("instance_create_depth", {Real(0), Real(0), Real(0), Real(ObjectIndex(object))});
        g_TestLog.clear();
        return RValue_RefIndexOf(&made);
    }
    void Destroy(int32_t id, bool withEvent = true) {
        CallBuiltinNamed("instance_destroy", {Real(id), Real(withEvent ? 1 : 0)});
    }
    // Still in the room (live or waiting for its destroy).
    static bool InRoom(int32_t id) { return InstanceIdMap_Find(id) != nullptr; }

    InstanceWorld* world = nullptr;
};

TEST_F(RollbackFrame, WithoutAHookTheBodyRunsAsAlwaysAndTheFramesStayUnset) {
    EXPECT_EQ(Run_GetCurrentFrame(), -1);
    EXPECT_EQ(Run_GetConfirmedFrame(), -1);
    EXPECT_FALSE(Run_IsRollbackActive());
    Create("unit");
    Run_FrameBody();
    EXPECT_EQ(g_TestLog, (std::vector<std::string>{"unit 3 0 self=100001 step"}));
    EXPECT_EQ(Run_GetCurrentFrame(), -1);
    EXPECT_EQ(Run_GetConfirmedFrame(), -1);
    EXPECT_TRUE(g_driver.arguments.empty());
}

TEST_F(RollbackFrame, AHookReplacesTheBodyUntilItIsRemoved) {
    Create("unit");
    Run_SetFrameHook(FakeDriver);
    g_driver.simulations = 3;
    Run_FrameBody();
    EXPECT_EQ(g_TestLog.size(), 3u) << "the hook decides how often a frame is simulated";
    ASSERT_EQ(g_driver.arguments.size(), 1u);
    EXPECT_EQ(g_driver.arguments[0], Run_GetFrameHookArgument());

    Run_SetFrameHook(nullptr);
    g_TestLog.clear();
    Run_FrameBody();
    EXPECT_EQ(g_TestLog.size(), 1u) << "the normal body is back";
    EXPECT_EQ(g_driver.arguments.size(), 1u);
}

TEST_F(RollbackFrame, AManagedDestroyWaitsUntilALaterFrameIsConfirmed) {
    Run_SetFrameHook(FakeDriver);
    Run_SetRollbackActive(true);
    const int32_t unit = Create("unit");
    const int32_t plain = Create("plain");
    Run_SetCurrentFrame(10);
    Run_SetConfirmedFrame(10);
    Destroy(unit);
    Destroy(plain);
    EXPECT_EQ(g_TestLog, (std::vector<std::string>{"plain 1 0 self=100002 destroy"}))
        << "an unmanaged instance goes at once";
    g_TestLog.clear();
    Run_FrameBody();
    EXPECT_TRUE(InRoom(unit)) << "frame 10 is not later than the confirmed frame 10";
    EXPECT_FALSE(InRoom(plain));
    EXPECT_EQ(CallBuiltinNamed("instance_exists", {Real(unit)}).real, 0) << "a pending destroy is not live";
    EXPECT_TRUE(g_TestLog.empty()) << "a pending instance takes no step";
    Destroy(unit);  // a second destroy changes nothing

    Run_SetConfirmedFrame(11);
    Run_FrameBody();
    EXPECT_FALSE(InRoom(unit));
    EXPECT_EQ(g_TestLog, (std::vector<std::string>{"unit 1 0 self=100001 destroy", "unit 12 0 self=100001 cleanup"}));
}

TEST_F(RollbackFrame, AForcedRemovalCarriesOutTheCurrentFramesDestroys) {
    Run_SetRollbackActive(true);
    const int32_t withEvent = Create("unit");
    const int32_t without = Create("unit");
    const int32_t later = Create("unit");
    Run_SetCurrentFrame(12);
    Destroy(withEvent);
    Destroy(without, false);
    Run_SetCurrentFrame(14);
    Destroy(later);
    Run_SetCurrentFrame(13);  // rolled back to before the last destroy
    Run_Room->RemoveMarkedInstances(true);
    EXPECT_FALSE(InRoom(withEvent));
    EXPECT_FALSE(InRoom(without));
    EXPECT_TRUE(InRoom(later)) << "destroyed in frame 14, after the current frame 13";
    EXPECT_EQ(g_TestLog, (std::vector<std::string>{"unit 1 0 self=100001 destroy", "unit 12 0 self=100001 cleanup",
                                                   "unit 12 0 self=100002 cleanup"}));
}

TEST_F(RollbackFrame, WithRollbackInactiveAManagedDestroyIsImmediate) {
    const int32_t unit = Create("unit");
    Run_SetCurrentFrame(5);
    Destroy(unit);
    Run_Room->RemoveMarkedInstances(false);
    EXPECT_FALSE(InRoom(unit));
}

}  // namespace
