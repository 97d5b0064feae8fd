// The table of particle systems and the emitters inside each: first-fit
// slots, the defaults a reset restores, the layer element each system keeps
// in the current room, and the list of systems whose depth changed, whose
// elements move once after the pass under way.
#include <cmath>
#include <cstring>
#include <new>

#include "Files/Base/Console.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Platform/MemoryManager.h"

namespace {

// Indexed by system id, with null marking a free slot. The table holds pointers, so growing it
// moves the pointers and not the records, and a CParticleSystem* stays good until that system is
// destroyed. Destroying a single system leaves the table's length alone, which keeps the ids of
// the others unchanged.
CParticleSystem** s_systems = nullptr;
int32_t s_systemCount = 0;
// Emitters with inUse set, over all systems. A retiring emitter was already taken off when it was
// destroyed, so it must not be subtracted again when its memory goes.
int32_t s_emittersInUse = 0;

// Systems whose depth changed since the last pass, each once.
int32_t* s_depthList = nullptr;
// The entries are system ids rather than pointers, so an id whose slot is empty by the time of the
// pass is skipped by the refresh.
int32_t s_depthCount = 0;
int32_t s_depthCapacity = 0;

// A new particle element for the system, added at a depth of the current
// room (on the dynamic layer there, made when missing); its id or -1.
int32_t AddElementAtDepth(int32_t system, int32_t depth) {
    if (Run_Room == nullptr) return -1;
    CLayerParticleElement* element = Layer_NewParticleSystemElement();
    element->m_systemId = system;
    const int32_t id = Layer_AddElementAtDepth(Run_Room, depth, element, true, true);
    // After a failed add no layer holds the element, so it is handed back here and the caller sees
    // only the -1.
    if (id == -1) Layer_ReleaseElement(element);
    return id;
}

// Takes the system's element out of the current room (an emptied dynamic
// layer goes with it).
void RemoveElement(CParticleSystem* system) {
    if (system->elementId != -1 && Run_Room != nullptr) Layer_RemoveElement(Run_Room, system->elementId, true, false);
    // The id is cleared even when there was no room to remove from, so callers can store a new id
    // or leave the system without an element.
    system->elementId = -1;
}

// Frees the records whatever their state, living particles included, and leaves the system with an
// empty emitter array that can be grown again. Only emitters still in use lower the shared count.
void FreeEmitters(CParticleSystem* system) {
    for (int32_t i = 0; i < system->emitterCount; ++i) {
        CParticleEmitter* emitter = system->emitters[i];
        if (emitter == nullptr) continue;
        if (emitter->inUse) --s_emittersInUse;
        MemoryManager::Free(emitter->particles);
        MemoryManager::Free(emitter);
    }
    MemoryManager::Free(system->emitters);
    system->emitters = nullptr;
    system->emitterCount = 0;
}

// Restores the settings but leaves inUse, particles, capacity and liveCount alone. That lets a
// reused emitter keep its particle buffer, and lets a script clear an emitter without killing what
// it has already emitted. The name is dropped without being freed because the emitter only borrows
// it.
void ClearEmitterSettings(CParticleEmitter* e) {
    e->retiring = false;
    e->name = nullptr;
    e->enabled = true;
    e->mode = EMITTER_MODE_SCRIPT;
    e->number = 0;
    e->relative = false;
    e->delayMin = e->delayMax = e->delay = 0;
    e->delayUnit = PARTICLE_UNIT_FRAMES;
    e->intervalMin = e->intervalMax = e->interval = 0;
    e->intervalUnit = PARTICLE_UNIT_FRAMES;
    e->xMin = e->xMax = e->yMin = e->yMax = 0;
    e->distribution = EMITTER_LINEAR;
    e->shape = EMITTER_RECTANGLE;
    e->particleType = 0;
}

}  // namespace

CParticleSystem* ParticleSystem_Get(int32_t index) {
    if (index < 0 || index >= s_systemCount) return nullptr;
    return s_systems[index];
}

bool ParticleSystem_Exists(int32_t index) { return ParticleSystem_Get(index) != nullptr; }

