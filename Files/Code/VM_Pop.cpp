// "pop": stores the value beneath a variable reference into the variable,
// by scope; its exchange form; its delete form; and the fast store into a
// local variable.
#include <cstdio>
#include <cstring>

#include "Files/Code/ArrayElementCells.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/DoubleTrunc.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/JSError.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/PropertyObject.h"
#include "Files/Code/VM_ObjectStore.h"
#include "Files/Code/VM_StackItems.h"
#include "Files/Code/VM_Variables.h"
#include "Files/Instance/GCArrayThing.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Global.h"
#include "Files/Variable/Variable_Target.h"

namespace {


int32_t KeyIndex(const RValue* key) {
    switch (RValue_Kind(key)) {
    case KIND_INT32: return key->v32;
    case KIND_INT64: return static_cast<int32_t>(key->v64);
    default: return Double_TruncToInt32(key->real);
    }
}

[[gnu::always_inline]] inline bool IsMovable(uint32_t kind) {
    return kind == KIND_NUMBER || kind == KIND_BOOL || kind == KIND_INT32 || kind == KIND_INT64 ||
           kind == KIND_UNDEFINED || kind == KIND_STRING || kind == KIND_REF || kind == KIND_UNSET;
}

// Stores into a member cell; the value is consumed (moved or released).
void StoreInto(RValue* member, RValue* value, ZZObjectBase* container, int32_t index) {
    uint32_t memberKind = RValue_Kind(member);
    bool plainMember = memberKind != KIND_OBJECT && memberKind != KIND_ARRAY;
    if (index == NO_INDEX && plainMember && IsMovable(RValue_Kind(value))) {
        RValue_Free(member);
        std::memcpy(member, value, sizeof *value);
        RValue_InitUndefined(value);
        return;
    }
    GCTempRoot root(container);
    Array_SetElement(member, value, AsInstance(container), index);
    RValue_Free(value);
}

void StoreLocal(VMExecFrame* frame, int32_t id, int32_t index, RValue* value) {
    ZZObjectBase* locals = frame->locals;
    RValue* member = locals != nullptr && locals->slotCount != 0 ? VM_LocalCell(frame, id, true) : nullptr;
    if (member == nullptr) {
        RValue_Free(value);
        return;
    }
    StoreInto(member, value, locals, index);
}

bool StoreBuiltinGlobal(VMExecFrame* frame, int32_t id, int32_t index, RValue* value) {
    if (id >= g_BuiltinVariableCount) return false;
    const BuiltinVariableEntry& entry = g_BuiltinVariables[id];
    if (!entry.canSet) {
        RuntimeError_Report("unable to set built in variable %s\n", entry.name);
        return false;
    }
    return entry.setter(frame->self, index, value);
}

bool IsNumberLikeContainer(uint32_t kind) {
    return kind == KIND_NUMBER || kind == KIND_INT32 || kind == KIND_INT64 || kind == KIND_BOOL || kind == KIND_REF;
}

void ReportUnresolved(VMExecFrame* frame, const char* format, int32_t scope, int32_t id, int32_t index) {
    char message[1024];
    std::snprintf(message, sizeof message, format, Variable_GetTargetName(frame->self, frame->other, scope),
                  Variable_GetName(scope, id), id, index);
    JS_ReportError(message);
}

bool StoreIntoContainer(VMExecFrame* frame, RValue* container, int32_t scope, int32_t id, int32_t index,
                        RValue* value) {
    uint32_t kind = RValue_Kind(container);
    if (IsNumberLikeContainer(kind)) return Variable_SetValue(RValue_ToInt32(container), id, index, value);
    if (kind == KIND_PTR || kind == KIND_OBJECT) {
        if (container->ptr == nullptr) return true;
        return Variable_Write(static_cast<ZZObjectBase*>(container->ptr), id, index, value);
    }
    if (!IgnoreBadReferences) ReportUnresolved(frame, "Variable %s.%s(%d, %d) cannot be resolved.", scope, id, index);
    return true;
}

bool StoreMember(VMExecFrame* frame, RValue* container, RValue* key, int32_t scope, int32_t id, int32_t index,
                 RValue* value) {
    uint32_t kind = RValue_Kind(container);
    if (kind == KIND_OBJECT && container->obj != nullptr) {
        ZZObjectBase* object = container->obj;
        char name[1024];
        if (VM_KeyText(key, name, sizeof name) != 0) {
            JS_ReportError("could not convert array-style access key to a string");
            return true;
        }
        int32_t slot = Variable_FindSlotId(name);
        RValue* member = slot >= 0 ? ZZObjectBase::FindOwnSlot(object, slot) : nullptr;
        if (member != nullptr && RValue_IsObject(member) && member->obj != nullptr &&
            member->obj->objectKind == OBJKIND_ACCESSOR) {
            JS_Accessor_CallSetter(object, value, member);
        } else {
            JS_Object_Put(object, value, name, false);
        }
        return true;
    }
    if (kind == KIND_ARRAY) {
        RValue_Release(container);
        int32_t given = KeyIndex(key);
        Array_SetElement(container, value, nullptr, Array_ElementIndex(given));
        ArrayIndexError_NameGiven(given);
        return true;
    }
    if (!IgnoreBadReferences) ReportUnresolved(frame, "Variable %s[%s](%d, %d) cannot be resolved.", scope, id, index);
    return true;
}

bool StoreArgument(VMExecFrame* frame, int32_t id, int32_t index, RValue* value) {
    bool whole = false;
    int32_t number = VM_ArgumentNumber(id, index, &whole);
    if (number < 0 || number >= frame->argCount) return false;
    Array_SetElement(&frame->args[number], value, nullptr, whole ? NO_INDEX : index);
    return true;
}

bool StoreCaptured(VMExecFrame* frame, int32_t id, RValue* value) {
    int32_t slot = id & 0xFF;
    int32_t depth = (id >> 8) & 0xFF;
    RValue* member;
    if (depth == 0) {
        if (slot >= frame->argCount) return false;
        member = &frame->args[slot];
    } else {
        member = VM_CapturedSlot(frame, id);
        if (member == nullptr) {
            VM_Error(frame, "Unable to find any instance for argument scope '%d / %d'", slot, depth);
            return true;
        }
    }
    RValue_Assign(member, value);
    return true;
}

bool StoreStatic(VMExecFrame* frame, int32_t id, int32_t index, RValue* value) {
    ZZObjectBase* statics = VM_RunningStatics(frame);
    if (statics == nullptr) return true;
    RValue* member = ZZObjectBase::FindOwnSlot(statics, id);
    if (member != nullptr) {
        GCTempRoot root(statics);
        Array_SetElement(member, value, AsInstance(statics), index);
        return true;
    }
    return Variable_Write(statics, id, index, value);
}

// Stores by scope; false when the store failed. The value is released by the caller.
bool Store(VMExecFrame* frame, int32_t scope, int32_t id, int32_t index, RValue* value, RValue* container,
           RValue* key) {
    switch (scope) {
    case vm::SCOPE_SELF: return Variable_Write(ObjectOf(frame->self), id, index, value);
    case vm::SCOPE_OTHER: return Variable_Write(ObjectOf(frame->other), id, index, value);
    case vm::SCOPE_GLOBAL: Variable_Global_Set(id, index, value); return true;
    case vm::SCOPE_BUILTIN:
        if (Variable_Global_IsDefined(id)) {
            Variable_Global_Set(id, index, value);
            return true;
        }
        if (id >= g_BuiltinInstanceVariableCount && id <= BUILTIN_VARIABLE_ID_LIMIT) {
            return StoreBuiltinGlobal(frame, id, index, value);
        }
        return Variable_Write(ObjectOf(frame->self), id, index, value);
    case vm::SCOPE_LOCAL: {
        ZZObjectBase* locals = frame->locals;
        if (locals == nullptr || locals->slotCount == 0) return true;
        GCTempRoot root(locals);
        RValue* member = locals->FindOrAddOwnSlot(id);
        if (member != nullptr) Array_SetElement(member, value, AsInstance(locals), index);
        return true;
    }
    case vm::SCOPE_LOCAL_OR_SELF:
        if (Variable_Global_IsDefined(id)) {
            Variable_Global_Set(id, index, value);
            return true;
        }
        return Variable_Write(ObjectOf(frame->self), id, index, value);
    case vm::SCOPE_STACKTOP: return StoreIntoContainer(frame, container, scope, id, index, value);
    case vm::SCOPE_MEMBER: return StoreMember(frame, container, key, scope, id, index, value);
    case vm::SCOPE_CAPTURED: return StoreCaptured(frame, id, value);
    case vm::SCOPE_ARGUMENT: return StoreArgument(frame, id, index, value);
    case vm::SCOPE_STATIC: return StoreStatic(frame, id, index, value);
    default:
        if (scope >= 0) return Variable_SetValue(scope, id, index, value);
        VM_Error(frame, "Pop :: Execution Error - Variable references invalid object (%d).%s", scope,
                 Variable_GetName(scope, id));
        return true;
    }
}

// Reports the index error the last store left, if any, and clears it; false
// when there was none.
bool ReportIndexError(VMExecFrame* frame, int32_t scope, int32_t id, int32_t index) {
    if (!ArrayIndexError.set) return false;
    ArrayIndexErrorRecord failed = ArrayIndexError;
    ArrayIndexError.set = false;
    VM_Error(frame, "Pop :: Execution Error - Variable Index [%d] out of range [%d] - %d.%s(%d,%d)", failed.index,
             failed.length, scope, Variable_GetName(scope, id), id, index);
    return true;
}

void ReportFailedStore(VMExecFrame* frame, int32_t scope, int32_t id, int32_t index) {
    if (ReportIndexError(frame, scope, id, index)) return;
    const char* name = Variable_GetName(scope, id);
    if (g_RollbackReadOnlyDepth > 0) {
        VM_Error(frame, "Pop :: Execution Error - Variable set failed %s. %s", name, g_RollbackReadOnlyReason);
    } else {
        VM_Error(frame, "Pop :: Execution Error - Variable set failed %s - read only variable?", name);
    }
}

uint8_t* Exchange(uint32_t word, uint8_t* sp, VMExecFrame* frame) {
    uint32_t type2 = vm::Type2Of(word);
    int32_t size = vm::OperandItemSize(type2);
    int32_t distance = vm::PopSwapDistanceOf(word);
    int32_t move = vm::PopSwapMoveOf(word);
    if (size > 0 && distance == size) {
        if (!VM_HasItems(frame, sp, 2 * size)) {
            VM_StackUnderflow(frame, "DoPop");
            return sp;
        }
        uint8_t saved[16];
        std::memcpy(saved, sp, size);
        std::memcpy(sp, sp + size, size);
        std::memcpy(sp + size, saved, size);
    }
    if (move > 0 && !VM_HasItems(frame, sp, move)) {
        VM_StackUnderflow(frame, "DoPop");
        return sp;
    }
    if (move < 0) std::memset(sp + move, 0, -move);
    return sp + move;
}

// The delete form: what the delete answers replaces the references.
uint8_t* Delete(VMExecFrame* frame, uint8_t* at, int32_t scope, int32_t id, RValue* container, RValue* key) {
    RValue answer;
    RValue_InitBool(&answer, false);
    uint32_t containerKind = RValue_Kind(container);
    if ((scope == vm::SCOPE_STACKTOP || scope == vm::SCOPE_MEMBER) && containerKind == KIND_UNSET) {
        JS_ThrowReferenceError("Cannot find variable to delete");
    } else if (scope == vm::SCOPE_MEMBER && containerKind == KIND_OBJECT && container->obj != nullptr) {
        char name[1024];
        if (VM_KeyText(key, name, sizeof name) == 0) {
            ZZObjectBase* object = container->obj;
            if (object->deleteProperty != nullptr) object->deleteProperty(object, &answer, name, false);
            else JS_Object_Delete(object, &answer, name, false);
        }
    } else if (scope == vm::SCOPE_LOCAL && frame->locals != nullptr) {
        RValue* member = ZZObjectBase::FindOwnSlot(frame->locals, id);
        RValue_InitBool(&answer, member != nullptr && RValue_IsUndefined(member));
    }
    uint8_t* top = at - sizeof(RValue);
    std::memcpy(top, &answer, sizeof answer);
    return top;
}

} // namespace

