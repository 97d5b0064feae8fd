// The global font table and the FONT chunk reader. Run-time additions grow
// the table five slots at a time; deletions only empty a slot, so indices
// stay stable for scripts.
#include <cstdio>
#include <cstring>

#include "Files/Font/FontFreeType.h"
#include "Files/Base/AssetNames.h"
#include "Files/Font/FontQX.h"
#include "Files/Font/FontTable.h"
#include "Files/Runner/GameFile.h"
#include "Files/Runner/GameFileChunks.h"
#include "Files/Runner/GameImage.h"
#include "Files/Sprite/Sprite.h"
#include "Platform/MemoryManager.h"

namespace {

// Holds the fonts and their names in two parallel arrays under one index. The chunk reader
// replaces the whole table, while run-time additions reserve the last slot, build the font and
// then commit it or give the slot back. A slot below s_count can be null, so lookups test for that
// before using it. Changes to the set of names are announced through AssetNames_Changed.
CFontQX** s_fonts = nullptr;
char** s_names = nullptr;
// Slots in use, emptied ones included; s_capacity is how many both arrays have room for.
int32_t s_count = 0;
int32_t s_capacity = 0;

void DeleteAll() {
    AssetNames_Changed();
    for (int32_t i = 0; i < s_count; ++i) {
        delete s_fonts[i];
        MemoryManager::Free(s_names[i]);
    }
    MemoryManager::Free(s_fonts);
    MemoryManager::Free(s_names);
    s_fonts = nullptr;
    s_names = nullptr;
    s_count = s_capacity = 0;
}

// A capacity of 0 still asks for one element, so the reallocation is never for zero bytes.
bool Resize(int32_t capacity) {
    auto* fonts = static_cast<CFontQX**>(
        MemoryManager::ReAlloc(s_fonts, sizeof(CFontQX*) * static_cast<uint64_t>(capacity > 0 ? capacity : 1),
                               __FILE__, __LINE__));
    if (fonts == nullptr) return false;
    // Stored before the second reallocation is tried, because the old array may already be gone.
    // If the names then fail to grow, s_capacity stays at the old value and the extra room goes
    // unused.
    s_fonts = fonts;
    auto* names = static_cast<char**>(MemoryManager::ReAlloc(
        s_names, sizeof(char*) * static_cast<uint64_t>(capacity > 0 ? capacity : 1), __FILE__, __LINE__));
    if (names == nullptr) return false;
    s_names = names;
    // New slots must start out null: Font_Load skips some of them and DeleteAll visits every slot
    // below s_count.
    for (int32_t i = s_capacity; i < capacity; ++i) {
        s_fonts[i] = nullptr;
        s_names[i] = nullptr;
    }
    s_capacity = capacity;
    return true;
}

// Appends a slot for a font about to be built; -1 when the table cannot grow.
int32_t NewSlot() {
    // A full table of 12 grows to 17, so the next four additions need no reallocation.
    if (s_count == s_capacity && !Resize(s_count + 5)) return -1;
    AssetNames_Changed();
    return s_count++;
}

// Keeps a freshly built font in the last slot, or drops it and the slot.
int32_t Commit(int32_t slot, CFontQX* font) {
    // Lowering s_count drops the right slot only while this one is last, so nothing may add a font
    // between NewSlot and Commit.
    if (!font->loaded) {
        delete font;
        --s_count;
        AssetNames_Changed();
        return -1;
    }
    s_fonts[slot] = font;
    char name[32];
    std::snprintf(name, sizeof name, "__newfont%d", slot);
    s_names[slot] = MemoryManager_StrDup(name);
    AssetNames_Changed();
    return slot;
}

}  // namespace

// Deleting one of three fonts leaves this at 3, while Font_CountLoaded answers 2.
int32_t Font_Count() { return s_count; }
bool Font_Exists(int32_t index) { return index >= 0 && index < s_count && s_fonts[index] != nullptr; }
CFontQX* Font_Get(int32_t index) { return Font_Exists(index) ? s_fonts[index] : nullptr; }
// The pointer belongs to the table and dies with the slot's name, so callers that keep it past a
// deletion need a copy.
const char* Font_GetName(int32_t index) {
    return Font_Exists(index) && s_names[index] != nullptr ? s_names[index] : "<undefined>";
}

// Case-sensitive; when names repeat, the lowest index wins.
int32_t Font_Find(const char* name) {
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < s_count; ++i) {
        if (s_fonts[i] != nullptr && s_names[i] != nullptr && std::strcmp(s_names[i], name) == 0) return i;
    }
    return -1;
}

int32_t Font_CountLoaded() {
    int32_t n = 0;
    for (int32_t i = 0; i < s_count; ++i) n += s_fonts[i] != nullptr;
    return n;
}

