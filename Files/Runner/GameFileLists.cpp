// The tables and lists the runner keeps from the game file: code and string
// tables (prepass), global-script and game-end lists, feature names, the
// texture-page table and the texture chunk (main pass).
#include "Files/Base/Console.h"
#include "Files/Language/Language_Manager.h"
#include "Files/Option/Options.h"
#include "Files/Runner/GameFile.h"
#include "Files/Runner/GameFileChunks.h"
#include "Files/Runner/GameFileReaders.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/TextureGroups.h"
#include "Platform/MemoryManager.h"

bool CodePresent = false;
uint32_t CodeCount = 0;
uint8_t* CodeOffsets = nullptr;
uint32_t StringCount = 0;
uint8_t* StringOffsets = nullptr;
uint32_t StringTableGeneration = 0;
uint32_t GlobalScriptCount = 0;
uint8_t* GlobalScriptList = nullptr;
uint32_t GameEndScriptCount = 0;
uint8_t* GameEndScriptList = nullptr;
uint32_t FeatureCount = 0;
const char** FeatureNames = nullptr;
uint8_t* TexturePageChunk = nullptr;
uint32_t TexturePageChunkSize = 0;
int32_t TextureCount = 0;
int32_t* TextureIndexMap = nullptr;

namespace {

constexpr uint32_t kTexturePageIndexOffset = 20;   // i16 texture index in a page entry
constexpr uint32_t kTextureRecordSize = 28;

// A chunk that starts with a u32 count followed by count 32-bit words: the
// count, or false (reported) when the words run past the chunk.
bool CountedList(const uint8_t* data, uint32_t size, const char* tag, uint32_t* count) {
    const ByteRange chunk{data, data + size};
    if (!chunk.U32(0, count) || !chunk.Holds(4, 4ull * *count)) {
        GameFile_ReportDamage("%s chunk of %u bytes cannot hold its list", tag, size);
        return false;
    }
    return true;
}

// Every offset of a counted list (0 allowed) names `length` bytes in the file.
bool OffsetsPointIntoFile(const uint8_t* list, uint32_t count, uint64_t length, const char* what) {
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* p;
        const uint32_t offset = ReadU32LE(list + 4ull * i);
        if (!GameImage_Pointer(offset, length, &p)) {
            GameFile_ReportDamage("%s %u: offset %u lies outside the file", what, i, offset);
            return false;
        }
    }
    return true;
}

bool ReadScriptList(uint8_t* data, uint32_t size, const char* tag, uint32_t* count, uint8_t** list) {
    uint32_t n;
    if (!CountedList(data, size, tag, &n)) return false;
    *count = n;
    *list = data + 4;
    return true;
}

// Texture records hold their data in the file unless the data offset is 0.
bool TextureRecordsAreSound(const uint8_t* list, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* record;
        if (!GameImage_Pointer(ReadU32LE(list + 4ull * i), kTextureRecordSize, &record) || !record) {
            GameFile_ReportDamage("texture %d: record outside the file", i);
            return false;
        }
        uint8_t* bytes;
        if (!GameImage_Pointer(ReadU32LE(record + 24), ReadU32LE(record + 8), &bytes)) {
            GameFile_ReportDamage("texture %d: data of %u bytes outside the file", i, ReadU32LE(record + 8));
            return false;
        }
    }
    return true;
}

// Points every texture-page entry at the texture id that its TXTR index got.
void RemapTexturePages() {
    if (!TexturePageChunk) return;
    const uint32_t pages = ReadU32LE(TexturePageChunk);
    for (uint32_t i = 0; i < pages; ++i) {
        uint8_t* entry;
        GameImage_Pointer(ReadU32LE(TexturePageChunk + 4 + 4ull * i), kTexturePageIndexOffset + 2, &entry);
        if (!entry) continue;
        const int16_t index = static_cast<int16_t>(ReadU16LE(entry + kTexturePageIndexOffset));
        if (index >= 0 && index < TextureCount) {
            const uint16_t id = static_cast<uint16_t>(TextureIndexMap[index]);
            entry[kTexturePageIndexOffset] = static_cast<uint8_t>(id);
            entry[kTexturePageIndexOffset + 1] = static_cast<uint8_t>(id >> 8);
        } else {
            g_RunnerConsole->Output("what!!!!\n");
        }
    }
}

} // namespace

bool GameFile_ReadCodeTable(uint8_t* data, uint32_t size, uint8_t*) {
    uint32_t count;
    if (!CountedList(data, size, "CODE", &count)) return false;
    // Each record starts with its name and bytecode length.
    if (!OffsetsPointIntoFile(data + 4, count, 8, "code record")) return false;
    CodePresent = true;
    CodeCount = count;
    CodeOffsets = data + 4;
    return true;
}

