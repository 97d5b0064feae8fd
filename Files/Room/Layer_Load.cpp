// The layers of a room record: each layer record with its effect
// parameters and its type data (a background, instance ids, assets, a
// tilemap in run-length form) becomes a pooled layer of the definition; and
// a live room's own copies of its definition's layers. The file is outside
// input: every offset is checked against the image before it is followed,
// and a damaged record fails the load with a message saying where.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Room/Layer.h"
#include "Files/Room/LayerScripts.h"
#include "Files/Room/Room.h"
#include "Files/Runner/GameFileChunks.h"
#include "Files/Runner/GameImage.h"
#include "Files/Shader/EffectsManager.h"
#include "Platform/MemoryManager.h"

namespace {

// The parameter count is the last word of this head, at offset 44, and the effect parameters start
// right after it, so BuildLayer adds this size to find them.
constexpr uint32_t kLayerHeadSize = 48;
// A parameter is three words: its kind, the offset of its name and the offset of its value.
constexpr uint32_t kEffectParamSize = 12;
constexpr uint32_t kBackgroundRecordSize = 40;
constexpr uint32_t kTileRecordSize = 48;
constexpr uint32_t kSpriteRecordSize = 44;
constexpr uint32_t kSequenceRecordSize = 44;
constexpr uint32_t kParticleRecordSize = 32;
constexpr uint32_t kTextRecordSize = 68;

enum LayerRecordType : int32_t {
    LAYER_RECORD_BACKGROUND = 1,
    LAYER_RECORD_INSTANCES = 2,
    LAYER_RECORD_ASSETS = 3,
    LAYER_RECORD_TILES = 4,
    // The numbering skips 5; a record with that type takes the default case of BuildLayer and gets
    // no elements.
    LAYER_RECORD_EFFECT = 6,
};

// Where a damaged record is reported from.
struct Where {
    int32_t room;
    // The index in the file's layer list, or -1 when the list itself is damaged and no single
    // layer can be blamed.
    int32_t layer;
};

// Returns false so that a reader can report the damage and give up in one statement.
bool Fail(const Where& at, const char* what) {
    GameFile_ReportDamage("room %d layer %d: %s", at.room, at.layer, what);
    return false;
}

// A counted list of record offsets: the records, each `size` bytes inside
// the image. An offset of 0 or a count below 1 is an empty list.
bool ReadRecords(uint32_t offset, uint32_t size, const Where& at, const char* what, std::vector<uint8_t*>* out) {
    // Cleared before the early returns, because ReadAssets reuses one vector for five lists.
    // Without this, an empty list would leave the previous list's records in place, to be read
    // again with the wrong layout.
    out->clear();
    if (offset == 0) return true;
    uint8_t* head = nullptr;
    if (!GameImage_Pointer(offset, 4, &head)) return Fail(at, what);
    int32_t count = ReadI32LE(head);
    if (count < 1) return true;
    uint8_t* entries = nullptr;
    // The count is bounded by the image size first, and the byte length is computed in 64 bits, so
    // a huge count cannot wrap round to a small length that passes the check.
    if (static_cast<uint64_t>(count) > GameImageSize / 4 || !GameImage_Pointer(offset + 4, 4ull * count, &entries))
        return Fail(at, what);
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* record = nullptr;
        // A null record counts as damage too, so the callers can read `size` bytes from each entry
        // without another test.
        if (!GameImage_Pointer(ReadU32LE(entries + 4 * i), size, &record) || record == nullptr) return Fail(at, what);
        out->push_back(record);
    }
    return true;
}

// Success does not promise a text: the pointer can still be null. ReadEffectInfo, for one, takes a
// null type as no effect and a null value as a parameter to drop.
bool Text(uint32_t offset, const Where& at, const char** out) {
    if (GameImage_Text(offset, out)) return true;
    return Fail(at, "a name or text lies outside the file");
}

