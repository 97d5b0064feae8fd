// The debug reference table and the navigation of a reference to its place.
#include "Files/Debug/DbgRef.h"

#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Instance/CWeakRef.h"
#include "Files/Instance/GCObjectContainer.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Global.h"

#include <cstdio>
#include <vector>

namespace {

// Slots are never emptied, so a slot once handed out keeps its reference.
// The table itself is never destroyed either: a static vector would free its
// storage at exit and leave every reference held by nothing, which the leak
// checker then reports, while references are meant to live as long as the
// process.
std::vector<DbgRef*>& DbgRefTable() {
    static auto* table = new std::vector<DbgRef*>;
    return *table;
}

// The slot is the position of the entry just appended, so the first reference gets 0.
int32_t DbgRefAdd(DbgRef* ref) {
    std::vector<DbgRef*>& table = DbgRefTable();
    table.push_back(ref);
    return static_cast<int32_t>(table.size() - 1);
}

// Base "hp" with index 2 gives "hp@2"; a negative index leaves the base alone.
std::string DbgRefIndexedName(const std::string& base, int32_t index) {
    return index >= 0 ? base + "@" + std::to_string(index) : base;
}

CWeakRef* DbgRefHold(ZZObjectBase* target) {
    // The weak reference registers with its target; as a root it lives for
    // the rest of the run without keeping the target alive.
    CWeakRef* weak = CWeakRef_Create(target);
    if (weak != nullptr) GCRootContainer_Add(weak);
    return weak;
}

// Leaves *index untouched when the reference cannot be read, so a caller must preset it or check
// the result.
bool DbgRefIndexOf(const DbgRef* indexRef, int32_t* index) {
    RValue value;
    if (!indexRef->Get(&value)) return false;
    *index = RValue_ToInt32(&value);
    RValue_Free(&value);
    return true;
}

// An element of an array value: NO_INDEX reads the whole array.
bool DbgRefReadElement(const RValue* array, int32_t index, RValue* out) {
    if (index == NO_INDEX) {
        RValue_CopyInto(out, array);
        return true;
    }
    const RValueArray* record = array->arr;
    // An array of length 3 yields items 0 to 2; an index past the end fails and leaves out as it
    // was.
    if (record == nullptr || index < 0 || index >= record->length) return false;
    RValue_CopyInto(out, &record->items[index]);
    return true;
}

// Unlike the read, this has no upper bound check: an index past the end is handed on to
// Array_SetElement. The whole array cannot be replaced through here, as NO_INDEX is refused.
bool DbgRefWriteElement(RValue* array, int32_t index, const RValue* value) {
    if (array->arr == nullptr || index == NO_INDEX || index < 0) return false;
    Array_SetElement(array, value, nullptr, index);
    return true;
}

// Two tests in order: the weak reference must still have its target, then the hook, if installed,
// may declare that object destroyed while its memory still exists.
ZZObjectBase* DbgRefLiveTarget(const CWeakRef* target) {
    ZZObjectBase* object = target != nullptr ? target->LiveTarget() : nullptr;
    if (object != nullptr && DbgRef_TargetDestroyed != nullptr && DbgRef_TargetDestroyed(object)) return nullptr;
    return object;
}

}  // namespace

bool (*DbgRef_TargetDestroyed)(ZZObjectBase* object) = nullptr;

bool DbgRef::Get(RValue* out) const {
    // Set before the first exit, so out holds an unset value whenever the result is false.
    RValue_InitUnset(out);
    // A root reference starts from its own weak target. A derived one reads its parent first,
    // which recurses up to the root, and then picks an element or member out of the value that
    // came back.
    if (parent == nullptr) {
        int32_t index = arrayIndex;
        if (indexRef != nullptr) DbgRefIndexOf(indexRef, &index);
        ZZObjectBase* object = DbgRefLiveTarget(target);
        if (object == nullptr) return false;
        if (!Variable_Read(object, variable, index, out, false, false)) {
            // A failed read may have left something in out, so it is released and reset before
            // returning.
            RValue_Free(out);
            RValue_InitUnset(out);
            return false;
        }
        return true;
    }
    RValue container;
    if (!parent->Get(&container)) return false;
    bool read = false;
    if (indexRef != nullptr) {
        int32_t index = 0;
        read = RValue_IsArray(&container) && DbgRefIndexOf(indexRef, &index) &&
               DbgRefReadElement(&container, index, out);
    } else if (RValue_IsArray(&container)) {
        // What the parent holds at this moment picks the branch, not the function that made the
        // reference: for an array arrayIndex counts and variable is ignored, for an object both
        // are passed on.
        read = DbgRefReadElement(&container, arrayIndex, out);
    } else if (RValue_IsObject(&container) && container.obj != nullptr) {
        read = Variable_Read(container.obj, variable, arrayIndex, out, false, false);
        if (!read) {
            RValue_Free(out);
            RValue_InitUnset(out);
        }
    }
    // The container is this call's own copy, released whether or not the element or member could
    // be read.
    RValue_Free(&container);
    return read;
}