uint8_t* DoPop(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    uint32_t word = op->word;
    const uint32_t* extra = op->extra;
    uint32_t type1 = vm::Type1Of(word), type2 = vm::Type2Of(word);
    if (type1 == vm::TYPE_INT16) return Exchange(word, sp, frame);
    const int32_t valueSize = vm::PopValueSize(word);
    if (valueSize == vm::POP_MALFORMED) {
        VM_Error(frame, "Pop :: Execution Error - Instruction malformed");
        return sp;
    }
    if (valueSize == vm::POP_BAD_TYPE) {
        VM_Error(frame, "Pop :: Execution Engine");
        return sp;
    }
    bool variableFirst = type1 == vm::TYPE_VARIABLE;
    bool deleteForm = variableFirst && type2 == vm::TYPE_DELETE;
    VMVariableRef ref = VM_DecodeVariableRef(extra[0]);
    int32_t referenceBytes = (ref.noIndex ? 0 : 4) + (ref.scopeInWord ? 0 : 4);
    if (!VM_HasItems(frame, sp, referenceBytes + valueSize)) {
        VM_StackUnderflow(frame, "DoPop");
        return sp;
    }
    uint8_t* valueAt = variableFirst ? nullptr : sp;
    uint8_t* p = variableFirst ? sp : sp + valueSize;
    int32_t index = NO_INDEX;
    if (!ref.noIndex) {
        index = VM_Load<int32_t>(p);
        p += 4;
    }
    int32_t scope;
    if (ref.scopeInWord) {
        scope = vm::Low16Of(word);
    } else {
        scope = VM_Load<int32_t>(p);
        p += 4;
    }
    if (ref.plus) scope += vm::FIRST_INSTANCE_ID;
    RValue container, key;
    RValue_InitUndefined(&container);
    RValue_InitUndefined(&key);
    int32_t containerBytes = scope == vm::SCOPE_STACKTOP ? 16 : scope == vm::SCOPE_MEMBER ? 32 : 0;
    if (containerBytes > 0 && !ref.scopeInWord && VM_ScopeComputed(frame)) {
        VM_Error(frame, "DoPop :: Execution Error - a computed scope (%d) cannot name a container", scope);
        return sp;
    }
    if (containerBytes > 0) {
        if (!VM_HasItems(frame, p, containerBytes + (variableFirst ? valueSize : 0))) {
            VM_StackUnderflow(frame, "DoPop");
            return sp;
        }
        std::memcpy(&container, p, sizeof container);
        if (scope == vm::SCOPE_MEMBER) std::memcpy(&key, p + 16, sizeof key);
        p += containerBytes;
    }
    if (variableFirst) valueAt = p;
    uint8_t* end = variableFirst ? p + valueSize : p;

    if (deleteForm) {
        uint8_t* top = Delete(frame, end, scope, ref.id, &container, &key);
        RValue_Free(&container);
        RValue_Free(&key);
        return top;
    }

    RValue value;
    switch (type2) {
    case vm::TYPE_DOUBLE: RValue_InitReal(&value, VM_Load<double>(valueAt)); break;
    case vm::TYPE_INT32: RValue_InitReal(&value, VM_Load<int32_t>(valueAt)); break;
    case vm::TYPE_INT64:
        if (variableFirst) RValue_InitInt64(&value, VM_Load<int64_t>(valueAt));
        else RValue_InitReal(&value, static_cast<double>(VM_Load<int64_t>(valueAt)));
        break;
    case vm::TYPE_BOOL: RValue_InitBool(&value, VM_Load<int32_t>(valueAt) != 0); break;
    case vm::TYPE_VARIABLE:
        std::memcpy(&value, valueAt, sizeof value);
        if (!variableFirst && ref.access) value.flags &= ~2u;
        break;
    case vm::TYPE_STRING:
        value.str = VM_Load<SharedString*>(valueAt);
        value.flags = 0;
        value.kind = KIND_STRING;
        break;
    default: RValue_InitUnset(&value); break;
    }
    ArrayIndexError.set = false;
    bool stored = Store(frame, scope, ref.id, ref.noIndex ? NO_INDEX : Array_ElementIndex(index), &value,
                        &container, &key);
    if (!ref.noIndex) ArrayIndexError_NameGiven(index);
    RValue_Free(&container);
    RValue_Free(&key);
    // An element the array cannot take (a negative index, or one past the
    // longest array) leaves the index error whatever the scope answered.
    if (!stored || ArrayIndexError.set) ReportFailedStore(frame, scope, ref.id, index);
    RValue_Free(&value);
    return end;
}