// The parameters of an effect: consecutive records of one name form one
// entry; values naming image files are dropped.
bool ReadEffectInfo(CLayer* layer, uint8_t* record, const Where& at) {
    const char* type = nullptr;
    if (!Text(ReadU32LE(record + 40), at, &type)) return false;
    // Returns before the parameter count has been looked at and leaves m_effectInfo null;
    // BuildLayer relies on that to know that it must check the count itself.
    if (type == nullptr) return true;
    int32_t count = ReadI32LE(record + 44);
    uint8_t* params = nullptr;
    if (count < 0 || static_cast<uint64_t>(count) * kEffectParamSize > GameImageSize ||
        !GameImage_Pointer(static_cast<uint32_t>(record + kLayerHeadSize - GameImage_Range().begin),
                           static_cast<uint64_t>(count) * kEffectParamSize, &params))
        return Fail(at, "its effect parameters run past the file");
    auto* info = new LayerEffectInfo();
    info->type = MemoryManager_StrDup(type);
    info->affectsThisLayerOnly = true;
    // Attached before the parameters are read, so a failure halfway leaves the partly filled info
    // owned by the layer. paramCount grows only as entries are begun, so it matches what has been
    // filled in.
    layer->m_effectInfo = info;
    // Sized for one entry per kept record: files keep a name's records
    // together, but a name split in two runs must not overrun the array.
    info->params = static_cast<LayerEffectParam*>(
        MemoryManager::Alloc(sizeof(LayerEffectParam) * (count > 0 ? count : 1), __FILE__, __LINE__, true));
    uint32_t previousName = 0;
    bool any = false;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* p = params + kEffectParamSize * i;
        int32_t kind = ReadI32LE(p);
        uint32_t nameOffset = ReadU32LE(p + 4);
        const char* name = nullptr;
        const char* value = nullptr;
        // Both texts are checked before the record can be dropped, so a bad offset fails the load
        // even in a parameter that would not have been kept.
        if (!Text(nameOffset, at, &name) || !Text(ReadU32LE(p + 8), at, &value)) return false;
        if (value == nullptr || std::strstr(value, ".png") != nullptr || std::strstr(value, ".jpg") != nullptr)
            continue;
        // Names are compared by file offset, not by spelling, so equal names stored at two offsets
        // give two entries. A dropped record does not touch previousName: with records A, B (a
        // .png value), A, the second A still extends the first entry.
        if (!any || nameOffset != previousName) {
            // Only the name and kind are set here. The count and the arrays are read further down
            // before anything is written to them, so this depends on the block having been
            // allocated zeroed.
            LayerEffectParam& entry = info->params[info->paramCount++];
            entry.name = MemoryManager_StrDup(name != nullptr ? name : "");
            // File kinds 0 (one number) and 1 (a colour) both become 1, kind 2 (text) becomes 4,
            // and anything else becomes 0. The first kept record of a run decides for the whole
            // entry.
            entry.kind = kind == 0 || kind == 1 ? 1 : kind == 2 ? 4 : 0;
        }
        any = true;
        previousName = nameOffset;
        LayerEffectParam& entry = info->params[info->paramCount - 1];
        // Each text record adds one string, so here the entry's count is a number of strings; for
        // the other kinds it is a number of floats.
        if (kind == 2) {
            entry.strings = static_cast<char**>(
                MemoryManager::ReAlloc(entry.strings, sizeof(char*) * (entry.count + 1), __FILE__, __LINE__));
            entry.strings[entry.count++] = MemoryManager_StrDup(value);
            continue;
        }
        // A colour takes four floats and every other kind one. Two colour records in a run
        // therefore give a count of 8, not 2.
        const int32_t slots = kind == 1 ? 4 : 1;
        entry.floats = static_cast<float*>(
            MemoryManager::ReAlloc(entry.floats, sizeof(float) * (entry.count + slots), __FILE__, __LINE__));
        float* v = entry.floats + entry.count;
        // The grown part of the array is cleared first, since not every path below writes it: a
        // colour without a leading '#' stays four zeros, and an unknown kind adds a single zero.
        for (int32_t s = 0; s < slots; ++s) v[s] = 0;
        if (kind == 0) {
            v[0] = static_cast<float>(std::strtod(value, nullptr));
        } else if (kind == 1 && value[0] == '#') {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%s", value + 1);
            uint32_t n = static_cast<uint32_t>(std::strtoul(hex, nullptr, 16));
            // The lowest byte goes first. For "#FF804020" the number is 0xFF804020, and the floats
            // are 0x20, 0x40, 0x80 and 0xFF over 255: about 0.125, 0.251, 0.502 and 1.0.
            for (int32_t s = 0; s < 4; ++s) v[s] = static_cast<float>((n >> (8 * s)) & 0xFF) / 255.0f;
        }
        entry.count += slots;
    }
    return true;
}

// Gives an element read from the file a fresh id and hands it to the layer. Until this call the
// element belongs to the reader, which has to release it if it gives up earlier.
void AddElement(CRoom* room, CLayer* layer, CLayerElement* element) {
    element->m_id = Layer_NextElementId();
    Layer_InsertElement(room, layer, element, false);
}

