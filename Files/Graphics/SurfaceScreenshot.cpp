// A rectangle of an RGBA surface read back into a platform bitmap (sprites
// made from surfaces). Parts outside the surface stay transparent black.
#include <algorithm>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Graphics/GR_Texture.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Surface.h"
#include "Files/Platform/ImageFormat.h"
#include "Files/Platform/TBitmap.h"
#include "Platform/MemoryManager.h"

TBitmap* GR_Surface_Screenshot_Part(int id, int x, int y, int width, int height) {
    if (!Graphics::IsStarted()) return nullptr;
    const CSurface* surface = GR_Surface_Get(id);
    GraphicsTexture* texture = surface != nullptr ? GR_Texture_GetHandle(surface->colourTexture) : nullptr;
    if (texture == nullptr) return nullptr;
    // Drawing still waiting in the batch must reach the texture first, or the bitmap would miss
    // the latest draws.
    Graphics::Flush();
    const int format = GR_Surface_GetFormat(id);
    if (format != SURFACE_FORMAT_RGBA8) {
        g_RunnerConsole->Output("GR_Surface_Screenshot_Part - can't add surface with format %s, must be %s\n",
                                GR_Surface_FormatName(format), GR_Surface_FormatName(SURFACE_FORMAT_RGBA8));
        return nullptr;
    }
    // The bitmap's size is the script's: refuse what cannot be held.
    if (width <= 0 || height <= 0 || int64_t{width} * height > kImageMaxPixels) return nullptr;
    const int tw = Graphics::TextureWidth(texture), th = Graphics::TextureHeight(texture);
    auto* bitmap = new TBitmap();
    bitmap->SetFormat(TBITMAP_32BPP);
    bitmap->SetWidth(width);
    bitmap->SetHeight(height);
    // Until the function returns it, the bitmap belongs to this code, so a failed lock has to
    // delete it here.
    uint8_t* out = bitmap->Lock(0, nullptr, nullptr);
    if (out == nullptr) {
        delete bitmap;
        return nullptr;
    }
    // The sums are made in 64 bits because x and y come unchecked: x = 2147483647 with width 10
    // would overflow an int. A rectangle that sticks out is only logged, and the part inside is
    // still copied.
    const bool inside = x >= 0 && y >= 0 && int64_t{x} + width <= tw && int64_t{y} + height <= th;
    if (!inside)
        g_RunnerConsole->Output("Trying to grab data from outside surface bounds: x = %d, y = %d, w = %d, h = %d\n", x,
                                y, width, height);
    // The part of the rectangle on the surface, placed where it lies in it.
    const int left = std::max(x, 0), top = std::max(y, 0);
    // With x = -10, width = 50 and a texture 32 wide, left is 0 and right is min(40, 32) = 32. So
    // 32 pixels are copied per row, starting at bitmap column left - x = 10.
    const int right = static_cast<int>(std::min<int64_t>(int64_t{x} + width, tw));
    const int bottom = static_cast<int>(std::min<int64_t>(int64_t{y} + height, th));
    // A rectangle wholly outside gives right <= left or bottom <= top; nothing is read then, and
    // the bitmap is returned all the same.
    if (right > left && bottom > top) {
        uint8_t* read = Graphics::ReadTargetPixels(texture, left, top, right - left, bottom - top);
        if (read != nullptr) {
            const size_t rowBytes = static_cast<size_t>(right - left) * 4;
            for (int row = 0; row < bottom - top; ++row)
                std::memcpy(out + (static_cast<size_t>(top - y + row) * width + (left - x)) * 4,
                            read + row * rowBytes, rowBytes);
            // The pixels read back are a separate buffer that this function has to release after
            // the copy.
            MemoryManager::Free(read);
        }
    }
    bitmap->Unlock();
    return bitmap;
}
