// Allocation and release of script objects. Structs, accessors and
// "Property" objects are recycled through per-kind pools so that short-lived
// objects reuse their storage.
#include <algorithm>
#include <cstring>

#include "Files/Code/DeferredFreeList.h"
#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/RValueRoutines.h"
#include "Files/Instance/ObjectMemberMap.h"
#include "Files/Instance/ObjectPools.h"
#include "Files/Instance/RValueCell.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Platform/MemoryManager.h"

namespace {
ZZObjectBase* g_pools[OBJKIND_COUNT];
ObjectPoolChain g_threadChains[OBJKIND_COUNT];
// Objects in each pool; what was put in and what was deleted from it since
// the last trim, and its count then: the objects taken for reuse follow from
// them, so that making an object counts nothing more than the pool's size.
// And the most taken between two trims lately (decaying).
int32_t g_pooled[OBJKIND_COUNT];
int32_t g_added[OBJKIND_COUNT];
int32_t g_deleted[OBJKIND_COUNT];
int32_t g_pooledAtTrim[OBJKIND_COUNT];
int32_t g_recentUse[OBJKIND_COUNT];

void CountAdded(int32_t kind, int32_t count) {
    g_pooled[kind] += count;
    g_added[kind] += count;
}

bool IsPooledKind(int32_t kind) { return kind == OBJKIND_STRUCT || kind == OBJKIND_ACCESSOR || kind == OBJKIND_PROPERTY; }

void PushFront(ZZObjectBase*& head, ZZObjectBase* object) {
    object->next = head;
    object->prev = nullptr;
    if (head) head->prev = object;
    head = object;
}

void SetSlotKinds(ZZObjectBase* object, uint32_t count, int32_t kind) {
    if (!object->slots || kind == KIND_UNDEFINED) return;
    for (uint32_t i = 0; i < count; ++i) object->slots[i].kind = static_cast<uint32_t>(kind);
}

}  // namespace

void ObjectPools_TakeCollectorSlot(ZZObjectBase* object) {
    object->gcSlot = GC_AllocObjectSlot(object);
    object->generation = GC_CurrentGeneration();
    object->createEpoch = GC_CurrentEpoch();
    object->flags = OBJFLAG_EXTENSIBLE;
    if (GCGeneration* g = GC_Generation(object->generation)) g->ExtendSlotRange(object->gcSlot);
}

namespace {
// A ready object of the kind with a collector slot; a reused object's
// emptied member map goes to `keptMap` when given, else is deleted.
ZZObjectBase* TakeObject(uint32_t count, int32_t defaultKind, int32_t objectKind, bool allocateSlots,
                         ObjectMemberMap** keptMap) {
    ZZObjectBase* object = nullptr;
    if (objectKind >= 0 && objectKind < OBJKIND_COUNT && g_pools[objectKind]) {
        object = g_pools[objectKind];
        g_pools[objectKind] = object->next;
        if (g_pools[objectKind]) g_pools[objectKind]->prev = nullptr;
        --g_pooled[objectKind];
        if (object->slotCapacity < count) {
            if (allocateSlots) {
                auto* grown = static_cast<RValue*>(
                    MemoryManager::ReAlloc(object->slots, sizeof(RValue) * count, __FILE__, __LINE__));
                if (grown) {
                    // Slots beyond the old capacity hold no value yet: never leave them as garbage.
                    std::memset(grown + object->slotCapacity, 0, sizeof(RValue) * (count - object->slotCapacity));
                    object->slots = grown;
                }
            }
            object->slotCapacity = count;
        }
        object->slotCount = count;
        object->defaultSlotKind = defaultKind;
        object->objectKind = objectKind;
        object->next = object->prev = object->prototype = nullptr;
        // A reused object is as a new one: its last life's class and
        // property hooks (arguments, error or statics objects) go.
        object->className = nullptr;
        object->getOwnProperty = nullptr;
        object->deleteProperty = nullptr;
        object->defineOwnProperty = nullptr;
        SetSlotKinds(object, count, defaultKind);
        // A pooled object keeps its emptied member map (see FreeContents);
        // a reused object has none.
        if (keptMap) *keptMap = object->members;
        else delete object->members;
        object->members = nullptr;
    } else {
        object = new ZZObjectBase(count, defaultKind);
        object->objectKind = objectKind;
    }
    if (allocateSlots && !object->slots && count > 0) {
        object->slots = static_cast<RValue*>(MemoryManager::Alloc(sizeof(RValue) * count, __FILE__, __LINE__, true));
        object->slotCapacity = count;
        SetSlotKinds(object, count, defaultKind);
    }
    ObjectPools_TakeCollectorSlot(object);
    return object;
}
}  // namespace

