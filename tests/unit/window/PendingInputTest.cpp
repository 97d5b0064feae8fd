/*
 * Feeds key, text, mouse and wheel events to the platform handlers and checks what a game frame
 * then reads. The handlers record into g_PendingInput, and Platform_MergePendingInput carries that
 * into g_InputState. Press and release edges are added to the frame's tables and must be cleared
 * by the frame, while held state is copied over. Both structures are global, so the fixture resets
 * them before every test. Some cases look at the pending side before a merge, others at the frame
 * side after it.
 */
#include "Files/IO/IO.h"
#include "Linux/PendingInput.h"
#include <gtest/gtest.h>
#include <cstring>

namespace {

class PendingInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(&g_PendingInput, 0, sizeof g_PendingInput);
        std::memset(&g_InputState, 0, sizeof g_InputState);
        // Keys pass through this map before they are recorded. The identity map also undoes the
        // remapping that KeyRemappingApplies leaves behind.
        for (int k = 0; k < 256; ++k) IO_KeyMapSet(k, k);
        // With 0 here the first merge would replace the pending events by the frame's empty
        // tables, as FirstMergeAdoptsTheFrameTables shows.
        g_PendingInput.initialised = 1;
    }

    // What a frame sees: merge, then the frame clears its own edges.
    void Merge() {
        // The merge ORs edges in, so an edge left from the last frame would look like a new one.
        // The wheel fields are not cleared here because the merge overwrites them.
        std::memset(g_InputState.keyPressed, 0, sizeof g_InputState.keyPressed);
        std::memset(g_InputState.keyReleased, 0, sizeof g_InputState.keyReleased);
        std::memset(g_InputState.devices[0].pressed, 0, sizeof g_InputState.devices[0].pressed);
        std::memset(g_InputState.devices[0].released, 0, sizeof g_InputState.devices[0].released);
        Platform_MergePendingInput();
    }

    // Counts up to the terminating zero and checks the stored length against it, so each use also
    // tests that the two agree.
    static int TypedLength() {
        int n = 0;
        while (g_PendingInput.typedText[n] != 0) ++n;
        EXPECT_EQ(n, g_PendingInput.typedLength);
        return n;
    }
};

TEST_F(PendingInputTest, HeldKeyIsPressedOnceAndReleasedAtTheEnd) {
    Platform_KeyDown('a', 38);
    Merge();
    EXPECT_TRUE(g_InputState.keyPressed[65]);
    EXPECT_TRUE(g_InputState.keyDown[65]);
    Platform_KeyDown('a', 38);  // a repeat that got through: no new press edge
    Merge();
    EXPECT_FALSE(g_InputState.keyPressed[65]);
    EXPECT_TRUE(g_InputState.keyDown[65]);
    Platform_KeyUp('a', 38);
    Merge();
    EXPECT_TRUE(g_InputState.keyReleased[65]);
    EXPECT_FALSE(g_InputState.keyDown[65]);
}

// A tap or click shorter than a frame: the frame sees it pressed and
// released, not held; the next frame sees nothing of it.
TEST_F(PendingInputTest, PressAndReleaseInOneFrameShowBothEdges) {
    Platform_KeyDown(0xFF0D, 36);
    Platform_KeyUp(0xFF0D, 36);
    Platform_MouseDown(1);
    Platform_MouseUp(1);
    Merge();
    EXPECT_TRUE(g_InputState.keyPressed[13]);
    EXPECT_TRUE(g_InputState.keyReleased[13]);
    EXPECT_FALSE(g_InputState.keyDown[13]);
    // The last key outlives its release; the current key does not.
    EXPECT_EQ(g_InputState.lastKey, 13);
    EXPECT_EQ(g_InputState.currentKey, 0);
    EXPECT_TRUE(g_InputState.devices[0].pressed[0]);
    EXPECT_TRUE(g_InputState.devices[0].released[0]);
    EXPECT_FALSE(g_InputState.devices[0].down[0]);
    // Button numbers start at 1 and table indexes at 0, so button 1 is entry 0.
    EXPECT_EQ(g_InputState.devices[0].lastButton, 1);
    Merge();
    EXPECT_FALSE(g_InputState.keyPressed[13]);
    EXPECT_FALSE(g_InputState.keyReleased[13]);
    EXPECT_FALSE(g_InputState.devices[0].pressed[0]);
    EXPECT_FALSE(g_InputState.devices[0].released[0]);
}

