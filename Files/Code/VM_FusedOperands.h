#pragma once
// Small value tests shared by the fast and the fused instruction handlers:
// what counts as a plain number, the object a scope names, a plain struct
// and its member cells, and how "set" judges a difference.
#include <cstdint>

#include "Files/Code/RValue.h"
#include "Files/Code/VM.h"
#include "Files/Code/VM_Compare.h"
#include "Files/Code/VM_Opcodes.h"
#include "Files/Instance/ObjectMemberMap.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Global.h"

// A plain number (kind word KIND_NUMBER with no flag bits in the high byte).
inline bool VM_IsPlainNumber(const RValue* v) { return v->kind == KIND_NUMBER; }

// A value that a read copies as it stands: no reference to take, no array
// owner to set and no "Property" object to call.
inline bool VM_IsPlainValue(const RValue* v) {
    uint32_t kind = RValue_Kind(v);
    return kind != KIND_ARRAY && kind != KIND_OBJECT && kind != KIND_UNSET;
}

// The object whose variables the self, other or global scope names in the
// running code: self's, other's, or the global object (null before it holds
// globals).
[[gnu::always_inline]] inline ZZObjectBase* VM_ScopeObject(const VMExecFrame* frame, int32_t scope) {
    if (scope == vm::SCOPE_SELF) return ObjectOf(frame->self);
    if (scope == vm::SCOPE_OTHER) return ObjectOf(frame->other);
    return GlobalObject != nullptr && GlobalObject->slotCount != 0 ? GlobalObject : nullptr;
}

// The entry of a built-in instance variable by its id, or null for an id
// past them. Its number field and setter are looked up as the code runs,
// so a table registered again after preparation is still followed.
[[gnu::always_inline]] inline const BuiltinVariableEntry* VM_NumberBuiltin(int32_t id) {
    return id < g_BuiltinInstanceVariableCount ? &g_BuiltinVariables[id] : nullptr;
}

// The object when it is a plain struct (not an instance, no slot array).
inline ZZObjectBase* VM_PlainStruct(ZZObjectBase* object) {
    if (object == nullptr || object->objectKind != OBJKIND_STRUCT || object->slots != nullptr) return nullptr;
    return object;
}

// A plain struct given as a container.
inline ZZObjectBase* VM_PlainStruct(const RValue* container) {
    return RValue_IsObject(container) ? VM_PlainStruct(container->obj) : nullptr;
}

// The member cell of a struct when it lies where the id hashes to, else
// null: a lookup with no call in it, for a short way that leaves every
// other case to a fuller one.
inline RValue* VM_HomeMemberCell(const ZZObjectBase* object, int32_t id) {
    const ObjectMemberMap* map = object->members;
    return map != nullptr ? map->HomeCell(ObjectMemberMap::HashOf(id)) : nullptr;
}

// Whether the home lookup has looked at every member of a struct, so that
// a miss there means the struct lacks the member: no map, or the small
// form, whose home test looks at each of its few members.
inline bool VM_HomeLookupIsWhole(const ZZObjectBase* object) {
    const ObjectMemberMap* map = object->members;
    return map == nullptr || map->TableEntries() == nullptr;
}

// The member cell of a struct that is not where the id hashes to: the
// table's search, or null.
inline RValue* VM_MemberCellAwayFromHome(const ZZObjectBase* object, int32_t id) {
    return VM_HomeLookupIsWhole(object) ? nullptr : object->members->Find(id);
}

// The member cell of a struct: the entry the id hashes to when it holds the
// id (no collision; a small map's few members), else the table's search.
inline RValue* VM_MemberCell(const ZZObjectBase* object, int32_t id) {
    if (RValue* cell = VM_HomeMemberCell(object, id)) return cell;
    return VM_MemberCellAwayFromHome(object, id);
}

// The new member cell a store of a plain value adds to a plain struct that
// lacks the id, as the general store adds it; null when the store must take
// the general path: the prototype holds a "Property" for the id, the default
// kind holds something to release, or no cell could be made.
inline RValue* VM_NewMemberCell(ZZObjectBase* object, int32_t id) {
    if (RValue_KindNeedsWork(static_cast<uint32_t>(object->defaultSlotKind))) return nullptr;
    if (object->InheritedPropertyCell(id) != nullptr) return nullptr;
    return object->AddOwnSlot(id);
}

// The outcome of "set" for a difference (left minus right) that is not NaN,
// without branching on the comparison kind: the difference is below -eps,
// above eps or within eps, and each kind is true in some of those states.
inline bool VM_JudgeDifference(uint32_t word, double d) {
    // Per kind, bit 0: within eps, bit 1: above, bit 2: below.
    static constexpr uint8_t kTrueWhen[16] = {0, 0b100, 0b101, 0b001, 0b110, 0b011, 0b010, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    double eps = g_MathEpsilon;
    unsigned state = d < -eps ? 2u : d > eps ? 1u : 0u;
    return ((kTrueWhen[(word >> 8) & 0xFu] >> state) & 1u) != 0;
}
