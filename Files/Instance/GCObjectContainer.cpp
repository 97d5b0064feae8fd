#include "Files/Instance/GCObjectContainer.h"

#include <cstring>

#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/GCRememberedSet.h"
#include "Files/Code/RValueRoutines.h"
#include "Platform/MemoryManager.h"

namespace {
GCObjectContainer* g_rootContainer = nullptr;
constexpr uint32_t INITIAL_MEMBERS = 8;
// Entries of the member table walked each time the container is traced:
// a container of tens of thousands of members is marked over many traces,
// each as short as tracing an object, so that a step's budget holds.
constexpr uint32_t MEMBERS_PER_TRACE = 128;
// How far ahead the take of late registrations starts reading an instance's
// header, and then its place.
constexpr int32_t ADDED_HEADER_AHEAD = 16;
constexpr int32_t ADDED_PLACE_AHEAD = 8;

// Members reach the markers as the walk passes them, or as a change of the
// set moves them past it. A walk a collection left unfinished queues nothing
// once that collection is over.
void QueueMember(ZZObjectBase* member) {
    if (GCState_Collecting()) ZZObjectBase::QueueMark(member, nullptr, false);
}

}  // namespace

GCObjectContainer::GCObjectContainer()
    : ZZObjectBase(g_ValueRoutines.instanceSlotCount(), KIND_UNSET), registered(new GCRememberedSet(INITIAL_MEMBERS)) {
    objectKind = OBJKIND_GCPROXY;
    gcSlot = GC_AllocObjectSlot(this);
    generation = GC_CurrentGeneration();
    if (GCGeneration* g = GC_Generation(generation)) g->ExtendSlotRange(gcSlot);
}

GCObjectContainer::~GCObjectContainer() {
    delete registered;
    registered = nullptr;
    MemoryManager::Free(instances);
    instances = nullptr;
    instanceAdded = nullptr;
    instanceCount = instanceCapacity = 0;
    MemoryManager::Free(added);
    added = nullptr;
}

// The first trace in a collection marks the container and starts walking
// its members; while the walk lasts, the container goes back on the queue
// after each slice (members added meanwhile pass the write barrier).
bool GCObjectContainer::Mark(uint32_t* bits, int32_t bitCount) {
    const bool first = ZZObjectBase::Mark(bits, bitCount);
    if (first) {
        ShrinkInstances();
        ShrinkRegistered();
        registered->BeginWalk(QueueMember);
        // Instances registered from now on are taken when marking ends.
        instanceWalk = instanceCount > 0 ? 0 : UINT32_MAX;
    } else if (!registered->Walking() && !WalkingInstances()) {
        return false;
    }
    // A resize of the set moves on only with its insertions: the shrink that
    // removals start would otherwise wait for the next registration, the
    // peak's table kept beside its successor and walked whole by every
    // collection. Each slice does a share of it.
    registered->Advance();
    // The set first, then the instances, each slice as long as before.
    const bool done = registered->Walking() ? registered->WalkSlice(MEMBERS_PER_TRACE) && !WalkingInstances()
                                            : WalkInstances(MEMBERS_PER_TRACE);
    if (!done) GCGrey_QueueUnlooked(this);
    return first;
}

bool GCObjectContainer::WalkInstances(uint32_t count) {
    while (count-- > 0 && instanceWalk < instanceCount) {
        ZZObjectBase* member = instances[instanceWalk++];
        if (member != nullptr) QueueMember(member);
    }
    if (instanceWalk < instanceCount) return false;
    instanceWalk = UINT32_MAX;
    return true;
}

