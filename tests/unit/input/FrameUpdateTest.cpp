// The per-frame input update: what the platform writes between frames
// becomes one frame of pressed, held and released state.
#include "Files/IO/IO.h"
#include "Linux/PendingInput.h"
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Tests feed events through the Platform_ calls or g_PendingInput, run IO_Update once per frame,
// and read the outcome through the IO_ queries or g_InputState. Both structs are global, so a key
// left held by one test would show up in the next without the clearing in SetUp.
class FrameUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(&g_PendingInput, 0, sizeof g_PendingInput);
        std::memset(&g_InputState, 0, sizeof g_InputState);
        IO_ResetKeyMap();
        // Has to follow the memset, which would wipe it.
        g_PendingInput.initialised = 1;
    }
};

// What a key reads in one frame: P pressed, H held, R released, '.' nothing.
std::string KeyFrame(int key) {
    // The letters are added in a fixed order, so a key with all three states reads "PHR" whatever
    // order its events came in.
    std::string s;
    if (IO_KeyPressed(key)) s += 'P';
    if (IO_KeyDown(key)) s += 'H';
    if (IO_KeyReleased(key)) s += 'R';
    return s.empty() ? "." : s;
}

std::string ButtonFrame(int button) {
    std::string s;
    if (IO_MousePressed(button, 0)) s += 'P';
    if (IO_MouseDown(button, 0)) s += 'H';
    if (IO_MouseReleased(button, 0)) s += 'R';
    return s.empty() ? "." : s;
}

// The two vectors run in parallel: entry i of expected is what the key reads after step i and its
// update.
struct TransitionCase {
    const char* name;
    // Platform events before each frame; an empty step is a frame without events.
    std::vector<std::function<void()>> beforeFrame;
    std::vector<std::string> expected;  // the state read in each frame
};

TEST_F(FrameUpdateTest, KeyAndButtonEdgesLastOneFrame) {
    // Returns a closure instead of sending the event at once, so the press happens when the loop
    // reaches that step. The code is captured by value because the parameter is gone by then.
    auto down = [](int k) { return [k] { Platform_KeyDownCode(k); }; };
    auto up = [](int k) { return [k] { Platform_KeyUpCode(k); }; };
    auto none = [] {};
    // Both edges are kept even when they fall between the same two updates: up then down on a held
    // key reads "PHR", and a quick tap reads "PR" with no held frame. A repeated press of a held
    // key adds no second P.
    const TransitionCase cases[] = {
        {"held three frames", {down(65), none, none, up(65), none}, {"PH", "H", "H", "R", "."}},
        {"tapped between two frames", {[] { Platform_KeyDownCode(65); Platform_KeyUpCode(65); }, none}, {"PR", "."}},
        {"released and pressed again between frames",
         {down(65), [] { Platform_KeyUpCode(65); Platform_KeyDownCode(65); }, none}, {"PH", "PHR", "H"}},
        {"auto-repeat presses while held", {down(65), down(65), down(65)}, {"PH", "H", "H"}},
        {"release without a press", {up(65), none}, {"R", "."}},
    };
    for (const TransitionCase& c : cases) {
        // A row can end with its key still down, as the third does, and the next row would then
        // start with a stray H.
        SetUp();
        std::vector<std::string> seen;
        for (const auto& step : c.beforeFrame) {
            step();
            IO_Update();
            seen.push_back(KeyFrame(65));
        }
        EXPECT_EQ(seen, c.expected) << c.name;
    }
}

TEST_F(FrameUpdateTest, ButtonsAndWheelFollowTheSameFrameRule) {
    std::vector<std::string> seen;
    Platform_MouseDown(1);
    IO_Update();
    seen.push_back(ButtonFrame(1));
    Platform_MouseDown(4);  // wheel up is an edge only
    IO_Update();
    seen.push_back(ButtonFrame(1));
    EXPECT_TRUE(IO_WheelUp(0));
    Platform_MouseUp(1);
    IO_Update();
    seen.push_back(ButtonFrame(1));
    EXPECT_FALSE(IO_WheelUp(0));
    IO_Update();
    seen.push_back(ButtonFrame(1));
    EXPECT_EQ(seen, (std::vector<std::string>{"PH", "H", "R", "."}));
}

