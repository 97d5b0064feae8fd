// The TGIN chunk and the group bookkeeping: which pages a group has, and
// whether they are all made, all on the GPU, or one of them failed.
#include "Files/Graphics/TextureGroups.h"

#include <strings.h>

#include <cstring>

#include "Files/Graphics/GR_Texture.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/TextureLoadManager.h"
#include "Files/Runner/GameFileChunks.h"
#include "Files/Runner/GameFile.h"
#include "Files/Runner/GameImage.h"
#include "Platform/MemoryManager.h"

TextureGroup* g_TextureGroups = nullptr;
int32_t g_TextureGroupCount = 0;

namespace {

// Eight 4-byte fields: three text offsets, the load type and four list offsets, 8 * 4 = 32.
constexpr uint32_t kGroupRecordSize = 32;

// A list in the game file: u32 n, then n i32 values. An offset of 0 is an
// empty list.
bool ReadList(uint32_t offset, int32_t* count, const int32_t** values) {
    *count = 0;
    *values = nullptr;
    if (offset == 0) return true;
    uint8_t* head;
    if (!GameImage_Pointer(offset, 4, &head)) return false;
    const uint32_t n = ReadU32LE(head);
    uint8_t* items;
    // The byte length is computed in 64 bits, since four times the largest n accepted does not fit
    // in 32.
    if (n > INT32_MAX || !GameImage_Pointer(offset + 4ull > UINT32_MAX ? 0 : offset + 4, 4ull * n, &items)) return false;
    if (n > 0 && items == nullptr) return false;
    *count = static_cast<int32_t>(n);
    *values = reinterpret_cast<const int32_t*>(items);
    return true;
}

// Absent text becomes an empty string, so the name comparisons further down can use a group's name
// without a null check.
bool ReadText(uint32_t offset, const char** out) {
    if (!GameImage_Text(offset, out)) return false;
    if (*out == nullptr) *out = "";
    return true;
}

bool ReadGroup(uint32_t offset, TextureGroup* g) {
    uint8_t* record;
    if (!GameImage_Pointer(offset, kGroupRecordSize, &record) || record == nullptr) return false;
    if (!ReadText(ReadU32LE(record), &g->name) || !ReadText(ReadU32LE(record + 4), &g->directory) ||
        !ReadText(ReadU32LE(record + 8), &g->extension)) {
        return false;
    }
    g->loadType = ReadI32LE(record + 12);
    const int32_t* textures;
    if (!ReadList(ReadU32LE(record + 16), &g->textureCount, &textures) ||
        !ReadList(ReadU32LE(record + 20), &g->spriteCount, &g->sprites) ||
        !ReadList(ReadU32LE(record + 24), &g->fontCount, &g->fonts) ||
        !ReadList(ReadU32LE(record + 28), &g->tilesetCount, &g->tilesets)) {
        return false;
    }
    // The page list alone is copied, because TextureGroups_RemapTextures rewrites it in place. The
    // sprite, font and tileset lists keep pointing at the game file's data and are not freed with
    // the group.
    if (g->textureCount > 0) {
        g->textures = static_cast<int32_t*>(
            MemoryManager::Alloc(sizeof(int32_t) * static_cast<uint64_t>(g->textureCount), __FILE__, __LINE__, false));
        if (g->textures == nullptr) return false;
        for (int32_t i = 0; i < g->textureCount; ++i) g->textures[i] = ReadI32LE(reinterpret_cast<const uint8_t*>(textures + i));
    }
    // The lists of the game file need not be aligned: read them through copies.
    g->loaded = g->loadType == 0;
    return true;
}

// Damage is reported but the reader still returns true; the failed load has left the table empty.
bool ReadChunk(uint8_t* data, uint32_t size, uint8_t*) {
    if (!TextureGroups_Load(data, size)) GameFile_ReportDamage("TGIN chunk is damaged");
    return true;
}

ChunkReaderRegistration s_chunk("TGIN", ChunkPass::Main, ReadChunk);

bool ValidIndex(int index) { return index >= 0 && index < g_TextureGroupCount; }

}  // namespace

// The old table is freed before anything is checked, so a rejected chunk leaves no groups rather
// than the previous ones. The chunk holds a version, a count and one offset per group; the records
// themselves are found through the game image.
bool TextureGroups_Load(const uint8_t* data, uint32_t size) {
    TextureGroups_Free();
    const ByteRange chunk{data, data + size};
    uint32_t version, count;
    if (!chunk.U32(0, &version) || version > 1) return false;
    // The product is 64-bit: a count of 0x40000000 would wrap to 0 in 32 bits and pass. Three
    // groups need 12 bytes from offset 8, a chunk of at least 20.
    if (!chunk.U32(4, &count) || !chunk.Holds(8, 4ull * count)) return false;
    if (count == 0) return true;
    auto* groups = static_cast<TextureGroup*>(
        MemoryManager::Alloc(sizeof(TextureGroup) * static_cast<uint64_t>(count), __FILE__, __LINE__, true));
    if (groups == nullptr) return false;
    g_TextureGroups = groups;
    for (uint32_t i = 0; i < count; ++i) {
        // The count takes in group i before it is read, so that a failure halfway lets
        // TextureGroups_Free release a page list this group already allocated. A group that fails
        // earlier relies on its textures pointer being null from the allocation.
        g_TextureGroupCount = static_cast<int32_t>(i + 1);
        if (!ReadGroup(ReadU32LE(data + 8 + 4ull * i), &groups[i])) {
            TextureGroups_Free();
            return false;
        }
    }
    return true;
}

