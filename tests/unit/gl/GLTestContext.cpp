#include "tests/unit/gl/GLTestContext.h"

#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Linux/LinuxWindow.h"
#include "Quoxel.h"
#include "Files/Option/Options.h"
#include "tests/support/CaptureConsole.h"

namespace gltest {
namespace {

std::string s_startupLog;
pid_t s_xvfb = -1;
int s_draws = 0;
int s_lastCount = 0;
decltype(g_GL.DrawArrays) s_realDrawArrays = nullptr;
decltype(g_GL.DrawElements) s_realDrawElements = nullptr;

void CountingDrawArrays(GLenum mode, GLint first, GLsizei count) {
    ++s_draws;
    s_lastCount = count;
    s_realDrawArrays(mode, first, count);
}

// Quads are drawn over shared indices: a draw of as many vertices as indices.
void CountingDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    ++s_draws;
    s_lastCount = count;
    s_realDrawElements(mode, count, type, indices);
}

bool DisplayReachable() {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == 0) return false;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    XCloseDisplay(display);
    return true;
}

// Starts Xvfb on a display number it picks itself and points DISPLAY at it.
bool StartXvfb() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    s_xvfb = fork();
    if (s_xvfb == 0) {
        close(fds[0]);
        // A test run that dies before its tear-down takes the server with
        // it, and the server holds no output stream of the run's: ctest
        // would wait on that stream for as long as the server lived.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);  // its start-up chatter
        char fd[16];
        std::snprintf(fd, sizeof fd, "%d", fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd, "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    char number[32] = {};
    size_t used = 0;
    while (used < sizeof number - 1) {
        const ssize_t got = read(fds[0], number + used, 1);
        if (got <= 0 || number[used] == '\n') break;
        ++used;
    }
    close(fds[0]);
    number[used] = 0;
    if (used == 0) return false;
    std::string display = ":" + std::string(number);
    setenv("DISPLAY", display.c_str(), 1);
    return true;
}

// Stops the server the run started. A TERM that reaches Xvfb just before it
// waits for its clients can leave it waiting without end (seen in a full
// run on a loaded machine), so after a few seconds it is killed.
void StopXvfb() {
    kill(s_xvfb, SIGTERM);
    for (int tries = 0; tries < 50; ++tries) {
        if (waitpid(s_xvfb, nullptr, WNOHANG) == s_xvfb) return;
        usleep(100 * 1000);
    }
    kill(s_xvfb, SIGKILL);
    waitpid(s_xvfb, nullptr, 0);
}

class GLEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        MarkMainThread();
        g_Headless = true;  // errors are printed, never shown in a dialog
        if (!DisplayReachable()) {
            ASSERT_TRUE(StartXvfb()) << "no X display and Xvfb did not start";
        }
        RunnerConsoleCapture capture(&s_startupLog);
        CreateDesktopWindow(kWidth, kHeight);
        const bool started = GR_D3D_Init(GraphicsDeviceRecord, kWidth, kHeight, 0);
        capture.Restore();
        ASSERT_TRUE(started) << s_startupLog;
    }
    void TearDown() override {
        Graphics_ReleaseDevice();
        Window_Release();
        if (s_xvfb > 0) StopXvfb();
    }
};

[[maybe_unused]] ::testing::Environment* const s_environment =
    ::testing::AddGlobalTestEnvironment(new GLEnvironment);

}  // namespace

void GLTest::TearDown() {
    Graphics::Flush();
    EXPECT_EQ(TakeGLError(), static_cast<GLenum>(GL_NO_ERROR));
    while (g_RenderStateManager.StackDepth() > 0) g_RenderStateManager.PopState(false);
    g_RenderStateManager.Reset();
    g_RenderStateManager.ForceFlushAll();
    Graphics::SetTexture(0, nullptr);
}

const std::string& StartupLog() { return s_startupLog; }

uint32_t BackBufferPixel(int x, int y) {
    Graphics::Flush();
    uint8_t rgba[4] = {};
    g_GL.ReadPixels(x, kHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return rgba[0] | (rgba[1] << 8) | (rgba[2] << 16) | (static_cast<uint32_t>(rgba[3]) << 24);
}

GLenum TakeGLError() {
    GLenum first = g_GL.GetError();
    while (g_GL.GetError() != GL_NO_ERROR) {
    }
    return first;
}

// Counters may nest; only the outermost puts the wrapper in and takes it out.
int s_counterDepth = 0;

DrawCounter::DrawCounter() {
    s_draws = 0;
    if (s_counterDepth++ > 0) return;
    s_realDrawArrays = g_GL.DrawArrays;
    g_GL.DrawArrays = CountingDrawArrays;
    s_realDrawElements = g_GL.DrawElements;
    g_GL.DrawElements = CountingDrawElements;
}

DrawCounter::~DrawCounter() {
    if (--s_counterDepth > 0) return;
    g_GL.DrawArrays = s_realDrawArrays;
    g_GL.DrawElements = s_realDrawElements;
}
int DrawCounter::draws() const { return s_draws; }
int DrawCounter::lastCount() const { return s_lastCount; }

void ShowWholeWindow() {
    GR_SetViewport(0, 0, kWidth, kHeight);
    GR_SetView2D(0, 0, kWidth, kHeight, 0);
}

}  // namespace gltest
