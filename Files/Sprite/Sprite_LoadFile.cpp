// Sprites loaded at run time from image files: the kind sniffed by the first
// bytes, the image cut into frames side by side, then textures, page
// entries, box and masks made from the frames; ASTC textures are taken as
// one frame of their size, undecoded.
#include <climits>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Platform/ASTCHeader.h"
#include "Files/Platform/GIFDecode.h"
#include "Files/Platform/ImageFormat.h"
#include "Files/Platform/JPEGDecode.h"
#include "Files/Platform/PNGDecode.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Platform/MemoryManager.h"

namespace {

// The frames of one image made opaque: each cut straight from the decoded
// rows, with the background keyed out and edges smoothed as asked over the
// whole image (so across frame borders), as if the whole image had been
// converted first; frames are width / frames pixels wide and columns right
// of the last whole frame are dropped. False when no frame can be cut.
bool CutOpaqueFrames(CSprite* sprite, const uint8_t* pixels, int32_t imageWidth, int32_t imageHeight,
                     const SpriteLoadOptions& options) {
    const int32_t frameWidth = imageWidth / sprite->frameCount;
    if (pixels == nullptr || frameWidth < 1 || imageHeight < 1 ||
        int64_t{imageWidth} * imageHeight > kImageMaxPixels) {
        g_RunnerConsole->Output("CSprite::LoadStrip :: Unable to load sprite data\n");
        return false;
    }
    sprite->width = frameWidth;
    sprite->height = imageHeight;
    sprite->frameBitmaps.reserve(static_cast<size_t>(sprite->frameCount));
    for (int32_t i = 0; i < sprite->frameCount; ++i) {
        CBitmap32 frame = CBitmap32::FromOpaqueStripColumns(pixels, imageWidth, imageHeight, i * frameWidth,
                                                           frameWidth, options.removeBackground, options.smooth);
        if (!frame.IsValid()) return false;
        sprite->frameBitmaps.push_back(std::move(frame));
    }
    return true;
}

// Frames whose pixels are kept as decoded, alpha included (no background
// removal or smoothing), cut straight from the decoded rows.
bool CutDecodedFrames(CSprite* sprite, const uint8_t* pixels, int32_t imageWidth, int32_t imageHeight) {
    const int32_t frameWidth = imageWidth / sprite->frameCount;
    if (pixels == nullptr || frameWidth < 1 || imageHeight < 1 ||
        int64_t{imageWidth} * imageHeight > kImageMaxPixels) {
        g_RunnerConsole->Output("CSprite::LoadStrip :: Unable to load sprite data\n");
        return false;
    }
    sprite->width = frameWidth;
    sprite->height = imageHeight;
    sprite->frameBitmaps.reserve(static_cast<size_t>(sprite->frameCount));
    for (int32_t i = 0; i < sprite->frameCount; ++i) {
        CBitmap32 frame = CBitmap32::Blank(frameWidth, imageHeight);
        if (!frame.IsValid()) return false;
        for (int32_t y = 0; y < imageHeight; ++y)
            std::memcpy(frame.Pixels() + static_cast<size_t>(y) * frameWidth,
                        pixels + (static_cast<size_t>(y) * imageWidth + static_cast<size_t>(i) * frameWidth) * 4,
                        static_cast<size_t>(frameWidth) * 4);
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
    bool cut;
    if (options.keepAlpha) {
        cut = CutDecodedFrames(this, pixels, imageWidth, imageHeight);
    } else {
        cut = CutOpaqueFrames(this, pixels, imageWidth, imageHeight, options);
    }
    if (!cut) {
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
    // QOIF pages are not sprites' images; ASTC textures are, undecoded.
    switch (ImageFormat_Sniff(bytes, size)) {
        case IMAGE_FORMAT_ASTC: return LoadASTC(bytes, length, options);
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
            // The PNG and GIF decoders tell their failures; this one is silent.
            if (pixels == nullptr) g_RunnerConsole->Output("ReadJPEG :: a JPEG error occured\n");
            break;
        default: break;
    }
    if (pixels == nullptr) return false;
    const bool built = SetupFromStrip(pixels, w, h, options);
    release(pixels);
    return built;
}

bool CSprite::LoadASTC(const uint8_t* bytes, size_t length, const SpriteLoadOptions& options) {
    ASTCHeader header;
    if (!ASTC_ReadHeader(bytes, length, &header)) return false;
    // A sprite refilled from such a file starts empty and takes the file's
    // size, so nothing of what it held before survives or leaks.
    const int32_t keepIndex = index;
    const char* keepName = name;
    Clear();
    index = keepIndex;
    name = keepName;
    frameCount = 1;
    width = header.width;
    height = header.height;
    bboxMode = 0;
    preload = true;
    collisionKind = options.collisionKind;
    xOrigin = options.xOrigin;
    yOrigin = options.yOrigin;
    CreateCompressedFrame(width, height);
    // The blocks are never decoded, so no pixel says where the image is
    // empty: the box is the whole frame and no mask is built.
    bbox = SpriteRect{0, 0, static_cast<float>(width - 1), static_cast<float>(height - 1)};
    GetMaxRadius();
    return true;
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
