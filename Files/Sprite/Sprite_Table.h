#pragma once
// The sprite table: every sprite of the running game by index (its script
// handle), the game file's first, with their names and a name-to-index hash.
// Slots are never removed, only emptied.
#include <cstdint>
#include <vector>

class CSprite;

int32_t Sprite_Count();
bool Sprite_Exists(int32_t index);
// Null for an index out of range or an empty slot.
CSprite* Sprite_Get(int32_t index);
// The slots, for the argument readers' empty-slot test (Sprite_Count of them).
void* const* Sprite_Slots();
// "<undefined>" for an index out of range or an empty slot.
const char* Sprite_GetName(int32_t index);
// The index of the sprite with that name, -1 when none.
int32_t Sprite_Find(const char* name);
int32_t Sprite_CountLoaded();
// Every used slot, ascending.
void Sprite_ListIds(std::vector<int32_t>& ids);
// Appends an empty sprite named "__newsprite<index>"; answers its index.
int32_t Sprite_New();
// Empties a slot; false when it is out of range or already empty.
bool Sprite_Delete(int32_t index);

// Resizes the table to count empty slots (the SPRT reader fills them).
bool Sprite_Resize(int32_t count);
// Stores a sprite and a copy of its name into an empty slot.
void Sprite_SetSlot(int32_t index, CSprite* sprite, const char* name);
