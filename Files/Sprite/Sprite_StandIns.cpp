// Stand-ins until textures, sprites and fonts land: no texture, sprite, font
// or asset exists. Delete each line here as its service becomes real.
#include "Files/Sprite/Sprite.h"

#include <memory>
#include <vector>

TextureLoadManager::TextureLoadManager() = default;
void TextureLoadManager::Init() {}
TextureLoadManager* g_TextureLoadManager = nullptr;
void Texture_SetChunkRecord(int, int, int, int, int, int) {}
void TextureGroups_RemapTextures() {}
void TextureGroups_LinkTextures() {}
void Texture_FreeAll() {}
int32_t Font_TexturePageSize = 1024;

void Background_Init() {}
void Sprite_InitTextures() {}
void Tileset_InitTextures() {}
void Sprite_Shutdown() {}
void Background_Free() {}
bool Tileset_GetInfo(int32_t, TilesetInfo*) { return false; }

int Asset_GetIndex(const char*, int* assetKind) {
    *assetKind = 0;
    return -1;
}

void Resource_RegisterBuiltins() {}
