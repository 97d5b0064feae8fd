// Construction, member lookup and weak-reference registration of the script
// object base.
#include "Files/Instance/ZZObjectBase.h"

#include "Files/Code/GCHooks.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/Nursery.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RValueRoutines.h"
#include "Files/Instance/CWeakRef.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Instance/ObjectMemberMap.h"
#include "Files/Instance/RValueCell.h"
#include "Platform/MemoryManager.h"

// Every object made reads the collector's epoch: in line, not through its call.
ZZObjectBase::ZZObjectBase(uint32_t count, int32_t defaultKind)
    : defaultSlotKind(defaultKind), slotCount(count), slotCapacity(count), createEpoch(g_GC.epoch) {}

namespace {

// The members and slots an object still holds, released. Out of line: most
// objects reach their destructor with neither (the collector's release took
// them, or there never were any), and the destructor then saves and restores
// no registers for the walks.
[[gnu::noinline]] void ReleaseHeld(ObjectMemberMap*& members, RValue*& slots, uint32_t slotCount) {
    if (members) {
        // Each value is released before its cell is given back, since the cell must not be read
        // after that. The map itself goes last, because the walk still reads it.
        members->ForEachCell([](RValue* cell) {
            RValue_Free(cell);
            RValueCell_Free(cell, nullptr);
        });
        delete members;
        members = nullptr;
    }
    if (slots) {
        // Slot values lie in the array itself, so each is released in place and the array is then
        // freed as one block.
        for (uint32_t i = 0; i < slotCount; ++i) RValue_Free(&slots[i]);
        MemoryManager::Free(slots);
        slots = nullptr;
    }
}

}  // namespace

ZZObjectBase::~ZZObjectBase() {
    if (members != nullptr || slots != nullptr) ReleaseHeld(members, slots, slotCount);
    // Most objects never had a weak reference: no call to free nothing.
    if (weakRefs != nullptr) MemoryManager::Free(weakRefs);
    weakRefs = nullptr;
    weakRefCount = 0;
    prototype = nullptr;
    slotCount = 0;
}

void ZZObjectBase::CreateMemberMap() {
    // An object may come here with or without a map: deleting null does nothing.
    delete members;
    members = new ObjectMemberMap();
}

RValue* ZZObjectBase::FindOwnSlot(const ZZObjectBase* object, int32_t id) {
    return object->members ? object->members->Find(id) : nullptr;
}

RValue* ZZObjectBase::AddOwnSlot(int32_t id) {
    if (!members) CreateMemberMap();
    RValue* cell = RValueCell_Alloc();
    // The map has been made by now, so a failure here leaves the object with no new member but
    // possibly with a new, empty map.
    if (!cell) return nullptr;
    // The cell is fully set before the map can hand it out. With a default kind of KIND_UNSET,
    // HasMember keeps answering false for the new member until something is stored in it.
    cell->v64 = 0;
    cell->flags = 0;
    cell->kind = static_cast<uint32_t>(defaultSlotKind);
    members->Add(id, cell);
    return cell;
}

RValue* ZZObjectBase::GetOwnVarRef(int32_t id) { return FindOrAddOwnSlot(id); }

static bool HoldsPropertyObject(const RValue* v) {
    return v->kind == KIND_OBJECT && v->obj && v->obj->objectKind == OBJKIND_PROPERTY;
}

RValue* ZZObjectBase::InheritedPropertyCell(int32_t id) const {
    // One link is searched here, the direct prototype's own map, while GetVarRef climbs the whole
    // chain.
    RValue* cell = prototype ? FindOwnSlot(prototype, id) : nullptr;
    if (!cell || !RValue_IsObject(cell) || !cell->obj || cell->obj->objectKind != OBJKIND_PROPERTY) return nullptr;
    return cell;
}

