// Filtered-layer benchmark (not a test), shape 3 of the GPU-script
// benchmarks: a 1280 x 720 room of eight instance layers, each carrying a
// single-layer filter (filtered_layers.game), drawn for 300 frames with the
// filters on, then the same frames with them switched off (the reference:
// the same layers drawn straight). Prints milliseconds a frame of both, the
// ratio, and how many surfaces were made after the first 30 frames (the
// filters share pooled temporary surfaces: the target is none).
//
// usage: bench_gpu_scripts_filters [DIRECTORY]   (the directory of
// filtered_layers.game; needs an X display: scripts/xvfb.sh)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Surface.h"
#include "Files/Option/Options.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Linux/LinuxWindow.h"
#include "Quoxel.h"
#include "bench/support/BenchBuiltin.h"
#include "bench/support/BenchGame.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kLayers = 8;
constexpr int kWarmUp = 30;
constexpr int kFrames = 300;
constexpr int kRuns = 3;

void Frame() {
    GR_BeginScene();
    Run_Update();
    Run_Draw();
    GR_EndScene(true);
}

// Milliseconds a frame over kFrames frames.
double TimeFrames() {
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < kFrames; ++frame) Frame();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kFrames;
}

// Switches every layer's filter on or off; it takes effect from the next
// frame's step on.
void EnableFilters(bool on) {
    static const BenchBuiltin enable("layer_enable_fx");
    for (int i = 0; i < kLayers; ++i) {
        RValue args[2] = {BenchText("L" + std::to_string(i)), BenchReal(on ? 1 : 0)};
        RValue result = enable.Call(2, args);
        RValue_Free(&result);
        RValue_Free(&args[0]);
    }
    Frame();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string directory = argc > 1 ? argv[1] : QX_BENCH_DIR;
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "bench_gpu_scripts_filters needs an X display (scripts/xvfb.sh)\n");
        return 1;
    }
    BenchGame_Start();
    g_Headless = false;
    DummyConsole quiet;
    g_RunnerConsole = &quiet;
    CreateDesktopWindow(kWidth, kHeight);
    if (!GR_D3D_Init(GraphicsDeviceRecord, kWidth, kHeight, 0)) {
        std::fprintf(stderr, "bench_gpu_scripts_filters: the graphics back end did not start\n");
        return 1;
    }
    Graphics::SetVSync(false);
    if (!BenchGame_Load("bench_gpu_scripts_filters", directory + "/filtered_layers.game")) return 1;
    GameRunning = true;
    Run_StartGame();
    if (Run_Room == nullptr) {
        std::fprintf(stderr, "bench_gpu_scripts_filters: the room did not start\n");
        return 1;
    }
    for (int frame = 0; frame < kWarmUp; ++frame) Frame();
    double filtered = -1, plain = -1;
    int32_t made = 0;
    for (int run = 0; run < kRuns; ++run) {
        EnableFilters(true);
        const int32_t before = GR_Surface_NextId();
        const double on = TimeFrames();
        made += GR_Surface_NextId() - before;
        EnableFilters(false);
        const double off = TimeFrames();
        if (filtered < 0 || on < filtered) filtered = on;
        if (plain < 0 || off < plain) plain = off;
    }
    std::printf("%-40s %10s %10s %8s %16s\n", "8 filtered layers, 1280 x 720", "ms/frame", "plain", "ratio",
                "surfaces made");
    std::printf("%-40s %10.3f %10.3f %8.2f %16d\n", "best of 3 runs of 300 frames", filtered, plain,
                filtered / plain, made);
    std::printf("target: no surface made after warm-up (the filters share pooled temporary surfaces)\n");
    return 0;
}
