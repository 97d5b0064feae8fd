// The gesture recognisers frame by frame: held devices become touches, and
// taps, double taps, drags, flicks, pinches and rotations are queued with
// their data maps. Frames are 20 ms apart and the display has 100 DPI, so
// 10 pixels are 0.1 inch; the thresholds are the start values of the
// settings (drag 0.16 s or 0.1 inch a frame, double tap 0.1 s and 0.1 inch,
// flick 2 inches a second, pinch 0.1 inch and 45 degrees, rotate 5 degrees
// within 0.16 s).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "Files/Code/RValue.h"
#include "Files/Code/SharedString.h"
#include "Files/IO/Gesture.h"
#include "Files/IO/GestureEvents.h"
#include "Files/IO/GestureSettings.h"
#include "Files/IO/IO.h"
#include "Files/IO/TouchTracks.h"
#include "Files/Support/Support_DSMap.h"
#include "Files/Support/Support_DSTables.h"
#include "Linux/X11WindowRecord.h"

namespace {

constexpr int64_t kFrame = 20000;

const char* const kSubNames[] = {"tap",         "double tap",   "drag start",   "dragging", "drag end",
                                 "flick",       "pinch start",  "pinch in",     "pinch out", "pinch end",
                                 "rotate start", "rotating",    "rotate end"};

double MapValue(int32_t map, const char* key) {
    CDS_Map* m = DS_GetMap(map);
    if (m == nullptr) return NAN;
    RValue k;
    RValue_InitString(&k, key);
    const DsMapNode* node = m->Find(&k);
    RValue_Free(&k);
    return node != nullptr ? node->value.real : NAN;
}

bool HasKey(int32_t map, const char* key) { return !std::isnan(MapValue(map, key)); }

class GestureTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_InputState = InputState{};
        g_X11WindowState.dpiX = g_X11WindowState.dpiY = 100.0f;
        g_GestureSettings = GestureSettings{};
        Gesture_ClearAll();
    }
    void TearDown() override {
        Gesture_ClearAll();
        g_GestureSettings = GestureSettings{};
        g_InputState = InputState{};
    }

    static void Hold(int device, int x, int y) {
        g_InputState.devices[device].down[0] = 1;
        g_InputState.rawMouseX[device] = x;
        g_InputState.rawMouseY[device] = y;
    }
    static void Lift(int device) { g_InputState.devices[device].down[0] = 0; }

    // One frame; the events it queued, each as its name with the extra key
    // the tap and drag-end events carry.
    std::vector<std::string> Frame() {
        now += kFrame;
        Gesture_RunFrame(now);
        std::vector<std::string> names;
        for (const GestureEventRecord& record : Gesture_QueuedEvents()) {
            std::string name = kSubNames[record.sub];
            if (HasKey(record.map, "tapcount")) name += " " + std::to_string(int(MapValue(record.map, "tapcount")));
            if (HasKey(record.map, "isflick")) name += MapValue(record.map, "isflick") == 1 ? " flick" : " no flick";
            names.push_back(name);
        }
        return names;
    }
    // Frames until `count` have run; every event they queued, in order.
    std::vector<std::string> Frames(int count) {
        std::vector<std::string> all;
        for (int i = 0; i < count; ++i)
            for (const std::string& name : Frame()) all.push_back(name);
        return all;
    }

    int64_t now = 1000000;
};

using Events = std::vector<std::string>;

TEST_F(GestureTest, ClicksBecomeTapsAndDoubleTaps) {
    // A click held 0.1 s: one tap in the frame of the release.
    Hold(0, 50, 50);
    EXPECT_EQ(Frames(5), Events{});
    Lift(0);
    EXPECT_EQ(Frame(), (Events{"tap 1"}));
    // Pressed again 0.04 s later at the same place: nothing on the press, a
    // counted tap and a double tap on the release.
    EXPECT_EQ(Frame(), Events{});
    Hold(0, 52, 51);
    EXPECT_EQ(Frame(), Events{});
    Lift(0);
    EXPECT_EQ(Frame(), (Events{"tap 2", "double tap"}));
    // The double-tap time runs out: the chain ends without more events.
    EXPECT_EQ(Frames(8), Events{});
    EXPECT_TRUE(Gesture_List().empty());
}

