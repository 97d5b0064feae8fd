#pragma once
// The texture, image, sprite, background and font services that the start-up,
// the game-file loader, the script runtime and the built-in variables call.
// Their stand-in bodies are in Sprite_StandIns.cpp until the texture and
// sprite subsystem provides them.
#include <cstdint>

// ---- Texture pages and groups ----
// The load manager is created in every pass; the TXTR reader records each
// page with Texture_SetChunkRecord and then remaps and links the groups.
#include "Files/Graphics/GR_Texture.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Graphics/TextureLoadManager.h"
void Texture_FreeAll();
// Remembers the embedded image named as the fallback texture (after the last chunk).
void EmbeddedImages_FindFallback();

// ---- Resource tables ----
// Reset before the main pass reads any chunk.
void Sprite_Init();
void Background_Init();
void Font_Init();
// Once the graphics exist.
void Sprite_InitTextures();
void Tileset_InitTextures();
void Font_InitSDFShaders();
// At shutdown: every sprite with the textures and bitmaps it made, and the
// embedded images.
void Sprite_Free();
void Background_Free();
void Font_Free();
// `font_texture_page_size`: the size of the pages fonts are drawn into.
extern int32_t Font_TexturePageSize;
// `draw_enable_swf_aa` and `draw_set_swf_aa_level` (0..1): the anti-aliasing
// vector sprites are drawn with.
extern bool VectorSpriteAAEnabled;
extern float VectorSpriteAALevel;
void Text_ResetFonts();
// Fills the sprite at index with a 64 x 64 filled circle in the current draw
// colour, the rest transparent (a player's picture while none is had); the
// index, or -1 when there is no sprite there or no surface to draw on.
int32_t Sprite_MakePlaceholder(int32_t index);
// Size and origin of a sprite; false when the index names no sprite.
bool Sprite_GetMetrics(int32_t index, float* width, float* height, float* xorigin, float* yorigin);
// How a sprite animates: its playback speed, the speed's type (0 frames per
// second, 1 frames per game frame) and its frame count; false when the index
// names no sprite.
bool Sprite_GetPlayback(int32_t index, float* speed, int32_t* speedType, int32_t* frameCount);
// The facts of a tileset that tilemaps read; false when the index names no
// tileset.
struct TilesetInfo {
    int32_t tileWidth;
    int32_t tileHeight;
    int32_t tileCount;
    int32_t frameCount;       // animation frames of each tile
    int64_t frameTimeMicros;  // time one animation frame is shown
};
bool Tileset_GetInfo(int32_t index, TilesetInfo* info);

void Resource_RegisterBuiltins();
// draw_self and the draw_sprite family.
void SpriteDraw_RegisterBuiltins();

// The built-ins of sprites made and changed at run time, the sprite queries
// and the nine-slice struct, registered in their place among the resource
// built-ins until their routines land.
struct RValue;
class CInstance;
void F_SpriteExists(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteGetName(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteGetNumber(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteGetWidth(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteGetHeight(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteGetXOffset(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteGetYOffset(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteGetBBoxMode(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteGetBBoxLeft(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteGetBBoxRight(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteGetBBoxTop(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteGetBBoxBottom(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteCollisionMask(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteSetOffset(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteSetBBoxMode(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteSetBBox(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteSetAlphaFromSprite(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteAdd(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteAddExt(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteCreateFromSurface(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteAddFromSurface(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteReplace(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteSaveStrip(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteDelete(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteDuplicate(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteAssign(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteMerge(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteSave(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteGetNineSlice(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteSetNineSlice(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SpriteNineSliceCreate(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