TEST_F(PendingInputTest, CurrentKeyFallsBackToAStillHeldPreviousKey) {
    Platform_KeyDownCode(37);
    Platform_KeyDownCode(38);
    Platform_KeyUpCode(38);
    EXPECT_EQ(g_PendingInput.currentKey, 37);
    Platform_KeyUpCode(37);
    EXPECT_EQ(g_PendingInput.currentKey, 0);
    // A previous key that was let go in between is not restored.
    Platform_KeyDownCode(37);
    Platform_KeyDownCode(38);
    Platform_KeyUpCode(37);
    Platform_KeyUpCode(38);
    EXPECT_EQ(g_PendingInput.currentKey, 0);
}

TEST_F(PendingInputTest, KeyRemappingApplies) {
    IO_KeyMapSet(65, 66);
    Platform_KeyDown('a', 38);
    EXPECT_TRUE(g_PendingInput.keyDown[66]);
    EXPECT_FALSE(g_PendingInput.keyDown[65]);
    // 'c' gives key 67, which maps to 300 and is dropped, so the last key stays 66 from the 'a'
    // before it.
    IO_KeyMapSet(67, 300);  // codes above 255 are ignored
    Platform_KeyDown('c', 54);
    EXPECT_EQ(g_PendingInput.lastKey, 66);
}

TEST_F(PendingInputTest, TypedTextFollowsCharactersAndBackspace) {
    Platform_TypeText('h', 43, "h");
    // Two UTF-8 bytes decode to one entry: 0x10 shifted left by 6, plus 0x38, is 0x438.
    Platform_TypeText(0x6C8, 31, "\xD0\xB8");  // Cyrillic i: one code point
    EXPECT_EQ(g_PendingInput.lastChar, 0x438);
    Platform_TypeText(0xFFC8, 95, "");          // F11 types nothing
    EXPECT_EQ(TypedLength(), 2);
    Platform_TypeText(0xFF08, 22, "\b");        // BackSpace deletes the last one
    EXPECT_EQ(TypedLength(), 1);
    EXPECT_EQ(g_PendingInput.typedText[0], 'h');
    Platform_TypeChar(8, 8);
    Platform_TypeChar(8, 8);                    // deleting from empty text
    EXPECT_EQ(TypedLength(), 0);
    Platform_TypeChar(65, 0);                   // no character: last char kept
    EXPECT_EQ(g_PendingInput.lastChar, 8);
    EXPECT_EQ(TypedLength(), 0);
}

// The text holds 1023 characters. One more restarts it with the old last character in front: entry
// 1022 is 'i' (1022 % 26 = 8), so the text becomes "iZ".
TEST_F(PendingInputTest, FullTypedTextKeepsItsLastCharacter) {
    for (int i = 0; i < 1023; ++i) Platform_TypeChar(65, 'a' + i % 26);
    EXPECT_EQ(TypedLength(), 1023);
    const int last = g_PendingInput.typedText[1022];
    Platform_TypeChar(90, 'Z');
    EXPECT_EQ(TypedLength(), 2);
    EXPECT_EQ(g_PendingInput.typedText[0], last);
    EXPECT_EQ(g_PendingInput.typedText[1], 'Z');
}

