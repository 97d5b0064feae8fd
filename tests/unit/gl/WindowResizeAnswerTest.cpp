// A window manager answers the game window's resize requests late: a thread
// of this test plays one, on its own X connection, and grants each request
// only after a delay. The runner's own request must still be taken by the
// next event pump, as on a server without a window manager.
// The GL table's header comes before the X11 window record, whose GLX header
// would otherwise declare the GL entry points without their prototypes.
#include "tests/unit/gl/GLTestContext.h"
#include "tests/support/CaptureConsole.h"

#include <X11/Xlib.h>

#include <chrono>
#include <string>
#include <thread>

#include "Files/Graphics/Graphics.h"
#include "Files/Run/Run.h"
#include "Linux/LinuxWindow.h"
#include "Linux/X11WindowRecord.h"

namespace {

using namespace gltest;

bool s_redirectRefused = false;

int NoteRefusal(Display*, XErrorEvent* error) {
    if (error->error_code == BadAccess) s_redirectRefused = true;
    return 0;
}

// Takes the root window's substructure redirection (refused when a real window
// manager holds it) and grants one resize request of the game window after
// the delay.
class SlowWindowManager {
public:
    explicit SlowWindowManager(std::chrono::milliseconds delay) : m_delay(delay) {
        m_display = XOpenDisplay(nullptr);
        if (m_display == nullptr) return;
        XSync(m_display, False);
        s_redirectRefused = false;
        XErrorHandler previous = XSetErrorHandler(NoteRefusal);
        XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureRedirectMask);
        XSync(m_display, False);
        XSetErrorHandler(previous);
        m_holds = !s_redirectRefused;
    }
    ~SlowWindowManager() {
        if (m_thread.joinable()) m_thread.join();
        if (m_display != nullptr) XCloseDisplay(m_display);
    }
    bool holdsRedirect() const { return m_display != nullptr && m_holds; }
    void grantOneAfterDelay() {
        m_thread = std::thread([this] {
            XEvent event;
            do {
                XNextEvent(m_display, &event);
            } while (event.type != ConfigureRequest);
            std::this_thread::sleep_for(m_delay);
            XWindowChanges changes = {};
            changes.width = event.xconfigurerequest.width;
            changes.height = event.xconfigurerequest.height;
            XConfigureWindow(m_display, event.xconfigurerequest.window, CWWidth | CWHeight, &changes);
            XSelectInput(m_display, DefaultRootWindow(m_display), NoEventMask);
            XSync(m_display, False);
        });
    }

private:
    std::chrono::milliseconds m_delay;
    Display* m_display = nullptr;
    bool m_holds = false;
    std::thread m_thread;
};

// Hands the game window's queued resize notifications to its event handler,
// as the frame loop's pump does, and drops its exposures: each would run a
// game frame, and this binary runs no game.
void TakeQueuedResizes() {
    X11WindowRecord& w = g_X11Window;
    XEvent event;
    while (XCheckTypedWindowEvent(w.display, w.window, Expose, &event)) {
    }
    while (XCheckTypedWindowEvent(w.display, w.window, ConfigureNotify, &event)) X11_HandleEvent(event);
}

// Puts the window back at the test context's size, with nothing pending.
void RestoreWindow() {
    Window_SetSize(kWidth, kHeight);
    TakeQueuedResizes();
    g_GraphicsResetPending = false;
    g_WindowedSize = {kWidth, kHeight};
    Run_DisplayResetCountdown = 0;
}

struct ResizeCase {
    const char* what;
    int width;
    int height;
};

class WindowResizeAnswerTest : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(WindowResizeAnswerTest, OwnRequestIsTakenByTheNextPump) {
    const ResizeCase& c = GetParam();
    std::string log;
    {
        SlowWindowManager manager(std::chrono::milliseconds(50));
        if (!manager.holdsRedirect()) GTEST_SKIP() << "a window manager holds the display";
        manager.grantOneAfterDelay();
        RunnerConsoleCapture capture;
        Window_SetSize(c.width, c.height);
        TakeQueuedResizes();
        log = capture.text;
    }
    const int width = Window_GetClientWidth();
    const int height = Window_GetClientHeight();
    const bool resetAsked = Run_DisplayResetCountdown == 1;
    {
        RunnerConsoleCapture quiet;
        RestoreWindow();
    }
    const std::string line = "Window Size w=" + std::to_string(c.width) + " h=" + std::to_string(c.height) + "\n";
    EXPECT_EQ(log, line);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    EXPECT_TRUE(resetAsked);
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowResizeAnswerTest,
                         ::testing::Values(ResizeCase{"grow", 96, 72}, ResizeCase{"shrink", 32, 24},
                                           ResizeCase{"wider only", 80, kHeight}),
                         [](const ::testing::TestParamInfo<ResizeCase>& info) {
                             std::string name = info.param.what;
                             for (char& ch : name) {
                                 if (ch == ' ') ch = '_';
                             }
                             return name;
                         });

}  // namespace
