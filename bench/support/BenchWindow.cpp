/*
 * Brings up a window with the graphics back end and times frames drawn into it. For a count-only
 * run, the DrawArrays entry in g_GL is swapped for a counter and put back once the clock has
 * stopped. The counter is shared state, so it is zeroed after the warm-up frame.
 */
#include "bench/support/BenchWindow.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "Files/Base/Console.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics_API/CommonOpenGL/GLFunctions.h"
#include "Files/Option/Options.h"
#include "Linux/LinuxWindow.h"
#include "Platform/MemoryStats.h"
#include "Quoxel.h"

namespace {

// Static because g_RunnerConsole still points at it after BenchWindow_Open returns.
DummyConsole s_quiet;

int s_draws = 0;
void CountOnly(GLenum, GLint, GLsizei) { ++s_draws; }

}  // namespace

bool BenchWindow_Open(const char* tool) {
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "%s needs an X display (run it under Xvfb)\n", tool);
        return false;
    }
    MarkMainThread();
    g_Headless = false;  // the frames draw into the window
    g_RunnerConsole = &s_quiet;
    CreateDesktopWindow(640, 480);
    if (!GR_D3D_Init(GraphicsDeviceRecord, 640, 480, 0)) {
        std::fprintf(stderr, "the graphics back end did not start\n");
        return false;
    }
    return true;
}

void BenchWindow_Close() {
    Graphics_ReleaseDevice();
    Window_Release();
}

BenchFrames BenchFrames_Run(int frames, bool realDraws, const std::function<void()>& frame) {
    const auto realDrawArrays = g_GL.DrawArrays;
    if (!realDraws) g_GL.DrawArrays = CountOnly;
    frame();
    // Waits out the warm-up frame's GL work, which would otherwise run into the timed stretch.
    if (realDraws) g_GL.Finish();
    s_draws = 0;
    const int32_t flushesBefore = Graphics::BatchFlushCount();
    const int64_t blocksBefore = MemoryManager_GetStats().blockCount;
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) frame();
    if (realDraws) g_GL.Finish();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const int64_t blocks = MemoryManager_GetStats().blockCount - blocksBefore;
    g_GL.DrawArrays = realDrawArrays;
    // Totals, not per frame: 20 frames of 3 counted calls give 60 draws.
    return {ms, realDraws ? Graphics::BatchFlushCount() - flushesBefore : s_draws, blocks};
}