int32_t ParticleSystem_Count() { return s_systemCount; }

int32_t ParticleEmitter_InUseCount() { return s_emittersInUse; }

// Both output pointers may be null. With slots 0 and 2 filled in a table of four, it returns 2,
// lastUsed is 2 and tableSize is 4; with no systems lastUsed is -1.
int32_t ParticleSystem_UsageStats(int32_t* lastUsed, int32_t* tableSize) {
    int32_t used = 0, last = -1;
    for (int32_t i = 0; i < s_systemCount; ++i)
        if (s_systems[i] != nullptr) ++used, last = i;
    if (lastUsed != nullptr) *lastUsed = last;
    if (tableSize != nullptr) *tableSize = s_systemCount;
    return used;
}

// Takes the lowest free slot and grows the table by one only when there is none: with systems at 0
// and 2 and slot 1 empty, the new id is 1. The element, if given, should already be in a layer,
// since its id and its layer's depth are read here. A null element gives a system without one.
int32_t ParticleSystem_CreateWithElement(int32_t layerId, bool persistent, CLayerParticleElement* element) {
    int32_t slot = 0;
    while (slot < s_systemCount && s_systems[slot] != nullptr) ++slot;
    if (slot == s_systemCount) {
        auto* grown = static_cast<CParticleSystem**>(
            MemoryManager::ReAlloc(s_systems, sizeof(CParticleSystem*) * (s_systemCount + 1), __FILE__, __LINE__));
        // The result is checked before s_systems is replaced, so a failed growth leaves the old
        // table and its count in use.
        if (grown == nullptr) return -1;
        s_systems = grown;
        s_systems[s_systemCount++] = nullptr;
    }
    void* block = MemoryManager::Alloc(sizeof(CParticleSystem), __FILE__, __LINE__, true);
    if (block == nullptr) return -1;
    // The memory comes raw from the memory manager, so placement new is what applies the member
    // defaults, such as elementId = -1. ParticleSystem_Destroy calls the destructor by hand to
    // match.
    CParticleSystem* system = new (block) CParticleSystem();
    s_systems[slot] = system;
    ParticleSystem_Reset(slot, false);
    system->diesWithRoom = !persistent;
    if (element != nullptr) {
        // The link runs both ways: the element carries the system's id and the system carries the
        // element's. Both must be set after the reset above, which works on a system that has no
        // element yet.
        element->m_systemId = slot;
        system->elementId = element->m_id;
        if (layerId != -1 && element->m_layer != nullptr) system->depth = static_cast<float>(element->m_layer->m_depth);
    }
    return slot;
}

// Makes the element first and the system second, so an unknown layer is turned down before a slot
// is taken. With layerId -1 the element goes to depth 0 of the current room, which matches the
// system's default depth.
int32_t ParticleSystem_Create(int32_t layerId, bool persistent) {
    CLayerParticleElement* element = Layer_NewParticleSystemElement();
    int32_t id = -1;
    if (layerId == -1) {
        id = Layer_AddElementAtDepth(Run_Room, 0, element, true, true);
    } else {
        CRoom* room = Layer_GetTargetRoom();
        CLayer* layer = Layer_FindById(room, layerId);
        if (room == nullptr || layer == nullptr) {
            Layer_ReleaseElement(element);
            return -1;
        }
        // The target room can differ from the current one. The system's element must live in the
        // current room, so the requested layer is then passed over and the element goes to depth 0
        // there.
        id = room != Run_Room ? Layer_AddElementAtDepth(Run_Room, 0, element, true, true)
                              : Layer_AddElement(room, layer, element, true);
    }
    // Without a current room the system starts with no element; the next
    // room start gives it one.
    if (id == -1) {
        Layer_ReleaseElement(element);
        element = nullptr;
    }
    return ParticleSystem_CreateWithElement(layerId, persistent, element);
}

