// The particle-system assets of the game file: the PSEM chunk of emitter
// assets (each with the particle type it emits) and the PSYS chunk of system
// assets (each a list of emitter assets); live systems made from them, bursts
// of an asset into a live system, and how live systems follow room changes.
//
// The chunks are outside input: every count and offset is checked against
// its chunk and the file, and every emitter index against the emitter-asset
// table, before anything is read; a bad one is reported as damage.
#include <cstring>
#include <new>
#include <vector>

#include "Files/Base/AssetNames.h"
#include "Files/Base/Console.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Runner/GameFileChunks.h"
#include "Files/Runner/GameImage.h"
#include "Platform/MemoryManager.h"

namespace {

// MakeType reads the last word, at 232, so 236 bytes cover the whole record.
constexpr uint32_t kEmitterRecordBytes = 236;
// The emitter count is the last word of this head, at 20, and the emitter indices follow it.
constexpr uint32_t kSystemRecordHeadBytes = 24;

// Indexed by PSEM slot, with null for an empty one, since systems refer to emitters by slot.
// s_systemAssets is packed instead: for the offsets {a, 0, b}, b is emitter 2 but system 1.
std::vector<CParticleEmitterAsset*> s_emitterAssets;
std::vector<CParticleSystemAsset*> s_systemAssets;
// One remembered layer name (owned, or null) per system slot between a
// room's end and the next room's start.
std::vector<char*> s_layerNames;

// These three check no bounds; the record must have come from RecordAt with a length that covers
// `at`.
float RecordF32(const uint8_t* r, int at) { return ReadF32LE(r + at); }
int32_t RecordI32(const uint8_t* r, int at) { return ReadI32LE(r + at); }
bool RecordFlag(const uint8_t* r, int at) { return ReadU32LE(r + at) != 0; }

// The table of `count` offsets after the two leading words, inside the chunk.
bool ReadOffsetTable(const uint8_t* body, uint32_t size, const char* tag, uint32_t* count) {
    // The size is tested before 8 is subtracted, which would wrap in unsigned arithmetic for a
    // shorter chunk.
    if (body == nullptr || size < 8) {
        GameFile_ReportDamage("the %s chunk is too short", tag);
        return false;
    }
    *count = ReadU32LE(body + 4);
    // Compared in 64 bits, so a huge count can't wrap to a small one. A chunk of 20 bytes has room
    // for (20 - 8) / 4 = 3 offsets.
    if (static_cast<uint64_t>(*count) * 4 > size - 8) {
        GameFile_ReportDamage("the %s chunk holds %u offsets but has room for %u", tag, *count, (size - 8) / 4);
        return false;
    }
    return true;
}

// The record of `length` bytes at a file offset, or null (reported).
const uint8_t* RecordAt(uint32_t offset, uint64_t length, const char* what, uint32_t slot) {
    // Damage is reported here, so callers only pass the failure on.
    const ByteRange image = GameImage_Range();
    if (image.begin == nullptr || !image.Holds(offset, length)) {
        GameFile_ReportDamage("%s %u: record at offset %u lies outside the file", what, slot, offset);
        return nullptr;
    }
    return image.begin + offset;
}

void FreeEmitterAssets() {
    for (CParticleEmitterAsset* asset : s_emitterAssets) {
        if (asset == nullptr) continue;
        MemoryManager::Free(asset->name);
        MemoryManager::Free(asset);
    }
    s_emitterAssets.clear();
}

// The reverse of ReadSystem, which builds the asset with placement new in a MemoryManager block:
// the owned members go first, then the destructor runs, then the block is released.
void FreeSystemAssets() {
    for (CParticleSystemAsset* asset : s_systemAssets) {
        if (asset == nullptr) continue;
        MemoryManager::Free(asset->name);
        MemoryManager::Free(asset->emitters);
        asset->~CParticleSystemAsset();
        MemoryManager::Free(asset);
    }
    s_systemAssets.clear();
}

// The particle type an emitter record describes, made in the type table.
int32_t MakeType(const uint8_t* r) {
    // Takes the part of the emitter record from byte 72 on. If the table hands back no type, the
    // index is returned as it came and nothing is filled in.
    const int32_t index = ParticleType_Create();
    CParticleType* t = ParticleType_Get(index);
    if (t == nullptr) return index;
    t->sprite = RecordI32(r, 72);
    t->shape = RecordI32(r, 76);
    // A damaged record's number may lie past an int: it is held at the ends.
    auto whole = [](float v) { return v != v ? 0 : v >= 2147483520.0f ? 2147483520 : v <= -2147483520.0f ? -2147483520 : static_cast<int32_t>(v); };
    // The conversion cuts toward zero, so 3.9 gives 3, and NaN gives 0. The limit 2147483520 is
    // the largest float below 2^31; converting a float outside the int range is undefined in C++.
    t->subimage = whole(RecordF32(r, 80));
    t->animate = RecordFlag(r, 84);
    t->stretch = RecordFlag(r, 88);
    t->randomSubimage = RecordFlag(r, 92);
    const uint32_t colours[3] = {ReadU32LE(r + 96), ReadU32LE(r + 100), ReadU32LE(r + 104)};
    t->additive = RecordFlag(r, 108);
    t->lifeMin = whole(RecordF32(r, 112));
    t->lifeMax = whole(RecordF32(r, 116));
    t->xScale = RecordF32(r, 120), t->yScale = RecordF32(r, 124);
    t->sizeXMin = RecordF32(r, 128), t->sizeXMax = RecordF32(r, 132), t->sizeYMin = RecordF32(r, 136), t->sizeYMax = RecordF32(r, 140);
    t->sizeXIncrement = RecordF32(r, 144), t->sizeYIncrement = RecordF32(r, 148);
    t->sizeXWiggle = RecordF32(r, 152), t->sizeYWiggle = RecordF32(r, 156);
    t->speedMin = RecordF32(r, 160), t->speedMax = RecordF32(r, 164), t->speedIncrement = RecordF32(r, 168), t->speedWiggle = RecordF32(r, 172);
    t->gravityAmount = RecordF32(r, 176), t->gravityDirection = RecordF32(r, 180);
    t->directionMin = RecordF32(r, 184), t->directionMax = RecordF32(r, 188);
    t->directionIncrement = RecordF32(r, 192), t->directionWiggle = RecordF32(r, 196);
    t->orientationMin = RecordF32(r, 200), t->orientationMax = RecordF32(r, 204);
    t->orientationIncrement = RecordF32(r, 208), t->orientationWiggle = RecordF32(r, 212);
    t->orientationRelative = RecordFlag(r, 216);
    t->deathType = RecordI32(r, 220), t->deathNumber = RecordI32(r, 224);
    t->stepType = RecordI32(r, 228), t->stepNumber = RecordI32(r, 232);
    // The record always carries three colours, so the mode is fixed.
    t->colourMode = PARTICLE_COLOUR_THREE;
    for (int k = 0; k < 3; ++k) t->colour[k] = static_cast<int32_t>(colours[k]);
    // The top byte of each colour is its alpha: 0x80 gives 128 / 255, about 0.5. The colour words
    // above keep that byte as well.
    t->alpha1 = static_cast<float>(colours[0] >> 24) / 255.0f;
    t->alpha2 = static_cast<float>(colours[1] >> 24) / 255.0f;
    t->alpha3 = static_cast<float>(colours[2] >> 24) / 255.0f;
    return index;
}

// Reads one record into its slot, which must already exist in s_emitterAssets. Unlike a system, an
// emitter must have a name.
bool ReadEmitter(uint32_t slot, uint32_t offset) {
    const uint8_t* r = RecordAt(offset, kEmitterRecordBytes, "particle emitter", slot);
    if (r == nullptr) return false;
    const char* name = nullptr;
    if (ReadU32LE(r) == 0 || !GameImage_Text(ReadU32LE(r), &name)) {
        GameFile_ReportDamage("particle emitter %u: its name lies outside the file", slot);
        return false;
    }
    auto* a = static_cast<CParticleEmitterAsset*>(MemoryManager::Alloc(sizeof(CParticleEmitterAsset), __FILE__, __LINE__, true));
    if (a == nullptr) return false;
    a->name = MemoryManager_StrDup(name);
    a->enabled = RecordFlag(r, 4);
    a->mode = RecordI32(r, 8);
    a->number = RecordF32(r, 12);
    a->relative = RecordFlag(r, 16);
    a->delayMin = RecordF32(r, 20), a->delayMax = RecordF32(r, 24), a->delayUnit = RecordI32(r, 28);
    a->intervalMin = RecordF32(r, 32), a->intervalMax = RecordF32(r, 36), a->intervalUnit = RecordI32(r, 40);
    a->distribution = RecordI32(r, 44);
    a->shape = RecordI32(r, 48);
    const float cx = RecordF32(r, 52), cy = RecordF32(r, 56), w = RecordF32(r, 60), h = RecordF32(r, 64);
    // The record gives a centre and a size, the asset keeps the edges: centre 100 and width 40
    // become 80 to 120.
    a->xMin = cx - w * 0.5f, a->xMax = cx + w * 0.5f;
    a->yMin = cy - h * 0.5f, a->yMax = cy + h * 0.5f;
    // Made last, after every step that can fail, so a refused record leaves no particle type
    // behind.
    a->particleType = MakeType(r);
    s_emitterAssets[slot] = a;
    return true;
}

bool ReadSystem(uint32_t slot, uint32_t offset) {
    const uint8_t* r = RecordAt(offset, kSystemRecordHeadBytes, "particle system", slot);
    if (r == nullptr) return false;
    const uint32_t count = ReadU32LE(r + 20);
    // The record is checked twice: the head, to read the count, then the full length with the
    // emitter indices. The 64-bit length can't wrap.
    if (RecordAt(offset, kSystemRecordHeadBytes + static_cast<uint64_t>(count) * 4, "particle system", slot) == nullptr)
        return false;
    const char* name = nullptr;
    // A zero reference means a system without a name, which a search by name passes over.
    if (ReadU32LE(r) != 0 && !GameImage_Text(ReadU32LE(r), &name)) {
        GameFile_ReportDamage("particle system %u: its name lies outside the file", slot);
        return false;
    }
    // All indices are checked before the first allocation, so a bad one leaves nothing to free.
    // The slot may still be empty, in which case the uses below skip it.
    for (uint32_t k = 0; k < count; ++k) {
        const int32_t emitter = ReadI32LE(r + kSystemRecordHeadBytes + 4 * k);
        if (emitter < 0 || static_cast<size_t>(emitter) >= s_emitterAssets.size()) {
            GameFile_ReportDamage("particle system %u: emitter %d is not in the PSEM table of %zu", slot, emitter,
                                  s_emitterAssets.size());
            return false;
        }
    }
    void* block = MemoryManager::Alloc(sizeof(CParticleSystemAsset), __FILE__, __LINE__, true);
    if (block == nullptr) return false;
    auto* a = new (block) CParticleSystemAsset();
    a->name = name != nullptr ? MemoryManager_StrDup(name) : nullptr;
    a->xOrigin = RecordI32(r, 4), a->yOrigin = RecordI32(r, 8);
    a->drawOrder = RecordI32(r, 12);
    a->globalSpace = RecordFlag(r, 16);
    // The position push_back gives the asset below; empty PSYS slots don't count.
    a->index = static_cast<int32_t>(s_systemAssets.size());
    if (count > 0) {
        a->emitters = static_cast<int32_t*>(MemoryManager::Alloc(sizeof(int32_t) * count, __FILE__, __LINE__, false));
        // The asset isn't in the table yet, so its name and block are released here.
        if (a->emitters == nullptr) {
            MemoryManager::Free(a->name);
            MemoryManager::Free(a);
            return false;
        }
        for (uint32_t k = 0; k < count; ++k) a->emitters[k] = ReadI32LE(r + kSystemRecordHeadBytes + 4 * k);
        a->emitterCount = static_cast<int32_t>(count);
    }
    s_systemAssets.push_back(a);
    return true;
}

bool ReadPSEM(uint8_t* data, uint32_t size, uint8_t*) { return ParticleEmitterAsset_Load(data, size); }
bool ReadPSYS(uint8_t* data, uint32_t size, uint8_t*) { return ParticleSystemAsset_Load(data, size); }

// PSEM has to be read before PSYS, because ReadSystem checks its indices against the emitter
// table.
ChunkReaderRegistration s_emitterChunk("PSEM", ChunkPass::Main, ReadPSEM);
ChunkReaderRegistration s_systemChunk("PSYS", ChunkPass::Main, ReadPSYS);

// A new particle element for the system added at a depth of the current room.
int32_t AddAtDepth(int32_t system, float depth) {
    // Without a room there is nowhere to add an element, and -1 tells the caller so.
    if (Run_Room == nullptr) return -1;
    CLayerParticleElement* element = Layer_NewParticleSystemElement();
    element->m_systemId = system;
    // Limited to what an int can hold before the cast; a NaN depth counts as 0.
    const float clamped = depth != depth ? 0.0f : depth > 2147483520.0f ? 2147483520.0f : depth < -2147483520.0f ? -2147483520.0f : depth;
    const int32_t id = Layer_AddElementAtDepth(Run_Room, static_cast<int32_t>(clamped), element, true, true);
    // The room didn't take the element over, so it is released here.
    if (id == -1) Layer_ReleaseElement(element);
    return id;
}

}  // namespace

