// Loading a vector sprite: the block read into the model, the textures of
// gradient ramps and embedded bitmaps, the collision masks, and the size,
// box and radius; freeing it all again.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <zlib.h>

#include "Files/Graphics/GR_Texture.h"
#include "Files/Graphics/Graphics.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Platform/GIFDecode.h"
#include "Files/Platform/JPEGDecode.h"
#include "Files/Platform/PNGDecode.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/VectorData.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr int kTextureFormatRGBA = 6;
// An embedded bitmap larger than this many pixels is not decoded.
constexpr int64_t kMaxBitmapPixels = int64_t{16384} * 16384;
// Masks larger than this many bytes (a damaged box) are not made.
constexpr int64_t kMaxMaskBytes = int64_t{1} << 28;

// The runner starts graphics before it reads the game file; a game file read
// without a graphics device (a tool, a fuzzer) makes no fill textures (-1)
// instead of calling a driver that is not there.
int MakeVectorTexture(int width, int height, const uint32_t* pixels) {
    if (!Graphics::IsStarted()) return -1;
    return GR_Texture_CreateFromData(width, height, pixels, width * height * 4, kTextureFormatRGBA, 0);
}

int MakeRampTexture(const VectorFillStyle& gradient) {
    if (gradient.gradientKind == VECTOR_GRADIENT_LINEAR) {
        uint32_t ramp[256];
        for (int i = 0; i < 256; ++i) ramp[i] = VectorGradient_ColourAt(gradient, i);
        return MakeVectorTexture(256, 1, ramp);
    }
    if (gradient.gradientKind != VECTOR_GRADIENT_RADIAL) return -1;
    std::vector<uint32_t> ramp(64 * 64);
    for (int i = 0; i < 64; ++i) {
        for (int j = 0; j < 64; ++j) {
            const double distance = std::sqrt(double((j - 31) * (j - 31) + (i - 31) * (i - 31)));
            ramp[i * 64 + j] = VectorGradient_ColourAt(gradient, static_cast<int32_t>(distance / 31 * 255));
        }
    }
    return MakeVectorTexture(64, 64, ramp.data());
}

// The decoded pixels of an embedded bitmap, as RGBA words, with its size.
struct VectorPixels {
    std::vector<uint32_t> words;
    int width = 0, height = 0;
};

bool TakeDecodedPixels(unsigned char* rgba, int width, int height, void (*release)(unsigned char*), VectorPixels* out) {
    if (rgba == nullptr) return false;
    const bool usable = width > 0 && height > 0 && int64_t{width} * height <= kMaxBitmapPixels;
    if (usable) {
        out->words.resize(static_cast<size_t>(width) * height);
        std::memcpy(out->words.data(), rgba, out->words.size() * 4);
        out->width = width, out->height = height;
    }
    release(rgba);
    return usable;
}

bool DecodeVectorJPEG(const uint8_t* data, uint32_t length, VectorPixels* out) {
    int w = 0, h = 0;
    return TakeDecodedPixels(ReadJPEG(data, static_cast<int>(length), &w, &h), w, h, FreeDecodedJPEG, out);
}

// Alpha values in pixel order, inflated; left as the JPEG gave them when
// the data do not inflate to one byte per pixel.
void ApplyInflatedAlpha(const uint8_t* data, uint32_t length, VectorPixels* pixels) {
    std::vector<uint8_t> alpha(pixels->words.size());
    uLongf size = alpha.size();
    if (uncompress(alpha.data(), &size, data, length) != Z_OK || size != alpha.size()) return;
    for (size_t i = 0; i < alpha.size(); ++i) pixels->words[i] = (pixels->words[i] & 0xFFFFFFu) | uint32_t{alpha[i]} << 24;
}