// Adds the single background element of a layer. The data pointer is turned back into an image
// offset so that the whole record can be range checked before its first field is read; the element
// is created only after that, so a failure leaves nothing to release.
bool ReadBackground(CRoom* room, CLayer* layer, uint8_t* data, const Where& at) {
    uint8_t* r = nullptr;
    if (!GameImage_Pointer(static_cast<uint32_t>(data - GameImage_Range().begin), kBackgroundRecordSize, &r))
        return Fail(at, "its background runs past the file");
    auto* element = Layer_NewBackgroundElement();
    auto* bg = new BackgroundData();
    bg->visible = ReadI32LE(r) != 0;
    bg->foreground = ReadI32LE(r + 4) != 0;
    bg->spriteIndex = ReadI32LE(r + 8);
    bg->htiled = ReadI32LE(r + 12) != 0;
    bg->vtiled = ReadI32LE(r + 16) != 0;
    bg->stretch = ReadI32LE(r + 20) != 0;
    // One word packs both values: the top byte is the alpha and the low 24 bits are the blend
    // colour. 0x80FFFFFF gives a blend of 0xFFFFFF and an alpha of 128 / 255, about 0.502.
    uint32_t colour = ReadU32LE(r + 24);
    bg->blend = static_cast<int32_t>(colour & 0xFFFFFF);
    bg->alpha = static_cast<float>(colour >> 24) / 255.0f;
    bg->imageIndex = ReadF32LE(r + 28);
    bg->imageSpeed = ReadF32LE(r + 32);
    bg->speedType = ReadI32LE(r + 36);
    element->m_data = bg;
    // The element shares the layer's name pointer, as the background record has no name of its
    // own.
    element->m_name = layer->m_name;
    AddElement(room, layer, element);
    return true;
}

// Reads a count followed by that many ids, and adds one element per id in file order. A count of 0
// is a valid empty layer, but a negative one is damage, unlike in ReadRecords, where it means an
// empty list.
bool ReadInstanceIds(CRoom* room, CLayer* layer, uint8_t* data, const Where& at) {
    const uint32_t offset = static_cast<uint32_t>(data - GameImage_Range().begin);
    uint8_t* head = nullptr;
    if (!GameImage_Pointer(offset, 4, &head)) return Fail(at, "its instance ids run past the file");
    int32_t count = ReadI32LE(head);
    uint8_t* ids = nullptr;
    if (count < 0 || static_cast<uint64_t>(count) > GameImageSize / 4 ||
        !GameImage_Pointer(offset + 4, 4ull * count, &ids))
        return Fail(at, "its instance ids run past the file");
    for (int32_t i = 0; i < count; ++i) {
        auto* element = Layer_NewInstanceElement();
        // Just the id is stored; no instance is looked up or created at this point.
        element->m_instanceId = ReadI32LE(ids + 4 * i);
        AddElement(room, layer, element);
    }
    return true;
}

