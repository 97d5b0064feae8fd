// Scene benchmark (not a test): one scene of scene.game a run, drawn in a
// 640 x 480 window with vsync off, frame after frame back to back. A scene
// is an object, a count of its instances and where they start (spread over
// the room or clustered in a 64 x 64 box); the instances move in their step
// event and are drawn the default way, except in the static scene (no
// event) and the text scene (one instance drawing 500 lines). Prints frames
// per second and the mean update and draw times of a frame (draw includes
// presenting: the buffer swap, as LOVE swaps every frame) and the CPU time
// of a frame, every thread of the process counted (the driver's rasteriser
// threads too). The first frames are not timed. bench/scene/run.sh
// runs every scene beside its LOVE twin (bench/scene/love) and prints the
// ratios.
//
// usage: bench_scene [--scene NAME] [--frames N] [DIRECTORY]
//        (DIRECTORY holds scene.game; needs an X display; --list prints the
//        scene names and their frame counts)
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/support/BenchFont.h"
#include "bench/support/BenchGame.h"
#include "bench/support/BenchWindow.h"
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

enum class Placement { Spread, Clustered, One };

struct Scene {
    const char* name;
    const char* object;  // "obj_page" and "obj_atlas" stand for their objects 0 .. 3 in turn
    int count;
    Placement placement;
    int frames;  // the LOVE twin draws as many
};

// Kept in step with the table of bench/scene/love/main.lua.
constexpr Scene kScenes[] = {
    {"spread-1k", "obj_mover", 1000, Placement::Spread, 600},
    {"spread-10k", "obj_mover", 10000, Placement::Spread, 150},
    {"spread-50k", "obj_mover", 50000, Placement::Spread, 30},
    {"clustered-10k", "obj_cluster", 10000, Placement::Clustered, 150},
    {"pages-10k", "obj_page", 10000, Placement::Spread, 20},
    {"atlas-10k", "obj_atlas", 10000, Placement::Spread, 150},
    {"static-10k", "obj_still", 10000, Placement::Spread, 150},
    {"rotated-10k", "obj_spinner", 10000, Placement::Spread, 150},
    {"text-500", "obj_text", 1, Placement::One, 100},
    {"text-500-ttf", "obj_text_ttf", 1, Placement::One, 100},
    {"selfdraw-10k", "obj_selfdraw", 10000, Placement::Spread, 150},
};

// Frames drawn before the clock starts, as many as the LOVE twin draws
// untimed: the first frames compile the driver's shaders and grow its
// buffers, a cost of start-up that a run of 20 frames would count as
// much as a tenth of its time.
constexpr int kWarmupFrames = 2;

double Millis(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

const Scene* FindScene(const char* name) {
    for (const Scene& scene : kScenes)
        if (std::strcmp(scene.name, name) == 0) return &scene;
    return nullptr;
}

// Where instance i of a scene starts: the same spots as the LOVE twin's.
void StartOf(const Scene& scene, int i, float* x, float* y) {
    switch (scene.placement) {
        case Placement::Spread: *x = static_cast<float>((i * 37) % 636), *y = static_cast<float>((i * 91) % 476); break;
        case Placement::Clustered: *x = static_cast<float>(288 + (i * 37) % 60), *y = static_cast<float>(208 + (i * 91) % 60); break;
        case Placement::One: *x = 0, *y = 0; break;
    }
}

// The object instance i of the scene is made of, -1 when it is missing.
int32_t ObjectOf(const Scene& scene, int i) {
    if (std::strcmp(scene.object, "obj_page") != 0 && std::strcmp(scene.object, "obj_atlas") != 0)
        return Object_FindByName(scene.object);
    const std::string name = scene.object + std::to_string(i % 4);
    return Object_FindByName(name.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    std::string directory = QX_BENCH_DIR;
    const Scene* scene = FindScene("spread-10k");
    int frames = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--list") == 0) {
            for (const Scene& s : kScenes) std::printf("%s %d\n", s.name, s.frames);
            return 0;
        } else if (std::strcmp(argv[i], "--scene") == 0 && i + 1 < argc) {
            scene = FindScene(argv[++i]);
            if (scene == nullptr) {
                std::fprintf(stderr, "bench_scene: no scene %s (--list names them)\n", argv[i]);
                return 2;
            }
        } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            frames = std::atoi(argv[++i]);
        } else {
            directory = argv[i];
        }
    }
    if (frames <= 0) frames = scene->frames;
    BenchGame_Start();
    // The TrueType scene adds DejaVu Sans from the bundle, as LOVE's twin
    // loads the same file.
    std::string bundle;
    if (!BenchFont_StageDejaVu(&bundle)) {
        std::fprintf(stderr, "bench_scene: DejaVu Sans could not be staged (is fonts-dejavu-core installed?)\n");
        return 1;
    }
    if (!BenchWindow_Open("bench_scene")) return 1;
    Graphics::SetVSync(false);
    if (!BenchGame_Load("bench_scene", directory + "/scene.game")) return 1;
    GameRunning = true;
    Run_StartGame();
    if (Run_Room == nullptr) {
        std::fprintf(stderr, "bench_scene: the scene did not start\n");
        return 1;
    }
    for (int i = 0; i < scene->count; ++i) {
        const int32_t object = ObjectOf(*scene, i);
        if (object < 0) {
            std::fprintf(stderr, "bench_scene: scene.game has no object for %s\n", scene->name);
            return 1;
        }
        float x = 0, y = 0;
        StartOf(*scene, i, &x, &y);
        CInstance* instance = Run_Room->AddInstance(object, x, y);
        Perform_Event(instance, instance, EVENT_CREATE, 0);
    }
    double update = 0, draw = 0;
    auto start = std::chrono::steady_clock::now();
    std::clock_t cpuStart = std::clock();
    for (int frame = -kWarmupFrames; frame < frames; ++frame) {
        if (frame == 0) {
            update = draw = 0;
            start = std::chrono::steady_clock::now();
            cpuStart = std::clock();
        }
        GR_BeginScene();
        const auto t0 = std::chrono::steady_clock::now();
        Run_Update();
        const auto t1 = std::chrono::steady_clock::now();
        Run_Draw();
        GR_EndScene(true);
        Window_SwapBuffers();  // as the window's main loop presents a frame
        const auto t2 = std::chrono::steady_clock::now();
        update += Millis(t0, t1);
        draw += Millis(t1, t2);
    }
    const double total = Millis(start, std::chrono::steady_clock::now());
    const double cpu = static_cast<double>(std::clock() - cpuStart) * 1000.0 / CLOCKS_PER_SEC;
    std::printf("quoxel %s: %d instances, %d frames: %.1f fps, update %.2f ms, draw %.2f ms, cpu %.2f ms a frame\n",
                scene->name, scene->count, frames, frames * 1000.0 / total, update / frames, draw / frames,
                cpu / frames);
    std::filesystem::remove_all(bundle);
    return 0;
}