bool GCObjectContainer::ResizeInstances(uint32_t capacity) {
    constexpr uint64_t PLACE_BYTES = sizeof(ZZObjectBase*) + sizeof(int32_t);
    const uint32_t old = instanceCapacity;
    const uint64_t used = sizeof(int32_t) * uint64_t(instanceCount);
    // A smaller block keeps the registrations only if they move down first;
    // a larger one moves them up after.
    if (capacity < old && used > 0) std::memmove(instances + capacity, instanceAdded, used);
    void* block = MemoryManager::ReAlloc(instances, PLACE_BYTES * capacity, __FILE__, __LINE__);
    if (!block) {
        // A shrink that was refused leaves the larger block, in use as the smaller.
        if (capacity > old) return false;
        block = instances;
    }
    instances = static_cast<ZZObjectBase**>(block);
    instanceAdded = reinterpret_cast<int32_t*>(instances + capacity);
    if (capacity > old && used > 0) std::memmove(instanceAdded, instances + old, used);
    instanceCapacity = capacity;
    return true;
}

[[gnu::always_inline]] inline void GCObjectContainer::InsertInstance(ZZObjectBase* object, int32_t* place) {
    if (ContainsInstance(object, place)) return;
    if (instanceCount == instanceCapacity && !MakeRoomForInstance()) {
        // Nothing to hold it by: it stays in the set instead.
        registered->Insert(object);
        return;
    }
    *place = static_cast<int32_t>(instanceCount);
    instanceAdded[instanceCount] = -1;
    instances[instanceCount++] = object;
    if (instanceCount > instancePeak) instancePeak = instanceCount;
}

// A full array that is at least half empty places is closed up instead of
// grown.
bool GCObjectContainer::MakeRoomForInstance() {
    if (2 * instanceHoles >= instanceCount && !WalkingInstances()) CloseHoles();
    if (instanceCount < instanceCapacity) return true;
    return ResizeInstances(instanceCapacity ? instanceCapacity * 2 : INITIAL_MEMBERS);
}

// No other instance moves, so a walk in progress loses none: the walk
// passes the emptied place.
[[gnu::always_inline]] inline bool GCObjectContainer::RemoveInstance(ZZObjectBase* object, int32_t* place) {
    if (!ContainsInstance(object, place)) return false;
    const uint32_t freed = static_cast<uint32_t>(*place);
    *place = -1;
    StrikeAdded(object, instanceAdded[freed]);
    instances[freed] = nullptr;
    ++instanceHoles;
    // The last place is never empty, so only its own removal leaves empty
    // places at the end.
    if (freed + 1 == instanceCount) DropTrailingHoles();
    return true;
}

// A room that destroys its instances in the order they came empties every
// place before the last one goes: then nothing is left to walk back over,
// or, with an instance that stays below them, thousands of places are
// walked back over, eight at a time.
void GCObjectContainer::DropTrailingHoles() {
    if (instanceHoles == instanceCount) {
        instanceCount = instanceHoles = 0;
        return;
    }
    uint32_t end = instanceCount;
    while (end >= 8) {
        ZZObjectBase* const* last = instances + end - 8;
        if ((reinterpret_cast<uintptr_t>(last[0]) | reinterpret_cast<uintptr_t>(last[1]) |
             reinterpret_cast<uintptr_t>(last[2]) | reinterpret_cast<uintptr_t>(last[3]) |
             reinterpret_cast<uintptr_t>(last[4]) | reinterpret_cast<uintptr_t>(last[5]) |
             reinterpret_cast<uintptr_t>(last[6]) | reinterpret_cast<uintptr_t>(last[7])) != 0)
            break;
        end -= 8;
    }
    while (end > 0 && instances[end - 1] == nullptr) --end;
    instanceHoles -= instanceCount - end;
    instanceCount = end;
}

void GCObjectContainer::CloseHoles() {
    if (instanceHoles == 0) return;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < instanceCount; ++i) {
        ZZObjectBase* object = instances[i];
        if (object == nullptr) continue;
        if (kept != i) {
            instances[kept] = object;
            instanceAdded[kept] = instanceAdded[i];
            *object->RootPlace() = static_cast<int32_t>(kept);
        }
        ++kept;
    }
    instanceCount = kept;
    instanceHoles = 0;
}