ZZObjectBase* ZZObjectBase::Alloc(uint32_t count, int32_t defaultKind, int32_t objectKind, bool allocateSlots) {
    return TakeObject(count, defaultKind, objectKind, allocateSlots, nullptr);
}

ZZObjectBase* ZZObjectBase::AllocWithMemberMap(uint32_t count, int32_t defaultKind, int32_t objectKind) {
    ObjectMemberMap* kept = nullptr;
    ZZObjectBase* object = TakeObject(count, defaultKind, objectKind, false, &kept);
    object->members = kept ? kept : new ObjectMemberMap();
    return object;
}

void ZZObjectBase::Release(ZZObjectBase* object) {
    if (object->objectKind == OBJKIND_METHOD) {
        GC_FreeObjectSlot(object->gcSlot);
        object->ClearWeakRefs();
        delete object;
        return;
    }
    if (object->gcSlot >= 0) {
        GC_FreeObjectSlot(object->gcSlot);
        object->gcSlot = -1;
        object->generation = 0;
    }
    if (object->objectKind == OBJKIND_STRUCT && !object->slots) {
        RValue dispose;
        g_ValueRoutines.getProperty(object, &dispose, "dispose");
        if (dispose.kind == KIND_OBJECT && dispose.obj && dispose.obj->objectKind == OBJKIND_METHOD) {
            RValue result;
            RValue_InitUndefined(&result);
            g_ValueRoutines.callMethod(object, &result, &dispose, 0, nullptr);
            RValue_Free(&result);
        }
    }
    object->prototype = nullptr;
    object->className = nullptr;
    object->flags = OBJFLAG_EXTENSIBLE;
    int32_t kind = object->objectKind;
    object->Free();
    if (!IsPooledKind(kind)) return;
    PushFront(g_pools[kind], object);
    CountAdded(kind, 1);
}

void ZZObjectBase::ReleaseDeferred(ZZObjectBase* object, DeferredFreeList* list) {
    int32_t kind = object->objectKind;
    object->FreeDeferred(list);
    if (!IsPooledKind(kind)) return;
    ObjectPoolChain& chain = g_threadChains[kind];
    PushFront(chain.head, object);
    if (!chain.tail) chain.tail = object;
    ++chain.count;
}

void ObjectPools_ReleaseHere(ZZObjectBase* object, DeferredFreeList* list) {
    int32_t kind = object->objectKind;
    object->FreeDeferred(list);
    if (!IsPooledKind(kind)) return;
    PushFront(g_pools[kind], object);
    CountAdded(kind, 1);
}

void ZZObjectBase::Free() {
    ClearWeakRefs();
    FreeContents(this, nullptr);
    if (!IsPooledKind(objectKind)) delete this;
}

void ZZObjectBase::FreeDeferred(DeferredFreeList* list) {
    FreeContents(this, list);
    if (!IsPooledKind(objectKind)) delete this;
}

void ZZObjectBase::FreeContents(ZZObjectBase* object, DeferredFreeList* list) {
    if (object->slots) {
        if (list) {
            // A slot's string or array may be shared with live values, whose
            // counts only the main thread may change: the whole slot array
            // goes to the main thread.
            list->QueueSlotArray(object->slots, object->slotCount);
        } else {
            for (uint32_t i = 0; i < object->slotCount; ++i) RValue_Free(&object->slots[i]);
            MemoryManager::Free(object->slots);
        }
        object->slots = nullptr;
    }
    object->slotCount = 0;
    object->slotCapacity = 0;
    if (ObjectMemberMap* map = object->members) {
        map->ForEachCell([list](RValue* cell) {
            uint32_t kind = RValue_Kind(cell);
            if (list && (kind == KIND_STRING || kind == KIND_ARRAY)) {
                list->QueueCell(cell, 1);
                return;
            }
            RValue_Free(cell);
            RValueCell_Free(cell, list);
        });
        // A pooled object keeps its map, emptied, for its next life: a
        // struct made again and again reuses one map, as it reuses its cells.
        if (IsPooledKind(object->objectKind)) {
            map->Clear();
        } else {
            delete map;
            object->members = nullptr;
        }
    }
    object->prototype = nullptr;
}

