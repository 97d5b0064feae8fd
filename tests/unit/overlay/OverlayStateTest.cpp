// The overlay's words and markers: showing and hiding from scripts, the
// window bits' round trip, the capture tests and the frame markers.
#include "Files/Debug/Debug.h"
#include "Files/Debug/DebugOverlayWindows.h"
#include "OverlayTestContext.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace {

// Drives the overlay's functions and compares the global words they leave behind. In DebugFlags
// (open) and DebugOverlayShown (collapsed), bit 0x40000000 belongs to the overlay as a whole and
// low bits to single windows. The fixture resets both words, the scale and the alpha before and
// after a test, because they outlive it. Marker and GUI state is not reset here.
class OverlayState : public ::testing::Test {
protected:
    void SetUp() override {
        DebugFlags = 0;
        DebugOverlayShown = 0;
        DebugOverlayScale = 1.0f;
        DebugOverlayAlpha = 0.8f;
    }
    void TearDown() override { SetUp(); }
};

TEST_F(OverlayState, ShowDebugOverlaySetsTheWordsScaleAndAlpha) {
    struct Case {
        int maskBefore, collapsedBefore;
        DebugOverlayShowRequest request;
        int mask, collapsed;
        float scale, alpha;
    };
    const double nan = std::nan("");
    // Hiding clears only 0x40000000, so 0x40000006 becomes 0x6. Scale is held to 0.5..4 and alpha
    // to 0..1: 10 gives 4, 0.2 gives 0.5, and NaN must land on the lower bound instead of slipping
    // through the clamp.
    const Case cases[] = {
        {0, 0, {true, false, false, false, 0, false, 0}, 0x40000002, 0x40000002, 1.0f, 0.8f},
        {0x40000006, 0x4, {false, false, false, false, 0, false, 0}, 0x6, 0x4, 1.0f, 0.8f},
        {0, 0, {true, true, false, false, 0, false, 0}, 0x40000002, 0x40000000, 1.0f, 0.8f},
        {0x4, 0, {false, true, true, false, 0, false, 0}, 0x4, 0x40000002, 1.0f, 0.8f},
        {0, 0, {true, false, false, true, 10, true, 2}, 0x40000002, 0x40000002, 4.0f, 1.0f},
        {0, 0, {true, false, false, true, nan, true, -1}, 0x40000002, 0x40000002, 0.5f, 0.0f},
        {0, 0, {true, false, false, true, 0.2, true, 0.3}, 0x40000002, 0x40000002, 0.5f, 0.3f},
        {0, 0, {true, false, false, true, 1.5, true, nan}, 0x40000002, 0x40000002, 1.5f, 0.0f},
    };
    for (const Case& c : cases) {
        // Keeps the rows independent: the fifth leaves scale 4 and alpha 1, which a row that sets
        // neither would inherit.
        SetUp();
        DebugFlags = c.maskBefore;
        DebugOverlayShown = c.collapsedBefore;
        DebugOverlay_Show(c.request);
        EXPECT_EQ(DebugFlags, c.mask);
        EXPECT_EQ(DebugOverlayShown, c.collapsed);
        EXPECT_FLOAT_EQ(DebugOverlayScale, c.scale);
        EXPECT_FLOAT_EQ(DebugOverlayAlpha, c.alpha);
        EXPECT_EQ(DebugOverlay_IsOpen(), (c.mask & 0x40000000) != 0);
    }
}

TEST_F(OverlayState, ShowDebugLogShowsOrHidesTheOverlayWithTheLog) {
    DebugOverlay_ShowLog(true);
    EXPECT_EQ(DebugFlags, 0x40000004);
    // Bits 0x10 and 0x2 are set beside the log's 0x4 and the shown bit; hiding takes away just the
    // last two, leaving 0x12.
    DebugFlags = 0x40000016;
    DebugOverlay_ShowLog(false);
    EXPECT_EQ(DebugFlags, 0x12);
}

struct ProbeWindow : QXDebugWindowBase {
    ProbeWindow() : QXDebugWindowBase("Probe", 0x2) {}
    void Draw() override {}
};