TEST_F(GestureTest, WithoutTapCountingATapWaitsOutTheDoubleTapTime) {
    g_GestureSettings.tapCount = false;
    Hold(0, 50, 50);
    Frames(2);
    Lift(0);
    // Released at t; reported in the first frame more than 0.1 s later.
    EXPECT_EQ(Frames(6), Events{});
    EXPECT_EQ(Frame(), (Events{"tap 1"}));
    // A second press close by within the time: a double tap and no tap.
    Hold(0, 50, 50);
    Frames(2);
    Lift(0);
    Frame();
    Hold(0, 55, 50);
    EXPECT_EQ(Frame(), Events{});
    Lift(0);
    EXPECT_EQ(Frame(), (Events{"double tap"}));
    // A second press farther than 0.1 inch away: the first tap, and the
    // press starts again as a gesture of its own.
    Hold(0, 50, 50);
    Frames(2);
    Lift(0);
    Frame();
    Hold(0, 80, 50);
    EXPECT_EQ(Frame(), (Events{"tap 1"}));
    EXPECT_EQ(Gesture_List().size(), 1u);
    EXPECT_EQ(Gesture_List()[0]->kind, GESTURE_KIND_UNKNOWN);
}

TEST_F(GestureTest, DragTimeAndDragDistanceDecideBetweenTapAndDrag) {
    const struct {
        const char* name;
        int stepPixels;  // per frame, while held
        int heldFrames;  // after the press frame
        Events expected;
    } cases[] = {
        // 0.16 s held still is not yet a drag; a frame more is.
        {"held 0.16 s still", 0, 8, {"tap 1"}},
        {"held 0.18 s still", 0, 9, {"drag start", "drag end no flick"}},
        {"0.09 inch a frame, released in time", 9, 5, {"tap 1"}},
        {"0.11 inch in one frame", 11, 1, {"drag start", "drag end flick", "flick"}},
    };
    for (const auto& c : cases) {
        SetUp();
        Hold(0, 100, 100);
        Events seen = Frames(1);
        for (int i = 1; i <= c.heldFrames; ++i) {
            Hold(0, 100 + i * c.stepPixels, 100);
            for (const std::string& e : Frame()) seen.push_back(e);
        }
        Lift(0);
        for (const std::string& e : Frames(8)) seen.push_back(e);
        EXPECT_EQ(seen, c.expected) << c.name;
    }
}

TEST_F(GestureTest, ADragEndsAsAFlickWhenLetGoFasterThanTheFlickSpeed) {
    const struct {
        int lastStep;  // pixels in the last held frame: 50 px/s each at 20 ms
        bool flick;
    } cases[] = {{3, false}, {4, false}, {5, true}, {-5, true}};  // 2.0 inches a second is not faster
    for (const auto& c : cases) {
        SetUp();
        Hold(0, 200, 200);
        Frames(10);  // a drag by time
        Hold(0, 200 + c.lastStep, 200);
        EXPECT_EQ(Frame(), Events{"dragging"}) << c.lastStep;
        Lift(0);
        const Events expected = c.flick ? Events{"drag end flick", "flick"} : Events{"drag end no flick"};
        EXPECT_EQ(Frame(), expected) << c.lastStep;
    }
}

TEST_F(GestureTest, EventMapsHoldThePointsOfTheGesture) {
    Hold(0, 100, 100);
    Frames(10);
    Hold(0, 130, 90);
    Frame();
    ASSERT_EQ(Gesture_QueuedEvents().size(), 1u);
    const int32_t map = Gesture_QueuedEvents()[0].map;
    const struct {
        const char* key;
        double value;
    } expected[] = {{"touch", 0},         {"posX", 130},       {"posY", 90},         {"rawposX", 130},
                    {"rawposY", 90},      {"guiposX", 130},    {"guiposY", 90},      {"diffX", 30},
                    {"diffY", -10},       {"rawdiffX", 30},    {"rawdiffY", -10},    {"guidiffX", 30},
                    {"guidiffY", -10},    {"rawstartposX", 100}, {"rawstartposY", 100}, {"guistartposX", 100},
                    {"guistartposY", 100}, {"viewstartposX", 100}, {"viewstartposY", 100}};
    for (const auto& e : expected) EXPECT_EQ(MapValue(map, e.key), e.value) << e.key;
    EXPECT_TRUE(HasKey(map, "gesture"));
    EXPECT_EQ(DS_GetMap(map)->Size(), 20);
    // The maps of one frame are gone once the next frame starts.
    Frame();
    EXPECT_EQ(DS_GetMap(map), nullptr);
}

