// variable_clone: a deep copy down to a depth. Parts met twice stay shared
// in the copy and cycles close on the copy; methods bound to something that
// was copied end up bound to its copy.
#include "Files/Function/Function_Variable.h"

#include <unordered_map>
#include <unordered_set>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/CScriptRef.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Instance/ObjectMemberMap.h"
#include "Files/Variable/Variable_BuiltIn.h"

namespace {

// Copies a value in two walks. CloneValue goes down first, handing containers to CloneArray and
// CloneStruct, which send their parts back through CloneItem, while CloneState records which
// source became which clone. FixupScriptrefs then walks the finished copy and rebinds methods from
// that record; this has to wait, because the object a method is bound to may be cloned later than
// the method. Both walks count the same depth down by one per level, starting at 128 when the
// script gives none.
constexpr int32_t CLONE_DEFAULT_DEPTH = 128;
// Deeper than this the copy shares what it reaches (as at depth 0), so that
// a huge depth on a deeply nested value cannot run the walk out of stack.
constexpr int32_t CLONE_DEPTH_LIMIT = 1024;

struct CloneState {
    CInstance* self;
    // Source array record or object -> its clone, for the length of one call.
    std::unordered_map<const void*, RValue> clones;
    // Source object -> its clone, for rebinding methods afterwards.
    std::unordered_map<ZZObjectBase*, ZZObjectBase*> objects;
    // Used by the second walk alone: containers of the copy already entered, so that cycles end.
    std::unordered_set<const void*> visited;
};

// True promises a non-null `boundSelf.obj`, which CopyMethod and Rebind then use without a test of
// their own.
bool IsBoundMethod(const RValue* v) {
    if (!RValue_IsObject(v) || !IsMethodObject(v->obj)) return false;
    const RValue& bound = AsMethod(v->obj)->boundSelf;
    return RValue_IsObject(&bound) && bound.obj != nullptr;
}

// A new method object with every field of the source, bound self included.
void CopyMethod(RValue* out, CScriptRef* source) {
    // A separate object is needed because Rebind changes `boundSelf` in place. With a shared one,
    // the source's method would be rebound too.
    RValue_NewMethodObject(out);
    out->flags = 0;
    CScriptRef* copy = AsMethod(out->obj);
    copy->script = source->script;
    copy->routine = source->routine;
    copy->routineArgCount = source->routineArgCount;
    copy->pointerRoutine = source->pointerRoutine;
    copy->constructPrototype = source->constructPrototype;
    copy->hasInstance = source->hasInstance;
    copy->construct = source->construct;
    copy->className = source->className;
    copy->prototype = source->prototype;
    copy->flags = source->flags;
    RValue_CopyInto(&copy->captured, &source->captured);
    RValue_CopyInto(&copy->boundSelf, &source->boundSelf);
    // The collector is told of the objects the new method now refers to, after they are stored.
    // The bound self needs no null test, since CloneItem calls this for bound methods only.
    if (copy->constructPrototype != nullptr) GC_WriteBarrier(copy, copy->constructPrototype);
    if (RValue_IsObject(&copy->boundSelf)) GC_WriteBarrier(copy, copy->boundSelf.obj);
    if (RValue_IsObject(&copy->captured) && copy->captured.obj != nullptr) GC_WriteBarrier(copy, copy->captured.obj);
}

void CloneValue(RValue* out, const RValue* value, int32_t depth, CloneState& state);

// A method element or member is kept as it is, or copied when bound.
void CloneItem(RValue* out, const RValue* item, int32_t depth, CloneState& state) {
    if (RValue_IsObject(item) && IsMethodObject(item->obj)) {
        // Depth plays no part here: a bound method is copied even when the level below would be
        // shared. An unbound one has nothing to rebind, so the source's object serves both.
        if (IsBoundMethod(item)) CopyMethod(out, AsMethod(item->obj));
        else RValue_CopyInto(out, item);
        return;
    }
    CloneValue(out, item, depth, state);
}

void CloneArray(RValue* out, RValueArray* source, int32_t depth, CloneState& state) {
    RValueArray* record = Array_Create();
    record->owner = CurrentArrayOwner;
    RValue_InitArray(out, record);
    RValue shared;
    RValue_CopyInto(&shared, out);
    // Entered before the elements are cloned, so an array that contains itself finds its own clone
    // instead of recursing without end. The map's reference is released by F_VariableClone.
    state.clones.emplace(source, shared);
    // Goes from the last index down, so the first write already reaches the full length: for three
    // elements the order is 2, 1, 0.
    for (int32_t i = source->Length() - 1; i >= 0; --i) {
        RValue item;
        RValue_InitUndefined(&item);
        CloneItem(&item, source->ElementAt(i), depth - 1, state);
        Array_WriteSlot(out, &item, state.self, i);
        RValue_Free(&item);
    }
}

void CloneStruct(RValue* out, ZZObjectBase* source, int32_t depth, CloneState& state) {
    JS_NewObject(out);
    ZZObjectBase* clone = out->obj;
    clone->className = source->className;
    // The prototype is shared with the source, not cloned.
    clone->prototype = source->prototype;
    if (clone->prototype != nullptr) GC_WriteBarrier(clone, clone->prototype);
    // Recorded before the members are walked, for the sake of cycles. This map answers later
    // meetings with the same source, and `objects` serves Rebind.
    state.clones.emplace(source, *out);
    state.objects.emplace(source, clone);
    GCTempRoot root(clone);
    ObjectMemberMap* map = source->members;
    if (map == nullptr) return;
    for (uint32_t i = 0; i < map->Capacity(); ++i) {
        const ObjectMemberMap::Entry& entry = map->EntryAt(i);
        if (entry.hash == 0) continue;
        RValue member;
        RValue_InitUndefined(&member);
        // With a depth of 1 the struct itself is new, but a nested struct arrives at depth 0 and
        // is shared.
        CloneItem(&member, entry.value, depth - 1, state);
        // CloneValue leaves unset for a kind it does not know, and such a member is left out of
        // the clone.
        if (!RValue_IsUnset(&member)) Variable_Write(clone, entry.key, NO_INDEX, &member);
        RValue_Free(&member);
    }
}

void CloneValue(RValue* out, const RValue* value, int32_t depth, CloneState& state) {
    // Gives the exits that merely report an error a valid value to leave behind.
    RValue_InitUndefined(out);
    uint32_t kind = RValue_Kind(value);
    if (kind == KIND_ARRAY || kind == KIND_OBJECT) {
        // Looked up before depth is tested, so a part cloned earlier is used again even at depth
        // 0, where a part not met before would be shared with the source.
        auto found = state.clones.find(kind == KIND_ARRAY ? static_cast<const void*>(value->arr) : value->obj);
        if (found != state.clones.end()) {
            RValue_CopyInto(out, &found->second);
            return;
        }
    }
    switch (kind) {
    case KIND_NUMBER:
    case KIND_STRING:
    case KIND_PTR:
    case KIND_UNDEFINED:
    case KIND_INT32:
    case KIND_INT64:
    case KIND_BOOL:
    case KIND_REF: RValue_CopyInto(out, value); return;
    case KIND_UNSET: RuntimeError_Report("STRING argument is unset"); return;
    case KIND_ARRAY:
        // A null array is copied as it is, while a null object below is reported.
        if (depth <= 0 || value->arr == nullptr) RValue_CopyInto(out, value);
        else CloneArray(out, value->arr, depth, state);
        return;
    case KIND_OBJECT: {
        ZZObjectBase* object = value->obj;
        if (object == nullptr) {
            RuntimeError_Report("variable_clone(): Trying to clone variable of object type but object pointer is null");
            return;
        }
        if (object->objectKind == OBJKIND_STRUCT || object->objectKind == OBJKIND_METHOD) {
            if (depth <= 0) RValue_CopyInto(out, value);
            else CloneStruct(out, object, depth, state);
            return;
        }
        if (object->objectKind == OBJKIND_PROTOTYPE) {
            RuntimeError_Report("variable_clone(): Unable to clone a static structure");
            return;
        }
        // Objects of the remaining kinds, instances among them, are not duplicated: the copy
        // refers to the same object as the source.
        Console_Printf("variable_clone(): Trying to clone unsupported object type - object will only be shallow copied\n");
        RValue_CopyInto(out, value);
        return;
    }
    default: RValue_InitUnset(out); return;
    }
}

// Rebinds to its clone every method of the copy bound to an object that was
// cloned in this call.
void Rebind(RValue* item, CloneState& state) {
    if (!IsBoundMethod(item)) return;
    CScriptRef* method = AsMethod(item->obj);
    // The keys are source objects. A method bound to something outside the copied value is not
    // found and keeps its binding.
    auto found = state.objects.find(method->boundSelf.obj);
    if (found == state.objects.end()) return;
    method->boundSelf.obj = found->second;
    GC_WriteBarrier(method, found->second);
}

void FixupScriptrefs(RValue* value, int32_t depth, CloneState& state) {
    // Stops at the level where cloning began to share. With a depth of 1 the methods directly in
    // the outer container are rebound, and nothing below is entered.
    if (depth <= 0) return;
    if (RValue_IsArray(value)) {
        if (value->arr == nullptr) {
            RuntimeError_Report("Fixup_Scriptrefs: NULL array pointer");
            return;
        }
        // The insert fails for an array already entered, which ends cycles and handles a part met
        // twice once.
        if (!state.visited.insert(value->arr).second) return;
        for (int32_t i = value->arr->Length() - 1; i >= 0; --i) {
            RValue* item = value->arr->ElementAt(i);
            // A method is rebound from its container, as the recursive call does not look inside
            // method objects.
            Rebind(item, state);
            FixupScriptrefs(item, depth - 1, state);
        }
        return;
    }
    if (!RValue_IsObject(value)) return;
    ZZObjectBase* object = value->obj;
    if (object == nullptr) {
        RuntimeError_Report("Fixup_Scriptrefs: NULL object pointer");
        return;
    }
    if (object->objectKind != OBJKIND_STRUCT || !state.visited.insert(object).second) return;
    ObjectMemberMap* map = object->members;
    if (map == nullptr) return;
    for (uint32_t i = 0; i < map->Capacity(); ++i) {
        const ObjectMemberMap::Entry& entry = map->EntryAt(i);
        if (entry.hash == 0) continue;
        Rebind(entry.value, state);
        FixupScriptrefs(entry.value, depth - 1, state);
    }
}

} // namespace

void F_VariableClone(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1, -1)) return;
    int32_t depth = CLONE_DEFAULT_DEPTH;
    if (argc > 1) {
        depth = Arg_GetInt32(args, 1);
        // Brings the depth into 0 to 1024: -5 becomes 0 and 5000 becomes 1024. At 0 an array or
        // struct is shared whole and the second walk returns at once.
        if (depth < 1) depth = 0;
        if (depth > CLONE_DEPTH_LIMIT) depth = CLONE_DEPTH_LIMIT;
    }
    CloneState state{self, {}, {}, {}};
    CloneValue(&result, &args[0], depth, state);
    // Drops the references the map held during the walk. The second walk needs `objects` alone, so
    // they can go before it.
    for (auto& entry : state.clones) RValue_Free(&entry.second);
    state.clones.clear();
    if (RValue_IsUnset(&result)) RValue_InitUndefined(&result);
    FixupScriptrefs(&result, depth, state);
}