// Releasing 39 brings back 37 without a new press event, since 37 is still held. lastKey keeps the
// newest press, and currentKey drops to 0 once nothing is held.
TEST_F(FrameUpdateTest, CurrentKeyFallsBackToTheOlderHeldKey) {
    Platform_KeyDownCode(37);
    Platform_KeyDownCode(39);
    IO_Update();
    EXPECT_EQ(g_InputState.currentKey, 39);
    Platform_KeyUpCode(39);
    IO_Update();
    EXPECT_EQ(g_InputState.currentKey, 37);
    EXPECT_EQ(g_InputState.lastKey, 39);
    Platform_KeyUpCode(37);
    IO_Update();
    EXPECT_EQ(g_InputState.currentKey, 0);
}

struct CheckCase {
    int code;
    bool expected;
};

TEST_F(FrameUpdateTest, CheckAnswersForPseudoCodesAndCodesOutsideTheTables) {
    // Only key 5 (below the per-key event range) and side button 5 are held.
    Platform_KeyDownCode(5);
    // Platform button 9 is read back as button 5, so the two numberings differ.
    Platform_MouseDown(9);
    IO_Update();
    // Code 1 asks for any key and 0 for no key, so with key 5 down they answer true and false. The
    // key tables end at 255, which puts 256 just outside.
    const CheckCase keys[] = {{1, true}, {0, false}, {5, true}, {6, false}, {-5, false}, {256, false}, {300, false}};
    for (const CheckCase& c : keys) EXPECT_EQ(Keyboard_Check(c.code), c.expected) << "key " << c.code;
    // For buttons, -1 is the any-button code and 0 the no-button code.
    const CheckCase buttons[] = {{-1, true}, {0, false}, {5, true}, {1, false}, {6, false}, {-2, false}};
    for (const CheckCase& c : buttons) EXPECT_EQ(Mouse_CheckButton(c.code, 0), c.expected) << "button " << c.code;
    EXPECT_FALSE(Mouse_CheckButton(-1, 10));
    EXPECT_TRUE(Mouse_CheckButton(0, 10));  // a device outside the table has nothing held
    EXPECT_FALSE(IO_MouseDown(5, -1));
    IO_KeyClear(300);  // ignored
    IO_MouseClear(6, 0);
    EXPECT_TRUE(Keyboard_Check(5));
}

TEST_F(FrameUpdateTest, ClearForgetsKeysAndTheSystemMouseButKeepsTheKeyMap) {
    // From here a press of 65 is read as key 66, which is why the check after the update asks for
    // 66.
    IO_KeyMapSet(65, 66);
    Platform_KeyDownCode(65);
    Platform_TypeChar(65, 'A');
    Platform_MouseDown(1);
    IO_Update();
    ASSERT_TRUE(IO_KeyDown(66));
    IO_Clear();
    IO_Update();  // nothing pending survives either
    EXPECT_FALSE(Keyboard_Check(1));
    EXPECT_FALSE(Mouse_CheckButton(-1, 0));
    EXPECT_EQ(g_InputState.typedText[0], 0);
    EXPECT_EQ(IO_KeyMapGet(65), 66);
}

TEST_F(FrameUpdateTest, MouseDeltaIsTheMovementSinceTheLastFrame) {
    // The position is written straight into the pending state; the second frame then gives 25 - 10
    // = 15.
    g_PendingInput.mouseX = 10;
    IO_Update();
    g_PendingInput.mouseX = 25;
    IO_Update();
    EXPECT_EQ(IO_GetMouseDeltaX(), 15);
    IO_SkipNextMouseDelta();
    EXPECT_EQ(g_InputState.skipDeltaFrames, 1);
}

}  // namespace
