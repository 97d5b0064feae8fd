// sprite_add and sprite_replace of image files and URLs: a new or refilled
// slot of the sprite table.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "Files/Base/Console.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Sprite/Sprite_AddUrl.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"

// The length test keeps path + length - 4 from pointing before the string, and a null path counts
// as length zero. For "a.ZZS" the length is 5, so the comparison starts at offset 1 and matches
// whatever the case.
bool Sprite_IsVectorFileName(const char* path) {
    const size_t length = path != nullptr ? std::strlen(path) : 0;
    return length >= 4 && strcasecmp(path + length - 4, ".zzs") == 0;
}

bool Sprite_IsSkeletonFileName(const char* path) {
    const size_t length = path != nullptr ? std::strlen(path) : 0;
    return length >= 5 && strcasecmp(path + length - 5, ".json") == 0;
}

namespace {

bool LoadByKind(CSprite* sprite, const char* path, const SpriteLoadOptions& options) {
    if (Sprite_IsVectorFileName(path)) return sprite->LoadVectorFile(path, options.xOrigin, options.yOrigin);
    if (Sprite_IsSkeletonFileName(path)) return sprite->LoadSkeletonFile(path);
    if (Sprite_IsSkeletonFileName(path)) return sprite->LoadSkeletonFile(path);
    return sprite->LoadFromFile(path, options);
}

}  // namespace

// A URL returns its slot index at once, while the image is still to come, so an index of 0 or more
// does not mean the pixels are there. A local file is loaded before the return.
int32_t Sprite_Add(const char* path, const SpriteLoadOptions& options) {
    if (Sprite_IsUrl(path)) {
        const int32_t index = Sprite_New();
        if (index >= 0) Sprite_StartUrlAdd(index, path, options, false, false);
        return index;
    }
    if (path == nullptr) return -1;
    if (!File_Exists(path)) {
        g_RunnerConsole->Output("sprite_add :: file %s not found\n", path);
        return -1;
    }
    const int32_t index = Sprite_New();
    CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) return -1;
    if (!LoadByKind(sprite, path, options)) {
        // The slot was taken before the load was tried, so a failed load must hand it back here
        // before -1 is returned.
        Sprite_GiveUpNew(index);
        return -1;
    }
    return index;
}

// An empty slot inside the table gets a new sprite first. That sprite stays in its slot even when
// the load then fails, and a false result for a URL means only that nothing is loaded yet.
bool Sprite_Replace(int32_t index, const char* path, const SpriteLoadOptions& options) {
    if (index < 0 || index >= Sprite_Count() || path == nullptr) return false;
    const bool url = Sprite_IsUrl(path);
    if (!url && !File_Exists(path)) return false;
    CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) {
        sprite = new CSprite();
        char name[64];
        std::snprintf(name, sizeof name, "__newsprite%d", index);
        Sprite_SetSlot(index, sprite, name);
    }
    // A download refills the sprite later; nothing is loaded yet.
    if (url) {
        Sprite_StartUrlAdd(index, path, options, true, false);
        return false;
    }
    if (Sprite_IsSkeletonFileName(path)) return sprite->LoadSkeletonFile(path);
    return sprite->LoadFromFile(path, options);
}