TEST_F(GestureTest, TouchTracksFollowHeldDevices) {
    Hold(3, 10, 20);
    Frame();
    ASSERT_EQ(Touch_Tracks().size(), 1u);
    const int32_t firstId = Touch_Tracks()[0].id;
    EXPECT_EQ(Touch_Tracks()[0].device, 3);
    // Released, then pressed again in the next frame: a new track, a new id.
    Lift(3);
    Frame();
    ASSERT_EQ(Touch_Tracks().size(), 1u);
    EXPECT_TRUE(Touch_Tracks()[0].released);
    Hold(3, 10, 20);
    Frame();
    ASSERT_EQ(Touch_Tracks().size(), 1u);
    EXPECT_FALSE(Touch_Tracks()[0].released);
    EXPECT_GT(Touch_Tracks()[0].id, firstId);
    // The ring keeps the newest 63 samples.
    for (int i = 0; i < 100; ++i) {
        Hold(3, i, 0);
        Frame();
    }
    const TouchTrack& track = Touch_Tracks()[0];
    EXPECT_EQ(track.Count(), TOUCH_RING_SIZE - 1);
    EXPECT_EQ(track.Latest()->x, 99);
    EXPECT_EQ(track.Sample(62)->x, 37);
    EXPECT_EQ(track.Sample(63), nullptr);
}

TEST_F(GestureTest, AGameWithoutGestureHandlersTracksNothing) {
    Hold(0, 10, 10);
    IO_UpdateTouches();
    EXPECT_TRUE(Touch_Tracks().empty());
    EXPECT_TRUE(Gesture_List().empty());
}

TEST_F(GestureTest, ADisplayWithoutDpiCountsAsNinetySix) {
    g_X11WindowState.dpiX = g_X11WindowState.dpiY = 0.0f;
    EXPECT_FLOAT_EQ(Touch_PixelsToInches(96, 0), 1.0f);
    Hold(0, 100, 100);
    Frame();
    Hold(0, 110, 100);  // 0.104 inch at 96 DPI
    EXPECT_EQ(Frame(), Events{"drag start"});
    EXPECT_TRUE(std::isfinite(Touch_Tracks()[0].Latest()->inchX));
}

// A recording may put a device anywhere in the 32-bit range: jumps from one
// end to the other are recognised like any other movement.
TEST_F(GestureTest, PositionsFarOutsideTheWindowAreMeasuredLikeAnyOther) {
    constexpr int kFar = 2000000000;
    Hold(0, -kFar, -kFar);
    Frame();
    Hold(0, kFar, kFar);
    EXPECT_EQ(Frame(), Events{"drag start"});
    Lift(0);
    EXPECT_EQ(Frame(), (Events{"drag end flick", "flick"}));
    EXPECT_EQ(MapValue(Gesture_QueuedEvents()[0].map, "rawdiffX"), 2.0 * kFar);
    Hold(1, -kFar, 0);
    Hold(2, kFar, 0);
    Frame();
    Hold(1, -kFar, kFar);
    Hold(2, kFar, -kFar);
    Frame();
    for (const GestureEventRecord& record : Gesture_QueuedEvents())
        for (const char* key : {"rawdiffX", "rawdiffY", "posX", "guidiffX"}) {
            if (HasKey(record.map, key)) {
                EXPECT_TRUE(std::isfinite(MapValue(record.map, key))) << key;
            }
        }
}

// Two touches of devices 1 and 2 in the pinch and rotate tests.
class TwoTouchTest : public GestureTest {
protected:
    // The two-touch events of one frame.
    Events TwoTouchFrame() {
        Events kept;
        for (const std::string& name : Frame())
            if (name.rfind("pinch", 0) == 0 || name.rfind("rot", 0) == 0) kept.push_back(name);
        return kept;
    }
    // Touches on a circle of 50 pixels about (200, 200), at angle a (radians,
    // 0 pointing down the window) and opposite it.
    static void HoldAtAngle(double a) {
        const double x = 50 * std::sin(a), y = 50 * std::cos(a);
        Hold(1, static_cast<int>(std::lround(200 - x)), static_cast<int>(std::lround(200 - y)));
        Hold(2, static_cast<int>(std::lround(200 + x)), static_cast<int>(std::lround(200 + y)));
    }
    // The map of the frame's last two-touch event.
    static int32_t LastMap() {
        int32_t map = -1;
        for (const GestureEventRecord& record : Gesture_QueuedEvents())
            if (record.sub >= GESTURE_PINCH_START) map = record.map;
        return map;
    }
};

