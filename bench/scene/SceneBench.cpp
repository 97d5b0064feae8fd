// Scene benchmark (not a test): 10,000 instances of obj_mover (scene.game),
// each moving in its step event and drawn the default way from one 4 x 4
// sprite, in a 640 x 480 window with vsync off, for 600 frames back to back.
// Prints frames per second and the mean update and draw times of a frame
// (draw includes presenting). bench/scene/run.sh runs it beside the same
// scene written for LOVE and prints the ratio.
//
// usage: bench_scene [DIRECTORY]   (the directory of scene.game; needs an X display)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/support/BenchGame.h"
#include "Files/Base/Console.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Instance/CInstance.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Object/EventType.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Linux/LinuxWindow.h"
#include "Quoxel.h"
#include "Files/Option/Options.h"

namespace {

constexpr int kInstances = 10000;
constexpr int kFrames = 600;

double Millis(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string directory = argc > 1 ? argv[1] : QX_BENCH_DIR;
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "bench_scene needs an X display (bench/scene/run.sh starts Xvfb)\n");
        return 1;
    }
    BenchGame_Start();
    g_Headless = false;
    DummyConsole quiet;
    g_RunnerConsole = &quiet;
    CreateDesktopWindow(640, 480);
    if (!GR_D3D_Init(GraphicsDeviceRecord, 640, 480, 0)) {
        std::fprintf(stderr, "bench_scene: the graphics back end did not start\n");
        return 1;
    }
    Graphics::SetVSync(false);
    if (!BenchGame_Load("bench_scene", directory + "/scene.game")) return 1;
    const int32_t mover = Object_FindByName("obj_mover");
    GameRunning = true;
    Run_StartGame();
    if (Run_Room == nullptr || mover < 0) {
        std::fprintf(stderr, "bench_scene: the scene did not start\n");
        return 1;
    }
    for (int i = 0; i < kInstances; ++i) {
        CInstance* instance = Run_Room->AddInstance(mover, static_cast<float>((i * 37) % 636),
                                                    static_cast<float>((i * 91) % 476));
        Perform_Event(instance, instance, EVENT_CREATE, 0);
    }
    double update = 0, draw = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < kFrames; ++frame) {
        GR_BeginScene();
        const auto t0 = std::chrono::steady_clock::now();
        Run_Update();
        const auto t1 = std::chrono::steady_clock::now();
        Run_Draw();
        GR_EndScene(true);
        const auto t2 = std::chrono::steady_clock::now();
        update += Millis(t0, t1);
        draw += Millis(t1, t2);
    }
    const double total = Millis(start, std::chrono::steady_clock::now());
    std::printf("quoxel: %d instances, %d frames: %.1f fps, update %.2f ms, draw %.2f ms a frame\n", kInstances,
                kFrames, kFrames * 1000.0 / total, update / kFrames, draw / kFrames);
    return 0;
}
