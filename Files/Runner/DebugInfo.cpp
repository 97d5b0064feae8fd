/*
 * Holds one debug image and answers lookups by code index or instance number. Loading walks the
 * chunks once and notes where their word lists lie; nothing is copied, so the lists and the
 * pointers handed to callers last only until the next load or free. A lookup takes a word from a
 * list as an offset from the start of the image, not of the chunk, and checks it before following
 * it.
 */
#include "Files/Runner/DebugInfo.h"

#include "Files/Base/Console.h"
#include "Files/Runner/GameFileChunks.h"
#include "Files/Runner/GameFileContainer.h"
#include "Files/Runner/GameImage.h"
#include "Platform/MemoryManager.h"

#include <cstring>

uint8_t* DebugImage = nullptr;
uint32_t DebugImageSize = 0;

namespace {

// The tables point into the debug image; each is a list of 32-bit words.
struct WordList {
    const uint8_t* words = nullptr;
    uint32_t count = 0;

    bool Get(int index, uint32_t* out) const {
        // The negative test must come before the cast, which would turn -1 into a huge index. An
        // empty list refuses every index.
        if (!words || index < 0 || static_cast<uint32_t>(index) >= count) return false;
        *out = ReadU32LE(words + 4ull * static_cast<uint32_t>(index));
        return true;
    }
};

WordList s_codeRecords;     // DBGI: record index per code index (i32, negative for none)
WordList s_recordOffsets;   // DBGI: debug-file offset per record
WordList s_instances;       // INST: debug-file offset per instance record
WordList s_sources;         // SCPT: debug-file offset per code index

ByteRange DebugRange() { return ByteRange{DebugImage, DebugImage ? DebugImage + DebugImageSize : nullptr}; }

// A u32 count at `at` followed by that many words, inside the chunk.
bool CountedWords(ByteRange chunk, uint64_t at, WordList* out) {
    uint32_t count;
    // The product is taken in 64 bits: a count of 0x40000000 would wrap to 0 bytes in 32 bits and
    // pass the check.
    if (!chunk.U32(at, &count) || !chunk.Holds(at + 4, 4ull * count)) return false;
    *out = WordList{chunk.begin + at + 4, count};
    return true;
}

bool ReadDbgi(ByteRange chunk) {
    WordList codes, records;
    if (!CountedWords(chunk, 0, &codes)) return false;
    // The second list follows the first directly: with 3 codes it starts at 4 + 12 = 16. The
    // tables are assigned only once both lists fit, so they always come from the same chunk.
    if (!CountedWords(chunk, 4 + 4ull * codes.count, &records)) return false;
    s_codeRecords = codes;
    s_recordOffsets = records;
    return true;
}

bool ReadScpt(ByteRange chunk) {
    if (chunk.Size() < 4) return false;
    // The count comes from the chunk size, not from the skipped first word: 16 bytes give 3
    // entries, and so do 18.
    s_sources = WordList{chunk.begin + 4, static_cast<uint32_t>((chunk.Size() - 4) / 4)};
    return true;
}

// The text whose offset is the first word of the record at `recordOffset`.
const char* RecordText(uint32_t recordOffset) {
    uint32_t textOffset;
    const char* text;
    if (recordOffset == 0 || !DebugRange().U32(recordOffset, &textOffset)) return nullptr;
    if (!Image_Text(DebugRange(), textOffset, &text)) return nullptr;
    return text;
}

} // namespace

void DebugInfo_Load(uint8_t* image, uint32_t size) {
    DebugInfo_Free();
    DebugImage = image;
    DebugImageSize = image ? size : 0;
    // The image is already owned here, so one that fails these checks stays held until
    // DebugInfo_Free, with empty tables. The null name keeps the check silent and leaves the game
    // file's damage flag alone.
    if (!image || !Container_SizeMatches(image, size) || !Container_ChunksFit(image, size, nullptr)) return;
    Container_ForEachChunk(image, size, [](const ChunkView& chunk) {
        const ChunkTagText tag = GameFile_TagText(chunk.tag);
        g_TraceConsole->Output("Process Chunk: %s   %d\n", tag.text, static_cast<int>(chunk.size));
        if (chunk.size == 0) return;
        const ByteRange data{chunk.data, chunk.data + chunk.size};
        bool sound = true;
        if (std::memcmp(tag.text, "DBGI", 4) == 0) sound = ReadDbgi(data);
        else if (std::memcmp(tag.text, "INST", 4) == 0) sound = CountedWords(data, 0, &s_instances);
        else if (std::memcmp(tag.text, "SCPT", 4) == 0) sound = ReadScpt(data);
        // This only prints; a bad debug chunk does not fail the load of the game file.
        if (!sound) g_RunnerConsole->Output("Debug information: %s chunk damaged, ignored\n", tag.text);
    });
}

const uint32_t* DebugInfo_GetForCode(int codeIndex) {
    uint32_t record, offset, words;
    if (!s_codeRecords.Get(codeIndex, &record) || static_cast<int32_t>(record) < 0) return nullptr;
    if (!s_recordOffsets.Get(static_cast<int>(record), &offset) || offset == 0) return nullptr;
    // The result is read as 32-bit words, hence the multiple of 4. The count word is checked
    // first, then the words it announces.
    if (offset % 4 != 0 || !DebugRange().U32(offset, &words) || !DebugRange().Holds(offset + 4ull, 4ull * words)) {
        return nullptr;
    }
    return reinterpret_cast<const uint32_t*>(DebugImage + offset);
}

uint32_t DebugInfo_GetInstanceCount() { return s_instances.count; }

const char* DebugInfo_GetInstanceName(int index) {
    uint32_t record;
    return s_instances.Get(index, &record) ? RecordText(record) : nullptr;
}

const char* DebugInfo_GetSource(int codeIndex) {
    uint32_t record;
    return s_sources.Get(codeIndex, &record) ? RecordText(record) : nullptr;
}

void DebugInfo_Free() {
    MemoryManager::Free(DebugImage);
    DebugImage = nullptr;
    DebugImageSize = 0;
    // The lists point into the image just freed, so they have to be emptied with it.
    s_codeRecords = s_recordOffsets = s_instances = s_sources = WordList{};
}