TEST_F(TwoTouchTest, TouchesMovingApartPinchOut) {
    Hold(1, 100, 100);
    Hold(2, 200, 100);
    EXPECT_EQ(TwoTouchFrame(), Events{});
    // 6 pixels apart each a frame: over 0.1 inch from the start in the
    // second frame, when the pinch is found; it starts in the next one.
    Events seen;
    for (int i = 1; i <= 5; ++i) {
        Hold(1, 100 - 6 * i, 100);
        Hold(2, 200 + 6 * i, 100);
        for (const std::string& e : TwoTouchFrame()) seen.push_back(e);
    }
    EXPECT_EQ(seen, (Events{"pinch start", "pinch out", "pinch out"}));
    EXPECT_NEAR(MapValue(LastMap(), "relativescale"), 160.0 / 148.0, 1e-5);
    EXPECT_NEAR(MapValue(LastMap(), "absolutescale"), 160.0 / 136.0, 1e-5);
    EXPECT_EQ(MapValue(LastMap(), "rawmidpointX"), 150);
    EXPECT_EQ(MapValue(LastMap(), "touch2"), 2);
    // Moving together again: pinch in.
    Hold(1, 80, 100);
    Hold(2, 220, 100);
    EXPECT_EQ(TwoTouchFrame(), Events{"pinch in"});
    EXPECT_LT(MapValue(LastMap(), "relativescale"), 1.0);
    // Still: nothing. One touch lifted: the end, with both scales 1.
    EXPECT_EQ(TwoTouchFrame(), Events{});
    Lift(1);
    EXPECT_EQ(TwoTouchFrame(), Events{"pinch end"});
    EXPECT_EQ(MapValue(LastMap(), "relativescale"), 1.0);
    EXPECT_EQ(MapValue(LastMap(), "touch1"), 1);
}

TEST_F(TwoTouchTest, APinchWhoseTouchIsGoneReportsItsDeviceAsMinusOne) {
    Hold(1, 100, 100);
    Hold(2, 200, 100);
    Frame();
    for (int i = 1; i <= 2; ++i) {
        Hold(1, 100 - 6 * i, 100);
        Hold(2, 200 + 6 * i, 100);
        Frame();
    }
    // Found in that frame; lifted before it starts: the start still comes,
    // and the end once the track is gone.
    Lift(2);
    EXPECT_EQ(TwoTouchFrame(), Events{"pinch start"});
    EXPECT_EQ(TwoTouchFrame(), Events{"pinch end"});
    EXPECT_EQ(MapValue(LastMap(), "touch1"), 1);
    EXPECT_EQ(MapValue(LastMap(), "touch2"), -1);
}

TEST_F(TwoTouchTest, PinchDetectionFollowsTheAngleSettings) {
    const struct {
        const char* name;
        int p[2], q[2];  // where each touch is after four frames, from (100, 100) and (200, 100)
        bool pinch;
    } cases[] = {
        {"one still, the other towards it", {100, 100}, {180, 100}, true},
        {"one still, the other away from it", {100, 100}, {220, 100}, true},
        {"one still, the other sideways", {100, 100}, {200, 130}, false},
        {"both sideways the same way", {100, 130}, {200, 130}, false},
        {"both apart", {80, 100}, {220, 100}, true},
        {"both sideways in opposite directions", {100, 70}, {200, 130}, false},
        {"both under 0.1 inch", {95, 100}, {205, 100}, false},
    };
    for (const auto& c : cases) {
        SetUp();
        Hold(1, 100, 100);
        Hold(2, 200, 100);
        Frame();
        Events seen;
        for (int i = 1; i <= 4; ++i) {
            Hold(1, 100 + (c.p[0] - 100) * i / 4, 100 + (c.p[1] - 100) * i / 4);
            Hold(2, 200 + (c.q[0] - 200) * i / 4, 100 + (c.q[1] - 100) * i / 4);
            for (const std::string& e : TwoTouchFrame()) seen.push_back(e);
        }
        for (const std::string& e : TwoTouchFrame()) seen.push_back(e);
        const bool started = std::find(seen.begin(), seen.end(), "pinch start") != seen.end();
        EXPECT_EQ(started, c.pinch) << c.name;
    }
}

