#pragma once
// The sprite table: every sprite of the running game by index (its script
// handle), the game file's first, with their names and a name-to-index hash.
// Slots are never removed, only emptied.
#include <cstdint>
#include <vector>

class CSprite;
struct SpriteLoadOptions;

// The table's slots and their count, written only by the table's own code.
// Public for the inline look-up below: every graphic track of every
// sequence step asks for its sprite.
struct SpriteTableSlots {
    CSprite** slots = nullptr;
    int32_t count = 0;
};
extern SpriteTableSlots g_SpriteTable;

int32_t Sprite_Count();
bool Sprite_Exists(int32_t index);
// Null for an index out of range or an empty slot.
inline CSprite* Sprite_Get(int32_t index) {
    return index >= 0 && index < g_SpriteTable.count ? g_SpriteTable.slots[index] : nullptr;
}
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
// Takes back a slot Sprite_New appended whose sprite could not be made: the
// table shrinks when it is the last slot, else the slot is emptied.
void Sprite_GiveUpNew(int32_t index);

// True for a vector sprite file's name (".zzs", case ignored).
bool Sprite_IsVectorFileName(const char* path);
// A ".json" path names a skeleton, whose ".atlas" lies beside it.
bool Sprite_IsSkeletonFileName(const char* path);
// A new sprite from an image file of the save area or the bundle, or from a
// vector sprite file; its index, or -1 (no slot kept) when the file is
// missing or not a readable image or vector sprite. An http(s) URL gives an
// empty sprite at once, filled when the download completes.
int32_t Sprite_Add(const char* path, const SpriteLoadOptions& options);
// Reloads the sprite at index (an empty slot gets a new sprite) from an
// image file (a vector sprite file is not read here); false when the index
// is out of range or the file cannot be loaded (the sprite is then left
// empty), and for an http(s) URL, whose download refills the sprite later.
bool Sprite_Replace(int32_t index, const char* path, const SpriteLoadOptions& options);

// A new slot holding a copy of the sprite with frames of its own; -1 when
// the index names no sprite.
int32_t Sprite_Duplicate(int32_t index);
// Copies the source sprite into the destination slot (an empty one gets a
// new sprite); false unless both indices are in range and the source exists.
bool Sprite_AssignIndex(int32_t destination, int32_t source);

// Resizes the table to count empty slots (the SPRT reader fills them).
bool Sprite_Resize(int32_t count);
// Stores a sprite and a copy of its name into an empty slot.
void Sprite_SetSlot(int32_t index, CSprite* sprite, const char* name);
