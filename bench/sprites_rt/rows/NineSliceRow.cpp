// Nine-slice rows: drawn in the benchmark's window with GL's draw call only
// counted (so rasterisation is not timed), per frame:
//   stretched: 10,000 nine-slice draws of a 32 x 32 sprite at 100 x 50, as
//     draw_sprite_stretched gives them, beside the same nine cells drawn
//     one by one as scripts write them with draw_sprite_part_ext;
//   tiled: the same draws with the centre and edges repeated, after the
//     first frame built the cache, beside the part draws of the same cells.
// Each shape prints microseconds per draw, the ratio against its twin
// (target: stretched <= 1) and the memory-manager blocks the timed frames
// left behind (0: no allocation per draw).
#include <cstdio>
#include <vector>

#include "Files/Graphics/GR_Texture.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Sprite/NineSlice.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/TexturePageEntry.h"
#include "Platform/MemoryManager.h"
#include "bench/sprites_rt/SpritesRtRow.h"
#include "bench/support/BenchWindow.h"

namespace {

constexpr int kDraws = 10000, kFrames = 10;
constexpr float kWidth = 100, kHeight = 50;

// A 32 x 32 frame on a page of its own.
void MakeSprite(CSprite* sprite, TPE* frame) {
    sprite->width = sprite->height = 32;
    sprite->frameCount = 1;
    sprite->pageEntries = static_cast<TPE**>(MemoryManager::Alloc(sizeof(TPE*), __FILE__, __LINE__, false));
    sprite->pageEntries[0] = frame;
}

float X(int i) { return static_cast<float>(i % 500); }
float Y(int i) { return static_cast<float>((i / 500) % 400); }

void SlicedFrame(CSprite* sliced) {
    for (int i = 0; i < kDraws; ++i) sliced->DrawStretched(0xFFFFFF, 0, X(i), Y(i), kWidth, kHeight, 1);
    Graphics::Flush();
}

// The nine cells of an 8-pixel cut, each a part draw scaled to its place,
// the way a script without nine-slice settings draws them.
void PartsFrame(CSprite* plain) {
    const float src[4] = {0, 8, 24, 32};
    const float dstX[4] = {0, 8, kWidth - 8, kWidth}, dstY[4] = {0, 8, kHeight - 8, kHeight};
    for (int i = 0; i < kDraws; ++i) {
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                const float w = src[c + 1] - src[c], h = src[r + 1] - src[r];
                plain->DrawPart(0xFFFFFF, 0, src[c], src[r], w, h, X(i) + dstX[c], Y(i) + dstY[r],
                                (dstX[c + 1] - dstX[c]) / w, (dstY[r + 1] - dstY[r]) / h, 1);
            }
        }
    }
    Graphics::Flush();
}

void Print(const char* name, const BenchFrames& run, const BenchFrames& twin) {
    const double perDraw = run.ms * 1000.0 / (static_cast<double>(kDraws) * kFrames);
    const double twinPerDraw = twin.ms * 1000.0 / (static_cast<double>(kDraws) * kFrames);
    std::printf("%-28s %12.3f %12.3f %8.2f %12lld\n", name, perDraw, twinPerDraw, perDraw / twinPerDraw,
                static_cast<long long>(run.newBlocks));
}

void Run() {
    if (!SpritesRt_OpenWindow()) return;
    std::vector<uint32_t> pixels(32 * 32, 0xFFFFFFFFu);
    const int page = GR_Texture_CreateFromData(32, 32, pixels.data(), 32 * 32 * 4, 6, 0);
    TPE frame{0, 0, 32, 32, 0, 0, 32, 32, 32, 32, static_cast<int16_t>(page)};
    CSprite sliced, plain;
    MakeSprite(&sliced, &frame);
    MakeSprite(&plain, &frame);
    auto* slice = new CNineSliceData();
    slice->left = slice->top = slice->right = slice->bottom = 8;
    slice->enabled = true;
    sliced.SetNineSlice(slice);

    std::printf("%d draws per frame at %.0f x %.0f, %d frames\n", kDraws, kWidth, kHeight, kFrames);
    std::printf("%-28s %12s %12s %8s %12s\n", "case", "us/draw", "parts us", "ratio", "new blocks");
    const BenchFrames parts = BenchFrames_Run(kFrames, false, [&] { PartsFrame(&plain); });
    Print("stretched", BenchFrames_Run(kFrames, false, [&] { SlicedFrame(&sliced); }), parts);
    for (int& mode : slice->tileModes) mode = NINESLICE_REPEAT;
    slice->dirty = true;
    // The warm-up frame builds the cache; the timed frames only move it.
    Print("tiled (cache built)", BenchFrames_Run(kFrames, false, [&] { SlicedFrame(&sliced); }), parts);

    sliced.Clear();
    plain.Clear();
    GR_Texture_FreeAll();
}

const SpritesRtRow kNineSliceRow("nineslice", Run);

}  // namespace
