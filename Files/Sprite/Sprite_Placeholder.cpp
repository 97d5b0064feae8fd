// The stand-in picture of a sprite whose own image cannot be had: a filled
// circle in the draw colour on a keyed-out background.
#include <memory>

#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Surface.h"
#include "Files/Platform/TBitmap.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"

namespace {

constexpr int kPlaceholderSize = 64;

}  // namespace

int32_t Sprite_MakePlaceholder(int32_t index) {
    CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) return -1;
    const int surface = GR_Surface_Create(kPlaceholderSize, kPlaceholderSize, -1, SURFACE_FORMAT_RGBA8);
    if (surface < 0) return -1;
    if (!GR_Surface_SetTarget(0, surface, -1)) {
        GR_Surface_Free(surface, true);
        return -1;
    }
    const float half = kPlaceholderSize / 2.0f;
    GR_Draw_Circle(false, half, half, half);
    const std::unique_ptr<TBitmap> bitmap(
        GR_Surface_Screenshot_Part(surface, 0, 0, kPlaceholderSize, kPlaceholderSize));
    if (bitmap != nullptr) sprite->AddFromSurface(bitmap.get(), COLLISION_PRECISE, true, true, false, 0, 0, false);
    GR_Surface_ResetTarget();
    GR_Surface_Free(surface, true);
    return index;
}