// Follows the same route as Get, with the parent still being read, not written; just the last step
// stores the value. The caller keeps ownership of value, as DbgRef_CreateHolding shows by freeing
// its copy afterwards.
bool DbgRef::Set(RValue* value) const {
    if (parent == nullptr) {
        int32_t index = arrayIndex;
        if (indexRef != nullptr) DbgRefIndexOf(indexRef, &index);
        ZZObjectBase* object = DbgRefLiveTarget(target);
        if (object == nullptr) return false;
        return Variable_Write(object, variable, index, value);
    }
    RValue container;
    if (!parent->Get(&container)) return false;
    bool written = false;
    if (indexRef != nullptr) {
        int32_t index = 0;
        written = RValue_IsArray(&container) && DbgRefIndexOf(indexRef, &index) &&
                  DbgRefWriteElement(&container, index, value);
    } else if (RValue_IsArray(&container)) {
        written = DbgRefWriteElement(&container, arrayIndex, value);
    } else if (RValue_IsObject(&container) && container.obj != nullptr) {
        written = Variable_Write(container.obj, variable, arrayIndex, value);
    }
    RValue_Free(&container);
    return written;
}

int32_t DbgRef_Create(const char* name, ZZObjectBase* target, int32_t variable, int32_t index) {
    auto* ref = new DbgRef;
    ref->target = DbgRefHold(target);
    ref->variable = variable;
    ref->arrayIndex = index;
    ref->name = DbgRefIndexedName(name != nullptr ? name : "", index);
    return DbgRefAdd(ref);
}

int32_t DbgRef_CreateHolding(const RValue* value) {
    static int s_hiddenHolders = 0;
    char name[48];
    // The counter makes the first name "@@DbgRef0@@", and the same text serves as the global's
    // name and the reference's name. An int takes at most 11 characters, so the buffer is large
    // enough.
    std::snprintf(name, sizeof name, "@@DbgRef%d@@", s_hiddenHolders++);
    const int32_t slot = DbgRef_Create(name, GlobalObject, Variable_FindOrAddSlotId(name), NO_INDEX);
    const DbgRef* reference = DbgRef_Get(slot);
    if (reference == nullptr) return -1;
    // Set takes a non-const value, so a local copy is passed and released here, leaving the
    // caller's value alone.
    RValue copy;
    RValue_CopyInto(&copy, value);
    reference->Set(&copy);
    RValue_Free(&copy);
    return slot;
}

// The index slot is checked before anything is allocated, so an unknown one adds no entry. The
// index is read from that reference at each Get and Set; name "list" with an index reference named
// "i" gives "list@i".
int32_t DbgRef_CreateWithIndexRef(const char* name, ZZObjectBase* target, int32_t variable, int32_t indexRefSlot) {
    DbgRef* indexRef = DbgRef_Get(indexRefSlot);
    if (indexRef == nullptr) return -1;
    auto* ref = new DbgRef;
    ref->indexRef = indexRef;
    ref->target = DbgRefHold(target);
    ref->variable = variable;
    ref->arrayIndex = NO_INDEX;
    ref->name = std::string(name != nullptr ? name : "") + "@" + indexRef->name;
    return DbgRefAdd(ref);
}

// The variable -1 plays no part while the parent holds an array.
int32_t DbgRef_CreateIndexed(int32_t parentSlot, int32_t index) { return DbgRef_CreateMember(parentSlot, -1, index); }

int32_t DbgRef_CreateMember(int32_t parentSlot, int32_t variable, int32_t index) {
    DbgRef* parent = DbgRef_Get(parentSlot);
    if (parent == nullptr) return -1;
    auto* ref = new DbgRef;
    // The target stays null: whether the place is alive is decided by the root at the top of the
    // parent chain. The plain pointer stays valid because table entries are not deleted.
    ref->parent = parent;
    ref->variable = variable;
    ref->arrayIndex = index;
    ref->name = DbgRefIndexedName(parent->name, index);
    return DbgRefAdd(ref);
}

int32_t DbgRef_CreateIndexedByRef(int32_t parentSlot, int32_t indexRefSlot) {
    DbgRef* parent = DbgRef_Get(parentSlot);
    DbgRef* indexRef = DbgRef_Get(indexRefSlot);
    if (parent == nullptr || indexRef == nullptr) return -1;
    auto* ref = new DbgRef;
    ref->parent = parent;
    ref->indexRef = indexRef;
    ref->arrayIndex = NO_INDEX;
    ref->name = parent->name + "@" + indexRef->name;
    return DbgRefAdd(ref);
}

// Gives null for -1, the creators' failure result, so a derived reference built on a failed one
// fails with -1 as well.
DbgRef* DbgRef_Get(int32_t slot) {
    const std::vector<DbgRef*>& table = DbgRefTable();
    return slot >= 0 && static_cast<size_t>(slot) < table.size() ? table[static_cast<size_t>(slot)] : nullptr;
}

int32_t DbgRef_Count() { return static_cast<int32_t>(DbgRefTable().size()); }
