// Loading: a sprite built from a 2048 x 256 PNG strip of 8 frames (decode,
// cut, textures, page entries, box and masks) beside the same bytes decoded
// by libpng's simplified reader into one buffer, as a libpng user writes it.
// Shapes: an opaque RGB strip, an RGBA strip with transparent areas, and a
// strip loaded with background removal. Target: at most 1.3x libpng. The
// textures are made on a GL table that does nothing: the row times the
// loading, not the upload, which waits for the first draw.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Files/Sprite/Sprite_Class.h"
#include "bench/sprites_rt/SpritesRtRow.h"
#include "fuzz/support/NoDriverGL.h"

namespace {

constexpr int kWidth = 2048, kHeight = 256, kFrames = 8, kRounds = 9, kLoads = 10;

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// A strip of soft gradients with a circle per frame; outside the circles the
// alpha is 0 when `alpha` is set.
std::vector<uint8_t> EncodeStrip(bool alpha) {
    const int channels = alpha ? 4 : 3;
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * channels);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* p = &pixels[(static_cast<size_t>(y) * kWidth + x) * channels];
            const int fx = x % (kWidth / kFrames) - 128, fy = y - 128;
            p[0] = static_cast<uint8_t>(x / 8);
            p[1] = static_cast<uint8_t>(y);
            p[2] = static_cast<uint8_t>((x + y) / 9);
            if (alpha) p[3] = fx * fx + fy * fy < 100 * 100 ? 255 : 0;
        }
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, AppendBytes, nullptr);
    png_set_IHDR(png, info, kWidth, kHeight, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < kHeight; ++y) png_write_row(png, &pixels[static_cast<size_t>(y) * kWidth * channels]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// libpng alone: the file to RGBA in one buffer.
void DecodeWithLibpng(const std::vector<uint8_t>& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) std::abort();
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) std::abort();
}

void LoadAsSprite(const std::vector<uint8_t>& file, bool removeBackground) {
    SpriteLoadOptions options;
    options.frames = kFrames;
    options.removeBackground = removeBackground;
    options.keepAlpha = !removeBackground;
    CSprite sprite;
    if (!sprite.LoadFromImageBytes(file.data(), file.size(), options)) std::abort();
}

void Run() {
    // The drawing rows run after this one on the real table.
    const GLFunctionTable driver = g_GL;
    fuzz_detail::InstallNoDriverGL();
    struct Shape {
        const char* name;
        bool alpha;
        bool removeBackground;
    };
    for (const Shape& shape : {Shape{"opaque RGB strip", false, false}, Shape{"RGBA strip", true, false},
                               Shape{"RGB strip, background removed", false, true}}) {
        const std::vector<uint8_t> file = EncodeStrip(shape.alpha);
        const SpritesRtPair best = SpritesRt_BestPair(
            kRounds, [&] { for (int i = 0; i < kLoads; ++i) LoadAsSprite(file, shape.removeBackground); },
            [&] { for (int i = 0; i < kLoads; ++i) DecodeWithLibpng(file); });
        const double libpng = best.twin, sprite = best.work;
        std::printf("%-32s libpng %7.2f ms  sprite_add %7.2f ms  ratio %.2f (target <= 1.3)\n", shape.name,
                    libpng * 1000 / kLoads, sprite * 1000 / kLoads, sprite / libpng);
    }
    g_GL = driver;
}

const SpritesRtRow kLoadingRow("loading", Run);

}  // namespace
