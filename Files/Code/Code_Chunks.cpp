/*
 * Validates code records and resolves variable and function references directly in the loaded game
 * image. Each reference record names a symbol and the first of its occurrences in the bytecode,
 * and each occurrence holds the distance to the next, so the references form chains. A loader
 * reads its records, walks all chains without writing, and then walks them again to put ids in
 * place of the distances. Patching destroys the chains, so a chunk can be resolved once per loaded
 * image. Damage is told through GameFile_ReportDamage, not through the return value.
 */
#include "Files/Code/Code_Chunks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Files/Code/Builtin.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/VM_Opcodes.h"
#include "Files/Runner/GameFile.h"
#include "Files/Runner/GameFileChunks.h"
#include "Files/Runner/GameFileContainer.h"
#include "Platform/MemoryManager.h"

namespace {

// The data of the CODE chunk: every variable and function reference must
// lie inside it.
struct CodeArea {
    // Byte offsets from the start of the image, the end exclusive. Both stay 0 when no code was
    // found, and then WalkChain rejects every chain that has an occurrence.
    uint64_t begin = 0;
    uint64_t end = 0;
};

CodeArea FindCodeArea(uint8_t* image) {
    CodeArea area;
    if (image == nullptr || image != GameImage) return area;
    Container_ForEachChunk(image, GameImageSize, [&](const ChunkView& chunk) {
        if (ReadU32LE(chunk.tag) == ReadU32LE(reinterpret_cast<const uint8_t*>("CODE"))) {
            area.begin = static_cast<uint64_t>(chunk.data - image);
            area.end = area.begin + chunk.size;
        }
    });
    return area;
}

// A growable list of site offsets, for finding a site named twice.
struct SiteList {
    uint32_t* items = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
    ~SiteList() { MemoryManager::Free(items); }
    bool Add(uint32_t site) {
        if (count == capacity) {
            uint32_t grown = capacity < 64 ? 64 : capacity * 2;
            auto* block = static_cast<uint32_t*>(MemoryManager::ReAlloc(items, sizeof(uint32_t) * grown, __FILE__, __LINE__));
            // The old block is still held here, so the destructor frees it.
            if (block == nullptr) return false;
            items = block;
            capacity = grown;
        }
        items[count++] = site;
        return true;
    }
    // Sorting brings equal sites together, so one pass over neighbours finds them. The order in
    // which the sites were added is lost.
    bool HasDuplicate() {
        std::sort(items, items + count);
        return std::adjacent_find(items, items + count) != items + count;
    }
};

// The rule fixes two things: which word of an occurrence is patched and how many of its bits hold
// the distance. In the new function form the occurrence is the operand word itself; in the others
// it is the word before it.
enum class ChainRule { VariableOld, VariableNew, FunctionOld, FunctionNew };

// Where the patched word of an occurrence lies, relative to the occurrence.
uint32_t PatchedOffset(ChainRule rule) { return rule == ChainRule::FunctionNew ? 0 : 4; }

// Shifting up and back drops the upper bits, which are not part of the distance, and extends the
// sign of the rest: 29 bits in the old variable form, 28 in the new. Old word 0x1FFFFFF8 gives -8;
// new word 0x5000000C gives 12.
int32_t DistanceOf(ChainRule rule, uint32_t word) {
    switch (rule) {
    case ChainRule::VariableOld: return static_cast<int32_t>(word << 3) >> 3;
    case ChainRule::VariableNew: return static_cast<int32_t>(word << 4) >> 4;
    default: return static_cast<int32_t>(word);
    }
}

// Walks a chain of `count` occurrences without changing it; false after
// reporting the damage when an occurrence lies outside the code.
bool WalkChain(const char* what, const char* name, ChainRule rule, uint32_t first, uint32_t count,
               const CodeArea& code, SiteList* sites) {
    uint64_t site = first;
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t patched = site + PatchedOffset(rule);
        // The whole patched word must fit. With code at 100 to 200, the last site is 192 when the
        // patched word follows it. The new function form allows 104 to 196, because PatchChain
        // also reads the word before the site.
        bool inside = (site & 3) == 0 && site >= code.begin && patched + 4 <= code.end &&
                      (rule != ChainRule::FunctionNew || site >= code.begin + 4);
        if (!inside) {
            GameFile_ReportDamage("%s %s: occurrence %u at offset %llu lies outside the code", what, name, i,
                                  static_cast<unsigned long long>(site));
            return false;
        }
        if (sites->count > (code.end - code.begin) / 4) {  // more sites than code words: a chain loops
            GameFile_ReportDamage("%s chains run into each other or loop", what);
            return false;
        }
        if (!sites->Add(static_cast<uint32_t>(site))) return false;
        int64_t next = static_cast<int64_t>(site) + DistanceOf(rule, ReadU32LE(GameImage + patched));
        // A negative target is turned into an offset past the image, which the next round reports.
        // Left as it is, -4 would become a huge unsigned site whose patched offset wraps to 0 and
        // passes the range test. After the last occurrence the target is not looked at.
        if (next < 0) next = static_cast<int64_t>(GameImageSize) + 1;
        site = static_cast<uint64_t>(next);
    }
    return true;
}

