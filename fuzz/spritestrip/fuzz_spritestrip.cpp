// libFuzzer target: sprites built from image bytes. The first byte is the
// frame count of the strip, the second the load flags (bit 0 remove the
// background, bit 1 smooth, bit 2 keep alpha); the rest is the image. Each
// built sprite has its box, masks, frame rectangles and frame bitmaps taken,
// so that a frame cut past its strip or a box past its frame shows. Images
// above 65536 pixels are measured but not loaded, to keep each input fast.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Files/Base/Console.h"
#include "Files/Platform/ASTCHeader.h"
#include "Files/Platform/GIFDecode.h"
#include "Files/Platform/JPEGDecode.h"
#include "Files/Platform/PNGDecode.h"
#include "Files/Platform/TBitmap.h"
#include "Files/Sprite/Sprite_Class.h"
#include "fuzz/support/NoDriverGL.h"

namespace {

DummyConsole s_silent;
constexpr int64_t kFuzzMaxPixels = int64_t{1} << 16;

bool SmallImage(const uint8_t* data, int size) {
    int w = 0, h = 0;
    ASTCHeader astc;
    if (ASTC_ReadHeader(data, static_cast<size_t>(size), &astc)) w = astc.width, h = astc.height;
    if (w <= 0) GetPNGSizeFromHeader(data, size, &w, &h);
    if (w <= 0 && !GetJPEGInfo(data, size, &w, &h) && !GetGIFInfo(data, size, &w, &h)) return true;
    return w > 0 && h > 0 && int64_t{w} * h <= kFuzzMaxPixels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1u << 20)) return 0;
    g_RunnerConsole = &s_silent;
    static const bool installed = (fuzz_detail::InstallNoDriverGL(), true);
    (void)installed;
    const uint8_t* image = data + 2;
    const int imageSize = static_cast<int>(size - 2);
    if (!SmallImage(image, imageSize)) return 0;
    SpriteLoadOptions options;
    options.frames = data[0];
    options.removeBackground = (data[1] & 1) != 0;
    options.smooth = (data[1] & 2) != 0;
    options.keepAlpha = (data[1] & 4) != 0;
    CSprite sprite;
    if (!sprite.LoadFromImageBytes(image, static_cast<size_t>(imageSize), options)) return 0;
    sprite.BuildMasks();
    sprite.CollisionMask(true, 0, SpriteRect{0, 0, 0, 0}, MASK_PRECISE, uint32_t{data[1]} << 24);
    for (int f = -1; f <= sprite.frameCount; ++f) {
        sprite.GetFrameRect(f);
        sprite.GetMask(f);
        std::unique_ptr<TBitmap> bitmap(sprite.GetFrameBitmap(f));
    }
    return 0;
}