void TextureGroups_Free() {
    for (int32_t i = 0; i < g_TextureGroupCount; ++i) MemoryManager::Free(g_TextureGroups[i].textures);
    MemoryManager::Free(g_TextureGroups);
    g_TextureGroups = nullptr;
    g_TextureGroupCount = 0;
}

// Turns positions in the game file's texture list into page ids. It must run just once per load
// and before TextureGroups_LinkTextures: a second pass would take ids for positions and map them
// again. Positions out of range stay as they are.
void TextureGroups_RemapTextures() {
    for (int32_t i = 0; i < g_TextureGroupCount; ++i) {
        TextureGroup& g = g_TextureGroups[i];
        for (int32_t k = 0; k < g.textureCount; ++k) {
            const int32_t position = g.textures[k];
            if (TextureIndexMap != nullptr && position >= 0 && position < TextureCount) {
                g.textures[k] = TextureIndexMap[position];
            }
        }
    }
}

void TextureGroups_LinkTextures() {
    for (int32_t i = 0; i < g_TextureGroupCount; ++i) {
        const TextureGroup& g = g_TextureGroups[i];
        const bool internal = std::strncmp(g.name, "__ZZ__", 6) == 0;
        for (int32_t k = 0; k < g.textureCount; ++k) {
            const int32_t id = g.textures[k];
            if (id < 0 || id >= g_TextureCount || g_Textures[id] == nullptr) continue;
            // A page listed by two groups keeps the later one here, whereas TextureGroup_OfTexture
            // returns the earlier.
            g_Textures[id]->group = i;
            g_Textures[id]->internalGroup = internal ? 1 : 0;
        }
    }
}

TextureGroup* TextureGroup_Get(int index) { return ValidIndex(index) ? &g_TextureGroups[index] : nullptr; }

int TextureGroup_FindByName(const char* name) {
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < g_TextureGroupCount; ++i) {
        if (strcasecmp(g_TextureGroups[i].name, name) == 0) return i;
    }
    return -1;
}

// Searches the groups' own lists, not the page's group field, so it also works before the pages
// are linked. The cost grows with the number of listed pages.
int TextureGroup_OfTexture(int id) {
    for (int32_t i = 0; i < g_TextureGroupCount; ++i) {
        const TextureGroup& g = g_TextureGroups[i];
        for (int32_t k = 0; k < g.textureCount; ++k) {
            if (g.textures[k] == id) return i;
        }
    }
    return -1;
}

// Recomputes the flags that TextureGroup_GetStatus reads, starting from the best state and
// lowering it page by page. A group without pages therefore ends up both loaded and fetched.
void TextureGroup_UpdateStatus(int index) {
    TextureGroup* g = TextureGroup_Get(index);
    if (g == nullptr) return;
    g->loaded = g->fetched = 1;
    g->hasFailed = 0;
    for (int32_t k = 0; k < g->textureCount; ++k) {
        const int32_t id = g->textures[k];
        const TexturePage* e = GR_Texture_GetEntry(id);
        if (e == nullptr) {
            g->loaded = g->fetched = 0;
            return;
        }
        // Tested before the return below, so that a page whose load failed and left no texture
        // still marks the group.
        if (e->loadFailed != 0) g->hasFailed = 1;
        if (e->texture == nullptr || e->usesPlaceholder) {
            g->loaded = g->fetched = 0;
            return;
        }
        // A page that is made but not on the GPU costs the group only its fetched state; the walk
        // goes on, as a later page may still clear loaded.
        if (!Graphics::IsTextureResident(e->texture)) g->fetched = 0;
    }
}

int TextureGroup_GetStatus(int index) {
    const TextureGroup* g = TextureGroup_Get(index);
    if (g == nullptr) return TEXGROUP_INVALID;
    // The strongest state is tested first, since a fetched group normally has loaded set too. The
    // load manager is asked only when neither flag is set, and may not exist.
    if (g->fetched) return TEXGROUP_FETCHED;
    if (g->loaded) return TEXGROUP_LOADED;
    if (g_TextureLoadManager != nullptr && g_TextureLoadManager->RequestIdForGroup(index, false) >= 0) {
        return TEXGROUP_LOADING;
    }
    return TEXGROUP_UNLOADED;
}

void TextureGroups_ClearLoaded(int index) {
    TextureGroup* g = TextureGroup_Get(index);
    if (g != nullptr) g->loaded = 0;
}

// Losing a page can take its group out of the loaded or fetched state. The group comes from the
// page's own field, and an index that names no group is ignored by TextureGroup_UpdateStatus.
void GR_Texture_OnReleased(int id) {
    const TexturePage* e = GR_Texture_GetEntry(id);
    if (e != nullptr) TextureGroup_UpdateStatus(e->group);
}