bool GameFile_ReadStringTable(uint8_t* data, uint32_t size, uint8_t*) {
    uint32_t count;
    if (!CountedList(data, size, "STRG", &count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = ReadU32LE(data + 4 + 4ull * i);
        const char* text;
        if (entry == 0 || entry > UINT32_MAX - 4 || !GameImage_Text(entry + 4, &text)) {
            GameFile_ReportDamage("string %u: entry at offset %u does not hold a text inside the file", i, entry);
            return false;
        }
    }
    StringCount = count;
    StringOffsets = data + 4;
    ++StringTableGeneration;
    return true;
}

bool GameFile_ReadGlobalScripts(uint8_t* data, uint32_t size, uint8_t*) {
    return ReadScriptList(data, size, "GLOB", &GlobalScriptCount, &GlobalScriptList);
}

bool GameFile_ReadGameEndScripts(uint8_t* data, uint32_t size, uint8_t*) {
    return ReadScriptList(data, size, "QXEN", &GameEndScriptCount, &GameEndScriptList);
}

bool GameFile_ReadFeatures(uint8_t* data, uint32_t size, uint8_t*) {
    uint32_t count;
    if (!CountedList(data, size, "FEAT", &count)) return false;
    MemoryManager::Free(FeatureNames);
    FeatureNames = nullptr;
    FeatureCount = 0;
    if (count == 0) return true;
    auto* names = static_cast<const char**>(MemoryManager::Alloc(sizeof(char*) * count, __FILE__, __LINE__, true));
    if (!names) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = ReadU32LE(data + 4 + 4ull * i);
        if (!GameImage_Text(offset, &names[i])) {
            GameFile_ReportDamage("feature %u: name reference %u lies outside the file", i, offset);
            MemoryManager::Free(names);
            return false;
        }
    }
    FeatureNames = names;
    FeatureCount = count;
    return true;
}

bool GameFile_ReadTexturePages(uint8_t* data, uint32_t size, uint8_t*) {
    uint32_t count;
    if (!CountedList(data, size, "TPAG", &count)) return false;
    if (!OffsetsPointIntoFile(data + 4, count, kTexturePageIndexOffset + 2, "texture page")) return false;
    TexturePageChunk = data;
    TexturePageChunkSize = size;
    return true;
}

bool Texture_Load(uint8_t* data, uint32_t size) {
    int32_t count;
    const ByteRange chunk{data, data + size};
    if (!chunk.I32(0, &count) || (count > 0 && !chunk.Holds(4, 4ull * static_cast<uint32_t>(count)))) {
        GameFile_ReportDamage("TXTR chunk of %u bytes cannot hold its list", size);
        return false;
    }
    if (!TextureRecordsAreSound(data + 4, count)) return false;
    MemoryManager::Free(TextureIndexMap);
    TextureIndexMap = nullptr;
    if (count >= 1) {
        TextureIndexMap = static_cast<int32_t*>(
            MemoryManager::Alloc(sizeof(int32_t) * static_cast<uint32_t>(count), __FILE__, __LINE__, true));
        if (!TextureIndexMap) count = 0;
    }
    TextureCount = count;
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* record = GameImage + ReadU32LE(data + 4 + 4ull * i);
        uint8_t* bytes;
        GameImage_Pointer(ReadU32LE(record + 24), ReadU32LE(record + 8), &bytes);
        const uint32_t flags = ReadU32LE(record);
        const int id = GR_Texture_CreateFromChunk(bytes, ReadU32LE(record + 8), 0, (flags & 1) != 0);
        TextureIndexMap[i] = id;
        Texture_SetChunkRecord(id, i, static_cast<int>(ReadU32LE(record + 20)), static_cast<int>(ReadU32LE(record + 4)),
                               static_cast<int16_t>(ReadU16LE(record + 12)), static_cast<int16_t>(ReadU16LE(record + 16)));
    }
    RemapTexturePages();
    TextureGroups_RemapTextures();
    TextureGroups_LinkTextures();
    return true;
}

bool GameFile_ReadTextures(uint8_t* data, uint32_t size, uint8_t*) { return Texture_Load(data, size); }

bool GameFile_ReadNineSlice(uint8_t*, uint32_t, uint8_t*) {
    g_RunnerConsole->Output("Nine-slice resource type not handled yet\n");
    return true;
}

bool GameFile_ReadOptions(uint8_t* data, uint32_t size, uint8_t* image) {
    const bool read = Option_Load(data, size, image);
    // A draw colour the game names becomes both the current and the default
    // one, opaque: the draw alpha starts at 1 whatever the colour.
    if (Option_DrawColourGiven) Draw_Colour = Draw_DefaultColour = Option_DrawColour | 0xFF000000u;
    return read;
}

bool GameFile_ReadLanguages(uint8_t* data, uint32_t size, uint8_t* image) { return Language_Load(data, size, image); }

const char* GameFile_GetString(int index) {
    if (!StringOffsets || index < 0 || static_cast<uint32_t>(index) >= StringCount) return nullptr;
    const char* text;
    if (!GameImage_Text(ReadU32LE(StringOffsets + 4ull * static_cast<uint32_t>(index)) + 4, &text)) return nullptr;
    return text;
}

uint32_t GameFile_GetCodeOffset(int index) {
    if (!CodeOffsets || index < 0 || static_cast<uint32_t>(index) >= CodeCount) return 0;
    return ReadU32LE(CodeOffsets + 4ull * static_cast<uint32_t>(index));
}

void GameFile_FreeLists() {
    MemoryManager::Free(FeatureNames);
    FeatureNames = nullptr;
    FeatureCount = 0;
    MemoryManager::Free(TextureIndexMap);
    TextureIndexMap = nullptr;
    TextureCount = 0;
    TexturePageChunk = nullptr;
    TexturePageChunkSize = 0;
    GlobalScriptCount = GameEndScriptCount = 0;
    GlobalScriptList = GameEndScriptList = nullptr;
    CodePresent = false;
    CodeCount = StringCount = 0;
    CodeOffsets = StringOffsets = nullptr;
    ++StringTableGeneration;
}