// Writes without range checks, so CheckChains must have accepted the chains first.
void PatchChain(ChainRule rule, uint32_t first, uint32_t count, int32_t id) {
    uint64_t site = first;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* word = GameImage + site + PatchedOffset(rule);
        // The old word holds the distance to the next occurrence, so it is saved before the id
        // replaces it.
        uint32_t old = ReadU32LE(word);
        uint32_t value;
        switch (rule) {
        case ChainRule::VariableOld:
        // The bits outside the id mask belong to the reference and are kept.
        case ChainRule::VariableNew: value = (old & ~vm::VARREF_ID_MASK) | (static_cast<uint32_t>(id) & vm::VARREF_ID_MASK); break;
        case ChainRule::FunctionNew:
            value = static_cast<uint32_t>(id);
            // After this instruction the operand also carries a 5 in its top byte: id 7 is stored
            // as 0x05000007.
            if ((ReadU32LE(word - 4) & 0xFFFFu) == vm::BREAK_PUSHREF) value |= 5u << 24;
            break;
        default: value = static_cast<uint32_t>(id); break;
        }
        std::memcpy(word, &value, sizeof value);
        site = static_cast<uint64_t>(static_cast<int64_t>(site) + DistanceOf(rule, old));
    }
}

struct ChainRecord {
    const char* name;
    uint32_t count;
    uint32_t first;
};

bool ReadName(uint32_t reference, const char* what, uint64_t at, const char** name) {
    if (reference == 0 || !GameImage_Text(reference, name) || *name == nullptr) {
        GameFile_ReportDamage("%s record at offset %llu has no name", what, static_cast<unsigned long long>(at));
        return false;
    }
    return true;
}

// Checks every chain of a chunk (all sites inside the code, none named twice).
bool CheckChains(const char* what, ChainRule rule, const ChainRecord* records, uint32_t count, const CodeArea& code) {
    // One list serves all records of the chunk, so a site shared by two different chains is found
    // too. Patching such a site twice would make the second walk read an id as a distance.
    SiteList sites;
    for (uint32_t i = 0; i < count; ++i) {
        if (!WalkChain(what, records[i].name, rule, records[i].first, records[i].count, code, &sites)) return false;
    }
    if (sites.HasDuplicate()) {
        GameFile_ReportDamage("%s chains run into each other or loop", what);
        return false;
    }
    return true;
}

} // namespace

