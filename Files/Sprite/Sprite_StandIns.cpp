// Stand-ins until vector and nine-slice sprites land: they draw nothing. Delete each
// line here as its service becomes real.
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/Sprite_Class.h"

#include <memory>
#include <vector>

int32_t Font_TexturePageSize = 1024;

void Sprite_InitTextures() {}
void Sprite_Shutdown() {}

// Built-ins of run-time sprites, sprite queries and nine-slice structs: they
// do nothing and return undefined.
void F_SpriteExists(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_SpriteGetName(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_SpriteGetNumber(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_SpriteGetWidth(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_SpriteGetHeight(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_SpriteGetXOffset(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_SpriteGetYOffset(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_SpriteGetBBoxMode(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_SpriteGetBBoxLeft(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_SpriteGetBBoxRight(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_SpriteGetBBoxTop(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_SpriteGetBBoxBottom(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_SpriteCollisionMask(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_SpriteSetOffset(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_SpriteSetBBoxMode(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_SpriteSetBBox(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_SpriteSetAlphaFromSprite(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_SpriteAdd(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_SpriteAddExt(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_SpriteCreateFromSurface(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_SpriteAddFromSurface(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_SpriteReplace(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_SpriteSaveStrip(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_SpriteDelete(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_SpriteDuplicate(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_SpriteAssign(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_SpriteMerge(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_SpriteSave(RValue&, CInstance*, CInstance*, int, RValue*) {}
