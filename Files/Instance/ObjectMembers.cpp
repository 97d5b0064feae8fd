// The member-definition family: each stores one value into one member and
// sets its attribute word; objects that are not extensible ignore them.
#include "Files/Code/GCHooks.h"
#include "Files/Code/RValueRoutines.h"
#include "Files/Code/SharedString.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Instance/ObjectMemberMap.h"
#include "Files/Instance/RValueCell.h"
#include "Files/Instance/ZZObjectBase.h"

// Gives the cell a definition writes to, or null when it is to be ignored. An object with a slot
// array uses the id as an index and does not extend the array; any other object finds or adds a
// map member.
RValue* ZZObjectBase::DefinitionCell(int32_t id) {
    if (!IsExtensible() || id < 0) return nullptr;
    if (slots) return static_cast<uint32_t>(id) < slotCount ? &slots[id] : nullptr;
    return FindOrAddOwnSlot(id);
}

namespace {
// Releases what the cell held; the caller then writes kind, flags and payload.
RValue* Prepare(RValue* cell) {
    // Null passes through, so each caller needs just one test after this call.
    if (cell) RValue_Free(cell);
    return cell;
}
}  // namespace

void ZZObjectBase::AddObjectAt(int32_t id, ZZObjectBase* value, uint32_t attributes) {
    RValue* cell = Prepare(DefinitionCell(id));
    if (!cell) return;
    cell->obj = value;
    cell->kind = KIND_OBJECT;
    cell->flags = attributes;
    // The barrier follows the store and names both the holder and the object it now refers to.
    GC_WriteBarrier(this, value);
}

void ZZObjectBase::AddBoolAt(int32_t id, bool value, uint32_t attributes) {
    RValue* cell = Prepare(DefinitionCell(id));
    if (!cell) return;
    RValue_InitBool(cell, value);
    // The attributes are written after the initialising routine, here and in the sibling methods,
    // so the caller's word is the one that stands.
    cell->flags = attributes;
}

void ZZObjectBase::AddIntAt(int32_t id, int32_t value, uint32_t attributes) {
    RValue* cell = Prepare(DefinitionCell(id));
    if (!cell) return;
    // Integers are stored as reals, so 7 becomes 7.0; AddInt64At is the one that keeps an integer
    // value.
    RValue_InitReal(cell, value);
    cell->flags = attributes;
}

void ZZObjectBase::AddRealAt(int32_t id, double value, uint32_t attributes) {
    RValue* cell = Prepare(DefinitionCell(id));
    if (!cell) return;
    RValue_InitReal(cell, value);
    cell->flags = attributes;
}

void ZZObjectBase::AddInt64At(int32_t id, int64_t value, uint32_t attributes) {
    RValue* cell = Prepare(DefinitionCell(id));
    if (!cell) return;
    RValue_InitInt64(cell, value);
    cell->flags = attributes;
}

void ZZObjectBase::AddStringAt(int32_t id, const char* value, uint32_t attributes) {
    RValue* cell = Prepare(DefinitionCell(id));
    if (!cell) return;
    RValue_InitString(cell, value);
    cell->flags = attributes;
}

void ZZObjectBase::AddPointerAt(int32_t id, void* value, uint32_t attributes) {
    RValue* cell = Prepare(DefinitionCell(id));
    if (!cell) return;
    RValue_InitPtr(cell, value);
    cell->flags = attributes;
}

void ZZObjectBase::AddValueAt(int32_t id, const RValue* value, uint32_t attributes) {
    RValue* cell = DefinitionCell(id);
    // When the value is the member's own cell, releasing it first would destroy the source of the
    // copy, so only the attributes change.
    if (!cell || cell == value) {
        if (cell) cell->flags = attributes;
        return;
    }
    RValue_Free(cell);
    // The root lives until the function returns and so spans the copy.
    GCTempRoot root(this);
    RValue_CopyInto(cell, value);
    cell->flags = attributes;
}

void ZZObjectBase::AddNullAt(int32_t id, uint32_t attributes) {
    RValue* cell = Prepare(DefinitionCell(id));
    if (!cell) return;
    RValue_InitNull(cell);
    cell->flags = attributes;
}