// Replaces the whole emitter table. On a bad record the emitters read before it stay until the
// next load or ParticleAssets_Free.
bool ParticleEmitterAsset_Load(const uint8_t* body, uint32_t size) {
    FreeEmitterAssets();
    uint32_t count = 0;
    if (!ReadOffsetTable(body, size, "PSEM", &count)) return false;
    // Sized up front, because ReadEmitter stores by slot and the empty slots have to read as null.
    s_emitterAssets.assign(count, nullptr);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = ReadU32LE(body + 8 + 4 * i);
        if (offset != 0 && !ReadEmitter(i, offset)) return false;
    }
    return true;
}

bool ParticleSystemAsset_Load(const uint8_t* body, uint32_t size) {
    FreeSystemAssets();
    // Announced once for the names just removed, so an early failure is covered too, and again
    // below for the new ones.
    AssetNames_Changed();
    uint32_t count = 0;
    if (!ReadOffsetTable(body, size, "PSYS", &count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = ReadU32LE(body + 8 + 4 * i);
        if (offset != 0 && !ReadSystem(i, offset)) return false;
    }
    AssetNames_Changed();
    return true;
}

void ParticleAssets_Free() {
    FreeSystemAssets();
    FreeEmitterAssets();
    AssetNames_Changed();
}

int32_t ParticleSystemAsset_Count() { return static_cast<int32_t>(s_systemAssets.size()); }

bool ParticleSystemAsset_Exists(int32_t index) { return ParticleSystemAsset_Get(index) != nullptr; }

// The asset stays owned by the table: the pointer holds only until the next load or
// ParticleAssets_Free.
const CParticleSystemAsset* ParticleSystemAsset_Get(int32_t index) {
    if (index < 0 || index >= ParticleSystemAsset_Count()) return nullptr;
    return s_systemAssets[static_cast<size_t>(index)];
}

const CParticleEmitterAsset* ParticleEmitterAsset_Get(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= s_emitterAssets.size()) return nullptr;
    return s_emitterAssets[static_cast<size_t>(index)];
}

