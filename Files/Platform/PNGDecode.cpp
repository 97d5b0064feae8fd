#include "Files/Platform/PNGDecode.h"
#include "Platform/MemoryManager.h"
#include <png.h>
#include <cstring>

unsigned char* DecodePNG(const void* data, int size, int* width, int* height, bool) {
    if (data == nullptr || size <= 0) return nullptr;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, static_cast<size_t>(size))) return nullptr;
    image.format = PNG_FORMAT_RGBA;
    const size_t bytes = PNG_IMAGE_SIZE(image);
    auto* pixels = static_cast<unsigned char*>(MemoryManager::Alloc(bytes, __FILE__, __LINE__, false));
    if (pixels == nullptr) {
        png_image_free(&image);
        return nullptr;
    }
    if (!png_image_finish_read(&image, nullptr, pixels, 0, nullptr)) {
        png_image_free(&image);
        MemoryManager::Free(pixels);
        return nullptr;
    }
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    return pixels;
}

void FreeDecodedPNG(unsigned char* pixels) { MemoryManager::Free(pixels); }