void ZZObjectBase::AddObject(const char* name, ZZObjectBase* value, uint32_t attributes) {
    // Extensibility is tested before the name is resolved, although DefinitionCell tests it again,
    // so that an object that would ignore the member does not cause a new slot id to be made for
    // its name. The other forms taking a name do the same.
    if (IsExtensible()) AddObjectAt(g_ValueRoutines.findOrAddSlotId(name), value, attributes);
}
void ZZObjectBase::AddBool(const char* name, bool value, uint32_t attributes) {
    if (IsExtensible()) AddBoolAt(g_ValueRoutines.findOrAddSlotId(name), value, attributes);
}
void ZZObjectBase::AddInt(const char* name, int32_t value, uint32_t attributes) {
    if (IsExtensible()) AddIntAt(g_ValueRoutines.findOrAddSlotId(name), value, attributes);
}
void ZZObjectBase::AddReal(const char* name, double value, uint32_t attributes) {
    if (IsExtensible()) AddRealAt(g_ValueRoutines.findOrAddSlotId(name), value, attributes);
}
void ZZObjectBase::AddInt64(const char* name, int64_t value, uint32_t attributes) {
    if (IsExtensible()) AddInt64At(g_ValueRoutines.findOrAddSlotId(name), value, attributes);
}
void ZZObjectBase::AddString(const char* name, const char* value, uint32_t attributes) {
    if (IsExtensible()) AddStringAt(g_ValueRoutines.findOrAddSlotId(name), value, attributes);
}
void ZZObjectBase::AddPointer(const char* name, void* value, uint32_t attributes) {
    if (IsExtensible()) AddPointerAt(g_ValueRoutines.findOrAddSlotId(name), value, attributes);
}
void ZZObjectBase::AddValue(const char* name, const RValue* value, uint32_t attributes) {
    if (IsExtensible()) AddValueAt(g_ValueRoutines.findOrAddSlotId(name), value, attributes);
}
void ZZObjectBase::AddNull(const char* name, uint32_t attributes) {
    if (IsExtensible()) AddNullAt(g_ValueRoutines.findOrAddSlotId(name), attributes);
}

// Replaces the destination's mapped members with copies of the source's. A source without a map
// leaves the destination untouched. The two must be different objects, because the destination's
// cells are given back before the source's are read.
void ZZObjectBase::CopyMembers(ZZObjectBase* destination, const ZZObjectBase* source) {
    if (!source->members) return;
    if (destination->members) {
        destination->members->ForEachCell([](RValue* cell) {
            // The value is released before the cell that holds it. The map does neither itself, so
            // both must happen before the map is set up anew.
            RValue_Free(cell);
            RValueCell_Free(cell, nullptr);
        });
    }
    destination->CreateMemberMap();
    GCTempRoot root(destination);
    // Walking by Capacity and EntryAt inserts members in the source's listing order, whichever
    // form its map has.
    for (uint32_t i = 0; i < source->members->Capacity(); ++i) {
        // EntryAt returns by value; binding the result to a const reference keeps that temporary
        // alive for the whole pass.
        const ObjectMemberMap::Entry& e = source->members->EntryAt(i);
        if (e.hash == 0) continue;
        RValue* cell = RValueCell_Alloc();
        // Without a new cell the copy ends early, and the destination keeps the members copied so
        // far.
        if (!cell) return;
        RValue_CopyInto(cell, e.value);
        // Each member gets a cell of its own, so the two maps share none and either can release
        // its cells independently.
        destination->members->Insert(e.key, cell);
    }
}

void ZZObjectBase::AddNativeProperty(ZZObjectBase* object, const char* name, bool shared, PropertyRoutine getter,
                                     PropertyRoutine setter, uint32_t attributes) {
    // A built-in variable's id takes precedence; a slot id is looked up or made only for names
    // that are not built in.
    int32_t id = g_ValueRoutines.findBuiltInVariable(name);
    if (id < 0) id = g_ValueRoutines.findOrAddSlotId(name);
    if (id < 0) return;
    RValue* cell;
    // Chooses the cell as DefinitionCell does, but without asking IsExtensible here.
    if (object->slots)
        cell = static_cast<uint32_t>(id) < object->slotCount ? &object->slots[id] : nullptr;
    else
        cell = object->FindOrAddOwnSlot(id);
    if (!cell) return;
    RValue_Free(cell);
    // A shared property is created with no owner object, an unshared one with the object it is
    // defined on.
    ZZObjectBase* property = g_ValueRoutines.createProperty(shared ? nullptr : object, getter, setter);
    if (!property) return;
    cell->obj = property;
    cell->kind = KIND_OBJECT;
    cell->flags = attributes;
    // The cell was written directly, so the barrier has to be called here, as in AddObjectAt.
    GC_WriteBarrier(object, property);
}