namespace {

// Every store into a local but a plain value over a plain one.
[[gnu::noinline]] uint8_t* PopLocalGeneral(uint8_t* sp, uint32_t ref, VMExecFrame* frame) {
    uint8_t* p = sp;
    int32_t needed = 16 + ((ref & vm::VARREF_NO_INDEX) ? 0 : 4) + ((ref & vm::VARREF_SCOPE_IN_WORD) ? 0 : 4);
    if (!VM_HasItems(frame, sp, needed)) {
        VM_StackUnderflow(frame, "DoPop");
        return sp;
    }
    int32_t index = NO_INDEX;
    int32_t access = NO_INDEX;
    if ((ref & vm::VARREF_NO_INDEX) == 0) {
        index = VM_Load<int32_t>(p);
        access = Array_ElementIndex(index);
        p += 4;
    }
    if ((ref & vm::VARREF_SCOPE_IN_WORD) == 0) p += 4;
    RValue value = VM_LoadValue(p);
    int32_t id = static_cast<int32_t>(ref & vm::VARREF_ID_MASK);
    ArrayIndexError.set = false;
    StoreLocal(frame, id, access, &value);
    if ((ref & vm::VARREF_NO_INDEX) == 0) ArrayIndexError_NameGiven(index);
    ReportIndexError(frame, vm::SCOPE_LOCAL, id, index);
    return p + 16;
}

// A whole local stored over a value that owns something (a string, an
// array, a pointer): what the general store does there, without its
// lookups. The old value is let go of, the new one moved in, and a struct
// goes through the write barrier as the general copy sends it (the VM runs
// on the main thread only, so the barrier's thread check has nothing to say).
[[gnu::noinline, gnu::returns_nonnull]] uint8_t* PopLocalOver(uint8_t* sp, RValue* member, VMExecFrame* frame) {
    const RValue value = VM_LoadValue(sp);
    RValue_Free(member);
    *member = value;
    if (RValue_Kind(&value) == KIND_OBJECT) GC_WriteBarrierOnMainThread(frame->locals, value.obj);
    return sp + 16;
}

// The end of a struct's store into a local whose barrier test found work.
[[gnu::noinline, gnu::returns_nonnull]] uint8_t* PopLocalRecorded(uint8_t* sp, ZZObjectBase* object, VMExecFrame* frame) {
    GC_RecordStore(frame->locals, object);
    return sp + 16;
}

// The store of the value on the stack into a local's cell when it needs no
// general store: a value that moves as it stands over one that owns
// nothing, in place; a struct over a cell with nothing to let go of, in
// place, the write barrier called only when its test finds something to
// record; over a cell that owns something, through the store that lets go
// of the old value. Null for the general store (a value of another kind, a
// property's setter).
[[gnu::always_inline]] inline uint8_t* StoreIntoLocalCell(uint8_t* sp, RValue* member, VMExecFrame* frame) {
    const RValue value = VM_LoadValue(sp);
    uint32_t kind = RValue_Kind(&value);
    if (IsMovable(kind)) {
        if (!RValue_KindMayOwn(member->kind)) {
            *member = value;
            return sp + 16;
        }
        return RValue_HoldsProperty(member) ? nullptr : PopLocalOver(sp, member, frame);
    }
    if (kind != KIND_OBJECT) return nullptr;
    if (!VM_OverwritesFreely(member->kind)) return PopLocalOver(sp, member, frame);
    if (RValue_HoldsProperty(member)) return nullptr;
    *member = value;
    if (value.obj != nullptr && GC_StoreNeedsRecord(frame->locals, value.obj)) return PopLocalRecorded(sp, value.obj, frame);
    return sp + 16;
}

// A whole local, the scope in the word, that the instruction's cache does
// not hold: found where its id hashes to, it is cached and stored into.
[[gnu::noinline]] uint8_t* PopLocalFound(uint8_t* sp, uint32_t ref, VMExecFrame* frame) {
    VMInstructionCache* cache = &VM_RunningOp(frame)->cache;
    auto id = static_cast<int32_t>(ref & vm::VARREF_ID_MASK);
    if (RValue* member = VM_LocalHomeCell(frame, id)) {
        *cache = VMInstructionCache{frame->localsSerial, member, id};
        if (uint8_t* end = StoreIntoLocalCell(sp, member, frame)) return end;
    }
    return PopLocalGeneral(sp, ref, frame);
}

} // namespace