int32_t ParticleSystemAsset_Find(const char* name) {
    if (name == nullptr) return -1;
    for (const CParticleSystemAsset* a : s_systemAssets)
        if (a != nullptr && a->name != nullptr && std::strcmp(a->name, name) == 0) return a->index;
    return -1;
}

const char* ParticleSystemAsset_GetName(int32_t index) {
    const CParticleSystemAsset* a = ParticleSystemAsset_Get(index);
    return a != nullptr ? a->name : nullptr;
}

void ParticleSystemAsset_ListIds(std::vector<int32_t>& ids) {
    for (const CParticleSystemAsset* a : s_systemAssets)
        if (a != nullptr) ids.push_back(a->index);
}

// Makes a live system from an asset and returns its index, or -1. Given an element, the system is
// made for that one and layerId isn't used. Emitters are created from the end of the asset's list:
// {4, 7, 9} gives them in the order 9, 7, 4.
int32_t ParticleSystemAsset_CreateInstance(int32_t asset, int32_t layerId, bool persistent,
                                           CLayerParticleElement* element) {
    const CParticleSystemAsset* a = ParticleSystemAsset_Get(asset);
    if (a == nullptr) return -1;
    const int32_t system = element != nullptr ? ParticleSystem_CreateWithElement(-1, persistent, element)
                                              : ParticleSystem_Create(layerId, persistent);
    CParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) return -1;
    s->assetIndex = a->index;
    s->oldToNew = a->drawOrder == 0;
    s->globalSpace = a->globalSpace;
    // The last emitter asset becomes the system's first emitter.
    for (int32_t k = a->emitterCount - 1; k >= 0; --k) {
        const CParticleEmitterAsset* source = ParticleEmitterAsset_Get(a->emitters[k]);
        if (source == nullptr) continue;
        const int32_t index = ParticleEmitter_Create(system);
        CParticleEmitter* e = ParticleEmitter_Get(system, index);
        if (e == nullptr) continue;
        e->name = source->name;
        e->enabled = source->enabled;
        e->mode = source->mode;
        e->number = source->number;
        e->relative = source->relative;
        e->distribution = source->distribution;
        e->shape = source->shape;
        // The type made when the asset was loaded is shared, so a change to it affects every
        // system created from the asset.
        e->particleType = source->particleType;
        e->xMin = source->xMin, e->xMax = source->xMax, e->yMin = source->yMin, e->yMax = source->yMax;
        ParticleEmitter_SetDelay(system, index, source->delayUnit, static_cast<float>(source->delayMin),
                                 static_cast<float>(source->delayMax));
        ParticleEmitter_SetInterval(system, index, source->intervalUnit, static_cast<float>(source->intervalMin),
                                    static_cast<float>(source->intervalMax));
        // A disabled emitter is set up in full but emits nothing here.
        if (!e->enabled) continue;
        if (e->mode == EMITTER_MODE_STREAM) {
            ParticleEmitter_Stream(system, index, e->particleType, e->number);
        } else if (e->delay <= 0 && e->inUse) {
            ParticleEmitter_Emit(system, index, e->shape, e->distribution, e->particleType, e->xMin, e->yMin,
                                 e->xMax - e->xMin, e->yMax - e->yMin, e->number);
        }
    }
    return system;
}

