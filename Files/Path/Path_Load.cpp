// The PATH chunk: a slot count, one file offset per slot (0 for an empty
// slot) and at each offset a record: name, kind, closed, precision, point
// count and the points. The file is outside input, so every record and its
// points must lie inside the chunk before they are read.
#include <cstdint>
#include <new>

#include "Files/Base/AssetNames.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"
#include "Files/Path/Path_Table.h"
#include "Files/Particle/Particle.h"
#include "Files/Runner/GameFileChunks.h"
#include "Files/Runner/GameImage.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr uint64_t kPathRecordHeadBytes = 20;

bool ReadPathChunk(uint8_t* data, uint32_t size, uint8_t*) {
    Path_Load(data, size);
    return true;
}

ChunkReaderRegistration s_pathChunk("PATH", ChunkPass::Main, ReadPathChunk);

// The slot's path and name from the record at file offset `offset`; false
// (reported) when the record, its points or its name do not lie where they must.
bool LoadSlot(ByteRange chunk, uint32_t slot, uint32_t offset, CPath** path, char** name) {
    const ByteRange image = GameImage_Range();
    const uint64_t chunkStart = static_cast<uint64_t>(chunk.begin - image.begin);
    const uint64_t at = offset - chunkStart;
    if (!image.begin || chunk.begin < image.begin || offset < chunkStart || !chunk.Holds(at, kPathRecordHeadBytes)) {
        GameFile_ReportDamage("path %u: record at offset %u lies outside the PATH chunk", slot, offset);
        return false;
    }
    const uint8_t* record = chunk.begin + at;
    const int32_t count = ReadI32LE(record + 16);
    if (count < 0 || !chunk.Holds(at + kPathRecordHeadBytes, static_cast<uint64_t>(count) * PATH_FILE_POINT_BYTES)) {
        GameFile_ReportDamage("path %u: %d points do not fit in the PATH chunk", slot, count);
        return false;
    }
    const char* text;
    if (!GameImage_Text(ReadU32LE(record), &text)) {
        GameFile_ReportDamage("path %u: name reference %u lies outside the file", slot, ReadU32LE(record));
        return false;
    }
    void* block = MemoryManager::Alloc(sizeof(CPath), __FILE__, __LINE__, false);
    if (!block) return false;
    *path = new (block) CPath();
    (*path)->Load(ReadI32LE(record + 4), ReadU32LE(record + 8) != 0, ReadI32LE(record + 12),
                  record + kPathRecordHeadBytes, count);
    *name = MemoryManager_StrDup(text);
    return true;
}

}  // namespace

bool Path_Load(const uint8_t* data, uint32_t size) {
    Path_FreeAll();
    const ByteRange chunk{data, data + size};
    uint32_t slots = 0;
    if (size == 0) return true;
    if (!chunk.U32(0, &slots) || !chunk.Holds(4, static_cast<uint64_t>(slots) * 4)) {
        GameFile_ReportDamage("PATH chunk of %u bytes cannot hold its list", size);
        return false;
    }
    if (!g_Paths.Reserve(static_cast<int32_t>(slots))) return false;
    g_Paths.count = static_cast<int32_t>(slots);
    AssetNames_Changed();
    bool whole = true;
    for (uint32_t i = 0; i < slots; ++i) {
        const uint32_t offset = ReadU32LE(data + 4 + 4ull * i);
        if (offset != 0 && !LoadSlot(chunk, i, offset, &g_Paths.paths[i], &g_Paths.names[i])) whole = false;
    }
    return whole;
}