// The common store, a value that moves as it stands over one that owns
// nothing in the cell the instruction's cache holds, calls nothing, so
// that it saves no registers either; only a miss looks at the locals
// object.
uint8_t* DoPopLocal(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    const uint32_t* extra = op->extra;
    uint32_t ref = extra[0];
    if ((ref & (vm::VARREF_NO_INDEX | vm::VARREF_SCOPE_IN_WORD)) == (vm::VARREF_NO_INDEX | vm::VARREF_SCOPE_IN_WORD) &&
        VM_HasItems(frame, sp, 16)) {
        if (RValue* cell = VM_CachedLocalCell(op, frame, static_cast<int32_t>(ref & vm::VARREF_ID_MASK))) {
            if (uint8_t* end = StoreIntoLocalCell(sp, cell, frame)) return end;
            return PopLocalGeneral(sp, ref, frame);
        }
        if (frame->locals != nullptr && frame->locals->slotCount != 0) return PopLocalFound(sp, ref, frame);
    }
    return PopLocalGeneral(sp, ref, frame);
}

uint8_t* DoPopLocalElement(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    const uint32_t* extra = op->extra;
    if (VM_HasItems(frame, sp, 4 + 16) && frame->locals != nullptr && frame->locals->slotCount != 0) {
        const RValue value = VM_LoadValue(sp + 4);
        RValue* member = VM_LocalCell(frame, static_cast<int32_t>(extra[0] & vm::VARREF_ID_MASK), true);
        // A struct or method moves in as its bytes too (the collector's, it
        // has no count to take), the write barrier told of the array as the
        // general store's copy tells it.
        const bool object = RValue_Kind(&value) == KIND_OBJECT;
        RValue* element = member != nullptr && (object || ArrayCell_MovesIn(&value))
                              ? ArrayCell_ElementToStore(member, VM_Load<int32_t>(sp))
                              : nullptr;
        if (element != nullptr) {
            ArrayIndexError.set = false;
            RValue_Free(element);
            *element = value;
            if (object) GC_WriteBarrierOnMainThread(member->arr->thing, value.obj);
            return sp + 4 + 16;
        }
    }
    return DoPopLocal(op, sp, frame);
}