// Emits each enabled emitter of the asset once into an existing system, shifted by x and y.
// Streaming mode, delays and intervals of the asset play no part.
void ParticleSystem_BurstAsset(int32_t system, int32_t asset, float x, float y) {
    CParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) {
        g_RunnerConsole->Output("part_particles_burst :: particle system does not exist!");
        return;
    }
    const CParticleSystemAsset* a = ParticleSystemAsset_Get(asset);
    if (a == nullptr) {
        g_RunnerConsole->Output("part_particles_burst :: particle system asset does not exist!");
        return;
    }
    // The system's enabled emitters are reused in order and missing ones are added: an asset with
    // 3 emitters and a system with 1 enabled makes 2 more.
    std::vector<int32_t> receivers;
    for (int32_t i = 0; i < s->emitterCount; ++i)
        if (s->emitters[i]->enabled) receivers.push_back(i);
    while (static_cast<int32_t>(receivers.size()) < a->emitterCount) {
        const int32_t made = ParticleEmitter_Create(system);
        // Gives up before the first burst, so no part of the asset is emitted, though emitters
        // added until then remain.
        if (made < 0) return;
        receivers.push_back(made);
    }
    const int32_t count = a->emitterCount;
    for (int32_t j = 0; j < count; ++j) {
        // Counted from the end, as ParticleSystemAsset_CreateInstance does, so with all emitters
        // enabled a system made from this asset has each burst land in the matching emitter.
        const CParticleEmitterAsset* source = ParticleEmitterAsset_Get(a->emitters[count - 1 - j]);
        // The receiver at this position is left idle, which keeps the later pairs matched.
        if (source == nullptr || !source->enabled) continue;
        // The edges become a corner and a size: 80 to 120 with x = 50 starts at 130 and is 40
        // wide.
        ParticleEmitter_Emit(system, receivers[static_cast<size_t>(j)], source->shape, source->distribution,
                             source->particleType, source->xMin + x, source->yMin + y, source->xMax - source->xMin,
                             source->yMax - source->yMin, source->number);
    }
}

