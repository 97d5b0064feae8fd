// Weak references: made to a struct or an instance, they tell whether the
// target still lives without keeping it alive.
#include "Files/Function/CoreLibrary.h"

#include <algorithm>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Instance/CInstanceIterator.h"
#include "Files/Instance/CWeakRef.h"

namespace {

CWeakRef* AsWeakRef(const RValue* v) {
    if (!RValue_IsObject(v) || v->obj == nullptr || v->obj->objectKind != OBJKIND_WEAKREF) return nullptr;
    return static_cast<CWeakRef*>(v->obj);
}

void F_WeakRefCreate(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    if (argc != 1) {
        RuntimeError_Report("incorrect number of arguments to weak_ref_create");
        return;
    }
    ZZObjectBase* target = nullptr;
    if (RValue_IsObject(&args[0])) {
        target = args[0].obj;
    } else {
        CInstanceIterator it;
        it.Init(Arg_GetInt32(args, 0), ObjectOf(self), ObjectOf(other), false);
        target = it.Current();
    }
    if (target == nullptr) {
        RuntimeError_Report("invalid argument passed to weak_ref_create");
        return;
    }
    result.obj = CWeakRef_Create(target);
    result.flags = 0;
    result.kind = KIND_OBJECT;
}

void F_WeakRefAlive(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc != 1) {
        RuntimeError_Report("incorrect number of arguments to weak_ref_alive");
        return;
    }
    if (CWeakRef* weakRef = AsWeakRef(&args[0])) RValue_InitBool(&result, weakRef->LiveTarget() != nullptr);
}

// Undefined as soon as one item of the range is not a weak reference, else
// whether any of them is alive. A negative offset shortens the range from the
// front rather than counting from the end.
void F_WeakRefAnyAlive(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc < 1 || argc > 3) {
        RuntimeError_Report("incorrect number of arguments to weak_ref_any_alive");
        return;
    }
    if (!RValue_IsArray(&args[0])) {
        RuntimeError_Report("first argument to weak_ref_any_alive is not an array");
        return;
    }
    RValueArray* array = args[0].arr;
    if (array == nullptr || array->items == nullptr) {
        RuntimeError_Report("array passed to weak_ref_any_alive is invalid");
        return;
    }
    int32_t length = array->Length();
    int32_t offset = argc > 1 ? Arg_GetInt32(args, 1) : 0;
    int32_t count = argc > 2 ? Arg_GetInt32(args, 2) : length;
    int32_t start = std::max(offset, 0);
    if (start >= length) return;
    int64_t number = offset >= 0 ? std::min<int64_t>(count, length - start)
                                 : (static_cast<int64_t>(count) + offset < length ? static_cast<int64_t>(count) + offset
                                                                                   : length);
    if (number <= 0) return;
    bool alive = false;
    for (int64_t i = start; i < start + number && i < length; ++i) {
        CWeakRef* weakRef = AsWeakRef(array->ElementAt(static_cast<int32_t>(i)));
        if (weakRef == nullptr) {
            RValue_InitUndefined(&result);
            return;
        }
        if (weakRef->LiveTarget() != nullptr) alive = true;
    }
    RValue_InitBool(&result, alive);
}

constexpr BuiltinTableEntry WEAK_REF_BUILTINS[] = {
    {"weak_ref_create", F_WeakRefCreate, 1},
    {"weak_ref_alive", F_WeakRefAlive, 1},
    {"weak_ref_any_alive", F_WeakRefAnyAlive, -1},
};

} // namespace

void WeakRef_RegisterBuiltins() { Builtin_RegisterTable(WEAK_REF_BUILTINS); }