// Runs before a walk starts, so no walk's place is moved. A game whose
// collector never runs keeps the array at its peak, empty places closed up
// whenever it fills.
void GCObjectContainer::ShrinkInstances() {
    CloseHoles();
    const uint32_t peak = instancePeak;
    instancePeak = instanceCount;
    if (instanceCapacity <= INITIAL_MEMBERS || 4 * uint64_t(peak) >= instanceCapacity) return;
    uint32_t shrunk = instanceCapacity;
    while (shrunk / 2 >= INITIAL_MEMBERS && 2 * uint64_t(peak) <= shrunk / 2) shrunk /= 2;
    ResizeInstances(shrunk);
}

// Runs before a walk starts, as ShrinkInstances does: a set still sparse
// once a shrink is over (removals went on while it ran, and only the first
// of them could start one) starts the next.
void GCObjectContainer::ShrinkRegistered() {
    if (4 * uint64_t(registered->Count()) < registered->Capacity()) registered->ShrinkTo(INITIAL_MEMBERS);
}

bool GCObjectContainer::ContainsInstance(const ZZObjectBase* object, const int32_t* place) const {
    return place != nullptr && *place >= 0 && static_cast<uint32_t>(*place) < instanceCount &&
           instances[*place] == object;
}

// Weak references to it are cleared first, as for every other object freed
// on the main thread, so that none is left pointing at freed memory.
void GCObjectContainer::Free() {
    ClearWeakRefs();
    FreeContents(this, nullptr);
    delete this;
}

void GCObjectContainer::FreeDeferred(DeferredFreeList* list) {
    FreeContents(this, list);
    delete this;
}

// Registering passes no write barrier: the container is a root of every
// collection, so nothing it holds is remembered for it (a remembered object
// would outlive its removal). Nor is an object registered while marking runs
// marked at once: a bullet made and destroyed between two steps would
// survive the collection. Marking takes it last instead, if it is still
// registered then.
void GCObjectContainer::Insert(ZZObjectBase* object) { InsertAt(object, object->RootPlace()); }

// In line in the room's registration of each instance it makes, and in its
// removal below: two calls an instance fewer.
[[gnu::always_inline]] inline void GCObjectContainer::InsertAt(ZZObjectBase* object, int32_t* place) {
    if (place != nullptr)
        InsertInstance(object, place);
    else
        registered->Insert(object);
    if (GCState_Collecting() && markEpoch == g_GC.epoch) NoteAdded(object, place);
}

void GCObjectContainer::NoteAdded(ZZObjectBase* object, int32_t* place) {
    if (addedEpoch != markEpoch) {
        addedEpoch = markEpoch;
        addedCount = addedTaken = 0;
    }
    if (addedCount == addedCapacity) {
        const int32_t grown = addedCapacity ? addedCapacity * 2 : 64;
        auto* block = static_cast<Added*>(
            MemoryManager::ReAlloc(added, sizeof(Added) * uint64_t(grown), __FILE__, __LINE__));
        if (!block) {
            // Nothing to remember it by: it is kept alive now instead.
            ZZObjectBase::QueueMark(object, this, true);
            return;
        }
        added = block;
        addedCapacity = grown;
    }
    // A registration that fell back to the set has no place to note it by.
    if (place != nullptr && ContainsInstance(object, place)) instanceAdded[*place] = addedCount;
    added[addedCount++] = Added{object, object->gcSlot, place != nullptr, false};
}

// The entry may be of an earlier collection, or taken already: it is struck
// out only while it still names the instance and waits to be taken. Struck
// out, it is passed without reading the instance (most of a game's bullets
// are destroyed before marking ends, and out of the cache by then).
void GCObjectContainer::StrikeAdded(const ZZObjectBase* object, int32_t index) {
    if (index < addedTaken || index >= addedCount || added[index].object != object) return;
    added[index].removed = true;
}

// What was let go of since may be freed by now: an instance is asked for
// its place only while its table slot still holds it (one with no slot is
// never freed by the collector); other objects are only looked up.
bool GCObjectContainer::AddedAlive(const Added& entry) const {
    return !entry.instance || entry.slot < 0 || GC_ObjectAt(entry.slot) == entry.object;
}

