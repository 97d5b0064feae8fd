// A sprite frame's pixels read back from its texture page, for boxes and
// masks of sprites that keep no frame bitmaps.
#include <algorithm>
#include <cstring>

#include "Files/Base/ErrorHook.h"
#include "Files/Graphics/GR_Texture.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Surface.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/TexturePageEntry.h"
#include "Platform/MemoryManager.h"

namespace {
constexpr int kReadBackFormat = 6;
}

// Each failure returns a default-constructed bitmap, so callers must test IsValid() before using
// the pixels.
CBitmap32 GenerateBitmapDataForFrame(const CSprite* sprite, int frame) {
    if (sprite == nullptr || sprite->kind != SPRITE_BITMAP || frame < 0 || frame >= sprite->frameCount ||
        sprite->pageEntries == nullptr)
        return CBitmap32();
    const TPE* e = sprite->pageEntries[frame];
    if (e == nullptr || e->width == 0 || e->height == 0 || e->cropWidth == 0 || e->cropHeight == 0)
        return CBitmap32();
    TexturePage* page = GR_Texture_Get(e->textureId, false, true, true, true);
    // A page still on its placeholder would give pixels that are not the sprite's.
    if (page == nullptr || page->texture == nullptr || page->usesPlaceholder) return CBitmap32();
    const int format = Graphics::TextureFormat(page->texture);
    // The copies below move four bytes a pixel with no conversion, so one format alone is
    // accepted.
    if (format != kReadBackFormat) {
        ErrorHook_Report("GenerateBitmapDataForFrame() - can't use texture with format %s, must be %s",
                         GR_Surface_FormatName(format), GR_Surface_FormatName(kReadBackFormat));
        return CBitmap32();
    }
    // The buffer holds just the entry's region, so rows are counted from 0 with a stride of
    // e->width; it must be freed on every path from here.
    uint8_t* read = Graphics::ReadTexturePixels(page->texture, e->x, e->y, e->width, e->height);
    if (read == nullptr) return CBitmap32();
    const auto* source = reinterpret_cast<const uint32_t*>(read);
    // A page entry may hold its region scaled: the region is stretched back
    // to the crop size inside the untrimmed frame.
    const float sx = static_cast<float>(e->cropWidth) / e->width;
    const float sy = static_cast<float>(e->cropHeight) / e->height;
    // With a 100-wide crop stored 50 wide, sx is 2 and an untrimmed width of 60 gives 120. The max
    // keeps the crop fitting, so w - cropWidth below cannot go negative.
    const int w = std::max<int>(e->cropWidth, static_cast<int>(e->untrimmedWidth * sx));
    const int h = std::max<int>(e->cropHeight, static_cast<int>(e->untrimmedHeight * sy));
    CBitmap32 out = CBitmap32::Blank(w, h);
    if (out.IsValid()) {
        const float ox = e->xOffset * sx, oy = e->yOffset * sy;
        // Capped so that the crop ends inside the row: w 120, crop 100 and ox 30 give 20.
        const int dx = std::min(static_cast<int>(ox), w - e->cropWidth);
        const int dy = std::min(static_cast<int>(oy), h - e->cropHeight);
        uint32_t* dst = out.Pixels();
        // Unscaled regions need no sampling and are copied row by row.
        if (e->cropWidth == e->width && e->cropHeight == e->height) {
            for (int row = 0; row < e->height; ++row)
                std::memcpy(dst + static_cast<size_t>(dy + row) * w + dx, source + static_cast<size_t>(row) * e->width,
                            static_cast<size_t>(e->width) * 4);
        } else {
            // The part of the offset that truncation dropped shifts the sampling instead.
            const float fx = ox - static_cast<int>(ox), fy = oy - static_cast<int>(oy);
            for (int i = 0; i < e->cropHeight; ++i) {
                // Nearest row, capped at the last: height 2, cropHeight 5 and fy 0.5 give 2.1 for
                // i = 4, which becomes row 1.
                const int sr = std::min(static_cast<int>(fy + static_cast<float>(i) * e->height / e->cropHeight),
                                        e->height - 1);
                for (int j = 0; j < e->cropWidth; ++j) {
                    const int sc = std::min(static_cast<int>(fx + static_cast<float>(j) * e->width / e->cropWidth),
                                            e->width - 1);
                    dst[static_cast<size_t>(dy + i) * w + dx + j] = source[static_cast<size_t>(sr) * e->width + sc];
                }
            }
        }
    }
    // Reached also when Blank failed, in which case the invalid bitmap is returned.
    MemoryManager::Free(read);
    return out;
}
