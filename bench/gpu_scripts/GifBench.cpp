// GIF benchmark (not a test), shape 4 of the GPU-script benchmarks:
// gif_add_surface of a 640 x 480 surface with each palette (the fixed 3-3-2
// one and NeuQuant's), beside giflib's own quantiser, GifQuantizeBuffer, on
// the same pixels. A frame's time includes reading the surface back; the
// ratio NeuQuant / GifQuantizeBuffer is printed (target: at most 2).
// Needs an X display: run it under Xvfb (xvfb-run build/bench_gpu_scripts_gif).
#include <gif_lib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "Files/Buffer/Buffer_Table.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Surface.h"
#include "Files/Sprite/GifWriter.h"
#include "Platform/MemoryManager.h"
#include "bench/support/BenchWindow.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kFrames = 10;

double Milliseconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Colour bands crossed by gradients: many colours, some large flat areas.
void DrawScene(int surface) {
    GR_Surface_SetTarget(0, surface, -1);
    GR_Draw_Clear(0x203040);
    for (int band = 0; band < 16; ++band) {
        const uint32_t a = Colour_MakeRGB(band * 16, 255 - band * 12, (band * 53) & 0xFF);
        const uint32_t b = Colour_MakeRGB(255 - band * 9, band * 7, 128);
        const float top = static_cast<float>(band * 30);
        GR_Draw_RectangleColour(a, b, b, a, false, 0, top, kWidth, top + 29);
    }
    Graphics::Flush();
    GR_Surface_ResetTarget();
}

double TimeAddSurface(int surface, int quality) {
    const int32_t gif = Gif_Open(kWidth, kHeight, false, 0);
    const double ms = Milliseconds([&] {
        for (int i = 0; i < kFrames; ++i) Gif_AddSurface(gif, surface, 4, 0, 0, quality);
    });
    Buffer_Free(Gif_SaveBuffer(gif));
    return ms / kFrames;
}

double TimeGiflibQuantiser(int surface) {
    const CSurface* s = GR_Surface_Get(surface);
    uint8_t* pixels = Graphics::ReadTargetPixels(GR_Texture_GetHandle(s->colourTexture), 0, 0, kWidth, kHeight);
    if (pixels == nullptr) return 0;
    const size_t count = static_cast<size_t>(kWidth) * kHeight;
    std::vector<GifByteType> red(count), green(count), blue(count), output(count);
    for (size_t i = 0; i < count; ++i) red[i] = pixels[i * 4], green[i] = pixels[i * 4 + 1], blue[i] = pixels[i * 4 + 2];
    MemoryManager::Free(pixels);
    GifColorType map[256];
    const double ms = Milliseconds([&] {
        for (int i = 0; i < kFrames; ++i) {
            int size = 256;
            GifQuantizeBuffer(kWidth, kHeight, &size, red.data(), green.data(), blue.data(), output.data(), map);
        }
    });
    return ms / kFrames;
}

}  // namespace

int main() {
    if (!BenchWindow_Open("bench_gpu_scripts_gif")) return 1;
    Buffer_InitMutexes();
    const int surface = GR_Surface_Create(kWidth, kHeight, -1, SURFACE_FORMAT_RGBA8);
    if (surface < 0) {
        std::fprintf(stderr, "no 640 x 480 surface\n");
        return 1;
    }
    DrawScene(surface);
    TimeAddSurface(surface, 1);  // warm-up: first read-back, allocator
    const double fixed = TimeAddSurface(surface, 0);
    const double neuQuant = TimeAddSurface(surface, 1);
    const double giflib = TimeGiflibQuantiser(surface);
    std::printf("gif_add_surface 640x480, fixed 3-3-2 palette: %8.2f ms a frame\n", fixed);
    std::printf("gif_add_surface 640x480, NeuQuant palette:    %8.2f ms a frame\n", neuQuant);
    std::printf("GifQuantizeBuffer 640x480 (giflib):           %8.2f ms a frame\n", giflib);
    std::printf("ratio NeuQuant / GifQuantizeBuffer: %.2f (target <= 2)\n", giflib > 0 ? neuQuant / giflib : 0.0);
    GR_Surface_Free(surface, true);
    Gif_FreeAll();
    BenchWindow_Close();
    return 0;
}