TEST_F(TwoTouchTest, ASteadyTurnStartsARotationAndAZigzagDoesNot) {
    const double step = 3 * std::numbers::pi / 180;
    // 3 degrees a frame: more than 5 degrees within the rotate time once the
    // histories cover it (nine frames of samples).
    Events seen;
    for (int i = 0; i <= 12; ++i) {
        HoldAtAngle(0.5 + i * step);
        for (const std::string& e : TwoTouchFrame()) seen.push_back(e);
    }
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], "rotate start");
    EXPECT_EQ(seen[1], "rotating");
    EXPECT_NEAR(MapValue(LastMap(), "relativeangle"), 3.0, 1.5);  // whole pixels on a radius of 50
    EXPECT_EQ(MapValue(LastMap(), "rawpivotX"), 200);
    // Back and forth every four frames: never a rotation.
    SetUp();
    seen.clear();
    for (int i = 0; i <= 30; ++i) {
        const int phase = i % 8;
        HoldAtAngle(0.5 + (phase < 4 ? phase : 8 - phase) * step);
        for (const std::string& e : TwoTouchFrame()) seen.push_back(e);
    }
    EXPECT_EQ(seen, Events{});
}

// Angles run from 0 to 2 pi; a turn across that seam is as small a turn
// as any other, whichever way it goes.
TEST_F(TwoTouchTest, ATurnAcrossTheSeamIsFoundInTime) {
    // 2 degrees a frame, the angle falling through 0 between frames 4 and 5:
    // found once the histories cover the rotate time (frame 8), started in
    // frame 9.
    const double degree = std::numbers::pi / 180;
    for (int i = 0; i <= 8; ++i) {
        HoldAtAngle((8 - 2 * i) * degree);
        EXPECT_EQ(TwoTouchFrame(), Events{}) << i;
    }
    HoldAtAngle(-10 * degree);
    EXPECT_EQ(TwoTouchFrame(), Events{"rotate start"});
}

TEST_F(TwoTouchTest, ARotationAcrossTheSeamTurnsByItsSmallSteps) {
    // 4 degrees a frame, the angle rising through 2 pi in frame 12.
    const double degree = std::numbers::pi / 180;
    const auto angleAt = [degree](int i) { return 2 * std::numbers::pi + (4 * i - 48) * degree; };
    for (int i = 0; i <= 10; ++i) {
        HoldAtAngle(angleAt(i));
        Frame();
    }
    for (int i = 11; i <= 16; ++i) {
        HoldAtAngle(angleAt(i));
        EXPECT_EQ(TwoTouchFrame(), Events{"rotating"}) << i;
        EXPECT_NEAR(MapValue(LastMap(), "relativeangle"), 4.0, 1.5) << i;
        EXPECT_NEAR(MapValue(LastMap(), "absoluteangle"), 4.0 * (i - 9), 3.0) << i;
    }
    Lift(1);
    EXPECT_EQ(TwoTouchFrame(), Events{"rotate end"});
    EXPECT_NEAR(MapValue(LastMap(), "absoluteangle"), 28.0, 3.0);
    EXPECT_EQ(MapValue(LastMap(), "relativeangle"), 0.0);
}

TEST(GestureAngleTest, AngleDifferencesWrapBothWays) {
    const double pi = std::numbers::pi;
    const struct {
        double difference, wrapped;
    } cases[] = {{0.1, 0.1}, {-0.1, -0.1}, {2 * pi - 0.1, -0.1}, {-(2 * pi - 0.1), 0.1}, {pi, pi}, {-pi, -pi}};
    for (const auto& c : cases)
        EXPECT_NEAR(Gesture_WrapAngle(static_cast<float>(c.difference)), c.wrapped, 1e-5) << c.difference;
    // Angles from straight down, turning towards +x first.
    const struct {
        float qx, qy;
        double angle;
    } directions[] = {{0, 1, 0}, {1, 0, pi / 2}, {0, -1, pi}, {-1, 0, 1.5 * pi}};
    for (const auto& d : directions) {
        float angle = -1;
        ASSERT_TRUE(Gesture_AngleBetween(0, 0, d.qx, d.qy, &angle));
        EXPECT_NEAR(angle, d.angle, 1e-5);
    }
    float untouched = -1;
    EXPECT_FALSE(Gesture_AngleBetween(1, 1, 1, 1, &untouched));
}

}  // namespace
