#pragma once
// The texture-table services fonts use, in one place: the texture behind
// an id with the reciprocals of its size, and the creation of the textures
// fonts own (the default font's page and the glyph caches). Without a
// started graphics back end no texture is made (-1), so fonts can be loaded
// and measured where nothing is drawn.
#include <cstdint>

struct GraphicsTexture;

struct FontTextureInfo {
    GraphicsTexture* texture = nullptr;
    float invWidth = 1, invHeight = 1;
    int width = 0, height = 0;
};

// False for -1 and ids that name no texture.
bool FontTexture_Get(int id, FontTextureInfo* info);
// An RGBA texture of w x h from pixels (red in the low byte); -1 on failure.
int FontTexture_CreateFromPixels(int w, int h, const uint32_t* pixels);
// An RGBA texture whose pixel store the caller writes; -1 on failure.
int FontTexture_CreateTarget(int w, int h);
void FontTexture_Free(int id);
// The texels [x, x + w) x [y, y + h) of a loaded texture as drawn, RGBA
// words (alpha in the top byte), to be freed with MemoryManager::Free. Null
// with *later set while the texture is still loading; null with it clear
// when the texture is drawn from other texels than it keeps (a global
// texture scale), is of another format or cannot be read.
uint32_t* FontTexture_ReadTexels(int id, int x, int y, int w, int h, bool* later);