// Frees the emitters and their particles and restores the defaults, but keeps the slot, the
// element and the room lifetime. With moveToDepthZero the element also leaves its layer, unless
// that layer already has depth 0.
void ParticleSystem_Reset(int32_t index, bool moveToDepthZero) {
    CParticleSystem* system = ParticleSystem_Get(index);
    if (system == nullptr) return;
    // This must come before the record is overwritten, because the defaults set the emitters
    // pointer to null and the memory could no longer be reached.
    FreeEmitters(system);
    const int32_t elementId = system->elementId;
    const bool diesWithRoom = system->diesWithRoom;
    *system = CParticleSystem();
    system->elementId = elementId;
    system->diesWithRoom = diesWithRoom;
    if (!moveToDepthZero || Run_Room == nullptr) return;
    CLayer* layer = nullptr;
    if (Layer_FindElement(Run_Room, system->elementId, &layer) == nullptr || layer == nullptr) return;
    if (layer->m_depth == 0) return;
    RemoveElement(system);
    system->elementId = AddElementAtDepth(index, 0);
}

void ParticleSystem_Destroy(int32_t index) {
    CParticleSystem* system = ParticleSystem_Get(index);
    if (system == nullptr) return;
    // The reset frees the emitters but keeps elementId, which the removal on the next line needs
    // to find the element.
    ParticleSystem_Reset(index, false);
    RemoveElement(system);
    system->~CParticleSystem();
    MemoryManager::Free(system);
    s_systems[index] = nullptr;
}

void ParticleSystem_DestroyAll() {
    for (int32_t i = 0; i < s_systemCount; ++i) ParticleSystem_Destroy(i);
    MemoryManager::Free(s_systems);
    s_systems = nullptr;
    s_systemCount = 0;
    // Pending depth changes are dropped, since their ids would name systems of a later table. The
    // list's buffer stays allocated for further use.
    s_depthCount = 0;
}

// Removes the particles and their buffers while the emitters and their settings stay. Capacity has
// to drop to 0 together with the pointer, or the emitter would claim records it no longer has.
void ParticleSystem_ClearParticles(int32_t index) {
    CParticleSystem* system = ParticleSystem_Get(index);
    if (system == nullptr) return;
    for (int32_t i = 0; i < system->emitterCount; ++i) {
        CParticleEmitter* emitter = system->emitters[i];
        if (emitter == nullptr) continue;
        MemoryManager::Free(emitter->particles);
        emitter->particles = nullptr;
        emitter->capacity = 0;
        emitter->liveCount = 0;
    }
}

// Retiring emitters count as well, since their particles are still alive.
int32_t ParticleSystem_ParticleCount(int32_t index) {
    CParticleSystem* system = ParticleSystem_Get(index);
    if (system == nullptr) return 0;
    int32_t count = 0;
    for (int32_t i = 0; i < system->emitterCount; ++i)
        if (system->emitters[i] != nullptr) count += system->emitters[i]->liveCount;
    return count;
}

int32_t ParticleSystem_GetLayer(int32_t index) {
    CParticleSystem* system = ParticleSystem_Get(index);
    if (system == nullptr || system->elementId == -1) return -1;
    CLayer* layer = nullptr;
    if (Layer_FindElement(Run_Room, system->elementId, &layer) == nullptr || layer == nullptr) return -1;
    return layer->m_id;
}

// A layer outside the current room would leave the system with no element in
// any room until the next room starts, so the system then stays where it is.
void ParticleSystem_SetLayer(int32_t index, int32_t layerId) {
    CParticleSystem* system = ParticleSystem_Get(index);
    if (system == nullptr) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = Layer_FindById(room, layerId);
    if (layer == nullptr || room != Run_Room || Run_Room == nullptr) return;
    // The old element goes only after the layer has passed the checks above, so a rejected request
    // changes nothing. Removing it first also keeps the system to one element.
    RemoveElement(system);
    CLayerParticleElement* element = Layer_NewParticleSystemElement();
    element->m_systemId = index;
    system->elementId = Layer_AddElement(room, layer, element, true);
    if (system->elementId == -1) {
        Layer_ReleaseElement(element);
        return;
    }
    system->depth = static_cast<float>(layer->m_depth);
}