RValue* ZZObjectBase::GetVarRef(int32_t id) {
    if (!members) CreateMemberMap();
    RValue* cell = members->Find(id);
    // The nearest holder wins: an own cell hides a prototype's, and a prototype without a map is
    // passed over. When the chain ends without a hit, even a lookup meant as a read adds an own
    // cell.
    for (ZZObjectBase* p = prototype; !cell && p; p = p->prototype)
        if (p->members) cell = p->members->Find(id);
    if (!cell) return FindOrAddOwnSlot(id);
    if (HoldsPropertyObject(cell)) {
        auto* scratch = static_cast<RValue*>(Nursery_Alloc(sizeof(RValue)));
        if (!scratch) return cell;
        RValue_InitUndefined(scratch);
        // The getter runs with this object as self, although the property may have been found on a
        // prototype. Its result goes into a nursery cell, so storing through the returned pointer
        // changes neither the property nor the member.
        RValue_ReadOrGetProperty(scratch, cell, AsInstance(this), NO_INDEX);
        return scratch;
    }
    return cell;
}

bool ZZObjectBase::HasMember(const char* name) {
    if (!members) return false;
    int32_t id = g_ValueRoutines.findSlotId(name);
    if (id < 0) return false;
    RValue* cell = members->Find(id);
    return cell && !RValue_IsUnset(cell);
}

RValue* ZZObjectBase::FindMember(const char* name) {
    int32_t id = g_ValueRoutines.findSlotId(name);
    return id < 0 ? nullptr : FindMemberById(id);
}

RValue* ZZObjectBase::FindMemberById(int32_t id) {
    // The cast turns a negative id into a huge number (-1 becomes 4294967295), so one comparison
    // rejects both ends. With a slot array present the member map is not consulted, even for an id
    // past its end.
    if (slots) return static_cast<uint32_t>(id) < slotCount ? &slots[id] : nullptr;
    return FindOwnSlot(this, id);
}

RValue* ZZObjectBase::GetOrAddMember(const char* name) {
    int32_t id = g_ValueRoutines.findOrAddSlotId(name);
    if (id < 0) return nullptr;
    // The slot array is not grown here: an id at or past slotCount yields null, even if the name
    // has just been given that id.
    if (slots) return static_cast<uint32_t>(id) < slotCount ? &slots[id] : nullptr;
    return FindOrAddOwnSlot(id);
}

void ZZObjectBase::AddWeakRef(ZZObjectBase* object, CWeakRef* weakRef) {
    auto** grown = static_cast<CWeakRef**>(
        MemoryManager::ReAlloc(object->weakRefs, sizeof(CWeakRef*) * (object->weakRefCount + 1), __FILE__, __LINE__));
    // The result is kept apart from weakRefs until it is known to be good. On failure the old
    // array and count stay valid and the new reference is not registered.
    if (!grown) return;
    object->weakRefs = grown;
    object->weakRefs[object->weakRefCount++] = weakRef;
    GC_NoteWeakReferenced(object);
    GC_WriteBarrier(object, weakRef);
}

void ZZObjectBase::RemoveWeakRef(ZZObjectBase* object, CWeakRef* weakRef) {
    for (uint32_t i = 0; i < object->weakRefCount; ++i) {
        if (object->weakRefs[i] != weakRef) continue;
        // The last entry fills the gap, so order is not kept: removing A from A, B, C leaves C, B.
        // The array keeps its size, and one call removes one entry.
        object->weakRefs[i] = object->weakRefs[--object->weakRefCount];
        return;
    }
}

void ZZObjectBase::ClearWeakRefs() {
    for (uint32_t i = 0; i < weakRefCount; ++i)
        if (weakRefs[i]) weakRefs[i]->ClearTarget();
    // Most objects never had a weak reference: no call to free nothing.
    if (weakRefs != nullptr) MemoryManager::Free(weakRefs);
    // Pointer and count are reset together, so the destructor, which also frees this array, finds
    // nothing left to free.
    weakRefs = nullptr;
    weakRefCount = 0;
}

RValue* ZZObjectBase::FindDisposeHandler() {
    int32_t id = GC_DisposeSlotId();
    if (!GC_GameRunning() || id < 0) return nullptr;
    RValue* cell;
    if (slots)
        cell = static_cast<uint32_t>(id) < slotCount ? &slots[id] : nullptr;
    else
        cell = FindOwnSlot(this, id);
    // A member that holds anything but an object counts as no handler.
    return (cell && RValue_IsObject(cell)) ? cell : nullptr;
}
