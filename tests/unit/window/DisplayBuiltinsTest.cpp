// The display, window and GUI-size built-ins as a game calls them, without a
// window: each row is a call and what the next call reads back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Surface.h"
#include "Files/Option/Options.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomDraw.h"
#include "Files/Run/Run.h"
#include "tests/support/RunnerTestEnv.h"
#include "tests/unit/corelib/CoreLibCalls.h"

namespace {

const auto* const g_environment = AddRunnerTestEnvironment();

struct Step {
    const char* builtin;
    std::vector<Val> args;
    const char* reader;  // read after the call
    double expected;
};

class DisplayBuiltinsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Builtin_FreeTable();
        Window_RegisterBuiltins();
        VectorSpriteAA_RegisterBuiltins();
        GUISize_RegisterBuiltins();
        m_savedClient = g_ClientSize;
        m_savedSurface = Graphics_ApplicationSurface;
        m_savedMargin = SleepMargin;
        // No application surface, a 1280 x 720 window.
        g_ClientSize = {1280, 720};
        Graphics_ApplicationSurface = SURFACE_NO_APPLICATION;
    }
    void TearDown() override {
        Builtin_FreeTable();
        g_ClientSize = m_savedClient;
        Graphics_ApplicationSurface = m_savedSurface;
        SleepMargin = m_savedMargin;
        Run_TimingMethod = 1;
        Run_DrawEnabled = true;
        Run_DisplayResetCountdown = 0;
        Room_ResetGUISettings();
    }
    void RunSteps(const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            SCOPED_TRACE(std::string(s.builtin) + " then " + s.reader);
            CallBuiltin(s.builtin, s.args);
            EXPECT_FALSE(reports.Reported()) << reports.Take();
            EXPECT_EQ(CallBuiltin(s.reader, {}).Number(), s.expected);
        }
    }
    ReportCapture reports;
    WindowSizePair m_savedClient{};
    int32_t m_savedSurface = 0;
    int m_savedMargin = 0;
};

TEST_F(DisplayBuiltinsTest, SwitchesKeepWhatTheyAccept) {
    RunSteps({
        {"display_set_timing_method", {R(0)}, "display_get_timing_method", 0},
        // Only 0, 1 and 2 are methods: anything else leaves the one set.
        {"display_set_timing_method", {R(3)}, "display_get_timing_method", 0},
        {"display_set_timing_method", {R(-1)}, "display_get_timing_method", 0},
        {"display_set_timing_method", {R(2)}, "display_get_timing_method", 2},
        {"display_set_sleep_margin", {R(7)}, "display_get_sleep_margin", 7},
        // The vector-sprite anti-aliasing level is kept within 0..1.
        {"draw_set_swf_aa_level", {R(2)}, "draw_get_swf_aa_level", 1},
        {"draw_set_swf_aa_level", {R(-1)}, "draw_get_swf_aa_level", 0},
        {"draw_set_swf_aa_level", {R(0.25)}, "draw_get_swf_aa_level", 0.25},
        // The window colour comes back without its top byte.
        {"window_set_colour", {R(0xFF123456)}, "window_get_colour", 0x123456},
        {"window_set_color", {R(0x00ABCDEF)}, "window_get_color", 0xABCDEF},
        // Fixed answers of this platform.
        {"window_default", {}, "display_get_frequency", 60},
        {"window_set_sizeable", {R(1)}, "window_get_sizeable", 0},
        {"window_set_showborder", {R(0)}, "window_get_showborder", 1},
        {"window_set_stayontop", {R(1)}, "window_get_stayontop", 0},
        {"window_set_visible", {R(0)}, "window_get_visible", 1},
        {"window_default", {}, "display_get_orientation", 0},
    });
    EXPECT_EQ(CallBuiltin("display_set_ui_visibility", {R(1)}).Number(), 0);
}

TEST_F(DisplayBuiltinsTest, DrawEventsAndDisplayResetReachTheFrameLoop) {
    CallBuiltin("draw_enable_drawevent", {B(false)});
    EXPECT_FALSE(Run_DrawEnabled);
    CallBuiltin("draw_enable_drawevent", {B(true)});
    EXPECT_TRUE(Run_DrawEnabled);
    // The next frame resets the device; one argument is enough.
    CallBuiltin("display_reset", {R(0)});
    EXPECT_EQ(Run_DisplayResetCountdown, 1);
    EXPECT_FALSE(reports.Reported()) << reports.Take();
}

