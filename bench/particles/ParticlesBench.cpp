// Particle benchmark (not a test): 20 particle systems in a 640 x 480 window,
// each streaming 20 particles a step that live 100 steps (2,000 live each,
// 40,000 in all), moving at 1 to 3 pixels a step in every direction. One
// scene a run: disk shapes drawn plainly, additively, or changing colour and
// alpha over their life, or an 8 x 8 sprite. The systems run 100 untimed
// steps first, so the counts are steady and every particle array has grown
// to its size (no allocation afterwards); then every frame steps all systems
// (update: ParticleSystem_UpdateAll, what the frame loop calls) and draws the
// room and presents (draw). Prints the mean update and draw times of a frame.
// bench/particles/run.sh runs every scene beside its LOVE twin
// (bench/particles/love) and prints the ratios.
//
// usage: bench_particles [--scene NAME] [--frames N] [DIRECTORY]
//        (DIRECTORY holds particles.game; needs an X display; --list prints
//        the scene names)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/support/BenchGame.h"
#include "bench/support/BenchWindow.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/Support/Support_EmbeddedImages.h"
#include "Linux/LinuxWindow.h"
#include "Quoxel.h"
#include "Files/Option/Options.h"

namespace {

enum class Look { Plain, Additive, Colours, Sprite };

struct Scene {
    const char* name;
    Look look;
};

// Kept in step with the table of bench/particles/love/main.lua.
constexpr Scene kScenes[] = {
    {"shapes", Look::Plain},
    {"shapes-additive", Look::Additive},
    {"shapes-colours", Look::Colours},
    {"sprites", Look::Sprite},
};
constexpr int kSystems = 20;
constexpr int kPerStep = 20;
constexpr int kLife = 100;
constexpr int kWarmupSteps = kLife;
constexpr int kFrames = 200;

double Millis(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

const Scene* FindScene(const char* name) {
    for (const Scene& scene : kScenes)
        if (std::strcmp(scene.name, name) == 0) return &scene;
    return nullptr;
}

int32_t MakeType(Look look) {
    const int32_t t = ParticleType_Create();
    ParticleType_SetLife(t, kLife, kLife);
    ParticleType_SetSpeed(t, 1, 3, 0, 0);
    ParticleType_SetDirection(t, 0, 360, 0, 0);
    if (look == Look::Sprite) {
        ParticleType_SetSprite(t, Sprite_Find("spr_dot"), false, false, false);
        return t;
    }
    ParticleType_SetShape(t, 1);  // the disk
    ParticleType_SetSize(t, 0.25f, 0.25f, 0, 0);
    if (look == Look::Additive) ParticleType_SetBlend(t, true);
    if (look == Look::Colours) {
        ParticleType_SetColour3(t, 0x00FFFF, 0x0080FF, 0x0000FF);
        ParticleType_SetAlpha3(t, 1, 0.8f, 0);
    }
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    std::string directory = QX_BENCH_DIR;
    const Scene* scene = FindScene("shapes");
    int frames = kFrames;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--list") == 0) {
            for (const Scene& s : kScenes) std::printf("%s\n", s.name);
            return 0;
        } else if (std::strcmp(argv[i], "--scene") == 0 && i + 1 < argc) {
            scene = FindScene(argv[++i]);
            if (scene == nullptr) {
                std::fprintf(stderr, "bench_particles: no scene %s (--list names them)\n", argv[i]);
                return 2;
            }
        } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            frames = std::atoi(argv[++i]);
        } else {
            directory = argv[i];
        }
    }
    BenchGame_Start();
    if (!BenchWindow_Open("bench_particles")) return 1;
    Graphics::SetVSync(false);
    // The shape textures come from the program's own images, as at start-up.
    EmbeddedImages_Init(EmbeddedImages_Archive());
    Particle_CreateShapeTextures();
    if (!BenchGame_Load("bench_particles", directory + "/particles.game")) return 1;
    GameRunning = true;
    Run_StartGame();
    if (Run_Room == nullptr) {
        std::fprintf(stderr, "bench_particles: the room did not start\n");
        return 1;
    }
    const int32_t type = MakeType(scene->look);
    for (int k = 0; k < kSystems; ++k) {
        const int32_t system = ParticleSystem_Create(-1, true);
        ParticleSystem_SetPosition(system, static_cast<float>((k % 5) * 128 + 64), static_cast<float>((k / 5) * 120 + 60));
        const int32_t emitter = ParticleEmitter_Create(system);
        ParticleEmitter_SetRegion(system, emitter, -30, 30, -30, 30, EMITTER_RECTANGLE, EMITTER_LINEAR);
        ParticleEmitter_Stream(system, emitter, type, kPerStep);
    }
    for (int step = 0; step < kWarmupSteps; ++step) ParticleSystem_UpdateAll();
    // Two frames drawn untimed, as the LOVE twin does: the driver compiles
    // its shaders and grows its buffers in the first ones.
    double update = 0, draw = 0;
    int32_t live = 0;
    for (int frame = -2; frame < frames; ++frame) {
        if (frame == 0) update = draw = 0;
        GR_BeginScene();
        const auto t0 = std::chrono::steady_clock::now();
        ParticleSystem_UpdateAll();
        const auto t1 = std::chrono::steady_clock::now();
        Run_Draw();
        GR_EndScene(true);
        Window_SwapBuffers();
        const auto t2 = std::chrono::steady_clock::now();
        update += Millis(t0, t1);
        draw += Millis(t1, t2);
    }
    for (int k = 0; k < ParticleSystem_Count(); ++k) live += ParticleSystem_ParticleCount(k);
    std::printf("quoxel %s: %d systems, %d live particles, %d frames: update %.3f ms, draw %.3f ms a frame\n",
                scene->name, kSystems, live, frames, update / frames, draw / frames);
    return 0;
}
