// The background table and the BGND chunk.
#include "Files/Background/Background.h"
#include "Files/Base/AssetNames.h"

#include <cstring>

#include "Files/Graphics/GR_Texture.h"
#include "Files/Runner/GameFileChunks.h"
#include "Files/Runner/GameImage.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/TexturePageEntry.h"
#include "Platform/MemoryManager.h"

namespace {

// The part every record has: name offset at 0, three flags at 4, 8 and 12, page entry offset at
// 16, and at 20 the word that decides whether tileset fields are read.
constexpr uint64_t kRecordHeadBytes = 24;
// Size with the tileset fields, the last being the 8-byte frame length at 56. The frames table
// starts right behind them.
constexpr uint64_t kTilesetRecordBytes = 64;

// Two parallel tables of s_count slots. An empty slot has a null background and still takes up its
// index.
CBackground** s_backgrounds = nullptr;
char** s_names = nullptr;
int32_t s_count = 0;

bool ReadChunk(uint8_t* data, uint32_t size, uint8_t*) {
    // A damaged chunk is reported here, yet the reader still answers true.
    if (!Background_Load(data, size)) GameFile_ReportDamage("BGND chunk is damaged");
    return true;
}

ChunkReaderRegistration s_chunk("BGND", ChunkPass::Main, ReadChunk);

}  // namespace

CBackground::~CBackground() { ReleaseTexture(); }

void CBackground::Reset() {
    // Must go through ReleaseTexture: it frees an own texture and sets its id back to -1, which
    // the lines below do not touch.
    ReleaseTexture();
    width = height = 0;
    transparent = smooth = preload = false;
    entry = nullptr;
    tileWidth = tileHeight = tileHorizontalSeparator = tileVerticalSeparator = tileColumns = 0;
    frameCount = tileCount = 0;
    spriteIndex = -1;
    frameLength = 0;
    frames = nullptr;
}

bool CBackground::LoadFromChunk(const uint8_t* record) {
    Reset();
    const ByteRange image = GameImage_Range();
    const uint64_t at = static_cast<uint64_t>(record - image.begin);
    if (record < image.begin || !image.Holds(at, kRecordHeadBytes)) return false;
    transparent = ReadU32LE(record + 4) != 0;
    smooth = ReadU32LE(record + 8) != 0;
    preload = ReadU32LE(record + 12) != 0;
    uint8_t* page;
    // An odd offset is refused, since the bytes are used in place as a TPE and not copied out.
    if (!GameImage_Pointer(ReadU32LE(record + 16), sizeof(TPE), &page) || (ReadU32LE(record + 16) & 1) != 0) return false;
    entry = reinterpret_cast<TPE*>(page);
    // Without an entry the size stays at the 0 that Reset left, and drawing turns to the own
    // texture id.
    if (entry != nullptr) {
        width = entry->untrimmedWidth;
        height = entry->untrimmedHeight;
    }
    // With 0 or 1 here the record ends after its 24-byte head. The tile fields keep their Reset
    // values, and the 64-byte check is skipped so that a short record at the very end of the image
    // still loads.
    if (ReadU32LE(record + 20) <= 1) return true;
    if (!image.Holds(at, kTilesetRecordBytes)) return false;
    tileWidth = ReadI32LE(record + 24);
    tileHeight = ReadI32LE(record + 28);
    tileHorizontalSeparator = ReadI32LE(record + 32);
    tileVerticalSeparator = ReadI32LE(record + 36);
    tileColumns = ReadI32LE(record + 40);
    frameCount = ReadI32LE(record + 44);
    tileCount = ReadI32LE(record + 48);
    spriteIndex = ReadI32LE(record + 52);
    frameLength = static_cast<int64_t>(ReadU64LE(record + 56));
    // The frames table must lie in the file: a count that does not fit is damage.
    if (frameCount < 0 || tileCount < 0) return false;
    // Widened before multiplying: even two counts of INT32_MAX give 2^64 - 2^34 + 4, which still
    // fits. With 3 frames and 100 tiles the table takes 1,200 bytes.
    const uint64_t tableBytes = 4ull * static_cast<uint64_t>(frameCount) * static_cast<uint64_t>(tileCount);
    if (!image.Holds(at + kTilesetRecordBytes, tableBytes)) return false;
    frames = record + kTilesetRecordBytes;
    return true;
}

// Own textures come from own pixels, which only backgrounds made at run
// time have; a game-file background keeps drawing from its page.
void CBackground::InitTexture() { ReleaseTexture(); }

// With neither an entry nor an own texture the answer is -1.
intptr_t CBackground::GetTexture() const {
    return entry != nullptr ? reinterpret_cast<intptr_t>(entry) : static_cast<intptr_t>(ownTexture);
}

