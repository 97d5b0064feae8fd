// Text benchmark (not a test). Opens a window through the window layer,
// starts the back end on it, and draws 2,000 strings of 40 characters per
// frame with draw_text's entry point: once with the compiled-in default font
// (a texture font) and once with DejaVu Sans added from a file (FreeType,
// glyph cache warmed by a first frame). For each it prints
//   submission: characters per millisecond of laying out and appending glyph
//     quads to the batch, with GL's draw call replaced by a counter, and the
//     ratio against the target of 10,000 characters/ms;
//   new blocks: memory-manager blocks still held after the timed frames
//     compared with before them (0: nothing is allocated per character or
//     per string once the line buffer has grown to the longest text).
//
// usage: bench_text [FRAMES]   (needs an X display: scripts/xvfb.sh gives one)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "Files/Base/Console.h"
#include "Files/Font/FontTable.h"
#include "Files/Font/Text.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics_API/CommonOpenGL/GLFunctions.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Sprite/Sprite.h"
#include "Linux/LinuxWindow.h"
#include "Platform/MemoryStats.h"
#include "Quoxel.h"

namespace {

constexpr int kStrings = 2000;
constexpr int kLength = 40;
constexpr double kTargetCharsPerMs = 10000.0;

int s_draws = 0;
void CountOnly(GLenum, GLint, GLsizei) { ++s_draws; }

// 2,000 different strings of 40 printable characters.
std::string s_texts[kStrings];

void DrawFrame() {
    for (int i = 0; i < kStrings; ++i)
        GR_Text_Draw(static_cast<float>(i % 20) * 30, static_cast<float>(i / 20) * 4, s_texts[i].c_str(), -1, -1);
    Graphics::Flush();
}

struct Figures {
    double charsPerMs;
    double drawsPerFrame;
    int64_t newBlocks;
};

Figures Run(int frames) {
    const auto realDrawArrays = g_GL.DrawArrays;
    g_GL.DrawArrays = CountOnly;
    DrawFrame();  // warm-up: glyphs cached, batch at its size
    s_draws = 0;
    const int64_t blocksBefore = MemoryManager_GetStats().blockCount;
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) DrawFrame();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const int64_t blocks = MemoryManager_GetStats().blockCount - blocksBefore;
    g_GL.DrawArrays = realDrawArrays;
    return {static_cast<double>(kStrings) * kLength * frames / ms, static_cast<double>(s_draws) / frames,
            blocks};
}

// A bundle holding DejaVu Sans, in a temporary working directory.
bool StageFontFile(std::string* root) {
    char pattern[] = "/tmp/qx_bench_text.XXXXXX";
    if (mkdtemp(pattern) == nullptr) return false;
    *root = pattern;
    std::error_code error;
    std::filesystem::create_directories(*root + "/assets", error);
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", *root + "/assets/dejavusans.ttf",
                               error);
    if (error || chdir(root->c_str()) != 0) return false;
    LoadSave_ForgetCachedPaths();
    SetDefaultAssetsDir();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 20;
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "bench_text needs an X display (run it under Xvfb)\n");
        return 1;
    }
    MarkMainThread();
    DummyConsole quiet;
    g_RunnerConsole = &quiet;
    CreateDesktopWindow(640, 480);
    if (!GR_D3D_Init(GraphicsDeviceRecord, 640, 480, 0)) {
        std::fprintf(stderr, "the graphics back end did not start\n");
        return 1;
    }
    for (int i = 0; i < kStrings; ++i) {
        for (int c = 0; c < kLength; ++c) s_texts[i] += static_cast<char>('!' + (i * 7 + c * 13) % 94);
    }
    std::string root;
    if (!StageFontFile(&root)) {
        std::fprintf(stderr, "DejaVu Sans could not be staged (is fonts-dejavu-core installed?)\n");
        return 1;
    }
    Font_Init();
    const int32_t freetype = Font_Add("DejaVuSans.ttf", 12, false, false, 32, 127);
    if (freetype < 0) {
        std::fprintf(stderr, "DejaVu Sans did not load\n");
        return 1;
    }
    std::printf("%d strings of %d characters per frame, %d frames\n", kStrings, kLength, frames);
    std::printf("%-16s %14s %8s %14s %18s\n", "font", "submit c/ms", "ratio", "draws/frame", "new blocks");
    struct Case {
        const char* name;
        int32_t font;
    } cases[] = {{"default font", -1}, {"FreeType 12", freetype}};
    for (const Case& c : cases) {
        GR_Text_SetFont(c.font);
        const Figures f = Run(frames);
        std::printf("%-16s %14.0f %8.2f %14.1f %18lld\n", c.name, f.charsPerMs, f.charsPerMs / kTargetCharsPerMs,
                    f.drawsPerFrame, static_cast<long long>(f.newBlocks));
    }
    Text_ResetFonts();
    Font_Free();
    std::filesystem::remove_all(root);
    Graphics_ReleaseDevice();
    Window_Release();
    return 0;
}
