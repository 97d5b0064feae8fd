// The SPRT chunk: every sprite of the game, read in place. A game file is
// outside input, so every count and offset is checked against the image
// before it is followed; a sprite that does not fit fails the load.
#include <cstdio>
#include <string>
#include <vector>

#include "Files/Animation/SkeletonModel.h"
#include "Files/Base/Console.h"
#include "Files/Runner/GameFileChunks.h"
#include "Files/Runner/GameImage.h"
#include "Files/Sequence/SequenceAsset.h"
#include "Files/Sequence/SequenceReader.h"
#include "Files/Sequence/Sequence_Load.h"
#include "Files/Sprite/NineSlice.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Load.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/Sprite/TexturePageEntry.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr uint32_t kLayoutMarker = 0x38;
constexpr int32_t kVersionedLayout = -1;
constexpr uint32_t kLegacyHeaderBytes = 0x3C;

// Reads u32 words at offsets from the start of a record, within the image.
struct RecordReader {
    ByteRange image;
    uint64_t start;
    bool ok = true;

    uint32_t U32(uint64_t at) {
        uint32_t v = 0;
        if (ok && !image.U32(start + at, &v)) ok = false;
        return v;
    }
    int32_t I32(uint64_t at) { return static_cast<int32_t>(U32(at)); }
    float F32(uint64_t at) { return ok && image.Holds(start + at, 4) ? ReadF32LE(image.begin + start + at) : 0; }
};

// The frame list at `at`: count entry offsets, each null or a whole,
// 2-byte-aligned entry in the image.
bool ReadFrames(CSprite* sprite, RecordReader* r, uint64_t at, int64_t count) {
    if (count < 0 || !r->image.Holds(r->start + at, 4 * static_cast<uint64_t>(count))) return false;
    sprite->frameCount = static_cast<int32_t>(count);
    if (count == 0) return true;
    sprite->pageEntries = static_cast<TPE**>(
        MemoryManager::Alloc(sizeof(TPE*) * static_cast<uint64_t>(count), __FILE__, __LINE__, true));
    if (sprite->pageEntries == nullptr) return false;
    for (int64_t i = 0; i < count; ++i) {
        const uint32_t offset = r->U32(at + 4 * static_cast<uint64_t>(i));
        uint8_t* entry;
        if (!GameImage_Pointer(offset, sizeof(TPE), &entry) || (offset & 1) != 0) return false;
        sprite->pageEntries[i] = reinterpret_cast<TPE*>(entry);
    }
    return true;
}

// The mask count and the masks after the frame list: each one box-sized
// mask, all inside the image.
bool ReadMasks(CSprite* sprite, RecordReader* r, uint64_t at) {
    const uint32_t count = r->U32(at);
    if (!r->ok) return false;
    sprite->blockCount = static_cast<int32_t>(count);
    sprite->maskBlock = nullptr;
    if (count == 0) return true;
    const SpriteRect& box = sprite->bbox;
    if (box.left < 0 || box.top < 0 || box.right < box.left || box.bottom < box.top) return false;
    const uint64_t maskBytes =
        static_cast<uint64_t>(sprite->MaskStride()) * static_cast<uint64_t>(box.bottom - box.top + 1);
    if (count > INT32_MAX || !r->image.Holds(r->start + at + 4, maskBytes * count)) return false;
    sprite->maskBlock = r->image.begin + r->start + at + 4;
    sprite->separateMasks = static_cast<int32_t>(count) == sprite->frameCount;
    return true;
}

// The vector payload at `at`: the data version, from version 8 the page
// entries its gradients and bitmaps may name, then the data block, which
// may run to the end of the image.
bool ReadVectorPayload(CSprite* sprite, RecordReader* r, uint64_t at) {
    const uint32_t version = r->U32(at);
    at += 4;
    if (version >= 8) {
        const uint32_t count = r->U32(at);
        at += 4;
        if (!r->ok || count > INT32_MAX || !r->image.Holds(r->start + at, 4ull * count)) return false;
        if (count > 0) {
            sprite->vectorPages = static_cast<TPE**>(
                MemoryManager::Alloc(sizeof(TPE*) * static_cast<uint64_t>(count), __FILE__, __LINE__, true));
            if (sprite->vectorPages == nullptr) return false;
            sprite->vectorPageCount = static_cast<int32_t>(count);
        }
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t offset = r->U32(at + 4ull * i);
            uint8_t* entry;
            if (!GameImage_Pointer(offset, sizeof(TPE), &entry) || (offset & 1) != 0) return false;
            sprite->vectorPages[i] = reinterpret_cast<TPE*>(entry);
        }
        at += 4ull * count;
    }
    if (!r->ok || !r->image.Holds(r->start + at, 0)) return false;
    const uint8_t* block = r->image.begin + r->start + at;
    return sprite->LoadVectorData(block, static_cast<size_t>(r->image.end - block), sprite->xOrigin, sprite->yOrigin);
}

