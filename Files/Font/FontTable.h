#pragma once
// The global font table: fonts by index (their script handle), with their
// asset names. Slots are never removed, only emptied, so indices stay stable.
#include <cstdint>
#include <string>
#include <vector>

class CFontQX;

int32_t Font_Count();
bool Font_Exists(int32_t index);
CFontQX* Font_Get(int32_t index);
// "<undefined>" for an invalid index or an empty slot.
const char* Font_GetName(int32_t index);
int32_t Font_Find(const char* name);
int32_t Font_CountLoaded();
void Font_GetIds(std::vector<int32_t>* ids);

bool Font_Load(uint8_t* data, uint32_t size, uint8_t* image);
int32_t Font_Add(const char* fileName, float size, bool bold, bool italic, int32_t first, int32_t last);
int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation);
int32_t Font_AddSpriteExt(int32_t sprite, const char* map, bool proportional, int32_t separation);
bool Font_ReplaceSprite(int32_t index, int32_t sprite, int32_t first, bool proportional, int32_t separation);
bool Font_ReplaceSpriteExt(int32_t index, int32_t sprite, const char* map, bool proportional, int32_t separation);
bool Font_Delete(int32_t index);
// Appends an already built font as a run-time addition (tests build fonts by
// hand); -1 and the font deleted when it is not loaded.
int32_t Font_AddBuilt(CFontQX* font);
// The UTF-8 map of a sprite font whose characters run from `first`, one
// per frame of the sprite.
std::string FontSprite_ConsecutiveMap(int32_t sprite, int32_t first);

// The font built-ins (Function_Font.cpp): those of the resource group, and
// the glyph, SDF and effect ones of the graphics group.
void Font_RegisterBuiltins();
void Font_RegisterGraphicsBuiltins();