// Unticking a window clears its bit but never the shown bit; a collapsed
// window marks the collapsed word and keeps it across frames.
TEST_F(OverlayState, WindowBitsRoundTripThroughTheOpenAndCollapsedFlags) {
    ProbeWindow w;
    DebugFlags = 0x40000002;
    w.SyncOpenFlag();
    EXPECT_TRUE(w.open);
    w.open = false;
    w.StoreOpenFlag();
    EXPECT_EQ(DebugFlags, 0x40000000);
    w.SyncOpenFlag();
    EXPECT_FALSE(w.open);

    OverlayTestIO();
    DebugOverlayShown = 0x40000002;
    // The first pass creates the window and the second reuses it, so a collapse forgotten between
    // frames would show up.
    for (int frame = 0; frame < 2; ++frame) {
        ImGui::NewFrame();
        w.BeginWindow();
        ImGui::Begin("Probe");
        w.EndWindow();
        ImGui::End();
        ImGui::EndFrame();
        EXPECT_EQ(DebugOverlayShown, 0x40000002) << "frame " << frame;
    }
    // ImGui still holds the window collapsed from the loop, so clearing 0x2 here must open it
    // again.
    DebugOverlayShown = 0x40000000;
    ImGui::NewFrame();
    w.BeginWindow();
    ImGui::Begin("Probe");
    w.EndWindow();
    ImGui::End();
    ImGui::EndFrame();
    EXPECT_EQ(DebugOverlayShown, 0x40000000) << "an expanded window clears its bit, never the shown bit";
}

TEST_F(OverlayState, CaptureTestsAreFalseWhileTheOverlayIsHidden) {
    ImGuiIO& io = OverlayTestIO();
    io.WantCaptureMouse = io.WantCaptureKeyboard = true;
    DebugFlags = 0x2;
    EXPECT_FALSE(DebugOverlay_IsMouseOver());
    EXPECT_FALSE(DebugOverlay_IsKeyboardUsed());
    DebugFlags = 0x40000002;
    EXPECT_TRUE(DebugOverlay_IsMouseOver());
    EXPECT_TRUE(DebugOverlay_IsKeyboardUsed());
    io.WantCaptureMouse = io.WantCaptureKeyboard = false;
}

TEST_F(OverlayState, MarkersBeyondTheTableOrTheStackAreDropped) {
    DebugOverlay_BeginMarkerFrame();
    for (int i = 0; i < 700; ++i) DebugOverlay_PushMarker(0xFF00FF00, "nested");
    EXPECT_EQ(DebugOverlay_MarkerDepth(), 623);
    EXPECT_EQ(DebugOverlay_MarkerCount(), 623);
    // Only 623 pushes were kept, so the last 77 pops find an empty stack and must leave the depth
    // at 0.
    for (int i = 0; i < 700; ++i) DebugOverlay_PopMarker();
    EXPECT_EQ(DebugOverlay_MarkerDepth(), 0);
    // Popping does not free table entries: 623 are taken, the next 401 fill the table to 1024 and
    // the last 199 are dropped.
    for (int i = 0; i < 600; ++i) {
        DebugOverlay_PushMarker(0xFF0000FF, "flat");
        DebugOverlay_PopMarker();
    }
    EXPECT_EQ(DebugOverlay_MarkerCount(), 1024);
    DebugOverlay_EndMarkerFrame();
}

// Markers an error left open still give "Total" its end: `fps_real` is the
// frame's real rate, not a million.
TEST_F(OverlayState, UnbalancedMarkersStillTimeTheFrame) {
    const int32_t frames = DebugOverlay_FrameCount();
    DebugOverlay_BeginMarkerFrame();
    DebugOverlay_PushMarker(0xFF000080, "Total");
    DebugOverlay_PushMarker(0xFF0000FF, "Update");
    DebugOverlay_PushMarker(0xFF00FFFF, "Draw");
    // The sleep lasts at least 5 ms, so Total spans at least 5000 microseconds and the rate cannot
    // exceed 1 / 0.005 = 200.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    DebugOverlay_EndMarkerFrame();
    EXPECT_EQ(DebugOverlay_MarkerDepth(), 0);
    EXPECT_EQ(DebugOverlay_FrameCount(), frames + 1);
    EXPECT_GT(DebugOverlay_FpsReal(), 0.0f);
    EXPECT_LE(DebugOverlay_FpsReal(), 200.0f);
    const DebugOverlayMarker& total = DebugOverlay_Markers()[0];
    EXPECT_GE(total.end - total.start, 5000);
}

}  // namespace