// Takes the live systems out of the ending room. Those that die with it are destroyed; the others
// lose their element, and their layer's name is remembered so that Particle_RoomStart can put them
// back. Run_Room must still be the ending room.
void Particle_RoomEnd() {
    const int32_t count = ParticleSystem_Count();
    // Shrinking the vector drops the pointers without freeing them, so the names past the new end
    // are freed first.
    for (size_t i = static_cast<size_t>(count); i < s_layerNames.size(); ++i) MemoryManager::Free(s_layerNames[i]);
    s_layerNames.resize(static_cast<size_t>(count), nullptr);
    for (int32_t i = 0; i < count; ++i) {
        CParticleSystem* s = ParticleSystem_Get(i);
        if (s == nullptr) continue;
        CLayer* layer = nullptr;
        CLayerElement* element = s->elementId != -1 ? Layer_FindElement(Run_Room, s->elementId, &layer) : nullptr;
        // The layer counts only together with a found element.
        if (element == nullptr) layer = nullptr;
        if (s->diesWithRoom) {
            // On a layer of the room's own the element stays, detached.
            if (layer != nullptr && !layer->m_dynamic) {
                // Both links are cut before the system is destroyed, so neither side refers to the
                // other any more.
                static_cast<CLayerParticleElement*>(element)->m_systemId = -1;
                s->elementId = -1;
            }
            ParticleSystem_Destroy(i);
            continue;
        }
        if (s->elementId != -1 && Run_Room != nullptr) Layer_RemoveElement(Run_Room, s->elementId, true, false);
        // The value -1 is what Particle_RoomStart looks for to find the systems without a place.
        s->elementId = -1;
        // A name left from an earlier room end is freed before the slot is overwritten.
        MemoryManager::Free(s_layerNames[static_cast<size_t>(i)]);
        // Only a named layer of the room's own is remembered, as a copy that doesn't depend on the
        // layer. For a dynamic layer the name is null, and the system returns by its depth.
        s_layerNames[static_cast<size_t>(i)] =
            layer != nullptr && !layer->m_dynamic && layer->m_name != nullptr ? MemoryManager_StrDup(layer->m_name) : nullptr;
    }
}