// The output is written on success alone. Both formats start with name and length; the old one has
// its bytecode right behind them, the new one has further fields and a relative position of the
// bytecode.
bool Code_GetRecord(int32_t index, CodeRecord* out) {
    if (!CodePresent || index < 0 || static_cast<uint32_t>(index) >= CodeCount || GameImage == nullptr) return false;
    uint32_t offset = ReadU32LE(CodeOffsets + 4ull * index);
    ByteRange image = GameImage_Range();
    uint32_t nameRef = 0, length = 0;
    if (offset == 0 || !image.U32(offset, &nameRef) || !image.U32(offset + 4ull, &length)) return false;
    const char* name = nullptr;
    // A zero name reference is accepted and leaves the name null; one that cannot be read fails
    // the record.
    if (nameRef != 0 && !GameImage_Text(nameRef, &name)) return false;
    CodeRecord record{name, nullptr, 0, 0, 0, 0};
    // A record without bytecode needs nothing beyond its name and length.
    if (length == 0) {
        if (NewBytecodeFormat && image.Holds(offset, 20)) {
            record.locals = ReadU16LE(GameImage + offset + 8);
            record.argField = ReadU16LE(GameImage + offset + 10);
        }
        *out = record;
        return true;
    }
    uint64_t bytecode;
    if (NewBytecodeFormat) {
        int32_t position = 0;
        uint32_t startOffset = 0;
        if (!image.Holds(offset, 20) || !image.I32(offset + 12ull, &position) || !image.U32(offset + 16ull, &startOffset)) {
            return false;
        }
        // The position counts from its own field, 12 bytes into the record, and may be negative: a
        // record at 1000 with position -112 has its bytecode at 900.
        int64_t at = static_cast<int64_t>(offset) + 12 + position;
        if (at < 0) return false;
        bytecode = static_cast<uint64_t>(at);
        record.locals = ReadU16LE(GameImage + offset + 8);
        record.argField = ReadU16LE(GameImage + offset + 10);
        // A start offset must fall on a word inside the block; 0 means the block's beginning.
        if ((startOffset & 3) != 0 || (startOffset != 0 && startOffset >= length)) return false;
        record.start = static_cast<int32_t>(startOffset);
    } else {
        bytecode = offset + 8ull;
    }
    // Bytecode is read in whole words, so a length of 10 needs 12 bytes in the image. The length
    // limit keeps the value within int32_t.
    uint64_t words = (static_cast<uint64_t>(length) + 3) & ~3ull;
    if ((bytecode & 3) != 0 || length > 0x7FFFFFFCu || !image.Holds(bytecode, words)) return false;
    record.words = reinterpret_cast<uint32_t*>(GameImage + bytecode);
    record.length = static_cast<int32_t>(length);
    *out = record;
    return true;
}

bool Code_RemapLegacyOpcodes(uint8_t*, uint8_t*) {
    // The first loop checks every record before the second changes one, so damage found here
    // leaves the bytecode untouched. New-format files are checked but not rewritten.
    SiteList remapped;
    for (uint32_t i = 0; i < CodeCount; ++i) {
        CodeRecord record;
        if (!Code_GetRecord(static_cast<int32_t>(i), &record)) {
            GameFile_ReportDamage("code record %u does not lie inside the file", i);
            return true;
        }
        if (NewBytecodeFormat) continue;
        // Offsets are collected because a record listed under two indices would have its opcodes
        // remapped twice.
        remapped.Add(ReadU32LE(CodeOffsets + 4ull * i));
    }
    if (NewBytecodeFormat) return true;
    if (remapped.HasDuplicate()) {
        GameFile_ReportDamage("two code indices share one old-format code record");
        return true;
    }
    for (uint32_t i = 0; i < CodeCount; ++i) {
        CodeRecord record;
        Code_GetRecord(static_cast<int32_t>(i), &record);
        uint32_t pos = 0;
        // Records without bytecode have null words and are skipped. A tail shorter than one word
        // is left alone: length 10 covers the words at 0 and 4.
        while (record.words != nullptr && pos + 4 <= static_cast<uint32_t>(record.length)) {
            uint32_t word = record.words[pos / 4];
            record.words[pos / 4] = vm::RemapLegacyWord(word);
            // The step is measured on the word as it was before the remap.
            pos += vm::InstructionLength(word);
        }
    }
    return true;
}

