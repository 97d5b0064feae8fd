/*
 * Answers lookups in an image archive that the caller keeps alive, since only its address is
 * stored. Init must come first: until then Contains answers false and the image lookups null.
 * Sizes and offsets are read from the archive's directory on each lookup, while the extent is
 * summed once in Init.
 */
#include "Files/Support/Support_EmbeddedImages.h"

#include "Files/Graphics/Graphics.h"

#include <cstring>

namespace {

const uint8_t* s_archive = nullptr;
uint64_t s_extent = 0;

uint32_t ReadU32(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24; }

}  // namespace

void EmbeddedImages_Init(const uint8_t* archive) {
    s_archive = archive;
    s_extent = 0;
    if (archive == nullptr) return;
    const uint32_t count = ReadU32(archive);
    for (uint32_t i = 0; i < count && i < EMBEDDED_IMAGE_COUNT; ++i) s_extent += ReadU32(archive + 4 + 8 * i);
}

bool EmbeddedImages_Contains(const void* address) {
    if (s_archive == nullptr || address == nullptr) return false;
    const auto at = reinterpret_cast<uintptr_t>(address);
    const auto start = reinterpret_cast<uintptr_t>(s_archive);
    // The lower bound is tested first because the unsigned subtraction would wrap for an address
    // below the archive.
    return at >= start && at - start < s_extent;
}

const uint8_t* EmbeddedImages_GetImage(int n, uint32_t* size) {
    // On null, size is left untouched, so a caller must test the pointer before using it.
    if (s_archive == nullptr || n < 0 || static_cast<uint32_t>(n) >= ReadU32(s_archive) || n >= EMBEDDED_IMAGE_COUNT) return nullptr;
    if (size != nullptr) *size = ReadU32(s_archive + 4 + 8 * n);
    return s_archive + ReadU32(s_archive + 8 + 8 * n);
}

// The back end's texture format of 8-bit RGBA.
constexpr int kTextureFormatRGBA8 = 6;

GraphicsTexture* EmbeddedImages_LoadTexture(int n) {
    uint32_t size = 0;
    const uint8_t* image = EmbeddedImages_GetImage(n, &size);
    if (image == nullptr) return nullptr;
    TextureSizeFormat info{};
    return Graphics::CreateTextureFromImage(image, static_cast<int>(size), &info, kTextureFormatRGBA8, 0);
}