// Gives each system without an element a new one in the current room: on the layer with the
// remembered name, or else at the system's depth.
void Particle_RoomStart() {
    const int32_t count = ParticleSystem_Count();
    // Only grows the table, for systems created since the room ended; their names are null.
    if (s_layerNames.size() < static_cast<size_t>(count)) s_layerNames.resize(static_cast<size_t>(count), nullptr);
    for (int32_t i = 0; i < count; ++i) {
        CParticleSystem* s = ParticleSystem_Get(i);
        // A system that already has an element is in place and is left alone.
        if (s == nullptr || s->elementId != -1 || Run_Room == nullptr) continue;
        const float depth = s->depth != s->depth ? 0.0f : s->depth > 2147483520.0f ? 2147483520.0f : s->depth < -2147483520.0f ? -2147483520.0f : s->depth;
        CLayer* layer = nullptr;
        if (const char* name = s_layerNames[static_cast<size_t>(i)]) {
            layer = Layer_FindByName(Run_Room, name);
            // The new room has no layer of that name, so one is created at the system's depth.
            if (layer == nullptr) layer = Layer_Create(Run_Room, static_cast<int32_t>(depth), name);
        }
        int32_t id = -1;
        if (layer != nullptr) {
            CLayerParticleElement* element = Layer_NewParticleSystemElement();
            element->m_systemId = i;
            id = Layer_AddElement(Run_Room, layer, element, true);
            if (id == -1) Layer_ReleaseElement(element);
        }
        // Reached without a remembered name, and also when the named layer couldn't be made or
        // didn't take the element.
        if (id == -1) id = AddAtDepth(i, depth);
        s->elementId = id;
    }
    // The names serve one room start only; the next room end collects them afresh.
    for (char*& name : s_layerNames) {
        MemoryManager::Free(name);
        name = nullptr;
    }
    s_layerNames.clear();
}