// The data is five list offsets, in the order tiles, sprites, sequences, particle systems, texts.
// All five must be present, though each may be 0 for an empty list. When a later list is damaged,
// the elements of the earlier ones are already on the layer and stay there.
bool ReadAssets(CRoom* room, CLayer* layer, uint8_t* data, const Where& at) {
    uint8_t* lists = nullptr;
    if (!GameImage_Pointer(static_cast<uint32_t>(data - GameImage_Range().begin), 20, &lists))
        return Fail(at, "its asset lists run past the file");
    std::vector<uint8_t*> records;
    if (!ReadRecords(ReadU32LE(lists), kTileRecordSize, at, "a tile record lies outside the file", &records))
        return false;
    for (uint8_t* r : records) {
        auto* e = Layer_NewTileElement();
        e->m_visible = true;
        e->m_x = static_cast<float>(ReadI32LE(r));
        e->m_y = static_cast<float>(ReadI32LE(r + 4));
        e->m_index = ReadI32LE(r + 8);
        e->m_sourceX = ReadI32LE(r + 12);
        e->m_sourceY = ReadI32LE(r + 16);
        e->m_width = ReadI32LE(r + 20);
        e->m_height = ReadI32LE(r + 24);
        // The two words at offsets 28 and 32 are passed over; the scales start at 36.
        e->m_xscale = ReadF32LE(r + 36);
        e->m_yscale = ReadF32LE(r + 40);
        // Split like a background's colour: alpha from the top byte, blend from the rest.
        uint32_t colour = ReadU32LE(r + 44);
        e->m_blend = static_cast<int32_t>(colour & 0xFFFFFF);
        e->m_alpha = static_cast<float>(colour >> 24) / 255.0f;
        AddElement(room, layer, e);
    }
    if (!ReadRecords(ReadU32LE(lists + 4), kSpriteRecordSize, at, "a sprite record lies outside the file", &records))
        return false;
    for (uint8_t* r : records) {
        auto* e = Layer_NewSpriteElement();
        // The element is not on the layer yet, so nothing else would find it after a failure; it
        // has to be released here by hand. The sequence, particle system and text loops below
        // follow the same rule.
        if (!Text(ReadU32LE(r), at, &e->m_name)) {
            Layer_ReleaseElement(e);
            return false;
        }
        e->m_spriteIndex = ReadI32LE(r + 4);
        e->m_x = static_cast<float>(ReadI32LE(r + 8));
        e->m_y = static_cast<float>(ReadI32LE(r + 12));
        e->m_xscale = ReadF32LE(r + 16);
        e->m_yscale = ReadF32LE(r + 20);
        // Unlike a tile's colour, the word is kept whole, top byte included.
        e->m_blend = static_cast<int32_t>(ReadU32LE(r + 24));
        e->m_imageSpeed = ReadF32LE(r + 28);
        e->m_speedType = ReadI32LE(r + 32);
        // The start frame also sets the head position, so the two begin equal.
        e->m_imageIndex = e->m_headPosition = ReadF32LE(r + 36);
        e->m_angle = ReadF32LE(r + 40);
        AddElement(room, layer, e);
    }
    if (!ReadRecords(ReadU32LE(lists + 8), kSequenceRecordSize, at, "a sequence record lies outside the file",
                     &records))
        return false;
    for (uint8_t* r : records) {
        auto* e = Layer_NewSequenceElement();
        if (!Text(ReadU32LE(r), at, &e->m_name)) {
            Layer_ReleaseElement(e);
            return false;
        }
        e->m_sequenceIndex = ReadI32LE(r + 4);
        e->m_x = static_cast<float>(ReadI32LE(r + 8));
        e->m_y = static_cast<float>(ReadI32LE(r + 12));
        e->m_xscale = ReadF32LE(r + 16);
        e->m_yscale = ReadF32LE(r + 20);
        e->m_blend = static_cast<int32_t>(ReadU32LE(r + 24));
        e->m_speed = ReadF32LE(r + 28);
        e->m_speedType = ReadI32LE(r + 32);
        e->m_headPosition = ReadF32LE(r + 36);
        e->m_angle = ReadF32LE(r + 40);
        AddElement(room, layer, e);
    }
    if (!ReadRecords(ReadU32LE(lists + 12), kParticleRecordSize, at, "a particle system record lies outside the file",
                     &records))
        return false;
    for (uint8_t* r : records) {
        auto* e = Layer_NewParticleSystemElement();
        if (!Text(ReadU32LE(r), at, &e->m_name)) {
            Layer_ReleaseElement(e);
            return false;
        }
        e->m_assetIndex = ReadI32LE(r + 4);
        e->m_x = static_cast<float>(ReadI32LE(r + 8));
        e->m_y = static_cast<float>(ReadI32LE(r + 12));
        e->m_xscale = ReadF32LE(r + 16);
        e->m_yscale = ReadF32LE(r + 20);
        e->m_blend = static_cast<int32_t>(ReadU32LE(r + 24));
        e->m_angle = ReadF32LE(r + 28);
        AddElement(room, layer, e);
    }
    if (!ReadRecords(ReadU32LE(lists + 16), kTextRecordSize, at, "a text record lies outside the file", &records))
        return false;
    for (uint8_t* r : records) {
        auto* e = Layer_NewTextElement();
        // The text itself is referred to from offset 40, in the middle of the numeric fields. Both
        // strings are resolved before the other fields are filled, so one release covers either
        // failure.
        if (!Text(ReadU32LE(r), at, &e->m_name) || !Text(ReadU32LE(r + 40), at, &e->m_text)) {
            Layer_ReleaseElement(e);
            return false;
        }
        e->m_x = static_cast<float>(ReadI32LE(r + 4));
        e->m_y = static_cast<float>(ReadI32LE(r + 8));
        e->m_fontIndex = ReadI32LE(r + 12);
        e->m_xscale = ReadF32LE(r + 16);
        e->m_yscale = ReadF32LE(r + 20);
        e->m_angle = ReadF32LE(r + 24);
        e->m_blend = static_cast<int32_t>(ReadU32LE(r + 28));
        e->m_xorigin = ReadF32LE(r + 32);
        e->m_yorigin = ReadF32LE(r + 36);
        e->m_alignment = ReadI32LE(r + 44);
        e->m_charSpacing = ReadF32LE(r + 48);
        e->m_lineSpacing = ReadF32LE(r + 52);
        e->m_frameWidth = ReadF32LE(r + 56);
        e->m_frameHeight = ReadF32LE(r + 60);
        e->m_wrap = ReadI32LE(r + 64) != 0;
        AddElement(room, layer, e);
    }
    return true;
}

