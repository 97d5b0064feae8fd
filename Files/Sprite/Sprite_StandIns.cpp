// Stand-ins until fonts, vector and nine-slice sprites land: no font or
// asset exists, vector and nine-slice sprites draw nothing. Delete each
// line here as its service becomes real.
#include "Files/Sprite/NineSlice.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/Sprite_Class.h"

#include <memory>
#include <vector>

int32_t Font_TexturePageSize = 1024;

void CSprite::DrawVector(int, uint32_t, float, float, float, float, float, float, float, float) {}
void CNineSliceData::Draw(uint32_t, int, CSprite*, bool, float, float, float, float, float, float) {}

void Font_Init() {}
void Sprite_InitTextures() {}
void Font_InitSDFShaders() {}
void Sprite_Shutdown() {}
void Font_Free() {}
void Text_ResetFonts() {}

int Asset_GetIndex(const char*, int* assetKind) {
    *assetKind = 0;
    return -1;
}

void Resource_RegisterBuiltins() {}