bool DecodeBitmapPixels(const VectorItem& item, const VectorData& data, VectorPixels* out) {
    const uint8_t* part1 = item.parts[0];
    const uint32_t length1 = item.partLengths[0];
    const int64_t w = item.width, h = item.height;
    switch (item.imageFormat) {
    case 0: {
        if (data.jpegTables == nullptr) return DecodeVectorJPEG(part1, length1, out);
        std::vector<uint8_t> stream(data.jpegTables, data.jpegTables + data.jpegTableLength);
        if (part1 != nullptr) stream.insert(stream.end(), part1, part1 + length1);
        return DecodeVectorJPEG(stream.data(), static_cast<uint32_t>(stream.size()), out);
    }
    case 1:
        return DecodeVectorJPEG(part1, length1, out);
    case 2:
        if (!DecodeVectorJPEG(part1, length1, out)) return false;
        if (item.parts[1] != nullptr) ApplyInflatedAlpha(item.parts[1], item.partLengths[1], out);
        return true;
    case 3: {
        int pw = 0, ph = 0;
        return TakeDecodedPixels(DecodePNG(part1, static_cast<int>(length1), &pw, &ph, false), pw, ph, FreeDecodedPNG, out);
    }
    case 4: {
        int gw = 0, gh = 0;
        return TakeDecodedPixels(ReadGIF(part1, static_cast<int>(length1), &gw, &gh, false), gw, gh, FreeDecodedGIF, out);
    }
    case 5:
    case 8: {
        // Rows of indices padded to 4 bytes; an index past the palette is
        // transparent rather than a read past it.
        const int64_t stride = (w + 3) & ~int64_t{3};
        if (w <= 0 || h <= 0 || w * h > kMaxBitmapPixels || part1 == nullptr || stride * h > length1) return false;
        const uint8_t* palette = item.parts[2];
        const uint32_t paletteSize = palette != nullptr ? item.partLengths[2] / 4 : 0;
        out->words.assign(static_cast<size_t>(w * h), 0);
        for (int64_t y = 0; y < h; ++y) {
            for (int64_t x = 0; x < w; ++x) {
                const uint8_t index = part1[y * stride + x];
                if (index < paletteSize) std::memcpy(&out->words[y * w + x], palette + 4 * index, 4);
            }
        }
        out->width = static_cast<int>(w), out->height = static_cast<int>(h);
        return true;
    }
    case 6:
    case 7:
    case 9:
        if (w <= 0 || h <= 0 || w * h > kMaxBitmapPixels || part1 == nullptr || w * h * 4 > length1) return false;
        out->words.resize(static_cast<size_t>(w * h));
        std::memcpy(out->words.data(), part1, out->words.size() * 4);
        out->width = static_cast<int>(w), out->height = static_cast<int>(h);
        return true;
    default:
        return false;
    }
}

// The model with the textures made for it.
void ReleaseModel(VectorData* data) {
    if (data == nullptr) return;
    for (VectorItem& item : data->items) {
        if (item.texture >= 0) GR_Texture_Free(item.texture);
        for (VectorSubshape& sub : item.subshapes)
            for (auto& style : sub.fillStyles)
                if (style != nullptr && style->rampTexture >= 0) GR_Texture_Free(style->rampTexture);
    }
    delete data;
}

void DecodeBitmap(VectorItem& item, const VectorData& data) {
    VectorPixels pixels;
    if (DecodeBitmapPixels(item, data, &pixels)) {
        item.width = pixels.width, item.height = pixels.height;
        item.texture = MakeVectorTexture(pixels.width, pixels.height, pixels.words.data());
    }
}

}  // namespace