// Adds the single tilemap element of a layer, leaving its cells undecoded. The data is the
// tileset, width and height, followed by the packets that TileData_Decompress reads.
bool ReadTilemap(CRoom* room, CLayer* layer, uint8_t* data, const Where& at) {
    uint8_t* r = nullptr;
    if (!GameImage_Pointer(static_cast<uint32_t>(data - GameImage_Range().begin), 12, &r))
        return Fail(at, "its tilemap runs past the file");
    int32_t tileset = ReadI32LE(r);
    // A negative tileset means no tilemap: the layer stays without an element, and the size is not
    // even checked.
    if (tileset < 0) return true;
    int32_t width = ReadI32LE(r + 4);
    int32_t height = ReadI32LE(r + 8);
    // The product is taken in 64 bits, since 65536 by 65536 would wrap to 0 in 32. The limit of
    // 67,108,864 cells also keeps the plain int32_t product in Layer_CopyRoomLayers from
    // overflowing.
    if (width < 0 || height < 0 || static_cast<int64_t>(width) * height > (1 << 26))
        return Fail(at, "its tilemap has an impossible size");
    auto* e = Layer_NewTilemapElement();
    e->m_tilesetIndex = tileset;
    e->m_width = width;
    e->m_height = height;
    // The cells stay in the file in run-length form until a live copy or a
    // read decodes them.
    e->m_cells = reinterpret_cast<uint32_t*>(r + 12);
    e->m_name = layer->m_name;
    AddElement(room, layer, e);
    return true;
}

// Turns one 48-byte head, and what follows it, into a layer of the room. The name is resolved
// before a layer is taken from the pool, so that failure needs no clean-up; every later one leaves
// the layer in the room.
bool BuildLayer(CRoom* room, uint8_t* record, const Where& at) {
    const char* name = nullptr;
    if (!Text(ReadU32LE(record), at, &name)) return false;
    CLayer* layer = Layer_NewLayer();
    layer->m_name = name;
    layer->m_kind = Layer_KindFromName(name);
    layer->m_id = ReadI32LE(record + 4);
    layer->m_depth = ReadI32LE(record + 12);
    layer->m_x = ReadF32LE(record + 16);
    layer->m_y = ReadF32LE(record + 20);
    layer->m_hspeed = ReadF32LE(record + 24);
    layer->m_vspeed = ReadF32LE(record + 28);
    layer->m_visible = ReadI32LE(record + 32) != 0;
    layer->m_effectEnabled = layer->m_effectWasEnabled = ReadI32LE(record + 36) != 0;
    // The layer joins the room first, so that a damaged record leaves it
    // where the room's teardown finds it.
    Layer_InsertByDepth(room, layer);
    room->m_LayerLookup.Insert(layer->m_id, layer);
    Layer_RaiseHighestFileId(layer->m_id);
    if (!ReadEffectInfo(layer, record, at)) return false;
    int32_t params = ReadI32LE(record + 44);
    // ReadEffectInfo has already checked the count if it made an info. Without an effect type it
    // has not, yet the count is still needed to step over the parameters to the type data.
    if (layer->m_effectInfo == nullptr && (params < 0 || static_cast<uint64_t>(params) * kEffectParamSize > GameImageSize))
        return Fail(at, "its effect parameter count is impossible");
    // The type data follows the last parameter: with two parameters it starts 48 + 2 * 12 = 72
    // bytes into the record. The address may lie past the image, so each reader checks it before
    // reading.
    uint8_t* data = record + kLayerHeadSize + kEffectParamSize * static_cast<uint32_t>(params);
    switch (ReadI32LE(record + 8)) {
    case LAYER_RECORD_BACKGROUND: return ReadBackground(room, layer, data, at);
    case LAYER_RECORD_INSTANCES: return ReadInstanceIds(room, layer, data, at);
    case LAYER_RECORD_ASSETS: return ReadAssets(room, layer, data, at);
    case LAYER_RECORD_TILES: return ReadTilemap(room, layer, data, at);
    case LAYER_RECORD_EFFECT:
        // ReadEffectInfo sets this flag to true for every effect; only a layer whose record type
        // is effect has it turned off again.
        if (layer->m_effectInfo != nullptr) layer->m_effectInfo->affectsThisLayerOnly = false;
        return true;
    default: return true;  // path layers and unknown types carry no data
    }
}

}  // namespace

