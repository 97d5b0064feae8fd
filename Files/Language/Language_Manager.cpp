/*
 * Turns the LANG chunk into the table of languages and entry names that the globals below expose.
 * Loading first drops the previous table, then checks the two counts, the chunk's size and every
 * string reference before it allocates anything. TextArray then resolves runs of references into
 * pointer arrays, one for the entry names and one for each language. The arrays belong to this
 * unit and Language_Free releases them, while the strings stay in the game image and must outlive
 * the table.
 */
#include "Files/Language/Language_Manager.h"

#include "Files/Runner/GameFileChunks.h"
#include "Files/Runner/GameImage.h"
#include "Platform/MemoryManager.h"

int Language_Count = 0;
int Language_EntryCount = 0;
const char** Language_EntryNames = nullptr;
LanguageEntry* Language_Table = nullptr;
int Language_Current = -1;

namespace {

// The allocations of the table carry this unit's name.
const char kUnit[] = "Files/Language/Language_Manager.cpp";
// The counts are read at offsets 4 and 8, and the references start right behind them.
constexpr uint32_t kHeadSize = 12;

const char** TextArray(const uint8_t* references, uint32_t count) {
    auto* texts = static_cast<const char**>(MemoryManager::Alloc(sizeof(char*) * count, kUnit, __LINE__, true));
    if (!texts) return nullptr;
    for (uint32_t i = 0; i < count; ++i) GameImage_Text(ReadU32LE(references + 4ull * i), &texts[i]);
    return texts;
}

// Every string reference of the chunk (entry names, then per language its
// name, region and texts) lies inside the file.
bool ReferencesAreSound(const uint8_t* references, uint64_t count) {
    for (uint64_t i = 0; i < count; ++i) {
        const char* text;
        if (!GameImage_Text(ReadU32LE(references + 4 * i), &text)) {
            GameFile_ReportDamage("LANG string reference %u lies outside the file", ReadU32LE(references + 4 * i));
            return false;
        }
    }
    return true;
}

} // namespace

bool Language_Load(uint8_t* data, uint32_t size, uint8_t*) {
    Language_Free();
    const ByteRange chunk{data, data + size};
    int32_t languages, entries;
    if (!chunk.I32(4, &languages) || !chunk.I32(8, &entries)) {
        GameFile_ReportDamage("LANG chunk of %u bytes is too short", size);
        return false;
    }
    // A chunk without languages or entries is valid: the load succeeds and the table stays empty,
    // with Language_Current at -1.
    if (languages <= 0 || entries <= 0) return true;
    const uint64_t e = static_cast<uint32_t>(entries);
    const uint64_t l = static_cast<uint32_t>(languages);
    // Two languages of three entries make 3 + 2 * (2 + 3) = 13 references, or 52 bytes after the
    // head.
    const uint64_t references = e + l * (2 + e);
    // Comparing with size / 4 first matters: at the largest counts 4 * references would wrap
    // around 64 bits and could pass the second test.
    if (references > size / 4 || !chunk.Holds(kHeadSize, 4 * references)) {
        GameFile_ReportDamage("LANG chunk of %u bytes cannot hold %d languages of %d entries", size, languages, entries);
        return false;
    }
    const uint8_t* list = data + kHeadSize;
    if (!ReferencesAreSound(list, references)) return false;

    Language_EntryNames = TextArray(list, static_cast<uint32_t>(e));
    Language_Table = static_cast<LanguageEntry*>(MemoryManager::Alloc(sizeof(LanguageEntry) * l, kUnit, __LINE__, true));
    if (!Language_EntryNames || !Language_Table) {
        Language_Free();
        return false;
    }
    // The counts are set once both arrays exist, so the Language_Free call above walks no entries
    // whose texts are not yet filled in.
    Language_Count = languages;
    Language_EntryCount = entries;
    const uint8_t* record = list + 4 * e;
    for (uint64_t i = 0; i < l; ++i, record += 4 * (2 + e)) {
        LanguageEntry& language = Language_Table[i];
        GameImage_Text(ReadU32LE(record), &language.name);
        GameImage_Text(ReadU32LE(record + 4), &language.region);
        language.texts = TextArray(record + 8, static_cast<uint32_t>(e));
    }
    Language_Current = 0;
    return true;
}

void Language_Free() {
    if (Language_Table) {
        // The text arrays are reached through the table, so they must go before it.
        for (int i = 0; i < Language_Count; ++i) MemoryManager::Free(Language_Table[i].texts);
    }
    MemoryManager::Free(Language_Table);
    MemoryManager::Free(Language_EntryNames);
    Language_Table = nullptr;
    Language_EntryNames = nullptr;
    Language_Count = 0;
    Language_EntryCount = 0;
    Language_Current = -1;
}
