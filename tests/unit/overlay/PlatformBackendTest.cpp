// The platform back end: runner key codes reach the linked GUI through its
// key map and io.KeysDown[]; codes without a key never do.
#include "Files/Debug/DebugOverlayBackends.h"
#include "Files/IO/IO.h"
#include "OverlayTestContext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Follows a key from the runner's g_InputState.keyDown, through DebugOverlay_FillKeyMap, into the
// GUI's KeyMap, KeysDown and modifier flags. The key table behind DebugOverlay_KeyName decides
// which codes count as keys. The fixture makes sure the GUI context exists and clears the held
// keys on both sides of a test, as that array is global.
class PlatformBackend : public ::testing::Test {
protected:
    void SetUp() override {
        OverlayTestIO();
        std::memset(g_InputState.keyDown, 0, sizeof g_InputState.keyDown);
    }
    void TearDown() override { std::memset(g_InputState.keyDown, 0, sizeof g_InputState.keyDown); }
};

TEST_F(PlatformBackend, KeyCodesNameTheGuisKeys) {
    struct Case {
        int code;
        const char* name;  // null: no key
    };
    // F1 to F10 run from 112 to 121, but F11 and F12 sit at 128 and 129, so 122 and 123 name
    // nothing. Codes -1 and 256 lie just outside 0..255 and must also give null.
    const Case cases[] = {
        {8, "Backspace"}, {13, "Enter"}, {27, "Escape"}, {48, "0"}, {57, "9"}, {65, "A"}, {90, "Z"},
        {96, "Keypad0"}, {108, nullptr}, {112, "F1"}, {121, "F10"}, {122, nullptr}, {123, nullptr},
        {128, "F11"}, {129, "F12"}, {160, "LeftShift"}, {165, "RightAlt"}, {222, "Apostrophe"},
        {7, nullptr}, {16, nullptr}, {223, nullptr}, {255, nullptr}, {256, nullptr}, {-1, nullptr},
    };
    for (const Case& c : cases) {
        const char* name = DebugOverlay_KeyName(c.code);
        if (c.name == nullptr) EXPECT_EQ(name, nullptr) << c.code;
        else EXPECT_STREQ(name, c.name) << c.code;
    }
}

// The GUI's own named keys point at the codes the key table gives those names.
TEST_F(PlatformBackend, KeyMapAgreesWithTheKeyTable) {
    DebugOverlay_FillKeyMap();
    const ImGuiIO& io = ImGui::GetIO();
    struct Case {
        ImGuiKey key;
        const char* name;
    };
    // Two GUI keys may share one code: ImGuiKey_Enter and ImGuiKey_KeyPadEnter both lead to
    // "Enter".
    const Case cases[] = {
        {ImGuiKey_Tab, "Tab"}, {ImGuiKey_LeftArrow, "LeftArrow"}, {ImGuiKey_RightArrow, "RightArrow"},
        {ImGuiKey_UpArrow, "UpArrow"}, {ImGuiKey_DownArrow, "DownArrow"}, {ImGuiKey_PageUp, "PageUp"},
        {ImGuiKey_PageDown, "PageDown"}, {ImGuiKey_Home, "Home"}, {ImGuiKey_End, "End"},
        {ImGuiKey_Insert, "Insert"}, {ImGuiKey_Delete, "Delete"}, {ImGuiKey_Backspace, "Backspace"},
        {ImGuiKey_Space, "Space"}, {ImGuiKey_Enter, "Enter"}, {ImGuiKey_Escape, "Escape"},
        {ImGuiKey_KeyPadEnter, "Enter"}, {ImGuiKey_A, "A"}, {ImGuiKey_C, "C"}, {ImGuiKey_V, "V"},
        {ImGuiKey_X, "X"}, {ImGuiKey_Y, "Y"}, {ImGuiKey_Z, "Z"},
    };
    for (const Case& c : cases) {
        const char* name = DebugOverlay_KeyName(io.KeyMap[c.key]);
        ASSERT_NE(name, nullptr) << c.name;
        EXPECT_STREQ(name, c.name);
    }
    EXPECT_EQ(ImGui::GetKeyIndex(ImGuiKey_Escape), 27);
}

TEST_F(PlatformBackend, HeldKeysAndModifiersReachTheGui) {
    // Code 16 has no name in the key table, yet it must still raise KeyShift: modifiers do not
    // depend on a named key. No Alt code is held, so KeyAlt has to stay false.
    for (int code : {72, 122, 128, 17, 16, 92}) g_InputState.keyDown[code] = 1;
    DebugOverlay_FillKeyMap();
    const ImGuiIO& io = ImGui::GetIO();
    EXPECT_TRUE(io.KeysDown[72]);
    EXPECT_TRUE(io.KeysDown[128]);
    EXPECT_FALSE(io.KeysDown[122]) << "a code without a key stays up";
    EXPECT_FALSE(io.KeysDown[73]);
    EXPECT_TRUE(io.KeyCtrl);
    EXPECT_TRUE(io.KeyShift);
    EXPECT_FALSE(io.KeyAlt);
    EXPECT_TRUE(io.KeySuper);
}

// A GUI frame begun twice within one clock tick still has a time step.
TEST_F(PlatformBackend, TimeStepStaysAboveZero) {
    // Back-to-back calls can measure no elapsed time, and ImGui asserts on a zero DeltaTime once
    // frames are running.
    for (int i = 0; i < 3; ++i) {
        ImGui_ImplQX_NewFrame();
        EXPECT_GT(ImGui::GetIO().DeltaTime, 0.0f);
    }
}

}  // namespace
