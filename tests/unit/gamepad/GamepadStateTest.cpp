// Pad state: edges against the button threshold, dead-zone rescaling,
// device codes, clearing on disconnect and the connect and lost events.
#include <gtest/gtest.h>

#include "Files/IO/Gamepad_Class.h"
#include "tests/support/RunnerTestEnv.h"
#include "tests/unit/gamepad/PadEvents.h"
#include <memory>

namespace {

// The pad table and the event queue outlive a single test, so the fixture empties the queue on
// both sides of each test and the table afterwards.
class GamepadStateTest : public ::testing::Test {
protected:
    void SetUp() override { TakePadEvents(); }
    // The pads belong to the test body and are already destroyed here, so every slot is set to
    // null before the table shrinks to zero.
    void TearDown() override {
        for (int i = 0; i < Gamepad_Count(); ++i) Gamepad_Set(i, nullptr);
        Gamepad_ResizeTable(0);
        TakePadEvents();
    }
};

TEST_F(GamepadStateTest, ATriggerCrossingTheThresholdIsPressedAndReleasedForOneUpdate) {
    CGamepad pad(1, 0);
    pad.SetConnected(true);
    struct Step {
        float value;
        bool down, pressed, released;
    };
    // Edges compare one SetValues call with the one before: the second 0.6 is still down but no
    // longer pressed. A value equal to the threshold of 0.5 counts as down, so the release comes
    // only at 0.49.
    const Step steps[] = {
        {0.4f, false, false, false}, {0.6f, true, true, false},   {0.6f, true, false, false},
        {0.5f, true, false, false},  {0.49f, false, false, true}, {0.0f, false, false, false},
    };
    for (const Step& s : steps) {
        pad.SetValues(&s.value, nullptr);
        EXPECT_EQ(pad.ButtonDown(0), s.down) << s.value;
        EXPECT_EQ(pad.ButtonPressed(0), s.pressed) << s.value;
        EXPECT_EQ(pad.ButtonReleased(0), s.released) << s.value;
        EXPECT_FLOAT_EQ(pad.ButtonValue(0), s.value);
    }
}

TEST_F(GamepadStateTest, DeadZoneRescalesWhatLiesOutsideIt) {
    struct Case {
        float deadZone, value;
        int32_t code;
        float expected;
    };
    // Outside the dead zone the rest of the range is stretched to reach 1: for 0.6 with a zone of
    // 0.2 that is (0.6 - 0.2) / (1 - 0.2) = 0.5, with the sign kept. Adding 0x8000 to the code
    // flips the sign. A zone of 1.0 would make the divisor zero; there full deflection must still
    // read as 1 and 0.99 as 0. Codes 1 and -1 don't exist on a pad with one axis and read 0.
    const Case cases[] = {
        {0.2f, -0.6f, 0, -0.5f},      {0.2f, -0.6f, 0x8000, 0.5f}, {0.2f, 0.1f, 0, 0.0f},
        {0.2f, 1.0f, 0, 1.0f},        {0.2f, 0.2f, 0, 0.0f},       {1.0f, 1.0f, 0, 1.0f},
        {1.0f, -1.0f, 0x8000, 1.0f},  {1.0f, 0.99f, 0, 0.0f},      {0.0f, 0.3f, 0, 0.3f},
        {0.0f, 0.3f, 0x8000, -0.3f},  {0.0f, 0.3f, 1, 0.0f},       {0.0f, 0.3f, -1, 0.0f},
    };
    for (const Case& c : cases) {
        CGamepad pad(0, 1);
        pad.axisDeadZone = c.deadZone;
        pad.SetValues(nullptr, &c.value);
        EXPECT_NEAR(pad.AxisValue(c.code), c.expected, 1e-6) << c.deadZone << " " << c.value << " " << c.code;
    }
}

TEST_F(GamepadStateTest, AxisHalvesReadAsButtonsAndButtonsAsAxes) {
    CGamepad pad(2, 2);
    pad.SetConnected(true);
    const float buttons[2] = {0.0f, 0.75f};
    const float axes[2] = {-0.01f, -0.7f};
    pad.SetValues(buttons, axes);
    EXPECT_FLOAT_EQ(pad.ButtonValue(0x1000), 0.0f);  // positive half of a slightly negative axis
    // 0x1000 makes a button query read an axis, 0x2000 picks its negative half and the low bits
    // are the index, so -0.7 on axis 1 reads as 0.7. That is over the default threshold, hence
    // down and pressed.
    EXPECT_FLOAT_EQ(pad.ButtonValue(0x1000 | 0x2000 | 1), 0.7f);
    EXPECT_TRUE(pad.ButtonDown(0x1000 | 0x2000 | 1));
    EXPECT_TRUE(pad.ButtonPressed(0x1000 | 0x2000 | 1));
    EXPECT_FLOAT_EQ(pad.ButtonValue(0x1000 | 0x4000 | 0x2000 | 1), 0.7f);
    // The dead zone also applies to an axis read as a button: 0.7 lies inside 0.8 and becomes 0.
    // Button 1 read as an axis keeps its 0.75, although that is below 0.8 as well.
    pad.axisDeadZone = 0.8f;
    EXPECT_FLOAT_EQ(pad.ButtonValue(0x1000 | 0x2000 | 1), 0.0f);
    EXPECT_FLOAT_EQ(pad.AxisValue(0x1000 | 1), 0.75f);  // no dead zone for buttons
    EXPECT_FLOAT_EQ(pad.AxisValue(0x1000 | 2), 0.0f);
    // Codes outside the pad are never down, even at threshold 0.
    pad.buttonThreshold = 0.0f;
    // At threshold 0 a value of 0 would count as down, so these codes have to be refused by their
    // index and not by the value they read. The last one has the flag bits set along with a huge
    // index.
    for (int32_t code : {2, -1, 0x1000 | 2, 0x7fffffff}) {
        EXPECT_FALSE(pad.ButtonDown(code)) << code;
        EXPECT_FALSE(pad.ButtonReleased(code)) << code;
        EXPECT_FLOAT_EQ(pad.ButtonValue(code), 0.0f) << code;
    }
    EXPECT_EQ(pad.HatValue(0), 0);
}

TEST_F(GamepadStateTest, ScriptConstantsBecomeDeviceCodes) {
    // Two runs of constants map to buttons: 0x8001 to 0x8010 become 0 to 15, and 0x801F to 0x802A
    // become 16 to 27. Values in the gap, past the end or already plain indices come back
    // unchanged. The pairs sit on the edges of the runs, where an off-by-one would show.
    const std::pair<int32_t, int32_t> buttons[] = {{0x8001, 0},  {0x8010, 15},     {0x801F, 16},    {0x802A, 27},
                                                   {0x8011, 0x8011}, {0x801E, 0x801E}, {0x802B, 0x802B}, {3, 3}};
    for (const auto& [value, code] : buttons) EXPECT_EQ(Gamepad_ButtonCode(value), code) << value;
    const std::pair<int32_t, int32_t> axes[] = {{0x8011, 0}, {0x8014, 3}, {0x8001, 0x8001}, {0x8015, 0x8015}};
    for (const auto& [value, code] : axes) EXPECT_EQ(Gamepad_AxisCode(value), code) << value;
    // 0x8001 is no axis constant: it reads axis 1 inverted.
    CGamepad pad(0, 2);
    const float values[2] = {0.1f, 0.4f};
    pad.SetValues(nullptr, values);
    EXPECT_FLOAT_EQ(pad.AxisValue(Gamepad_AxisCode(0x8001)), -0.4f);
}

TEST_F(GamepadStateTest, APadLostMidPressReadsReleasedWithoutAReleasedEdge) {
    CGamepad pad(2, 1);
    Gamepad_SetCount(4);
    // The pad enters the table before it connects, so that its events carry slot 2.
    Gamepad_Set(2, &pad);
    pad.SetConnected(true);
    const float held[2] = {1.0f, 1.0f};
    const float axis = 0.9f;
    pad.SetValues(held, &axis);
    // The second call makes the buttons held in both the current and the previous state, so the
    // disconnect has to clear both.
    pad.SetValues(held, &axis);
    ASSERT_TRUE(pad.ButtonDown(0));
    EXPECT_EQ(pad.ButtonCount(), 2);
    pad.SetConnected(false);
    EXPECT_EQ(pad.ButtonCount(), 0);
    EXPECT_EQ(pad.AxisCount(), 0);
    EXPECT_FALSE(pad.ButtonDown(0));
    EXPECT_FALSE(pad.ButtonReleased(0));
    EXPECT_FLOAT_EQ(pad.AxisValue(0), 0.0f);
    const float zero[2] = {};
    // If the previous state had survived the disconnect, these zeros would look like a release.
    pad.SetValues(zero, nullptr);
    EXPECT_FALSE(pad.ButtonReleased(0));
    EXPECT_EQ(TakePadEvents(), (std::vector<std::string>{"75 gamepad discovered 2", "75 gamepad lost 2"}));
}

TEST_F(GamepadStateTest, EachConnectionChangePostsOneEventAndARestartReportsTheConnectedPads) {
    auto a = std::make_unique<CGamepad>(1, 1);
    auto b = std::make_unique<CGamepad>(1, 1);
    auto c = std::make_unique<CGamepad>(1, 1);
    Gamepad_SetCount(3);
    Gamepad_Set(0, a.get());
    Gamepad_Set(1, b.get());
    Gamepad_Set(2, c.get());
    c->SetConnected(true);
    // Repeating the current state posts nothing, and neither does disconnecting b, which was never
    // connected.
    c->SetConnected(true);
    a->SetConnected(true);
    b->SetConnected(false);
    EXPECT_EQ(TakePadEvents(), (std::vector<std::string>{"75 gamepad discovered 2", "75 gamepad discovered 0"}));
    // The report goes by slot order, 0 then 2, while the events above came in the order of the
    // changes. It skips b.
    Gamepad_ReportConnected();
    EXPECT_EQ(TakePadEvents(), (std::vector<std::string>{"75 gamepad discovered 0", "75 gamepad discovered 2"}));
    // A pad outside the table reports slot -1.
    CGamepad loose(0, 0);
    loose.SetConnected(true);
    EXPECT_EQ(TakePadEvents(), (std::vector<std::string>{"75 gamepad discovered -1"}));
}

TEST_F(GamepadStateTest, SettingsAndMappings) {
    CGamepad pad(1, 1);
    EXPECT_FLOAT_EQ(pad.buttonThreshold, 0.5f);
    EXPECT_FLOAT_EQ(pad.axisDeadZone, 0.0f);
    // Motor strengths are clamped to the range 0 to 1.
    pad.SetVibration(-0.5f, 1.5f);
    EXPECT_FLOAT_EQ(pad.VibrationLeft(), 0.0f);
    EXPECT_FLOAT_EQ(pad.VibrationRight(), 1.0f);
    std::string longText(600, 'd');
    pad.SetDescription(longText.c_str());
    // Longer descriptions are cut to 512 characters.
    EXPECT_EQ(std::string(pad.Description()).size(), 512u);
    EXPECT_EQ(pad.GUID(), nullptr);
    pad.TestMapping("g,Test,a:b0");
    ASSERT_NE(pad.Mapping(), nullptr);
    // The stored mapping gains a platform field after the name and a trailing comma.
    EXPECT_EQ(pad.GetMapping(), "g,Test,platform:linux,a:b0,");
    // Text that doesn't parse drops the earlier mapping instead of keeping it.
    pad.TestMapping("unparsable");
    EXPECT_EQ(pad.Mapping(), nullptr);
    // Sets a mapping again, so that RemoveMapping has one to remove.
    pad.TestMapping("g,Again,b:b1");
    pad.RemoveMapping();
    EXPECT_EQ(pad.Mapping(), nullptr);
    EXPECT_EQ(pad.FindOption("anything"), nullptr);
    RValue value;
    RValue_InitReal(&value, 1.0);
    EXPECT_FALSE(pad.SetOption("anything", &value));
    Gamepad_SetCount(5);
    Gamepad_SetCount(5);
    EXPECT_EQ(Gamepad_Count(), 5);
    // 5 is the first index past the table; both ends must give null.
    EXPECT_EQ(Gamepad_Get(5), nullptr);
    EXPECT_EQ(Gamepad_Get(-1), nullptr);
}

}  // namespace