bool CSprite::LoadVectorData(const uint8_t* block, size_t size, int32_t originX, int32_t originY) {
    auto* data = new VectorData();
    if (!VectorData_Read(block, size, data)) {
        delete data;
        return false;
    }
    ReleaseModel(vectorData);
    vectorData = data;
    for (VectorItem& item : data->items) {
        for (VectorSubshape& sub : item.subshapes)
            for (auto& style : sub.fillStyles)
                if (style != nullptr && style->kind == VECTOR_FILL_GRADIENT) style->rampTexture = MakeRampTexture(*style);
        if (item.kind == VECTOR_ITEM_BITMAP && data->formatVersion <= 7) DecodeBitmap(item, *data);
        // The block may not outlive the load.
        std::fill(std::begin(item.parts), std::end(item.parts), nullptr);
    }
    data->jpegTables = nullptr;
    const float left = data->bounds[0], right = data->bounds[1], top = data->bounds[2], bottom = data->bounds[3];
    const bool hasMasks = !data->masks.empty();
    width = hasMasks ? data->maskWidth : static_cast<int32_t>(right);
    height = hasMasks ? data->maskHeight : static_cast<int32_t>(bottom);
    if (!fromGameFile) {
        collisionKind = hasMasks ? COLLISION_PRECISE : COLLISION_BBOX;
        bboxMode = 0;
        preload = true;
        bbox = {left, top, right, bottom};
        xOrigin = originX;
        yOrigin = originY;
    }
    if (hasMasks) DecodeVectorMasks();
    for (VectorMaskData& mask : data->masks) mask.bytes = nullptr;
    frameCount = static_cast<int32_t>(data->frames.size());
    transparent = true;
    float largest = 0;
    for (float cx : {bbox.left, bbox.right}) {
        for (float cy : {bbox.top, bbox.bottom}) {
            const float dx = cx - static_cast<float>(xOrigin), dy = cy - static_cast<float>(yOrigin);
            largest = std::max(largest, std::sqrt(dx * dx + dy * dy));
        }
    }
    radius = largest < 2147483648.0f ? static_cast<int32_t>(largest) : INT32_MAX;
    return true;
}

void CSprite::DecodeVectorMasks() {
    FreeMasks();
    const VectorData* data = vectorData;
    if (data == nullptr || data->masks.empty() || collisionKind != COLLISION_PRECISE) return;
    const double boxWidth = std::trunc(double(bbox.right) - bbox.left + 1.0);
    const double boxRows = std::trunc(double(bbox.bottom) - bbox.top + 1.0);
    if (!(boxWidth > 0 && boxRows > 0 && boxWidth < 1e9 && boxRows < 1e9)) return;
    const int32_t rowBytes = (static_cast<int32_t>(boxWidth) + 7) / 8;
    const int32_t rows = static_cast<int32_t>(boxRows);
    const int64_t bytes = int64_t{rowBytes} * rows;
    if (bytes * static_cast<int64_t>(data->masks.size()) > kMaxMaskBytes) return;
    const auto count = static_cast<int32_t>(data->masks.size());
    masks = static_cast<SpriteMask*>(MemoryManager::Alloc(sizeof(SpriteMask) * count, __FILE__, __LINE__, true));
    if (masks == nullptr) return;
    maskCount = count;
    masksBuiltHere = true;
    for (int32_t i = 0; i < count; ++i) {
        masks[i].size = static_cast<int32_t>(bytes);
        masks[i].bits = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<uint64_t>(bytes), __FILE__, __LINE__, true));
        if (masks[i].bits != nullptr)
            VectorMask_Decode(data->masks[i].bytes, data->masks[i].length, masks[i].bits, rowBytes, rows);
    }
}

bool CSprite::LoadVectorFile(const char* path, int32_t originX, int32_t originY) {
    uint32_t size = 0;
    uint8_t* bytes = LoadSave_SaveFileExists(path) ? LoadSave_ReadSaveFile(path, &size) : nullptr;
    if (bytes == nullptr) bytes = LoadSave_ReadBundleFile(path, &size);
    if (bytes == nullptr) return false;
    const bool loaded = LoadVectorData(bytes, size, originX, originY);
    MemoryManager::Free(bytes);
    if (loaded) kind = SPRITE_VECTOR;
    return loaded;
}

void CSprite::FreeVectorData() {
    ReleaseModel(vectorData);
    vectorData = nullptr;
    MemoryManager::Free(vectorPages);
    vectorPages = nullptr;
    vectorPageCount = 0;
}