// A game making thousands of instances a frame has as many entries here, most
// of them destroyed since, and asking each instance for its place waits for
// its header and then for the place: both reads are started some entries
// ahead, so that they overlap.
void GCObjectContainer::PrefetchAdded(int32_t i, int32_t end) const {
    if (i + ADDED_HEADER_AHEAD < end) {
        const Added& ahead = added[i + ADDED_HEADER_AHEAD];
        if (ahead.instance && !ahead.removed && AddedAlive(ahead)) __builtin_prefetch(ahead.object);
    }
    if (i + ADDED_PLACE_AHEAD < end) {
        const Added& ahead = added[i + ADDED_PLACE_AHEAD];
        if (ahead.instance && !ahead.removed && AddedAlive(ahead)) __builtin_prefetch(ahead.object->RootPlace());
    }
}

int32_t GCObjectContainer::QueueAdded(int32_t limit) {
    if (addedEpoch != GC_CurrentEpoch() || addedTaken >= addedCount) return 0;
    const int32_t first = addedTaken;
    const int32_t end = addedCount - first > limit ? first + limit : addedCount;
    for (int32_t i = first; i < end; ++i) {
        PrefetchAdded(i, end);
        const Added& entry = added[i];
        if (entry.removed || !AddedAlive(entry)) continue;
        ZZObjectBase* object = entry.object;
        if ((entry.instance && ContainsInstance(object, object->RootPlace())) || registered->Contains(object))
            ZZObjectBase::QueueMark(object, this, false);
    }
    // Registrations made meanwhile (scripts run between the steps of a take
    // cut short) join the end, and are taken before marking can end.
    addedTaken = end;
    if (addedTaken == addedCount) addedCount = addedTaken = 0;
    return end - first;
}

void GCObjectContainer::Remove(ZZObjectBase* object) { RemoveAt(object, object->RootPlace()); }

[[gnu::always_inline]] inline void GCObjectContainer::RemoveAt(ZZObjectBase* object, int32_t* place) {
    if (RemoveInstance(object, place)) return;
    if (!registered->Remove(object)) return;
    if (4 * registered->Count() < registered->Capacity()) registered->ShrinkTo(INITIAL_MEMBERS);
}

bool GCObjectContainer::Contains(const ZZObjectBase* object) const {
    return ContainsInstance(object, object->RootPlace()) || registered->Contains(object);
}
uint32_t GCObjectContainer::Count() const { return registered->Count() + instanceCount - instanceHoles; }

GCObjectContainer* GCRootContainer_Create() {
    if (!g_rootContainer) g_rootContainer = new GCObjectContainer();
    return g_rootContainer;
}

GCObjectContainer* GCRootContainer_Get() { return g_rootContainer; }
// The instances it held keep no place in it: one collected on the
// collector's thread later must not read a table of the main thread's.
void GCRootContainer_Forget() {
    if (g_rootContainer)
        for (uint32_t i = 0; i < g_rootContainer->instanceCount; ++i)
            if (ZZObjectBase* instance = g_rootContainer->instances[i]) *instance->RootPlace() = -1;
    g_rootContainer = nullptr;
}

void GCRootContainer_Add(ZZObjectBase* object) {
    if (g_rootContainer && object) g_rootContainer->Insert(object);
}

void GCRootContainer_AddInstance(ZZObjectBase* instance, int32_t* place) {
    if (g_rootContainer && instance) g_rootContainer->InsertAt(instance, place);
}

void GCRootContainer_Remove(ZZObjectBase* object) {
    if (g_rootContainer && object) g_rootContainer->Remove(object);
}

void GCRootContainer_RemoveInstance(ZZObjectBase* instance, int32_t* place) {
    if (g_rootContainer && instance) g_rootContainer->RemoveAt(instance, place);
}

int32_t GCRootContainer_QueueAdded(int32_t limit) { return g_rootContainer ? g_rootContainer->QueueAdded(limit) : 0; }
