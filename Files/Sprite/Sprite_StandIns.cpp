// Stand-ins until vector and nine-slice sprites and the asset lookup land: no
// asset is found by name, vector and nine-slice sprites draw nothing. Delete each
// line here as its service becomes real.
#include "Files/Sprite/NineSlice.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/Sprite_Class.h"

#include <memory>
#include <vector>

int32_t Font_TexturePageSize = 1024;
bool VectorSpriteAAEnabled = false;
float VectorSpriteAALevel = 1.0f;

void CSprite::DrawVector(int, uint32_t, float, float, float, float, float, float, float, float) {}
void CNineSliceData::Draw(uint32_t, int, CSprite*, bool, float, float, float, float, float, float) {}

void Sprite_InitTextures() {}
void Sprite_Shutdown() {}

int Asset_GetIndex(const char*, int* assetKind) {
    *assetKind = 0;
    return -1;
}