TEST_F(PendingInputTest, ButtonsAndWheel) {
    Platform_MouseDown(2);   // the X middle button arrives as code 3, right as 2
    EXPECT_EQ(g_PendingInput.currentButton, 2);
    // Codes 8 and 9 land in entries 3 and 4, past the wheel codes 4 and 5, which makes the last
    // button 5.
    Platform_MouseDown(8);
    Platform_MouseDown(9);
    EXPECT_TRUE(g_PendingInput.buttonDown[3]);
    EXPECT_TRUE(g_PendingInput.buttonDown[4]);
    EXPECT_EQ(g_PendingInput.lastButton, 5);
    // Two steps up and one down sum to a delta of 1, yet both direction flags are set.
    Platform_MouseDown(4);
    Platform_MouseDown(4);
    Platform_MouseDown(5);
    Platform_MouseUp(4);     // wheel releases mean nothing
    Merge();
    EXPECT_TRUE(g_InputState.wheelUp[0]);
    EXPECT_TRUE(g_InputState.wheelDown[0]);
    EXPECT_FLOAT_EQ(g_InputState.wheelDeltaY[0], 1.0f);
    EXPECT_TRUE(g_InputState.devices[0].pressed[1]);
    Platform_MouseUp(9);
    Merge();
    // Wheel movement lasts for one merge only.
    EXPECT_FALSE(g_InputState.wheelUp[0]);
    EXPECT_FLOAT_EQ(g_InputState.wheelDeltaY[0], 0.0f);
    EXPECT_TRUE(g_InputState.devices[0].released[4]);
    EXPECT_FALSE(g_InputState.devices[0].down[4]);
    EXPECT_TRUE(g_InputState.devices[0].down[3]);
    // Unlike keys, the current button does not fall back to one still held: entry 3 is down here.
    EXPECT_EQ(g_InputState.devices[0].currentButton, 0);
    Platform_MouseDown(7);   // not a button
    EXPECT_EQ(g_PendingInput.lastButton, 5);
}

TEST_F(PendingInputTest, SidedModifiersDriveTheCombinedKey) {
    Platform_KeyDown(0xFFE2, 62);  // Shift_R
    Platform_KeyDown(0xFFE3, 37);  // Control_L
    Merge();
    EXPECT_TRUE(g_InputState.keyDown[16]);
    EXPECT_TRUE(g_InputState.keyPressed[16]);
    EXPECT_TRUE(g_InputState.keyDown[17]);
    EXPECT_FALSE(g_InputState.keyDown[18]);
    // Letting go of Shift releases key 16 alone; Control keeps 17 down.
    Platform_KeyUp(0xFFE2, 62);
    Merge();
    EXPECT_FALSE(g_InputState.keyDown[16]);
    EXPECT_TRUE(g_InputState.keyReleased[16]);
    EXPECT_TRUE(g_InputState.keyDown[17]);
}

TEST_F(PendingInputTest, MergeOrsEdgesAndCopiesState) {
    // This test calls the platform merge directly, since the Merge helper would wipe this edge
    // first.
    g_InputState.keyPressed[70] = 1;  // an edge the frame has not consumed yet
    Platform_SetMousePosition(12, 34);
    Platform_KeyDownCode(71);
    Platform_MergePendingInput();
    EXPECT_TRUE(g_InputState.keyPressed[70]);
    EXPECT_TRUE(g_InputState.keyPressed[71]);
    EXPECT_EQ(g_InputState.windowMouseX, 12);
    EXPECT_EQ(g_InputState.rawMouseY[0], 34);
    // The merge takes the pending edge away, so the next frame does not see the same press again.
    EXPECT_FALSE(g_PendingInput.keyPressed[71]);
}

// While initialised is 0 the copy runs the other way: the frame's tables become the pending state,
// and only later events count.
TEST_F(PendingInputTest, FirstMergeAdoptsTheFrameTables) {
    g_PendingInput.initialised = 0;
    Platform_KeyDownCode(81);  // pending before the first merge: replaced
    g_InputState.keyDown[80] = 1;
    g_InputState.typedText[0] = 'x';
    g_InputState.lastKey = 80;
    g_InputState.devices[0].down[0] = 1;
    Platform_MergePendingInput();
    EXPECT_TRUE(g_PendingInput.initialised);
    EXPECT_TRUE(g_InputState.keyDown[80]);
    EXPECT_FALSE(g_InputState.keyDown[81]);
    EXPECT_EQ(g_InputState.typedText[0], 'x');
    EXPECT_EQ(g_InputState.lastKey, 80);
    EXPECT_TRUE(g_InputState.devices[0].down[0]);
    Platform_TypeChar(89, 'y');
    Platform_MergePendingInput();
    // 'y' lands behind the adopted 'x', so typing continues from the length of the adopted text.
    EXPECT_EQ(g_InputState.typedText[1], 'y');
}

}  // namespace