// Only stores the depth and lists the system; the element stays in its present layer until
// ParticleSystem_ProcessDepthChanges runs.
void ParticleSystem_SetDepth(int32_t index, float depth) {
    CParticleSystem* system = ParticleSystem_Get(index);
    if (system == nullptr) return;
    system->depth = depth;
    // Several changes before a pass share one entry: depths 5, 9 and then 3 list the system once,
    // and its element moves once, to depth 3.
    for (int32_t i = 0; i < s_depthCount; ++i)
        if (s_depthList[i] == index) return;
    if (s_depthCount == s_depthCapacity) {
        // Room for 32 ids at first, then 64, 128 and so on.
        const int32_t grown = s_depthCapacity == 0 ? 32 : s_depthCapacity * 2;
        auto* list = static_cast<int32_t*>(MemoryManager::ReAlloc(s_depthList, sizeof(int32_t) * grown, __FILE__, __LINE__));
        if (list == nullptr) return;
        s_depthList = list;
        s_depthCapacity = grown;
    }
    s_depthList[s_depthCount++] = index;
}

void ParticleSystem_RefreshLayerElement(int32_t index) {
    CParticleSystem* system = ParticleSystem_Get(index);
    if (system == nullptr) return;
    RemoveElement(system);
    // A depth beyond what a layer depth holds is taken to its nearest end.
    const float depth = std::isnan(system->depth) ? 0.0f : std::fmax(-2147483520.0f, std::fmin(2147483520.0f, system->depth));
    // The limit 2147483520 is the largest float below 2^31, so the cast cannot overflow: a depth
    // of 3e9 becomes 2147483520. The cast drops the fraction towards zero, taking 10.7 to 10 and
    // -10.7 to -10. NaN is tested separately because fmin returns its other argument for NaN,
    // which would send the system to the far end instead of 0.
    system->elementId = AddElementAtDepth(index, static_cast<int32_t>(depth));
}

void ParticleSystem_ProcessDepthChanges() {
    // Read by index: a refresh never lists another system, but the count is
    // re-read all the same.
    for (int32_t i = 0; i < s_depthCount; ++i) ParticleSystem_RefreshLayerElement(s_depthList[i]);
    s_depthCount = 0;
}

void ParticleSystem_SetPosition(int32_t index, float x, float y) {
    if (CParticleSystem* s = ParticleSystem_Get(index)) s->x = x, s->y = y;
}
void ParticleSystem_SetAngle(int32_t index, float angle) {
    if (CParticleSystem* s = ParticleSystem_Get(index)) s->angle = angle;
}
void ParticleSystem_SetColour(int32_t index, int32_t colour, float alpha) {
    if (CParticleSystem* s = ParticleSystem_Get(index)) s->colour = colour, s->alpha = alpha;
}
void ParticleSystem_SetDrawOrder(int32_t index, bool oldToNew) {
    if (CParticleSystem* s = ParticleSystem_Get(index)) s->oldToNew = oldToNew;
}
void ParticleSystem_SetGlobalSpace(int32_t index, bool on) {
    if (CParticleSystem* s = ParticleSystem_Get(index)) s->globalSpace = on;
}
void ParticleSystem_SetAutoUpdate(int32_t index, bool on) {
    if (CParticleSystem* s = ParticleSystem_Get(index)) s->automaticUpdate = on;
}
void ParticleSystem_SetAutoDraw(int32_t index, bool on) {
    if (CParticleSystem* s = ParticleSystem_Get(index)) s->automaticDraw = on;
}
void ParticleSystem_SetMatrix(int32_t index, const float* matrix) {
    // Copies 16 floats, so the caller must supply a full matrix in the row-major layout of the
    // transform field.
    if (CParticleSystem* s = ParticleSystem_Get(index)) std::memcpy(s->transform, matrix, sizeof s->transform);
}

// ---- Emitters ----

CParticleEmitter* ParticleEmitter_Get(int32_t system, int32_t emitter) {
    CParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr || emitter < 0 || emitter >= s->emitterCount) return nullptr;
    return s->emitters[emitter];
}