// Loads a room definition's layers in file order. An offset of 0 means a room without layers and
// is a success. On false, the layers built before the damage, and usually the damaged one, are
// still in the room and are left for its teardown.
bool Layer_BuildFromChunk(CRoom* room, uint32_t listOffset, int32_t roomIndex) {
    if (room == nullptr || listOffset == 0) return true;
    // BuildLayer takes its layers and elements from these pools, so they have to be set up first.
    Layer_InitPools();
    std::vector<uint8_t*> records;
    if (!ReadRecords(listOffset, kLayerHeadSize, Where{roomIndex, -1}, "its layer list lies outside the file", &records))
        return false;
    for (size_t i = 0; i < records.size(); ++i)
        if (!BuildLayer(room, records[i], Where{roomIndex, static_cast<int32_t>(i)})) return false;
    return true;
}

namespace {

// A live room's own old tile records and blocks.
CLayerOldTilemapElement* CopyOldTilemap(const CLayerOldTilemapElement* src) {
    auto* dst = Layer_NewOldTilemapElement();
    dst->m_tileCount = src->m_tileCount;
    dst->m_blockStorage = src->m_blockStorage;
    if (src->m_tiles != nullptr) {
        // The tile records get a list of their own, so changes in the live room do not reach the
        // definition.
        dst->m_tiles = Layer_NewTileList(src->m_tiles->count);
        std::copy(src->m_tiles->records, src->m_tiles->records + dst->m_tiles->count, dst->m_tiles->records);
    }
    for (const TileBlock* block = src->m_firstBlock; block != nullptr; block = block->m_next) {
        TileBlock* own = Layer_NewTileBlock();
        std::copy(block->slots, block->slots + kTileBlockSlots, own->slots);
        own->used = block->used;
        // Appends at the tail, so the blocks keep their order. The back link is taken before
        // m_lastBlock moves on to the new block.
        own->m_prev = dst->m_lastBlock;
        if (dst->m_lastBlock != nullptr) dst->m_lastBlock->m_next = own;
        else dst->m_firstBlock = own;
        dst->m_lastBlock = own;
        ++dst->m_blockCount;
    }
    return dst;
}

}  // namespace

// Decodes run-length packets into at most `count` cells and returns how many were written. A
// header byte with the top bit clear is followed by that many literal words; with it set, the low
// seven bits plus one say how often the single next word repeats. So 0x03 takes three words for
// three cells, and 0x83 takes one word for four.
int32_t TileData_Decompress(const uint8_t* packets, const uint8_t* end, uint32_t* out, int32_t count) {
    int32_t produced = 0;
    // Words of the last packet that found no cell left; they are dropped.
    int32_t dropped = 0;
    const uint8_t* p = packets;
    // Stops once the cells are full, whatever bytes follow. That matters because the caller passes
    // the end of the whole image as `end`, not the end of this tilemap's packets.
    while (produced < count && p < end) {
        const uint8_t b = *p++;
        const int32_t n = (b & 0x80) == 0 ? (b & 0x7F) : (b & 0x7F) + 1;
        // With 10 cells wanted, 8 written and a packet of 4, two words are dropped; the message
        // then says got 12, expected 10, sz=-2.
        if (produced + n > count) dropped = produced + n - count;
        if ((b & 0x80) == 0) {
            // A literal packet cut off by the end of the data still delivers its complete words.
            for (int32_t k = 0; k < n && produced < count && p + 4 <= end; ++k, p += 4) out[produced++] = ReadU32LE(p);
        } else {
            if (p + 4 > end) break;
            const uint32_t word = ReadU32LE(p);
            p += 4;
            for (int32_t k = 0; k < n && produced < count; ++k) out[produced++] = word;
        }
    }
    const int32_t got = produced + dropped;
    // A mismatch is reported but is not an error. When the data was too short, the cells past
    // `produced` are left as the caller prepared them.
    if (got != count) g_RunnerConsole->Output("size mismatch got %d expected %d - sz=%d\n", got, count, count - got);
    return produced;
}