constexpr uint32_t kNineSliceRecordBytes = 40;

// The nine-slice record at the offset: margins, enabled and the five modes,
// copied unchecked (drawing holds margins inside the frame). False when the
// record leaves the image.
bool ReadNineSlice(CSprite* sprite, uint32_t offset) {
    uint8_t* record;
    if (!GameImage_Pointer(offset, kNineSliceRecordBytes, &record)) return false;
    auto* slice = new CNineSliceData();
    int32_t* margins[] = {&slice->left, &slice->top, &slice->right, &slice->bottom};
    for (int i = 0; i < 4; ++i) *margins[i] = static_cast<int32_t>(ReadU32LE(record + 4 * i));
    slice->enabled = ReadU32LE(record + 16) != 0;
    for (int i = 0; i < NINESLICE_REGION_COUNT; ++i)
        slice->tileModes[i] = static_cast<int32_t>(ReadU32LE(record + 20 + 4 * i));
    slice->dirty = true;
    sprite->SetNineSlice(slice);
    return true;
}

// The sequence record 4 bytes after the offset: the sprite's own sequence,
// which gives it its origin. False when the record is damaged (reported).
bool ReadSequence(CSprite* sprite, uint32_t offset) {
    uint8_t* start;
    if (!GameImage_Pointer(offset, 4, &start)) return false;
    SeqReader reader{GameImage, GameImageEnd, start + 4, "SPRT"};
    auto* sequence = new CSequence();
    if (!Sequence_LoadRecord(sequence, reader)) return false;
    sprite->xOrigin = static_cast<int32_t>(sequence->xOrigin);
    sprite->yOrigin = static_cast<int32_t>(sequence->yOrigin);
    sprite->SetSequence(sequence);
    return true;
}

}  // namespace

// The skeleton payload at `at`: the atlas pages' entries, the data version,
// the two scrambled texts and (versions 2 and 3) one width, height, word
// record per page, or (below 2) one page's width, height and word. A text
// or page list leaving the image fails the record;
// a model that does not load leaves the sprite a skeleton sprite without one,
// with the error lines on the console.
bool ReadSkeletonPayload(CSprite* sprite, RecordReader* r, uint64_t at) {
    const uint32_t pageCount = r->U32(at);
    if (!r->ok || pageCount > INT32_MAX || !r->image.Holds(r->start + at + 4, 4ull * pageCount)) return false;
    // The pages' entries go to the model alone: the sprite's frame count is
    // not theirs, so no frame list of the sprite may hold them.
    std::vector<const TPE*> pageEntries;
    for (uint32_t i = 0; i < pageCount; ++i) {
        const uint32_t offset = r->U32(at + 4 + 4ull * i);
        uint8_t* entry;
        if (!GameImage_Pointer(offset, sizeof(TPE), &entry) || (offset & 1) != 0) return false;
        pageEntries.push_back(reinterpret_cast<const TPE*>(entry));
    }
    at += 4 + 4ull * pageCount;
    const uint32_t version = r->U32(at), jsonSize = r->U32(at + 8), atlasSize = r->U32(at + 12);
    at += 16;
    uint32_t pages = 0;
    int32_t singleWidth = 0, singleHeight = 0;
    if (version < 2) singleWidth = r->I32(at), singleHeight = r->I32(at + 4), at += 12;
    else if (version < 4) pages = r->U32(at), at += 4;
    if (!r->ok || !r->image.Holds(r->start + at, static_cast<uint64_t>(jsonSize) + atlasSize)) return false;
    const uint8_t* json = r->image.begin + r->start + at;
    const uint8_t* atlasText = json + jsonSize;
    const uint64_t records = at + jsonSize + atlasSize;
    sprite->frameCount = INT32_MAX;
    std::string error = "unsupported skeleton data version";
    if (version >= 2 && version < 4) {
        if (pages > INT32_MAX || !r->image.Holds(r->start + records, 12ull * pages)) return false;
        std::vector<const TPE*> entries;
        std::vector<int32_t> sizes;
        for (uint32_t i = 0; i < pages; ++i) {
            entries.push_back(i < pageCount ? pageEntries[i] : nullptr);
            sizes.push_back(r->I32(records + 12ull * i));
            sizes.push_back(r->I32(records + 12ull * i + 4));
        }
        auto* model = new CSkeletonModel();
        sprite->skeletonModel = model;
        if (model->LoadFromGameData(json, jsonSize, atlasText, atlasSize, entries, sizes, error)) return true;
    } else if (version < 2) {
        // One page described by the record's words: its size is used, its
        // image bytes are not, so the page has no texture of its own and its
        // regions draw nothing.
        auto* model = new CSkeletonModel();
        sprite->skeletonModel = model;
        if (model->LoadFromGameData(json, jsonSize, atlasText, atlasSize, {nullptr}, {singleWidth, singleHeight}, error))
            return true;
    }
    const char* name = nullptr;
    if (!GameImage_Text(r->U32(0), &name) || name == nullptr) name = "";
    char message[1024];
    std::snprintf(message, sizeof message, "Spine Error Detected: %s - %s\n", name, error.c_str());
    const std::string bangs(77, '!');
    for (const char* line : {bangs.c_str(), bangs.c_str(), static_cast<const char*>(message), bangs.c_str(), bangs.c_str()})
        g_RunnerConsole->Output(line == message ? "%s" : "%s\n", line);
    return true;
}

