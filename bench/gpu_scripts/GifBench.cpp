// GIF benchmark (not a test), shape 4 of the GPU-script benchmarks: frames
// of a 640 x 480 surface recorded into a GIF, beside the same frames
// recorded with giflib alone.
//  - A whole frame, like for like: gif_add_surface (read back, quantise,
//    map) and its share of gif_save_buffer (LZW encoding), with each
//    palette; beside giflib's twin, written as a giflib user writes it: the
//    surface read back with glReadPixels into the user's own buffer, split
//    into the planes GifQuantizeBuffer takes, quantised, and encoded with
//    EGifPutImageDesc / EGifPutLine into a memory writer.
//  - The quantisers alone, on the same read-back pixels: NeuQuant's learning
//    and mapping beside GifQuantizeBuffer.
// Both ratios are printed (target for the whole frame: at most 2). Times are
// the thread's CPU time, loops interleaved, the best of several rounds.
// Needs an X display: run it under Xvfb (xvfb-run build/bench_gpu_scripts_gif).
#include <gif_lib.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "Files/Buffer/Buffer_Table.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics_API/CommonOpenGL/GLFunctions.h"
#include "Files/Graphics_API/CommonOpenGL/GLTexture.h"
#include "Files/Sprite/GifWriter.h"
#include "Files/Sprite/NeuQuant.h"
#include "Platform/MemoryManager.h"
#include "bench/support/BenchTiming.h"
#include "bench/support/BenchWindow.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kFrames = 10;
constexpr int kRounds = 5;
constexpr size_t kPixels = static_cast<size_t>(kWidth) * kHeight;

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

// kFrames frames added to a GIF, which is then saved to a buffer.
bool RecordFrames(int surface, int quality) {
    const int32_t gif = Gif_Open(kWidth, kHeight, false, 0);
    if (gif < 0) return false;
    for (int i = 0; i < kFrames; ++i)
        if (Gif_AddSurface(gif, surface, 4, 0, 0, quality) != 0) return false;
    const int32_t buffer = Gif_SaveBuffer(gif);
    if (buffer < 0) return false;
    Buffer_Free(buffer);
    return true;
}

// giflib's side: the encoder writes into a growing vector.
struct MemoryWriter {
    std::vector<GifByteType> bytes;
};

int WriteToMemory(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* writer = static_cast<MemoryWriter*>(gif->UserData);
    writer->bytes.insert(writer->bytes.end(), bytes, bytes + length);
    return length;
}

// What a giflib user keeps from frame to frame: the read-back and the planes.
struct GiflibFrames {
    GLuint framebuffer = 0;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(kPixels * 4);
    std::vector<GifByteType> red = std::vector<GifByteType>(kPixels), green = red, blue = red, indices = red;
};

bool GiflibFrame(GifFileType* gif, GiflibFrames& f) {
    GLint bound = 0;
    g_GL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    g_GL.BindFramebuffer(GL_FRAMEBUFFER, f.framebuffer);
    g_GL.ReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, f.pixels.data());
    g_GL.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    for (size_t i = 0; i < kPixels; ++i)
        f.red[i] = f.pixels[i * 4], f.green[i] = f.pixels[i * 4 + 1], f.blue[i] = f.pixels[i * 4 + 2];
    GifColorType colours[256];
    int size = 256;
    if (GifQuantizeBuffer(kWidth, kHeight, &size, f.red.data(), f.green.data(), f.blue.data(), f.indices.data(),
                          colours) == GIF_ERROR)
        return false;
    ColorMapObject* map = GifMakeMapObject(256, colours);
    const GifByteType control[4] = {0, 4, 0, 0xFF};
    bool written = map != nullptr && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK &&
                   EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, false, map) == GIF_OK;
    for (int y = 0; written && y < kHeight; ++y)
        written = EGifPutLine(gif, f.indices.data() + static_cast<size_t>(y) * kWidth, kWidth) == GIF_OK;
    GifFreeMapObject(map);
    return written;
}

