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
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>


#include "Files/Font/FontTable.h"
#include "Files/Font/Text.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Sprite/Sprite.h"
#include "bench/support/BenchFont.h"
#include "bench/support/BenchWindow.h"

namespace {

constexpr int kStrings = 2000;
constexpr int kLength = 40;
constexpr double kTargetCharsPerMs = 10000.0;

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

// The warm-up frame caches the glyphs.
Figures Run(int frames) {
    const BenchFrames run = BenchFrames_Run(frames, false, DrawFrame);
    return {static_cast<double>(kStrings) * kLength * frames / run.ms, static_cast<double>(run.draws) / frames,
            run.newBlocks};
}


}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 20;
    if (!BenchWindow_Open("bench_text")) return 1;
    for (int i = 0; i < kStrings; ++i) {
        for (int c = 0; c < kLength; ++c) s_texts[i] += static_cast<char>('!' + (i * 7 + c * 13) % 94);
    }
    std::string root;
    if (!BenchFont_StageDejaVu(&root)) {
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
    BenchWindow_Close();
    return 0;
}