void CBackground::DrawGeneral(float left, float top, float w, float h, float x, float y, float xScale, float yScale,
                              float rotation, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha) {
    // Both draw calls below get radians: 180 degrees become 3.1415927.
    const float radians = rotation * 3.1415927f / 180.0f;
    if (entry != nullptr) {
        GR_Texture_DrawGeneralTPE(entry, c1, c2, c3, c4, left, top, w, h, x, y, xScale, yScale, radians, alpha);
    } else {
        GR_Texture_DrawGeneral(ownTexture, c1, c2, c3, c4, left, top, w, h, x, y, xScale, yScale, radians, alpha);
    }
}

void CBackground::ReleaseTexture() {
    if (ownTexture >= 0) GR_Texture_Free(ownTexture);
    // The -1 makes repeated calls harmless; Reset, InitTexture and the destructor all rely on
    // that.
    ownTexture = -1;
}

void Background_Init() { Background_Free(); }

bool Background_Load(const uint8_t* data, uint32_t size) {
    // The old table goes first, so a chunk refused below leaves no backgrounds instead of the
    // previous ones.
    Background_Free();
    const ByteRange chunk{data, data + size};
    uint32_t count;
    // The chunk is a count followed by that many 4-byte offsets, so a count of 3 needs 16 bytes.
    // The INT32_MAX limit lets the count fit s_count.
    if (!chunk.U32(0, &count) || count > INT32_MAX || !chunk.Holds(4, 4ull * count)) return false;
    if (count == 0) return true;
    s_backgrounds = static_cast<CBackground**>(
        MemoryManager::Alloc(sizeof(CBackground*) * static_cast<uint64_t>(count), __FILE__, __LINE__, true));
    s_names = static_cast<char**>(MemoryManager::Alloc(sizeof(char*) * static_cast<uint64_t>(count), __FILE__, __LINE__, true));
    if (s_backgrounds == nullptr || s_names == nullptr) {
        Background_Free();
        return false;
    }
    // Set only once both tables exist, because Background_Free walks s_count slots of each. From
    // here on it can undo a load that fails part-way.
    s_count = static_cast<int32_t>(count);
    AssetNames_Changed();
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = ReadU32LE(data + 4 + 4ull * i);
        // Offset 0 stands for an unused slot. It stays as a gap, so the backgrounds behind it keep
        // their index.
        if (offset == 0) continue;
        uint8_t* record;
        const char* name;
        if (!GameImage_Pointer(offset, kRecordHeadBytes, &record) || !GameImage_Text(ReadU32LE(record), &name)) {
            Background_Free();
            return false;
        }
        auto* background = new CBackground();
        if (!background->LoadFromChunk(record)) {
            // Not in the table yet, so Background_Free would not reach it.
            delete background;
            Background_Free();
            return false;
        }
        s_backgrounds[i] = background;
        s_names[i] = MemoryManager_StrDup(name != nullptr ? name : "");
    }
    return true;
}

void Tileset_InitTextures() {
    for (int32_t i = 0; i < s_count; ++i) {
        if (s_backgrounds[i] == nullptr) continue;
        s_backgrounds[i]->InitTexture();
    }
}

bool Background_Exists(int index) { return index >= 0 && index < s_count && s_backgrounds[index] != nullptr; }

CBackground* Background_Get(int index) { return Background_Exists(index) ? s_backgrounds[index] : nullptr; }

const char* Background_GetName(int index) { return Background_Exists(index) ? s_names[index] : "<undefined>"; }

int Background_Find(const char* name) {
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < s_count; ++i) {
        // The null test comes first: an empty slot has no name to compare.
        if (s_backgrounds[i] != nullptr && std::strcmp(s_names[i], name) == 0) return i;
    }
    return -1;
}

int Background_Count() { return s_count; }

void Background_GetIds(std::vector<int32_t>& ids) {
    for (int32_t i = 0; i < s_count; ++i)
        if (s_backgrounds[i] != nullptr) ids.push_back(i);
}

void Background_Free() {
    AssetNames_Changed();
    // With s_count at 0 the loop does nothing, so this also serves before the first load and after
    // a failed allocation. Empty slots pass through delete as null.
    for (int32_t i = 0; i < s_count; ++i) {
        delete s_backgrounds[i];
        MemoryManager::Free(s_names[i]);
    }
    MemoryManager::Free(s_backgrounds);
    MemoryManager::Free(s_names);
    s_backgrounds = nullptr;
    s_names = nullptr;
    s_count = 0;
}

bool Tileset_GetInfo(int32_t index, TilesetInfo* info) {
    const CBackground* b = Background_Get(index);
    // On false, info is left untouched.
    if (b == nullptr) return false;
    info->tileWidth = b->tileWidth;
    info->tileHeight = b->tileHeight;
    info->tileCount = b->tileCount;
    info->frameCount = b->frameCount;
    info->frameTimeMicros = b->frameLength;
    return true;
}
