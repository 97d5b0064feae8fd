// Font textures live in the texture table like every other texture.
#include "Files/Font/FontTexture.h"
#include "Files/Graphics/GR_Texture.h"
#include "Files/Graphics/Graphics.h"

// Gives the font code access to the texture table by id, with a negative id standing for no
// texture. The create calls answer -1 before graphics has started, and the lookup, read and free
// calls all accept that value.
bool FontTexture_Get(int id, FontTextureInfo* info) {
    if (id < 0) return false;
    const TexturePage* e = GR_Texture_Get(id, false, false, false, true);
    if (e == nullptr || e->texture == nullptr) return false;
    info->texture = e->texture;
    info->width = e->textureWidth;
    info->height = e->textureHeight;
    info->invWidth = e->invTextureWidth;
    info->invHeight = e->invTextureHeight;
    return true;
}

int FontTexture_CreateFromPixels(int w, int h, const uint32_t* pixels) {
    if (!Graphics::IsStarted()) return -1;
    return GR_Texture_CreateFromData(w, h, pixels, w * h * 4, 6, 0);
}

int FontTexture_CreateTarget(int w, int h) {
    if (!Graphics::IsStarted()) return -1;
    return GR_Texture_CreateTarget(w, h, false, false, 6);
}

void FontTexture_Free(int id) {
    if (id >= 0) GR_Texture_Free(id);
}

// Null has two meanings, told apart by `later`: true when the entry has no texture yet or only a
// placeholder, false for every other refusal. The rectangle must lie wholly inside the texture: x
// = 250 with w = 10 is refused at width 256.
uint32_t* FontTexture_ReadTexels(int id, int x, int y, int w, int h, bool* later) {
    *later = false;
    if (id < 0 || w <= 0 || h <= 0 || TextureGlobalScale != 1) return nullptr;
    const TexturePage* e = GR_Texture_Get(id, false, false, false, true);
    if (e == nullptr) return nullptr;
    if (e->texture == nullptr || e->usesPlaceholder) {
        *later = true;
        return nullptr;
    }
    if (Graphics::TextureFormat(e->texture) != 6 || x < 0 || y < 0 || x + w > e->textureWidth ||
        y + h > e->textureHeight)
        return nullptr;
    return reinterpret_cast<uint32_t*>(Graphics::ReadTexturePixels(e->texture, x, y, w, h));
}
