// Handlers of the generic push and pop of a whole variable (no index, the
// scope in the instruction word), and of the push, the write access and the
// store of one element of an array variable, of the scopes event code names
// all the time: a local, a variable of self or other, a global, and the
// built-in instance variables that are numbers held on the instance (x,
// speed, image_index ...) of self or other. Preparation picks them by the
// reference word, so the hot path decodes nothing. Each handles only a
// variable that holds a plain value in a cell it finds at once, or a
// built-in number of an instance, and otherwise runs the handler the
// instruction would have had, so every message stays the same.
#include <cstring>

#include "Files/Code/ArrayElementCells.h"
#include "Files/Code/PropertyObject.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/VM_CellKinds.h"
#include "Files/Code/VM_FusedOperands.h"
#include "Files/Code/VM_ObjectStore.h"
#include "Files/Code/VM_ScopeHandlers.h"
#include "Files/Code/VM_StackItems.h"
#include "Files/Code/VM_Variables.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Global.h"

namespace {

// Whether variable `id` of an object is a built-in instance variable,
// which has accessors rather than a cell (on structs those ids are members).
[[gnu::always_inline]] inline bool IsBuiltinOf(const ZZObjectBase* object, int32_t id) {
    return id >= 0 && id < g_BuiltinInstanceVariableCount && object->objectKind == OBJKIND_INSTANCE;
}

// The cell of variable `id` of an object as a read finds it: its own member.
[[gnu::always_inline]] inline RValue* VariableCell(const ZZObjectBase* object, int32_t id) {
    if (object == nullptr || IsBuiltinOf(object, id)) return nullptr;
    return VM_MemberCell(object, id);
}

// A cell a read copies as it stands: set, and neither an array (which may
// take an owner) nor a property (which calls its getter).
[[gnu::always_inline]] inline bool ReadsAsItStands(const RValue* cell) {
    uint32_t kind = RValue_Kind(cell);
    return kind != KIND_UNSET && kind != KIND_ARRAY && !RValue_HoldsProperty(cell);
}

// A value pushed as a copy that owns what it refers to.
[[gnu::always_inline]] inline uint8_t* PushCopy(uint8_t* sp, const RValue* cell) {
    uint8_t* top = sp - sizeof(RValue);
    if (RValue_KindNeedsWork(cell->kind)) VM_StoreCopy(top, cell);
    else std::memcpy(top, cell, sizeof(RValue));
    return top;
}

// An element pushed as the general read copies it: a string gains a
// reference, an array a reference and an owner; a struct is pushed as it
// stands (the general push reads with no container, so no write barrier).
[[gnu::always_inline]] inline uint8_t* PushElementCopy(uint8_t* sp, const RValue* element) {
    uint8_t* top = sp - sizeof(RValue);
    if (RValue_Kind(element) == KIND_OBJECT) {
        std::memcpy(top, element, sizeof(RValue));
        return top;
    }
    if (RValue_Kind(element) == KIND_ARRAY && element->arr != nullptr && g_ArrayCopyOnWrite) {
        RValueArray* record = element->arr;
        record->refCount++;
        if (record->owner == 0) record->owner = CurrentArrayOwner;
        std::memcpy(top, element, sizeof(RValue));
        return top;
    }
    return PushCopy(sp, element);
}

// A built-in instance variable read through its getter; false (nothing
// pushed) when the getter fails or gives nothing.
[[gnu::always_inline]] inline bool PushBuiltin(ZZObjectBase* object, int32_t id, uint8_t* top) {
    if (id >= g_BuiltinVariableCount) return false;
    RValue value;
    RValue_InitUnset(&value);
    if (!g_BuiltinVariables[id].getter(AsInstance(object), NO_INDEX, &value) || RValue_IsUnset(&value)) {
        RValue_Free(&value);
        return false;
    }
    VM_StoreValue(top, value);
    return true;
}

// A value that moves into a cell as it stands: no array or object on
// either side (those pass owners and write barriers), no pointer.
[[gnu::always_inline]] inline bool MovesInto(const RValue* cell, const RValue* value) {
    return VM_IsPlainValue(cell) && VM_IsPlainValue(value) && !RValue_IsPtr(value) && !RValue_IsUnset(value);
}

// The cell of a local of the running function; null when it has no
// locals object or no such local.
[[gnu::always_inline]] inline const RValue* ExistingLocalCell(VMExecFrame* frame, int32_t id) {
    const ZZObjectBase* locals = frame->locals;
    return locals != nullptr && locals->slotCount != 0 ? VM_LocalCell(frame, id, false) : nullptr;
}

// A built-in instance variable of an instance read through its getter, or
// by the general handler where the getter gives nothing.
[[gnu::noinline]] uint8_t* PushBuiltinOrGeneral(VMOp* op, uint8_t* sp, VMExecFrame* frame, ZZObjectBase* object) {
    const uint32_t* extra = op->extra;
    auto id = static_cast<int32_t>(extra[0] & vm::VARREF_ID_MASK);
    return PushBuiltin(object, id, sp - sizeof(RValue)) ? sp - sizeof(RValue) : DoPush(op, sp, frame);
}

// The read of a variable's cell that is no copy of its bytes: `home` is the
// cell found, or for the member of `object` null where the id hashes to,
// and the table is searched. A cell that reads as it stands is copied,
// anything else goes to the general handler.
[[gnu::noinline]] uint8_t* PushCellOrGeneral(VMOp* op, uint8_t* sp, VMExecFrame* frame,
                                             const ZZObjectBase* object, const RValue* home) {
    const uint32_t* extra = op->extra;
    const RValue* cell = home;
    if (cell == nullptr && object != nullptr) {
        cell = VM_MemberCellAwayFromHome(object, static_cast<int32_t>(extra[0] & vm::VARREF_ID_MASK));
    }
    if (cell == nullptr || !ReadsAsItStands(cell)) return DoPush(op, sp, frame);
    return PushCopy(sp, cell);
}

// The push of a cell found where it was first looked for (null: not
// there): a value that reads as its bytes is copied, the rest left to the
// fuller way.
[[gnu::always_inline]] inline uint8_t* PushFoundCell(VMOp* op, uint8_t* sp, VMExecFrame* frame,
                                                     const ZZObjectBase* object, const RValue* cell) {
    if (cell == nullptr || !VM_ReadsAsBytes(cell)) return PushCellOrGeneral(op, sp, frame, object, cell);
    uint8_t* top = sp - sizeof(RValue);
    std::memcpy(top, cell, sizeof(RValue));
    return top;
}

// The push of a local whose cell the instruction's cache does not hold for
// this activation, or whose value is not copied as bytes.
[[gnu::noinline]] uint8_t* PushLocalLookedUp(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    const RValue* cell = ExistingLocalCell(frame, static_cast<int32_t>(op->extra[0] & vm::VARREF_ID_MASK));
    return PushFoundCell(op, sp, frame, nullptr, cell);
}

// A value with nothing to count, in a cell found at once, is copied with
// no frame of the handler's own; the rest is left to the helpers above.
// `MayBeBuiltin` is false when preparation found an id that no built-in
// instance variable has. A local's cell the instruction's cache holds for
// this activation is read before anything else is looked at, and anything
// else about a local is left to a helper, so that this way saves no
// registers.
template <int Scope, bool MayBeBuiltin>
uint8_t* DoPushScope(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    const uint32_t* extra = op->extra;
    auto id = static_cast<int32_t>(extra[0] & vm::VARREF_ID_MASK);
    if constexpr (Scope == vm::SCOPE_LOCAL) {
        const RValue* cell = VM_CachedLocalCell(op, frame, id);
        if (cell != nullptr && VM_ReadsAsBytes(cell)) {
            uint8_t* top = sp - sizeof(RValue);
            std::memcpy(top, cell, sizeof(RValue));
            return top;
        }
        return PushLocalLookedUp(op, sp, frame);
    } else {
        ZZObjectBase* object = VM_ScopeObject(frame, Scope);
        if (object == nullptr) return DoPush(op, sp, frame);
        if (MayBeBuiltin && Scope != vm::SCOPE_GLOBAL && IsBuiltinOf(object, id)) {
            return PushBuiltinOrGeneral(op, sp, frame, object);
        }
        return PushFoundCell(op, sp, frame, object, VM_HomeMemberCell(object, id));
    }
}

// The cell of a variable of a scope that holds an array its elements are
// read or written through; null where the general handler has to look (a
// store goes to the slot array first where the object has one).
template <int Scope>
[[gnu::always_inline]] inline RValue* ArrayVariableCell(VMExecFrame* frame, int32_t id, bool forStore) {
    if constexpr (Scope == vm::SCOPE_LOCAL) {
        (void)forStore;
        return const_cast<RValue*>(ExistingLocalCell(frame, id));
    } else {
        ZZObjectBase* object = VM_ScopeObject(frame, Scope);
        return object != nullptr && (!forStore || object->slots == nullptr) ? VariableCell(object, id) : nullptr;
    }
}

// What a general variable access leaves behind in the variable owner: a
// local's or a global's access clears it, an instance's puts it back.
template <int Scope>
[[gnu::always_inline]] inline void AccessDone() {
    if constexpr (Scope == vm::SCOPE_LOCAL || Scope == vm::SCOPE_GLOBAL) CurrentVariableOwner = nullptr;
}

// The generic push of one element of a local, self's, other's or global
// array, the index an int32 on the stack: an element that reads as it
// stands, or an array or struct element, in an array with an owner is
// copied; anything else (no array, an index outside it, an unset or
// property element, a built-in variable) goes to the general handler.
template <int Scope>
uint8_t* DoPushElementScope(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    const uint32_t* extra = op->extra;
    auto id = static_cast<int32_t>(extra[0] & vm::VARREF_ID_MASK);
    const RValue* cell = ArrayVariableCell<Scope>(frame, id, false);
    if (cell == nullptr || !VM_HasItems(frame, sp, 4)) return DoPush(op, sp, frame);
    const RValue* element = ArrayCell_ElementToRead(cell, VM_Load<int32_t>(sp));
    if (element == nullptr || RValue_IsUnset(element) || RValue_HoldsProperty(element)) {
        return DoPush(op, sp, frame);
    }
    ArrayIndexError.set = false;
    LastElementHolder = nullptr;
    AccessDone<Scope>();
    return PushElementCopy(sp + 4, element);
}

// The write access to one element of a local, self's, other's or global
// array that a further index goes into (a[i][j] = ...), the index an int32
// on the stack: the element, an array already, of an array the running code
// owns is handed out as a pointer. A new row, growth, a copy on write or
// any other case goes to the general handler.
template <int Scope>
uint8_t* DoPushAccessScope(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    const uint32_t* extra = op->extra;
    auto id = static_cast<int32_t>(extra[0] & vm::VARREF_ID_MASK);
    const RValue* cell = ArrayVariableCell<Scope>(frame, id, false);
    if (cell == nullptr || !VM_HasItems(frame, sp, 4)) return DoPush(op, sp, frame);
    RValue* element = ArrayCell_ElementToAccess(cell, VM_Load<int32_t>(sp));
    if (element == nullptr) return DoPush(op, sp, frame);
    ArrayIndexError.set = false;
    LastElementHolder = cell->arr->thing;
    AccessDone<Scope>();
    uint8_t* top = sp + 4 - sizeof(RValue);
    RValue pointer;
    RValue_InitPtr(&pointer, element);
    VM_StoreValue(top, pointer);
    return top;
}

// The store of a plain value into one element of self's, other's or a
// global array (pop.v.v with the index an int32 on the stack); anything
// that needs more than the value moved into the element goes to the general
// handler.
template <int Scope>
uint8_t* DoPopElementScope(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    const uint32_t* extra = op->extra;
    auto id = static_cast<int32_t>(extra[0] & vm::VARREF_ID_MASK);
    if (g_RollbackSessionRunning || !VM_HasItems(frame, sp, 4 + vm::VALUE_SIZE)) return DoPop(op, sp, frame);
    RValue* cell = ArrayVariableCell<Scope>(frame, id, true);
    const RValue value = VM_LoadValue(sp + 4);
    if (cell == nullptr || !ArrayCell_MovesIn(&value)) return DoPop(op, sp, frame);
    RValue* element = ArrayCell_ElementToStore(cell, VM_Load<int32_t>(sp));
    if (element == nullptr) return DoPop(op, sp, frame);
    ArrayIndexError.set = false;
    RValue_Free(element);
    *element = value;
    return sp + 4 + vm::VALUE_SIZE;
}

// The store into a member of `object` that is more than the value's bytes
// over the cell's: `home` is the cell where the id hashes to, or null when
// the table is to be searched. A constructor filling its new struct adds
// the members here, as the general store adds them; a struct or method
// goes in through the write barrier; anything that needs more than the
// value moved into the cell goes to the general handler.
template <int Scope>
[[gnu::noinline]] uint8_t* PopIntoMember(VMOp* op, uint8_t* sp, VMExecFrame* frame,
                                         ZZObjectBase* object, RValue* home) {
    const uint32_t* extra = op->extra;
    auto id = static_cast<int32_t>(extra[0] & vm::VARREF_ID_MASK);
    RValue* cell = home != nullptr ? home : VM_MemberCellAwayFromHome(object, id);
    const RValue value = VM_LoadValue(sp);
    const bool isObject = RValue_Kind(&value) == KIND_OBJECT;
    if constexpr (Scope == vm::SCOPE_SELF || Scope == vm::SCOPE_OTHER) {
        if (cell == nullptr && VM_PlainStruct(object) != nullptr &&
            (isObject || (VM_IsPlainValue(&value) && !RValue_IsPtr(&value)))) {
            cell = VM_NewMemberCell(object, id);
            if (cell == nullptr) return DoPop(op, sp, frame);
            *cell = value;
            if (isObject) GC_WriteBarrierOnMainThread(object, value.obj);
            return sp + vm::VALUE_SIZE;
        }
    }
    if (cell == nullptr || (isObject ? !VM_TakesObject(cell) : (!MovesInto(cell, &value) || RValue_IsUnset(cell)))) {
        return DoPop(op, sp, frame);
    }
    uint32_t flags = cell->flags;
    if (isObject) {
        VM_StoreObject(cell, value, object);
    } else {
        RValue_Free(cell);
        *cell = value;
    }
    // A global keeps the flags its cell had.
    if constexpr (Scope == vm::SCOPE_GLOBAL) cell->flags = flags;
    else (void)flags;
    return sp + vm::VALUE_SIZE;
}

// A plain value, not a pointer, stored into a new member of a plain struct
// (a cell of its default kind, which holds nothing to release), as a
// constructor fills its new struct; the general handler's where none can be
// added here.
[[gnu::noinline]] uint8_t* PopIntoNewMember(VMOp* op, uint8_t* sp, VMExecFrame* frame, ZZObjectBase* object) {
    const uint32_t* extra = op->extra;
    RValue* cell = VM_NewMemberCell(object, static_cast<int32_t>(extra[0] & vm::VARREF_ID_MASK));
    if (cell == nullptr) return DoPop(op, sp, frame);
    *cell = VM_LoadValue(sp);
    return sp + vm::VALUE_SIZE;
}

// A value that moves in as bytes over a member cell holding nothing to
// release, where the id hashes to, is stored with no frame of the
// handler's own (a global's cell keeping its flags), and so is the decision
// that a plain value goes into a member a plain struct lacks.
template <int Scope, bool MayBeBuiltin>
[[gnu::always_inline]] inline uint8_t* PopIntoScopeObject(VMOp* op, uint8_t* sp, VMExecFrame* frame,
                                                          ZZObjectBase* object, int32_t id) {
    if (g_RollbackSessionRunning || object == nullptr || !VM_HasItems(frame, sp, vm::VALUE_SIZE)) {
        return DoPop(op, sp, frame);
    }
    // A write goes to the slot array first where the object has one; a
    // built-in instance variable has no cell.
    if (object->slots != nullptr || (MayBeBuiltin && IsBuiltinOf(object, id))) {
        return DoPop(op, sp, frame);
    }
    RValue* cell = VM_HomeMemberCell(object, id);
    if (cell != nullptr) {
        if (!VM_StoresAsBytes(cell, VM_ValueKindAt(sp))) {
            return PopIntoMember<Scope>(op, sp, frame, object, cell);
        }
        uint32_t flags = cell->flags;
        std::memcpy(cell, sp, sizeof(RValue));
        if constexpr (Scope == vm::SCOPE_GLOBAL) cell->flags = flags;
        else (void)flags;
        return sp + vm::VALUE_SIZE;
    }
    if constexpr (Scope == vm::SCOPE_SELF || Scope == vm::SCOPE_OTHER) {
        if (object->objectKind == OBJKIND_STRUCT && VM_HomeLookupIsWhole(object) &&
            VM_GoesIntoNewMember(VM_ValueKindAt(sp))) {
            return PopIntoNewMember(op, sp, frame, object);
        }
    }
    return PopIntoMember<Scope>(op, sp, frame, object, nullptr);
}

template <int Scope, bool MayBeBuiltin>
uint8_t* DoPopScope(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    auto id = static_cast<int32_t>(op->extra[0] & vm::VARREF_ID_MASK);
    return PopIntoScopeObject<Scope, MayBeBuiltin>(op, sp, frame, VM_ScopeObject(frame, Scope), id);
}

// The built-in instance variables that are numbers on the instance.
// Self's are named by self's scope or the built-in scope (whose instance
// variables are self's: their ids are below every global's), other's by
// other's scope.
static_assert(BUILTIN_VARIABLE_MAX <= vm::VARIABLE_ID_BASE, "built-in ids are never global variable ids");

// The object whose built-in variable a scope names: self's or other's.
template <int Scope>
[[gnu::always_inline]] inline ZZObjectBase* BuiltinOwner(const VMExecFrame* frame) {
    return ObjectOf(Scope == vm::SCOPE_OTHER ? frame->other : frame->self);
}

// The handlers the instruction would have had without a built-in number.
template <int Scope>
uint8_t* PushAnyVariable(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    if constexpr (Scope == vm::SCOPE_BUILTIN) return DoPush(op, sp, frame);
    else return DoPushScope<Scope, true>(op, sp, frame);
}
template <int Scope>
uint8_t* PopAnyVariable(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    if constexpr (Scope == vm::SCOPE_BUILTIN) return DoPop(op, sp, frame);
    else return DoPopScope<Scope, true>(op, sp, frame);
}

// The member of self or other where that is no instance (a struct's, in a
// constructor or a with over a struct), read or written here as the scope's
// own handler does, no id of a struct being a built-in; the built-in scope
// leaves it to the general handler.
template <int Scope>
[[gnu::always_inline]] inline uint8_t* PushNonInstanceMember(VMOp* op, uint8_t* sp, VMExecFrame* frame,
                                                             ZZObjectBase* object, int32_t id) {
    if constexpr (Scope == vm::SCOPE_BUILTIN) return DoPush(op, sp, frame);
    else if (object == nullptr) return DoPush(op, sp, frame);
    else return PushFoundCell(op, sp, frame, object, VM_HomeMemberCell(object, id));
}
template <int Scope>
[[gnu::always_inline]] inline uint8_t* PopNonInstanceMember(VMOp* op, uint8_t* sp, VMExecFrame* frame,
                                                            ZZObjectBase* object, int32_t id) {
    if constexpr (Scope == vm::SCOPE_BUILTIN) return DoPop(op, sp, frame);
    else return PopIntoScopeObject<Scope, false>(op, sp, frame, object, id);
}

// Whether self or other is an instance is decided first: a struct (code in
// a constructor, or a with over a struct) goes on to its member at once.
template <int Scope>
uint8_t* DoPushBuiltinNumber(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    const uint32_t* extra = op->extra;
    auto id = static_cast<int32_t>(extra[0] & vm::VARREF_ID_MASK);
    ZZObjectBase* object = BuiltinOwner<Scope>(frame);
    if (!IsInstanceObject(object)) return PushNonInstanceMember<Scope>(op, sp, frame, object, id);
    const BuiltinVariableEntry* entry = VM_NumberBuiltin(id);
    if (entry == nullptr || entry->numberField == nullptr) return PushAnyVariable<Scope>(op, sp, frame);
    uint8_t* top = sp - sizeof(RValue);
    VM_StoreReal(top, AsCInstance(object)->*(entry->numberField));
    return top;
}

// A number stored as the setter stores it (as a float, with the setter's
// side effects); any other value, and every write of a rollback session
// (which may refuse it), takes the general way.
template <int Scope>
uint8_t* DoPopBuiltinNumber(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    const uint32_t* extra = op->extra;
    auto id = static_cast<int32_t>(extra[0] & vm::VARREF_ID_MASK);
    ZZObjectBase* object = BuiltinOwner<Scope>(frame);
    if (!IsInstanceObject(object)) return PopNonInstanceMember<Scope>(op, sp, frame, object, id);
    const BuiltinVariableEntry* entry = VM_NumberBuiltin(id);
    if (g_RollbackSessionRunning || entry == nullptr || entry->setNumber == nullptr ||
        !VM_HasItems(frame, sp, vm::VALUE_SIZE)) {
        return PopAnyVariable<Scope>(op, sp, frame);
    }
    const RValue value = VM_LoadValue(sp);
    if (!RValue_IsNumber(&value)) return PopAnyVariable<Scope>(op, sp, frame);
    entry->setNumber(AsCInstance(object), static_cast<float>(value.real));
    return sp + vm::VALUE_SIZE;
}

// The built-in number handler of a whole-variable push or pop (variable
// into variable), or null when `id` is no such variable of the scope.
VMHandler BuiltinNumberHandler(bool push, int32_t scope, int32_t id) {
    const BuiltinVariableEntry* entry = VM_NumberBuiltin(id);
    if (entry == nullptr || (push ? entry->numberField == nullptr : entry->setNumber == nullptr)) return nullptr;
    switch (scope) {
    case vm::SCOPE_SELF: return push ? DoPushBuiltinNumber<vm::SCOPE_SELF> : DoPopBuiltinNumber<vm::SCOPE_SELF>;
    case vm::SCOPE_OTHER: return push ? DoPushBuiltinNumber<vm::SCOPE_OTHER> : DoPopBuiltinNumber<vm::SCOPE_OTHER>;
    case vm::SCOPE_BUILTIN:
        return push ? DoPushBuiltinNumber<vm::SCOPE_BUILTIN> : DoPopBuiltinNumber<vm::SCOPE_BUILTIN>;
    default: return nullptr;
    }
}

// The push or pop of a whole variable of the scope in the word.
template <bool MayBeBuiltin>
VMHandler WholeVariableHandler(bool push, uint32_t word) {
    switch (vm::Low16Of(word)) {
    case vm::SCOPE_LOCAL: return push ? DoPushScope<vm::SCOPE_LOCAL, false> : nullptr;
    case vm::SCOPE_SELF:
        return push ? DoPushScope<vm::SCOPE_SELF, MayBeBuiltin> : DoPopScope<vm::SCOPE_SELF, MayBeBuiltin>;
    case vm::SCOPE_OTHER:
        return push ? DoPushScope<vm::SCOPE_OTHER, MayBeBuiltin> : DoPopScope<vm::SCOPE_OTHER, MayBeBuiltin>;
    case vm::SCOPE_GLOBAL:
        return push ? DoPushScope<vm::SCOPE_GLOBAL, false> : DoPopScope<vm::SCOPE_GLOBAL, MayBeBuiltin>;
    default: return nullptr;
    }
}

} // namespace