void ZZObjectBase::PurgeFreeLists() {
    for (int32_t kind = 0; kind < OBJKIND_COUNT; ++kind) {
        while (ZZObjectBase* object = g_pools[kind]) {
            g_pools[kind] = object->next;
            delete object;
        }
        g_pooled[kind] = g_added[kind] = g_deleted[kind] = g_pooledAtTrim[kind] = 0;
    }
}

void ObjectPools_SpliceThreadChains() {
    for (int32_t kind = 0; kind < OBJKIND_COUNT; ++kind) {
        ObjectPoolChain& chain = g_threadChains[kind];
        if (!chain.head) continue;
        chain.tail->next = g_pools[kind];
        if (g_pools[kind]) g_pools[kind]->prev = chain.tail;
        g_pools[kind] = chain.head;
        CountAdded(kind, chain.count);
        chain.head = chain.tail = nullptr;
        chain.count = 0;
    }
}

ZZObjectBase* ObjectPools_Head(int32_t objectKind) {
    return (objectKind >= 0 && objectKind < OBJKIND_COUNT) ? g_pools[objectKind] : nullptr;
}

ZZObjectBase* ObjectPools_PopHead(int32_t objectKind) {
    if (objectKind < 0 || objectKind >= OBJKIND_COUNT) return nullptr;
    ZZObjectBase* object = g_pools[objectKind];
    if (object == nullptr) return nullptr;
    g_pools[objectKind] = object->next;
    if (object->next) object->next->prev = nullptr;
    object->next = object->prev = nullptr;
    --g_pooled[objectKind];
    ++g_deleted[objectKind];
    return object;
}

namespace {
// A pool keeps twice the most its kind took between two collector steps
// lately, and at least this many: what a burst of dead objects leaves
// beyond that is given back over the steps that follow. Kept, it would hold
// its records and member maps for the rest of the run.
constexpr int32_t KEPT_AT_LEAST = 1024;
constexpr int32_t KEPT_PER_RECENT_USE = 2;
// The recent use falls by a sixteenth a step once the takes drop: a burst's
// use is forgotten over some tens of steps.
constexpr int32_t USE_DECAY_SHIFT = 4;
// Objects deleted a step: a sixty-fourth of the excess, between these bounds
// (deleting one takes about a tenth of a microsecond).
constexpr int32_t TRIM_LEAST = 256;
constexpr int32_t TRIM_MOST = 2048;
constexpr int32_t TRIM_SHARE_SHIFT = 6;
}  // namespace

void ObjectPools_Trim() {
    for (int32_t kind = 0; kind < OBJKIND_COUNT; ++kind) {
        if (!IsPooledKind(kind)) continue;
        const int32_t taken = g_pooledAtTrim[kind] + g_added[kind] - g_deleted[kind] - g_pooled[kind];
        const int32_t decayed = g_recentUse[kind] - (g_recentUse[kind] >> USE_DECAY_SHIFT);
        g_recentUse[kind] = taken > decayed ? taken : decayed;
        const int64_t kept = std::max<int64_t>(KEPT_AT_LEAST, int64_t(KEPT_PER_RECENT_USE) * g_recentUse[kind]);
        const int64_t excess = g_pooled[kind] - kept;
        if (excess <= 0) continue;
        const int64_t share = std::clamp<int64_t>(excess >> TRIM_SHARE_SHIFT, TRIM_LEAST, TRIM_MOST);
        for (int64_t n = std::min(excess, share); n > 0; --n) delete ObjectPools_PopHead(kind);
    }
    for (int32_t kind = 0; kind < OBJKIND_COUNT; ++kind) {
        g_pooledAtTrim[kind] = g_pooled[kind];
        g_added[kind] = g_deleted[kind] = 0;
    }
}

int32_t ObjectPools_Count(int32_t objectKind) {
    return (objectKind >= 0 && objectKind < OBJKIND_COUNT) ? g_pooled[objectKind] : 0;
}
