// Stand-ins until fonts land: no font or asset exists. Delete each line
// here as its service becomes real.
#include "Files/Sprite/Sprite.h"

#include <memory>
#include <vector>

int32_t Font_TexturePageSize = 1024;

void Background_Init() {}
void Font_Init() {}
void Sprite_InitTextures() {}
void Tileset_InitTextures() {}
void Font_InitSDFShaders() {}
void Sprite_Shutdown() {}
void Background_Free() {}
void Font_Free() {}
void Text_ResetFonts() {}
bool Tileset_GetInfo(int32_t, TilesetInfo*) { return false; }

int Asset_GetIndex(const char*, int* assetKind) {
    *assetKind = 0;
    return -1;
}

void Resource_RegisterBuiltins() {}
