// Batch benchmark (not a test). Opens a window through the window layer,
// starts the back end on it, and submits 100,000 textured quads per frame:
// once from one texture and once from 8 textures in turn. For each it prints
//   submission: quads per millisecond of appending to the batch, with GL's
//     draw call replaced by a counter (so rasterisation is not timed), the
//     ratio against the target of 5,000 quads/ms, draws per frame and the
//     large blocks the memory manager handed out during the timed frames
//     (0: no allocation per quad);
//   full frame: quads per millisecond with the draws really made (glFinish
//     included), for scale; single texture only, as 100,000 real draws a
//     frame take tens of seconds on a software rasteriser.
// The single-texture case should draw once per batch-full of vertices.
//
// usage: bench_batch [FRAMES]   (needs an X display: scripts/xvfb.sh gives one)
#include <cstdio>
#include <cstdlib>

#include "Files/Graphics/Graphics.h"
#include "bench/support/BenchWindow.h"

namespace {

constexpr int kQuads = 100000;
constexpr double kTargetQuadsPerMs = 5000.0;

struct Figures {
    double quadsPerMs;
    double drawsPerFrame;
    int64_t blocksAllocated;
};

void SubmitFrame(GraphicsTexture* const* textures, int textureCount) {
    for (int i = 0; i < kQuads; ++i) {
        const float x = static_cast<float>(i % 600), y = static_cast<float>((i / 600) % 400);
        Graphics::DrawTexturedQuad(textures[i % textureCount], 0xFFFFFFFFu, x, y, x + 8, y + 8, 0, 0, 1, 1);
    }
    Graphics::Flush();
}

Figures Run(GraphicsTexture* const* textures, int textureCount, int frames, bool realDraws) {
    const BenchFrames run = BenchFrames_Run(frames, realDraws, [&] { SubmitFrame(textures, textureCount); });
    return {static_cast<double>(kQuads) * frames / run.ms, static_cast<double>(run.draws) / frames, run.newBlocks};
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 20;
    if (!BenchWindow_Open("bench_batch")) return 1;
    GraphicsTexture* textures[8];
    for (int i = 0; i < 8; ++i) {
        uint32_t pixels[16];
        for (uint32_t& p : pixels) p = 0xFF000000u | (0x1F1F1Fu * static_cast<uint32_t>(i + 1));
        textures[i] = Graphics::CreateTextureFromPixels(pixels, sizeof pixels, 4, 4, nullptr, 6, 0);
    }
    const int verticesPerDraw = Graphics::MaxBatchVertices();
    std::printf("%d quads per frame, %d frames; batch limit %d vertices (%d quads)\n", kQuads, frames,
                verticesPerDraw, verticesPerDraw / 6);
    std::printf("%-22s %14s %8s %14s %12s %16s\n", "case", "submit q/ms", "ratio", "draws/frame", "new blocks",
                "full frame q/ms");
    struct Case {
        const char* name;
        int textures;
    } cases[] = {{"1 texture", 1}, {"8 alternating", 8}};
    for (const Case& c : cases) {
        const Figures submit = Run(textures, c.textures, frames, false);
        std::printf("%-22s %14.0f %8.2f %14.1f %12lld", c.name, submit.quadsPerMs, submit.quadsPerMs / kTargetQuadsPerMs,
                    submit.drawsPerFrame, static_cast<long long>(submit.blocksAllocated));
        if (c.textures == 1) std::printf(" %16.0f\n", Run(textures, c.textures, 2, true).quadsPerMs);
        else std::printf(" %16s\n", "-");
    }
    std::printf("largest batch: %d vertices\n", Graphics::BatchLargest());
    for (GraphicsTexture* t : textures) Graphics::DestroyTexture(t);
    BenchWindow_Close();
    return 0;
}