// Appends to the list without clearing it first.
void Font_GetIds(std::vector<int32_t>* ids) {
    for (int32_t i = 0; i < s_count; ++i) {
        if (s_fonts[i] != nullptr) ids->push_back(i);
    }
}

void Font_Init() {
    FontFreeType_Library();
    DeleteAll();
}

void Font_Free() {
    for (int32_t i = 0; i < s_count; ++i) {
        if (s_fonts[i] != nullptr) s_fonts[i]->ReleaseTexture();
    }
    DeleteAll();
}

bool Font_Load(uint8_t* data, uint32_t size, uint8_t*) {
    const ByteRange chunk{data, data + size};
    uint32_t count;
    // The chunk is a 4-byte count followed by that many 4-byte offsets, so three fonts need 16
    // bytes. This is checked before DeleteAll, so a damaged list leaves the current table
    // untouched.
    if (!chunk.U32(0, &count) || count > INT32_MAX / sizeof(CFontQX*) || !chunk.Holds(4, 4ull * count)) {
        GameFile_ReportDamage("FONT chunk of %u bytes cannot hold its list", size);
        return false;
    }
    DeleteAll();
    if (!Resize(static_cast<int32_t>(count))) return false;
    // Set before the records are read, so that after a failure halfway DeleteAll still reaches the
    // fonts already stored.
    s_count = static_cast<int32_t>(count);
    AssetNames_Changed();
    const bool oldLayout = BytecodeVersion <= 16;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = ReadU32LE(data + 4 + 4ull * i);
        // A zero offset leaves an empty slot, which keeps later fonts at their own indices.
        if (offset == 0) continue;
        uint8_t* record;
        const char* name = nullptr;
        // The record begins with the offset of its name, which is read only once the record is
        // known to hold those 4 bytes.
        if (!GameImage_Pointer(offset, 4, &record) || !GameImage_Text(ReadU32LE(record), &name)) {
            GameFile_ReportDamage("font %u: record outside the file", i);
            return false;
        }
        auto* font = new CFontQX();
        if (!font->LoadFromChunk(record, oldLayout)) {
            delete font;
            GameFile_ReportDamage("font %u: glyphs or page entry outside the file", i);
            return false;
        }
        s_fonts[i] = font;
        s_names[i] = MemoryManager_StrDup(name != nullptr ? name : "");
    }
    return true;
}

// Constructing this static object hands Font_Load to the chunk reader under its tag.
static ChunkReaderRegistration s_fontChunk("FONT", ChunkPass::Main, Font_Load);

int32_t Font_Add(const char* fileName, float size, bool bold, bool italic, int32_t first, int32_t last) {
    const int32_t slot = NewSlot();
    if (slot < 0) return -1;
    auto* font = new CFontQX();
    font->LoadFromFile(size, fileName != nullptr ? fileName : "", bold, italic, first, last);
    return Commit(slot, font);
}

// A null map counts as empty and gives a font of the space alone.
int32_t Font_AddSpriteExt(int32_t sprite, const char* map, bool proportional, int32_t separation) {
    const int32_t slot = NewSlot();
    if (slot < 0) return -1;
    auto* font = new CFontQX();
    font->LoadFromSprite(sprite, map != nullptr ? map : "", proportional, separation);
    return Commit(slot, font);
}

int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation) {
    // The temporary string lives until the call returns, which is long enough because the map is
    // decoded during the call.
    return Font_AddSpriteExt(sprite, FontSprite_ConsecutiveMap(sprite, first).c_str(), proportional, separation);
}

// Takes ownership: whenever the answer is -1 the font has been deleted and the caller must not
// touch it.
int32_t Font_AddBuilt(CFontQX* font) {
    const int32_t slot = NewSlot();
    if (slot < 0) {
        delete font;
        return -1;
    }
    return Commit(slot, font);
}

bool Font_ReplaceSpriteExt(int32_t index, int32_t sprite, const char* map, bool proportional, int32_t separation) {
    if (index < 0 || index >= s_count) return false;
    auto* font = new CFontQX();
    // The new font is built before the old one is deleted, so a failure leaves the slot as it was.
    // The slot's name is not changed, and an emptied slot is accepted too.
    font->LoadFromSprite(sprite, map != nullptr ? map : "", proportional, separation);
    if (!font->loaded) {
        delete font;
        return false;
    }
    delete s_fonts[index];
    s_fonts[index] = font;
    return true;
}

bool Font_ReplaceSprite(int32_t index, int32_t sprite, int32_t first, bool proportional, int32_t separation) {
    return Font_ReplaceSpriteExt(index, sprite, FontSprite_ConsecutiveMap(sprite, first).c_str(), proportional, separation);
}

bool Font_Delete(int32_t index) {
    if (!Font_Exists(index)) return false;
    AssetNames_Changed();
    delete s_fonts[index];
    s_fonts[index] = nullptr;
    MemoryManager::Free(s_names[index]);
    s_names[index] = nullptr;
    return true;
}