bool GiflibRecordFrames(GiflibFrames& f) {
    MemoryWriter writer;
    int error = 0;
    GifFileType* gif = EGifOpen(&writer, WriteToMemory, &error);
    if (gif == nullptr) return false;
    static const GifByteType kLoopForever[3] = {1, 0, 0};
    EGifSetGifVersion(gif, true);
    bool written = EGifPutScreenDesc(gif, kWidth, kHeight, 8, 0, nullptr) == GIF_OK &&
                   EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
                   EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK &&
                   EGifPutExtensionBlock(gif, 3, kLoopForever) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
    for (int i = 0; written && i < kFrames; ++i) written = GiflibFrame(gif, f);
    return EGifCloseFile(gif, &error) == GIF_OK && written;
}

double PerFrameMs(double ns) { return ns / kFrames / 1e6; }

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
    GraphicsTexture* texture = GR_Texture_GetHandle(GR_Surface_Get(surface)->colourTexture);
    uint8_t* readBack = Graphics::ReadTargetPixels(texture, 0, 0, kWidth, kHeight);
    if (readBack == nullptr) {
        std::fprintf(stderr, "the surface cannot be read back\n");
        return 1;
    }
    std::vector<uint32_t> pixels(kPixels);
    std::memcpy(pixels.data(), readBack, kPixels * 4);
    MemoryManager::Free(readBack);

    GiflibFrames giflibFrames;
    giflibFrames.framebuffer = texture->framebuffer;
    const std::vector<double> frames = Bench_LeastOfInterleaved(
        kRounds, {[&] { return RecordFrames(surface, 0); }, [&] { return RecordFrames(surface, 1); },
                  [&] { return GiflibRecordFrames(giflibFrames); }});

    // The quantisers alone: NeuQuant kept from frame to frame as a GIF keeps
    // it; giflib's planes split once.
    NeuQuant neuQuant;
    std::vector<uint8_t> positions(kPixels);
    for (size_t i = 0; i < kPixels; ++i)
        giflibFrames.red[i] = pixels[i] & 0xFF, giflibFrames.green[i] = (pixels[i] >> 8) & 0xFF,
        giflibFrames.blue[i] = (pixels[i] >> 16) & 0xFF;
    const std::vector<double> alone = Bench_LeastOfInterleaved(
        kRounds, {[&] {
                      for (int i = 0; i < kFrames; ++i) {
                          neuQuant.Learn(pixels.data(), static_cast<int>(kPixels));
                          neuQuant.BuildIndex();
                          neuQuant.Map(pixels.data(), kPixels, positions.data());
                      }
                      return true;
                  },
                  [&] {
                      GifColorType colours[256];
                      bool quantised = true;
                      for (int i = 0; i < kFrames; ++i) {
                          int size = 256;
                          quantised = quantised && GifQuantizeBuffer(kWidth, kHeight, &size, giflibFrames.red.data(),
                                                                     giflibFrames.green.data(), giflibFrames.blue.data(),
                                                                     giflibFrames.indices.data(), colours) == GIF_OK;
                      }
                      return quantised;
                  }});
    if (frames.empty() || alone.empty()) {
        std::fprintf(stderr, "a frame could not be recorded\n");
        return 1;
    }
    const double fixed = PerFrameMs(frames[0]), ours = PerFrameMs(frames[1]), giflib = PerFrameMs(frames[2]);
    const double neuQuantAlone = PerFrameMs(alone[0]), giflibAlone = PerFrameMs(alone[1]);
    std::printf("frame 640x480 (read back, quantise, encode), fixed 3-3-2 palette: %8.2f ms\n", fixed);
    std::printf("frame 640x480 (read back, quantise, encode), NeuQuant palette:    %8.2f ms\n", ours);
    std::printf("frame 640x480 with giflib (glReadPixels, GifQuantizeBuffer, EGifPutLine): %8.2f ms\n", giflib);
    std::printf("ratio NeuQuant frame / giflib frame: %.2f (target <= 2)\n", ours / giflib);
    std::printf("NeuQuant learn + map alone:   %8.2f ms a frame\n", neuQuantAlone);
    std::printf("GifQuantizeBuffer alone:      %8.2f ms a frame\n", giflibAlone);
    std::printf("ratio quantisers alone, NeuQuant / GifQuantizeBuffer: %.2f\n", neuQuantAlone / giflibAlone);
    GR_Surface_Free(surface, true);
    Gif_FreeAll();
    BenchWindow_Close();
    return 0;
}