bool CSprite::LoadFromChunk(const uint8_t* record) {
    Clear();
    const ByteRange image = GameImage_Range();
    RecordReader r{image, static_cast<uint64_t>(record - image.begin)};
    width = r.I32(0x04);
    height = r.I32(0x08);
    // Stored left, right, bottom, top.
    bbox = {static_cast<float>(r.I32(0x0C)), static_cast<float>(r.I32(0x18)), static_cast<float>(r.I32(0x10)),
            static_cast<float>(r.I32(0x14))};
    transparent = r.U32(0x1C) != 0;
    smooth = r.U32(0x20) != 0;
    preload = r.U32(0x24) != 0;
    bboxMode = r.I32(0x28);
    collisionKind = r.I32(0x2C);
    xOrigin = r.I32(0x30);
    yOrigin = r.I32(0x34);
    fromGameFile = true;
    const int32_t marker = r.I32(kLayoutMarker);
    if (!r.ok) return false;
    bool read;
    if (marker != kVersionedLayout) {
        kind = SPRITE_BITMAP;
        const uint64_t list = marker != 0 ? kLegacyHeaderBytes : kLegacyHeaderBytes + 4;
        const int64_t frames = marker != 0 ? marker : r.I32(kLegacyHeaderBytes);
        read = r.ok && ReadFrames(this, &r, list, frames) && ReadMasks(this, &r, list + 4 * static_cast<uint64_t>(frames));
    } else {
        const int32_t version = r.I32(0x3C);
        kind = r.I32(0x40);
        playbackSpeed = r.F32(0x44);
        playbackSpeedType = r.I32(0x48);
        const uint64_t payload = version <= 1 ? 0x4C : version == 2 ? 0x50 : 0x54;
        const uint32_t sequenceOffset = version >= 2 ? r.U32(0x4C) : 0;
        hasSequence = sequenceOffset != 0;
        const uint32_t nineSliceOffset = version >= 3 ? r.U32(0x50) : 0;
        if (!r.ok) return false;
        read = true;
        if (kind == SPRITE_BITMAP) {
            const int64_t frames = r.I32(payload);
            read = r.ok && ReadFrames(this, &r, payload + 4, frames) &&
                   ReadMasks(this, &r, payload + 4 + 4 * static_cast<uint64_t>(frames));
        }
        if (kind == SPRITE_VECTOR) read = ReadVectorPayload(this, &r, payload);
        if (kind == SPRITE_SKELETON) read = ReadSkeletonPayload(this, &r, payload);
        if (read && nineSliceOffset != 0) read = ReadNineSlice(this, nineSliceOffset);
        if (read && sequenceOffset != 0) read = ReadSequence(this, sequenceOffset);
    }
    if (!read) {
        Clear();
        return false;
    }
    if (kind == SPRITE_BITMAP) GetMaxRadius();
    return true;
}

bool Sprite_Load(uint8_t* data, uint32_t size, uint8_t*) {
    const ByteRange chunk{data, data + size};
    uint32_t count;
    if (!chunk.U32(0, &count) || count > INT32_MAX || !chunk.Holds(4, 4ull * count)) {
        GameFile_ReportDamage("SPRT chunk of %u bytes cannot hold its list", size);
        return false;
    }
    if (!Sprite_Resize(static_cast<int32_t>(count))) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = ReadU32LE(data + 4 + 4ull * i);
        if (offset == 0) continue;
        uint8_t* record;
        const char* name;
        if (!GameImage_Pointer(offset, kLegacyHeaderBytes, &record) || !GameImage_Text(ReadU32LE(record), &name)) {
            GameFile_ReportDamage("sprite %u: record outside the file", i);
            return false;
        }
        auto* sprite = new CSprite();
        if (!sprite->LoadFromChunk(record)) {
            delete sprite;
            GameFile_ReportDamage("sprite %u: frames or masks outside the file", i);
            return false;
        }
        Sprite_SetSlot(static_cast<int32_t>(i), sprite, name ? name : "");
    }
    return true;
}

static ChunkReaderRegistration s_spriteChunk("SPRT", ChunkPass::Main, Sprite_Load);