namespace {
// Scripts reach emitters through this check, so a destroyed emitter that is still retiring counts
// as missing for them, while ParticleEmitter_Get still returns it.
CParticleEmitter* InUse(int32_t system, int32_t emitter) {
    CParticleEmitter* e = ParticleEmitter_Get(system, emitter);
    return e != nullptr && e->inUse ? e : nullptr;
}
}  // namespace

// Reuses the first emitter that is neither in use nor retiring. A retiring one is passed over
// because its living particles still belong to it. With emitter 0 retiring and emitter 1 free, the
// result is 1.
int32_t ParticleEmitter_Create(int32_t system) {
    CParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) return -1;
    int32_t slot = 0;
    while (slot < s->emitterCount && (s->emitters[slot]->inUse || s->emitters[slot]->retiring)) ++slot;
    if (slot == s->emitterCount) {
        auto* grown = static_cast<CParticleEmitter**>(
            MemoryManager::ReAlloc(s->emitters, sizeof(CParticleEmitter*) * (s->emitterCount + 1), __FILE__, __LINE__));
        if (grown == nullptr) return -1;
        s->emitters = grown;
        auto* record = static_cast<CParticleEmitter*>(MemoryManager::Alloc(sizeof(CParticleEmitter), __FILE__, __LINE__, true));
        if (record == nullptr) return -1;
        // The count rises only once the record exists, so a failed allocation leaves a longer
        // array whose extra entry is never looked at.
        s->emitters[s->emitterCount++] = record;
    }
    CParticleEmitter* e = s->emitters[slot];
    e->inUse = true;
    ClearEmitterSettings(e);
    ++s_emittersInUse;
    return slot;
}

void ParticleEmitter_Clear(int32_t system, int32_t emitter) {
    if (CParticleEmitter* e = InUse(system, emitter)) ClearEmitterSettings(e);
}

// Stops the emitter without freeing anything: its particles live on and the slot is not handed out
// again while retiring is set. A second call finds no emitter in use and does nothing, so the
// count drops once.
void ParticleEmitter_Destroy(int32_t system, int32_t emitter) {
    CParticleEmitter* e = InUse(system, emitter);
    if (e == nullptr) return;
    e->inUse = false;
    e->retiring = true;
    --s_emittersInUse;
}

void ParticleEmitter_DestroyAll(int32_t system) {
    CParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) return;
    for (int32_t i = s->emitterCount - 1; i >= 0; --i) ParticleEmitter_Destroy(system, i);
}

bool ParticleEmitter_Exists(int32_t system, int32_t emitter) { return InUse(system, emitter) != nullptr; }

void ParticleEmitter_Enable(int32_t system, int32_t emitter, bool enabled) {
    if (CParticleEmitter* e = InUse(system, emitter)) e->enabled = enabled;
}

void ParticleEmitter_SetRelative(int32_t system, int32_t emitter, bool relative) {
    if (CParticleEmitter* e = InUse(system, emitter)) e->relative = relative;
}

void ParticleEmitter_SetRegion(int32_t system, int32_t emitter, float xmin, float xmax, float ymin, float ymax,
                               int32_t shape, int32_t distribution) {
    CParticleEmitter* e = InUse(system, emitter);
    if (e == nullptr) return;
    e->xMin = xmin, e->xMax = xmax, e->yMin = ymin, e->yMax = ymax;
    e->shape = shape;
    e->distribution = distribution;
}

// Reports a missing system or emitter on the console, where the other emitter setters return
// silently. The type index is stored without being looked up.
void ParticleEmitter_Stream(int32_t system, int32_t emitter, int32_t type, float number) {
    CParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) {
        g_RunnerConsole->Output("part_emitter_stream :: particle system does not exist!");
        return;
    }
    if (emitter < 0 || emitter >= s->emitterCount) {
        g_RunnerConsole->Output("part_emitter_stream :: specified emitter does not exist");
        return;
    }
    s->emitters[emitter]->particleType = type;
    s->emitters[emitter]->number = number;
}
