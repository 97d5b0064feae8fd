// Sprites loaded at run time from image files: the kind sniffed by the first
// bytes, the image cut into frames side by side, then textures, page
// entries, box and masks made from the frames.
#include <climits>
#include <memory>

#include "Files/Base/Console.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Platform/GIFDecode.h"
#include "Files/Platform/ImageFormat.h"
#include "Files/Platform/JPEGDecode.h"
#include "Files/Platform/PNGDecode.h"
#include "Files/Platform/TBitmap.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Platform/MemoryManager.h"

namespace {

// The frames of one image: the whole image as one bitmap (alpha kept, or
// opaque with the background keyed out and edges smoothed as asked), cut
// into frames of width / frames pixels; columns right of the last whole
// frame are dropped. False when no frame can be cut.
bool CutStrip(CSprite* sprite, const IBitmapLoader& loader, const SpriteLoadOptions& options) {
    std::unique_ptr<TBitmap> image(loader.GetFrame(0));
    if (image == nullptr || image->GetWidth() / sprite->frameCount < 1) {
        g_RunnerConsole->Output("CSprite::LoadStrip :: Unable to load sprite data\n");
        return false;
    }
    const CBitmap32 strip =
        CBitmap32::FromTBitmapEx(image.get(), options.removeBackground, options.smooth, options.keepAlpha);
    const int32_t frameWidth = image->GetWidth() / sprite->frameCount;
    sprite->width = frameWidth;
    sprite->height = image->GetHeight();
    sprite->frameBitmaps.reserve(static_cast<size_t>(sprite->frameCount));
    for (int32_t i = 0; i < sprite->frameCount; ++i) {
        CBitmap32 frame = CBitmap32::FromStripFrame(strip, i * frameWidth, 0, frameWidth, sprite->height);
        if (!frame.IsValid()) return false;
        sprite->frameBitmaps.push_back(std::move(frame));
    }
    return true;
}

}  // namespace

bool CSprite::SetupFromStrip(const uint8_t* pixels, int32_t imageWidth, int32_t imageHeight,
                             const SpriteLoadOptions& options) {
    const int32_t keepIndex = index;
    const char* keepName = name;
    Clear();
    index = keepIndex;
    name = keepName;
    transparent = options.removeBackground;
    smooth = options.smooth;
    frameCount = options.frames < 1 ? 1 : options.frames;
    const std::unique_ptr<BitmapLoader> loader(BitmapLoader_Create(pixels, imageWidth, imageHeight));
    if (!CutStrip(this, *loader, options)) {
        Clear();
        index = keepIndex;
        name = keepName;
        return false;
    }
    bboxMode = 0;
    preload = true;
    collisionKind = options.collisionKind;
    xOrigin = options.xOrigin;
    yOrigin = options.yOrigin;
    CreateTextures();
    CreateTPEs();
    ComputeBBox();
    BuildMasks();
    return true;
}

bool CSprite::LoadFromImageBytes(const uint8_t* bytes, size_t length, const SpriteLoadOptions& options) {
    if (bytes == nullptr || length < 4 || length > INT32_MAX) return false;
    const int size = static_cast<int>(length);
    int w = 0, h = 0;
    unsigned char* pixels = nullptr;
    void (*release)(unsigned char*) = nullptr;
    // Only these three kinds are sprites' images; QOIF pages and ASTC
    // textures are not.
    switch (ImageFormat_Sniff(bytes, size)) {
        case IMAGE_FORMAT_GIF:
            pixels = ReadGIF(bytes, size, &w, &h, false);
            release = FreeDecodedGIF;
            break;
        case IMAGE_FORMAT_PNG:
            pixels = DecodePNG(bytes, size, &w, &h, false);
            release = FreeDecodedPNG;
            break;
        case IMAGE_FORMAT_JPEG:
            pixels = ReadJPEG(bytes, size, &w, &h);
            release = FreeDecodedJPEG;
            break;
        default: break;
    }
    if (pixels == nullptr) return false;
    const bool built = SetupFromStrip(pixels, w, h, options);
    release(pixels);
    return built;
}

bool CSprite::LoadFromFile(const char* path, const SpriteLoadOptions& options) {
    if (path == nullptr) return false;
    uint32_t length = 0;
    uint8_t* bytes = LoadSave_SaveFileExists(path) ? LoadSave_ReadSaveFile(path, &length)
                                                   : LoadSave_ReadBundleFile(path, &length);
    if (bytes == nullptr) return false;
    const bool built = LoadFromImageBytes(bytes, length, options);
    MemoryManager::Free(bytes);
    return built;
}