VMHandler VM_ScopeHandler(uint32_t word, uint32_t ref) {
    uint32_t form = ref & (vm::VARREF_ACCESS | vm::VARREF_SCOPE_IN_WORD | vm::VARREF_SCOPE_PLUS | vm::VARREF_NO_INDEX);
    bool push = vm::OpcodeOf(word) == vm::OP_PUSH;
    if (push && form == vm::VARREF_SCOPE_IN_WORD) {
        switch (vm::Low16Of(word)) {
        case vm::SCOPE_LOCAL: return DoPushElementScope<vm::SCOPE_LOCAL>;
        case vm::SCOPE_SELF: return DoPushElementScope<vm::SCOPE_SELF>;
        case vm::SCOPE_OTHER: return DoPushElementScope<vm::SCOPE_OTHER>;
        case vm::SCOPE_GLOBAL: return DoPushElementScope<vm::SCOPE_GLOBAL>;
        default: return nullptr;
        }
    }
    // The write access with the index on the stack, growing (no index flag)
    // or not: the handler only takes the case where both agree.
    if (push && (form == (vm::VARREF_SCOPE_IN_WORD | vm::VARREF_ACCESS) ||
                 form == (vm::VARREF_SCOPE_IN_WORD | vm::VARREF_ACCESS | vm::VARREF_NO_INDEX))) {
        switch (vm::Low16Of(word)) {
        case vm::SCOPE_LOCAL: return DoPushAccessScope<vm::SCOPE_LOCAL>;
        case vm::SCOPE_SELF: return DoPushAccessScope<vm::SCOPE_SELF>;
        case vm::SCOPE_OTHER: return DoPushAccessScope<vm::SCOPE_OTHER>;
        case vm::SCOPE_GLOBAL: return DoPushAccessScope<vm::SCOPE_GLOBAL>;
        default: return nullptr;
        }
    }
    if (!push && form == vm::VARREF_SCOPE_IN_WORD && vm::Type1Of(word) == vm::TYPE_VARIABLE &&
        vm::Type2Of(word) == vm::TYPE_VARIABLE) {
        switch (vm::Low16Of(word)) {
        case vm::SCOPE_SELF: return DoPopElementScope<vm::SCOPE_SELF>;
        case vm::SCOPE_OTHER: return DoPopElementScope<vm::SCOPE_OTHER>;
        case vm::SCOPE_GLOBAL: return DoPopElementScope<vm::SCOPE_GLOBAL>;
        default: return nullptr;
        }
    }
    if (form != (vm::VARREF_SCOPE_IN_WORD | vm::VARREF_NO_INDEX)) return nullptr;
    if (!push && (vm::Type1Of(word) != vm::TYPE_VARIABLE || vm::Type2Of(word) != vm::TYPE_VARIABLE)) return nullptr;
    if (VMHandler builtin = BuiltinNumberHandler(push, vm::Low16Of(word), static_cast<int32_t>(ref & vm::VARREF_ID_MASK))) {
        return builtin;
    }
    bool mayBeBuiltin = Variable_MayBeBuiltinId(static_cast<int32_t>(ref & vm::VARREF_ID_MASK));
    return mayBeBuiltin ? WholeVariableHandler<true>(push, word) : WholeVariableHandler<false>(push, word);
}