bool VARI_Load(uint8_t* data, uint32_t size, uint8_t* image) {
    Variable_SetNewFormat(NewBytecodeFormat);
    // 32 bytes are a new-format head of 12 and one record of 20. A smaller chunk gets empty tables
    // in either format.
    if (size <= 31) {
        Variable_InitTables(0, 0);
        return false;
    }
    // Zero counts stay in force if the chunk turns out to be damaged.
    Variable_SetCounts(0, 0, 0);
    CodeArea code = FindCodeArea(image);
    uint32_t recordSize = NewBytecodeFormat ? 20 : 12;
    uint32_t head = NewBytecodeFormat ? 12 : 0;
    if (!NewBytecodeFormat && size % 12 != 0) {
        GameFile_ReportDamage("VARI chunk size %u is not a multiple of 12", size);
        return true;
    }
    uint32_t capacity = (size - head) / recordSize + 1;
    auto* records = static_cast<ChainRecord*>(MemoryManager::Alloc(sizeof(ChainRecord) * capacity, __FILE__, __LINE__, true));
    if (records == nullptr) return true;
    uint32_t count = 0;
    bool ok = true;
    for (uint64_t at = head; at + recordSize <= size; at += recordSize) {
        const uint8_t* p = data + at;
        uint32_t nameRef = ReadU32LE(p);
        // In the new format a zero name ends the list early; in the old format ReadName reports it
        // as damage.
        if (NewBytecodeFormat && nameRef == 0) break;
        ChainRecord& record = records[count];
        if (!ReadName(nameRef, "VARI", p - image, &record.name)) {
            ok = false;
            break;
        }
        // Count and first site are the last two words of a record in both formats: at 12 and 16 of
        // 20 bytes, or at 4 and 8 of 12.
        record.count = ReadU32LE(p + recordSize - 8);
        record.first = ReadU32LE(p + recordSize - 4);
        ++count;
    }
    ChainRule rule = NewBytecodeFormat ? ChainRule::VariableNew : ChainRule::VariableOld;
    if (ok && CheckChains("variable", rule, records, count, code)) {
        if (NewBytecodeFormat) {
            uint32_t instances = ReadU32LE(data + 4);
            Variable_SetCounts(ReadU32LE(data), instances, ReadU32LE(data + 8));
            // The tables are set up before the lookups below. The second size is the record count
            // rounded up: a chunk of 112 bytes gives 119 / 20 = 5, one of 113 gives 6.
            Variable_InitTables(static_cast<int32_t>(ReadU32LE(data)), static_cast<int32_t>((size + 7) / 20));
        }
        for (uint32_t i = 0; i < count; ++i) {
            int32_t id = NewBytecodeFormat ? Variable_Instance_Find(records[i].name)
                                           : Variable_Global_FindOrAdd(records[i].name);
            PatchChain(rule, records[i].first, records[i].count, id);
        }
    }
    MemoryManager::Free(records);
    return true;
}

bool FUNC_Load(uint8_t* data, uint32_t size, uint8_t* image) {
    CodeArea code = FindCodeArea(image);
    uint64_t head = 0;
    uint64_t limit = size;
    if (NewBytecodeFormat) {
        if (size < 4) return true;
        head = 4;
        // Computed in 64 bits, since a count of 0x80000000 times 12 would wrap to 0 in 32 bits and
        // pass the size test.
        uint64_t wanted = 4 + 12ull * ReadU32LE(data);
        if (wanted > size) {
            GameFile_ReportDamage("FUNC chunk holds fewer records than it counts");
            return true;
        }
        // Bytes after the counted records are ignored.
        limit = wanted;
    } else if (size % 12 != 0) {
        GameFile_ReportDamage("FUNC chunk size %u is not a multiple of 12", size);
        return true;
    }
    uint32_t capacity = static_cast<uint32_t>((limit - head) / 12) + 1;
    auto* records = static_cast<ChainRecord*>(MemoryManager::Alloc(sizeof(ChainRecord) * capacity, __FILE__, __LINE__, true));
    if (records == nullptr) return true;
    uint32_t count = 0;
    bool ok = true;
    for (uint64_t at = head; at + 12 <= limit; at += 12) {
        const uint8_t* p = data + at;
        ChainRecord& record = records[count];
        if (!ReadName(ReadU32LE(p), "FUNC", p - image, &record.name)) {
            ok = false;
            break;
        }
        record.count = ReadU32LE(p + 4);
        record.first = ReadU32LE(p + 8);
        ++count;
    }
    ChainRule rule = NewBytecodeFormat ? ChainRule::FunctionNew : ChainRule::FunctionOld;
    if (ok && CheckChains("function", rule, records, count, code)) {
        for (uint32_t i = 0; i < count; ++i) {
            int32_t id = -1;
            // An unknown function ends the process, so scripts, extensions and built-ins must be
            // registered before this step. Earlier records may already be patched by then.
            if (!Code_FindFunctionId(records[i].name, &id)) {
                char message[1024];
                std::snprintf(message, sizeof message, "Error on load\nUnable to find function %s\n", records[i].name);
                RuntimeError_Report("%s", message);
                std::exit(1);
            }
            PatchChain(rule, records[i].first, records[i].count, id);
        }
    }
    MemoryManager::Free(records);
    return true;
}
