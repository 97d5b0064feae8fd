// Command 18: the pixels of textures and surfaces read back for the
// debugger. Only rgba8unorm textures (4 bytes a pixel) are sent; anything
// else, a missing texture or surface or a failed read is -1.
#include "Files/Debug/DebugViews.h"

#include "Files/Debug/DebugWire.h"
#include "Files/Graphics/GR_Texture.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Surface.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr int kImageFormatRGBA8 = 6;
constexpr int64_t kImageEntryBytes = 8;

void ImageWriteOne(DebugReply& reply, int32_t id, bool isTexture) {
    int32_t textureId = id;
    if (!isTexture) {
        if (!GR_Surface_Exists(id)) {
            reply.WriteS32(-1);
            return;
        }
        textureId = GR_Surface_GetTexture(id);
    }
    // A texture handle exists only once the renderer has made it, so
    // nothing below runs before the renderer is ready.
    GraphicsTexture* texture = textureId >= 0 ? GR_Texture_GetHandle(textureId) : nullptr;
    if (texture == nullptr || Graphics::TextureFormat(texture) != kImageFormatRGBA8) {
        reply.WriteS32(-1);
        return;
    }
    Graphics::Flush();
    const int width = Graphics::TextureWidth(texture);
    const int height = Graphics::TextureHeight(texture);
    uint8_t* pixels = nullptr;
    if (width > 0 && height > 0)
        pixels = isTexture ? Graphics::ReadTexturePixels(texture, 0, 0, width, height)
                           : Graphics::ReadTargetPixels(texture, 0, 0, width, height);
    if (pixels == nullptr) {
        reply.WriteS32(-1);
        return;
    }
    const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
    reply.WriteS32(textureId);
    reply.WriteS32(isTexture ? -1 : id);
    reply.WriteU32(static_cast<uint32_t>(width));
    reply.WriteU32(static_cast<uint32_t>(height));
    reply.WriteU32(static_cast<uint32_t>(bytes));
    reply.WriteBytes(pixels, static_cast<size_t>(bytes));
    MemoryManager::Free(pixels);
}

}  // namespace

void Debug_WriteImages(DebugReply& reply, DebugRequest& request) {
    const uint32_t count = request.Bounded(static_cast<uint32_t>(request.ReadS32()), kImageEntryBytes);
    reply.WriteU32(count);
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t id = request.ReadS32();
        const uint32_t isTexture = request.ReadU32();
        ImageWriteOne(reply, id, isTexture != 0);
    }
}
