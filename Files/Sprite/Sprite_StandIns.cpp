// Stand-ins until vector and nine-slice sprites land: they draw nothing. Delete each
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

void Sprite_Shutdown() {}

// Built-ins of nine-slice structs: they do nothing and return undefined.
void F_SpriteGetNineSlice(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_SpriteSetNineSlice(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_SpriteNineSliceCreate(RValue&, CInstance*, CInstance*, int, RValue*) {}
