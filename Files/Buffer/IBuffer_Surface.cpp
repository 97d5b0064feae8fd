// Moving a surface's pixels or depth values between its textures and a
// buffer. Rows are in the order GL keeps them (the first row is the bottom
// of what the surface shows).
#include <cstring>

#include "Files/Buffer/IBuffer.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Surface.h"
#include "Platform/MemoryManager.h"

namespace {

// A surface's texture (colour or depth) with its size; null when missing.
GraphicsTexture* SurfaceTexture(int surface, bool depth, int* width, int* height) {
    const CSurface* s = GR_Surface_Get(surface);
    if (s == nullptr) return nullptr;
    const int32_t id = depth ? s->depthTexture : s->colourTexture;
    GraphicsTexture* texture = id >= 0 ? GR_Texture_GetHandle(id) : nullptr;
    if (texture == nullptr) return nullptr;
    *width = Graphics::TextureWidth(texture);
    *height = Graphics::TextureHeight(texture);
    return *width > 0 && *height > 0 ? texture : nullptr;
}

}  // namespace

void IBuffer::GetSurface(int surface) {
    int w, h;
    GraphicsTexture* texture = SurfaceTexture(surface, false, &w, &h);
    if (texture == nullptr) return;
    uint8_t* pixels = Graphics::ReadTexturePixels(texture, 0, 0, w, h);
    if (pixels == nullptr) return;
    const int rowBytes = w * Graphics::FormatBytesPerPixel(Graphics::TextureFormat(texture));
    for (int row = 0; row < h; ++row) WriteBlock(BUFFER_U8, pixels + static_cast<size_t>(row) * rowBytes, rowBytes);
    MemoryManager::Free(pixels);
}

bool IBuffer::GetSurfaceDepth(int surface) {
    int w, h;
    GraphicsTexture* texture = SurfaceTexture(surface, true, &w, &h);
    if (texture == nullptr) return false;
    float* values = Graphics::ReadDepthPixels(texture);
    if (values == nullptr) return false;
    const int rowBytes = w * static_cast<int>(sizeof(float));
    const auto* bytes = reinterpret_cast<const uint8_t*>(values);
    for (int row = 0; row < h; ++row) WriteBlock(BUFFER_U8, bytes + static_cast<size_t>(row) * rowBytes, rowBytes);
    MemoryManager::Free(values);
    return true;
}

void IBuffer::SetSurface(int surface, int offset) {
    int w, h;
    GraphicsTexture* texture = SurfaceTexture(surface, false, &w, &h);
    if (texture == nullptr || offset < 0) return;
    const int64_t bytes =
        static_cast<int64_t>(w) * h * Graphics::FormatBytesPerPixel(Graphics::TextureFormat(texture));
    if (offset + bytes > m_Size) return;
    Graphics::WriteTexturePixels(m_pData + offset, texture, 0, 0, w, h);
}

bool IBuffer::SetSurfaceDepth(int surface, int offset) {
    int w, h;
    GraphicsTexture* texture = SurfaceTexture(surface, true, &w, &h);
    if (texture == nullptr || offset < 0) return false;
    const int64_t bytes = static_cast<int64_t>(w) * h * static_cast<int64_t>(sizeof(float));
    if (offset + bytes > m_Size) return false;
    // Copied out, as the buffer's bytes need not be aligned for floats.
    auto* values = static_cast<float*>(MemoryManager::Alloc(static_cast<uint64_t>(bytes), __FILE__, __LINE__, false));
    if (values == nullptr) return false;
    std::memcpy(values, m_pData + offset, static_cast<size_t>(bytes));
    const bool written = Graphics::WriteDepthPixels(values, texture);
    MemoryManager::Free(values);
    return written;
}