TEST_F(DisplayBuiltinsTest, CaptionIsAStringEvenWhenEmpty) {
    for (const char* caption : {"", "A game", ""}) {
        CallBuiltin("window_set_caption", {S(caption)});
        const Val read = CallBuiltin("window_get_caption", {});
        EXPECT_EQ(read.StringText(), caption);
    }
}

TEST_F(DisplayBuiltinsTest, NoDisplayRectanglesOnThisPlatform) {
    const Val rects = CallBuiltin("window_get_visible_rects", {R(0), R(0), R(0), R(0)});
    EXPECT_EQ(rects.Length(), 0);
}

TEST_F(DisplayBuiltinsTest, GUISizeFollowsTheSettingOrTheWindow) {
    RunSteps({
        // A fixed size, whatever the window.
        {"display_set_gui_size", {R(640), R(360)}, "display_get_gui_width", 640},
        {"display_set_gui_size", {R(640), R(360)}, "display_get_gui_height", 360},
        // Maximised: the window's size over the scale.
        {"display_set_gui_maximise", {R(2), R(2)}, "display_get_gui_width", 640},
        {"display_set_gui_maximize", {R(2), R(4)}, "display_get_gui_height", 180},
        // Both -1 keep scale 1.
        {"display_set_gui_maximise", {R(-1), R(-1)}, "display_get_gui_width", 1280},
        // A zero scale divides by 1.
        {"display_set_gui_maximise", {R(0), R(0)}, "display_get_gui_width", 1280},
        // One scale alone sets x only; the quotient is truncated.
        {"display_set_gui_maximise", {R(3)}, "display_get_gui_width", 426},
        {"display_set_gui_maximise", {R(3)}, "display_get_gui_height", 720},
        // Offsets change no size.
        {"display_set_gui_maximise", {R(4), R(2), R(10), R(20)}, "display_get_gui_height", 360},
        // Back to automatic: without an application surface, the window's.
        {"display_set_gui_size", {R(-1), R(-1)}, "display_get_gui_width", 1280},
    });
    EXPECT_EQ(CallBuiltin("display_set_gui_size", {R(1), R(1)}).Number(), 0);
}

TEST_F(DisplayBuiltinsTest, GameStartForgetsTheGUISettings) {
    CallBuiltin("display_set_gui_maximise", {R(2), R(2), R(5), R(6)});
    Room_PortScaleX = Room_PortScaleY = 3;
    Room_Init();
    EXPECT_FALSE(Room_GUIMaximised);
    EXPECT_EQ(Room_GUIScaleX, 1);
    EXPECT_EQ(Room_GUIOffsetX, ROOM_GUI_NO_OFFSET);
    EXPECT_EQ(Room_PortScaleX, 1);
    EXPECT_EQ(Room_PortScaleY, 1);
    EXPECT_EQ(CallBuiltin("display_get_gui_width", {}).Number(), 1280);
}

}  // namespace

// Sizes asked for within one frame: the device reset applies the last one,
// also when it is the size the window already had (a room start fits the
// window, then a create event puts it back).
TEST_F(DisplayBuiltinsTest, TheLastSizeAskedForBeforeTheResetIsApplied) {
    const WindowSizePair savedWindowed = g_WindowedSize, savedRequested = g_RequestedSize;
    const bool savedPending = g_GraphicsResetPending;
    struct Case {
        const char* what;
        std::vector<WindowSizePair> sizes;
        bool pending;
        WindowSizePair requested;
    } cases[] = {
        {"the window's own size", {{32, 16}}, false, {0, 0}},
        {"another size", {{16, 16}}, true, {16, 16}},
        {"another size, then the window's own", {{16, 16}, {32, 16}}, true, {32, 16}},
        {"two other sizes", {{16, 16}, {8, 8}}, true, {8, 8}},
        {"a size without area after another", {{16, 16}, {0, 16}}, true, {16, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_WindowedSize = {32, 16};
        g_RequestedSize = {0, 0};
        g_GraphicsResetPending = false;
        for (const WindowSizePair& size : c.sizes) CallBuiltin("window_set_size", {Val::Real(size.width), Val::Real(size.height)});
        EXPECT_EQ(g_GraphicsResetPending, c.pending);
        EXPECT_EQ(g_RequestedSize.width, c.requested.width);
        EXPECT_EQ(g_RequestedSize.height, c.requested.height);
    }
    g_WindowedSize = savedWindowed;
    g_RequestedSize = savedRequested;
    g_GraphicsResetPending = savedPending;
}