// Replaces all layers of a live room with copies of the definition's. The two must be different
// rooms, because the room's own layers are freed before the definition's are read.
void Layer_CopyRoomLayers(CRoom* room, const CRoom* definition) {
    if (room == nullptr || definition == nullptr) return;
    Layer_FreeAll(room);
    // Emptied together with the layers, since the loop below adds the ids of the new layers that
    // hold an effect.
    room->ClearEffectLayers();
    for (const CLayer* from = definition->m_pFirstLayer; from != nullptr; from = from->m_next) {
        CLayer* layer = Layer_NewLayer();
        layer->m_id = from->m_id;
        layer->m_depth = from->m_depth;
        layer->m_kind = from->m_kind;
        layer->m_x = from->m_x;
        layer->m_y = from->m_y;
        layer->m_hspeed = from->m_hspeed;
        layer->m_vspeed = from->m_vspeed;
        layer->m_visible = from->m_visible;
        layer->m_dynamic = from->m_dynamic;
        layer->m_effectEnabled = from->m_effectEnabled;
        layer->m_effectWasEnabled = from->m_effectWasEnabled;
        layer->m_shader = from->m_shader;
        layer->SetBeginScript(&from->m_beginScript);
        layer->SetEndScript(&from->m_endScript);
        layer->SetEffect(&from->m_effect);
        if (EffectsManager::IsEffectValue(&layer->m_effect)) room->AddEffectLayer(layer->m_id);
        // The type, names, values and arrays are all duplicated, so the copy shares no memory with
        // the definition's info.
        if (const LayerEffectInfo* info = from->m_effectInfo) {
            auto* copy = new LayerEffectInfo();
            copy->type = MemoryManager_StrDup(info->type);
            copy->affectsThisLayerOnly = info->affectsThisLayerOnly;
            copy->paramCount = info->paramCount;
            copy->params = static_cast<LayerEffectParam*>(MemoryManager::Alloc(
                sizeof(LayerEffectParam) * (info->paramCount > 0 ? info->paramCount : 1), __FILE__, __LINE__, true));
            for (int32_t p = 0; p < info->paramCount; ++p) {
                const LayerEffectParam& src = info->params[p];
                LayerEffectParam& dst = copy->params[p];
                dst.name = MemoryManager_StrDup(src.name);
                dst.kind = src.kind;
                dst.count = src.count;
                if (src.floats != nullptr) {
                    dst.floats = static_cast<float*>(
                        MemoryManager::Alloc(sizeof(float) * src.count, __FILE__, __LINE__, false));
                    std::memcpy(dst.floats, src.floats, sizeof(float) * src.count);
                }
                if (src.strings != nullptr) {
                    dst.strings = static_cast<char**>(
                        MemoryManager::Alloc(sizeof(char*) * src.count, __FILE__, __LINE__, true));
                    for (int32_t v = 0; v < src.count; ++v) dst.strings[v] = MemoryManager_StrDup(src.strings[v]);
                }
            }
            layer->m_effectInfo = copy;
        }
        // A name lying in the loaded game data is shared, as it is not owned by any layer. Any
        // other name is duplicated, so the copy does not depend on the definition's string.
        layer->m_name = from->m_name == nullptr || GameData_ContainsPointer(from->m_name) ? from->m_name
                                                                                          : MemoryManager_StrDup(from->m_name);
        for (const CLayerElement* e = from->m_firstElement; e != nullptr; e = e->m_next) {
            CLayerElement* copy = nullptr;
            switch (e->m_type) {
            case LAYER_ELEMENT_BACKGROUND: {
                const auto* src = static_cast<const CLayerBackgroundElement*>(e);
                // Leaves `copy` null, so a background without data is skipped after the switch, as
                // are an old tilemap without tiles or blocks and an element of unknown type.
                if (src->m_data == nullptr) break;
                auto* dst = Layer_NewBackgroundElement();
                // The live background gets its own data, so changing its sprite or colour leaves
                // the definition as it was.
                dst->m_data = new BackgroundData(*src->m_data);
                copy = dst;
                break;
            }
            case LAYER_ELEMENT_INSTANCE: {
                auto* dst = Layer_NewInstanceElement();
                dst->m_instanceId = static_cast<const CLayerInstanceElement*>(e)->m_instanceId;
                copy = dst;
                break;
            }
            case LAYER_ELEMENT_OLD_TILEMAP: {
                const auto* src = static_cast<const CLayerOldTilemapElement*>(e);
                if (src->m_tiles == nullptr && src->m_firstBlock == nullptr) break;
                copy = CopyOldTilemap(src);
                break;
            }
            case LAYER_ELEMENT_SPRITE: {
                // The assignment below copies the whole element, including the definition's list
                // links and owning layer. Those must be reset before the copy is inserted, which
                // is done after the switch for every type.
                auto* dst = Layer_NewSpriteElement();
                *dst = *static_cast<const CLayerSpriteElement*>(e);
                copy = dst;
                break;
            }
            case LAYER_ELEMENT_PARTICLE_SYSTEM: {
                auto* dst = Layer_NewParticleSystemElement();
                *dst = *static_cast<const CLayerParticleElement*>(e);
                copy = dst;
                break;
            }
            case LAYER_ELEMENT_TILE: {
                auto* dst = Layer_NewTileElement();
                *dst = *static_cast<const CLayerTileElement*>(e);
                copy = dst;
                break;
            }
            case LAYER_ELEMENT_SEQUENCE: {
                auto* dst = Layer_NewSequenceElement();
                *dst = *static_cast<const CLayerSequenceElement*>(e);
                copy = dst;
                break;
            }
            case LAYER_ELEMENT_TEXT: {
                auto* dst = Layer_NewTextElement();
                *dst = *static_cast<const CLayerTextElement*>(e);
                copy = dst;
                break;
            }
            case LAYER_ELEMENT_TILEMAP: {
                const auto* src = static_cast<const CLayerTilemapElement*>(e);
                auto* dst = Layer_NewTilemapElement();
                dst->m_tilesetIndex = src->m_tilesetIndex;
                dst->m_x = src->m_x;
                dst->m_y = src->m_y;
                dst->m_width = src->m_width;
                dst->m_height = src->m_height;
                dst->m_frame = src->m_frame;
                dst->m_mask = src->m_mask;
                const int32_t cells = src->m_width * src->m_height;
                // A tilemap with no cells, or with no cell data, is still copied, but without a
                // cell array.
                if (cells > 0 && src->m_cells != nullptr) {
                    dst->m_cells = static_cast<uint32_t*>(
                        MemoryManager::Alloc(sizeof(uint32_t) * cells, __FILE__, __LINE__, true));
                    // The source cells have two forms, told apart by where they lie: inside the
                    // game data they are still packed and are decoded here; outside it they are
                    // already one word per cell. The copy always ends up decoded.
                    if (GameData_ContainsPointer(src->m_cells))
                        TileData_Decompress(reinterpret_cast<const uint8_t*>(src->m_cells), GameImage_Range().end,
                                            dst->m_cells, cells);
                    else
                        std::memcpy(dst->m_cells, src->m_cells, sizeof(uint32_t) * cells);
                }
                copy = dst;
                break;
            }
            default: break;  // kinds this runner does not know are not copied
            }
            if (copy == nullptr) continue;
            // The copy keeps the definition's id and name; the list head,
            // the owning layer and the state of being active are its own.
            copy->m_type = e->m_type;
            // Ids are carried over, not drawn anew as AddElement does for elements read from the
            // file, so an element has the same id in the live room as in its definition.
            copy->m_id = e->m_id;
            copy->m_name = e->m_name;
            // Tile blocks are copied ready to draw.
            copy->m_active = copy->m_type == LAYER_ELEMENT_OLD_TILEMAP &&
                             static_cast<CLayerOldTilemapElement*>(copy)->m_firstBlock != nullptr;
            copy->m_layer = nullptr;
            copy->m_next = copy->m_prev = nullptr;
            Layer_InsertElement(room, layer, copy, false);
        }
        // Appended: the copy keeps the definition's order.
        layer->m_prev = room->m_pLastLayer;
        if (room->m_pLastLayer != nullptr) room->m_pLastLayer->m_next = layer;
        else room->m_pFirstLayer = layer;
        room->m_pLastLayer = layer;
        ++room->m_LayerCount;
        // The layer is listed only now, with its elements in place. BuildLayer works the other way
        // round because it can fail halfway, while this loop has no failure exit.
        room->m_LayerLookup.Insert(layer->m_id, layer);
    }
}
