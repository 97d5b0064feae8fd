#include "Files/Sprite/Sprite_Table.h"
#include "Files/Base/AssetNames.h"

#include "Files/Graphics/TextureLoadManager.h"
#include "Files/Sprite/EmbeddedImage.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Platform/MemoryManager.h"
#include "Platform/OpenHashMap.h"

#include <cstdio>
#include <cstring>

SpriteTableSlots g_SpriteTable;

namespace {

CSprite**& s_sprites = g_SpriteTable.slots;
char** s_names = nullptr;
int32_t& s_count = g_SpriteTable.count;
OpenHashMap<const char*, int32_t> s_byName;

// Empties the name hash, keeping the capacity it has grown to.
void ClearNames() {
    for (int32_t i = 0; i < s_byName.capacity; ++i) s_byName.entries[i].hash = 0;
    s_byName.count = 0;
}

// Deletes every sprite and name; the hash, which points at the names, empties too.
void DeleteAll() {
    AssetNames_Changed();
    ClearNames();
    for (int32_t i = 0; i < s_count; ++i) {
        delete s_sprites[i];
        MemoryManager::Free(s_names[i]);
    }
    MemoryManager::Free(s_sprites);
    MemoryManager::Free(s_names);
    s_sprites = nullptr;
    s_names = nullptr;
    s_count = 0;
}

// Grows both arrays to count slots, the new ones empty.
bool Grow(int32_t count) {
    auto* sprites = static_cast<CSprite**>(
        MemoryManager::ReAlloc(s_sprites, sizeof(CSprite*) * static_cast<uint64_t>(count), __FILE__, __LINE__));
    if (sprites == nullptr) return false;
    s_sprites = sprites;
    auto* names = static_cast<char**>(
        MemoryManager::ReAlloc(s_names, sizeof(char*) * static_cast<uint64_t>(count), __FILE__, __LINE__));
    if (names == nullptr) return false;
    s_names = names;
    for (int32_t i = s_count; i < count; ++i) s_sprites[i] = nullptr, s_names[i] = nullptr;
    s_count = count;
    AssetNames_Changed();
    return true;
}

}  // namespace

int32_t Sprite_Count() { return s_count; }

bool Sprite_Exists(int32_t index) { return index >= 0 && index < s_count && s_sprites[index] != nullptr; }

void* const* Sprite_Slots() { return reinterpret_cast<void* const*>(s_sprites); }

const char* Sprite_GetName(int32_t index) {
    return Sprite_Exists(index) && s_names[index] ? s_names[index] : "<undefined>";
}

// Names are compared as well as hashed, so two names with one hash never
// find each other's sprite.
int32_t Sprite_Find(const char* name) {
    if (name == nullptr) return -1;
    const int32_t at = s_byName.Find(name);
    return at >= 0 ? s_byName.entries[at].value : -1;
}

int32_t Sprite_CountLoaded() {
    int32_t loaded = 0;
    for (int32_t i = 0; i < s_count; ++i) loaded += s_sprites[i] != nullptr;
    return loaded;
}

void Sprite_ListIds(std::vector<int32_t>& ids) {
    for (int32_t i = 0; i < s_count; ++i)
        if (s_sprites[i] != nullptr) ids.push_back(i);
}

int32_t Sprite_New() {
    const int32_t index = s_count;
    if (!Grow(s_count + 1)) return -1;
    char name[256];
    std::snprintf(name, sizeof name, "__newsprite%d", index);
    Sprite_SetSlot(index, new CSprite(), name);
    return index;
}

bool Sprite_Delete(int32_t index) {
    if (!Sprite_Exists(index)) return false;
    // A load still on its way ends with status -2 instead of filling the slot.
    if (g_TextureLoadManager != nullptr) g_TextureLoadManager->AbortSpriteRequests(index);
    AssetNames_Changed();
    delete s_sprites[index];
    s_sprites[index] = nullptr;
    if (s_names[index] != nullptr) s_byName.Remove(s_names[index]);
    MemoryManager::Free(s_names[index]);
    s_names[index] = nullptr;
    return true;
}

void Sprite_GiveUpNew(int32_t index) {
    if (!Sprite_Delete(index) || index != s_count - 1) return;
    s_count = index;
    AssetNames_Changed();
}

bool Sprite_Resize(int32_t count) {
    DeleteAll();
    return count <= 0 || Grow(count);
}

void Sprite_SetSlot(int32_t index, CSprite* sprite, const char* name) {
    AssetNames_Changed();
    MemoryManager::Free(s_names[index]);
    s_names[index] = MemoryManager_StrDup(name);
    s_sprites[index] = sprite;
    if (sprite == nullptr) return;
    sprite->index = index;
    sprite->name = s_names[index];
    if (s_names[index] != nullptr) s_byName.Insert(s_names[index], index);
}

// The embedded images point into the game file as the sprites do, so they go
// with them before another file is read and at shutdown.
void Sprite_Init() {
    DeleteAll();
    EmbeddedImages_Free();
}

// Sprites that keep frame bitmaps get their textures and page entries once
// graphics exist; those on the game file's pages are left as they are.
void Sprite_InitTextures() {
    for (int32_t i = 0; i < s_count; ++i) {
        if (s_sprites[i] == nullptr) continue;
        s_sprites[i]->CreateTextures();
        s_sprites[i]->CreateTPEs();
    }
}

void Sprite_Free() {
    DeleteAll();
    EmbeddedImages_Free();
}

bool Sprite_GetMetrics(int32_t index, float* width, float* height, float* xorigin, float* yorigin) {
    const CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) return false;
    *width = static_cast<float>(sprite->width);
    *height = static_cast<float>(sprite->height);
    *xorigin = static_cast<float>(sprite->xOrigin);
    *yorigin = static_cast<float>(sprite->yOrigin);
    return true;
}

bool Sprite_GetPlayback(int32_t index, float* speed, int32_t* speedType, int32_t* frameCount) {
    const CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) return false;
    *speed = sprite->playbackSpeed;
    *speedType = sprite->playbackSpeedType;
    *frameCount = sprite->frameCount;
    return true;
}
