// Release and copy of values: only strings, arrays and objects need work, and
// that work keeps every reference count exact.
#include "Files/Code/RValue.h"

#include "Files/Code/GCHooks.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/RValueRoutines.h"
#include "Files/Instance/GCArrayThing.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Instance/ZZObjectBase.h"

// Gives up what the value holds but leaves its kind as it was. Objects fall to the default case:
// they carry no count here and are left to the collector.
void RValue_Release(RValue* v) {
    switch (RValue_Kind(v)) {
    case KIND_STRING:
        if (v->str) SharedString_Release(v->str);
        v->str = nullptr;
        break;
    case KIND_ARRAY:
        if (v->arr) RValueArray_Release(v->arr);
        break;
    case KIND_PTR:
        // A pointer is deleted only if the flag says that this value owns it; a plain pointer is
        // left alone.
        if ((v->flags & RVFLAG_OWNS_OBJECT) && v->ptr) delete static_cast<RValueOwnedObject*>(v->ptr);
        break;
    default:
        break;
    }
}

// Sets the payload alone, so the caller fills in kind and flags. Without the write barrier it
// suits only copies that no collected object holds.
void RValue_CopyUnheldPayload(RValue* dst, const RValue* src) {
    switch (RValue_Kind(src)) {
    case KIND_STRING:
        dst->str = src->str;
        if (dst->str) SharedString_AddRef(dst->str);
        break;
    case KIND_ARRAY:
        dst->arr = src->arr;
        if (dst->arr && g_ArrayCopyOnWrite) {
            dst->arr->refCount++;
            // An array with owner 0 belongs to nobody yet and is claimed for the current owner at
            // its first shared copy; an existing owner stays.
            if (dst->arr->owner == 0) dst->arr->owner = CurrentArrayOwner;
        }
        break;
    default:
        dst->v64 = src->v64;
        break;
    }
}

// Adds the barrier for the two kinds that lead to collected things. An array reports its thing,
// not the record, and the top temporary root stands as the holder.
void RValue_CopyRefPayload(RValue* dst, const RValue* src) {
    RValue_CopyUnheldPayload(dst, src);
    switch (RValue_Kind(src)) {
    case KIND_OBJECT:
        if (dst->obj) GC_WriteBarrier(GCTempRoots_Top(), dst->obj);
        break;
    case KIND_ARRAY:
        if (dst->arr) GC_WriteBarrier(GCTempRoots_Top(), dst->arr->thing);
        break;
    default:
        break;
    }
}

// Overwrites dst without releasing it, so dst must be empty or already released; RValue_Assign is
// the form for a value in use.
void RValue_CopyInto(RValue* dst, const RValue* src) {
    dst->kind = src->kind;
    dst->flags = src->flags;
    if (RValue_KindNeedsWork(src->kind))
        RValue_CopyRefPayload(dst, src);
    else
        dst->v64 = src->v64;
}

void RValue_Assign(RValue* dst, const RValue* src) {
    // Assigning a value to itself must stop here: the release below could free the very string or
    // array that is then copied.
    if (dst == src) return;
    if (RValue_NeedsRelease(dst)) RValue_Release(dst);
    RValue_CopyInto(dst, src);
}

// Like RValue_CopyInto, except that an array becomes a separate record instead of another
// reference. Strings still share their text, and objects are still the same object. dst is not
// released first.
void RValue_CopyDuplicatingArrays(RValue* dst, const RValue* src) {
    dst->kind = src->kind;
    dst->flags = src->flags;
    switch (RValue_Kind(src)) {
    case KIND_ARRAY: {
        RValueArray* copy = nullptr;
        if (src->arr) {
            // Array_CopyRange gives up one reference of the source on behalf
            // of its caller; this copy keeps the source's references intact.
            if (g_ArrayCopyOnWrite) src->arr->refCount++;
            // With copy on write, a source count of 1 has just become 2, and this call brings it
            // back to 1. A null source array gives a null copy.
            copy = Array_CopyRange(src->arr, CurrentArrayOwner, 0, ARRAY_COPY_ALL);
        }
        dst->arr = copy;
        if (copy) GC_WriteBarrier(GCTempRoots_Top(), copy->thing);
        break;
    }
    case KIND_STRING:
        dst->str = src->str;
        if (dst->str) SharedString_AddRef(dst->str);
        break;
    default:
        dst->v64 = src->v64;
        break;
    }
}

const char* RValue_KindName(const RValue* v) {
    switch (RValue_Kind(v)) {
    case KIND_NUMBER: return "number";
    case KIND_STRING: return "string";
    case KIND_ARRAY: return "array";
    case KIND_PTR: return "ptr";
    case KIND_VEC3: return "vec3";
    case KIND_UNDEFINED: return "undefined";
    // An object value with a null pointer is named "struct" as well.
    case KIND_OBJECT: return (v->obj && v->obj->objectKind == OBJKIND_METHOD) ? "method" : "struct";
    case KIND_INT32: return "int32";
    case KIND_VEC4: return "vec4";
    case KIND_VEC44: return "vec44";
    case KIND_INT64: return "int64";
    case KIND_ACCESSOR: return "accessor";
    case KIND_NULL: return "null";
    case KIND_BOOL: return "bool";
    case KIND_ITERATOR: return "iterator";
    case KIND_REF: return "ref";
    default: return "unknown";
    }
}

// Leaves flags unset; a caller that stores or copies the value has to fill them in.
void RValue_NewStruct(RValue* v) {
    v->kind = KIND_OBJECT;
    v->obj = ZZObjectBase::Alloc(g_ValueRoutines.instanceSlotCount(), KIND_UNSET, OBJKIND_STRUCT, false);
}

// Takes over the record as it is, without adding a reference, and does not release what v held
// before.
void RValue_InitArray(RValue* v, RValueArray* record) {
    v->arr = record;
    v->flags = 0;
    v->kind = KIND_ARRAY;
}

void RValue_NewArray(RValue* v) { RValue_InitArray(v, Array_Create()); }

namespace {

void NewArrayOfLength(RValue* v, int32_t length, bool cleared) {
    // When no sized record is returned, an empty array is created and resized instead, so v
    // becomes an array on both ways.
    if (RValueArray* record = Array_CreateSized(length, cleared)) {
        RValue_InitArray(v, record);
        return;
    }
    RValue_NewArray(v);
    Array_Resize(v->arr, length);
}

}  // namespace

// The items are cleared, so a caller may leave some of them unwritten.
void RValue_NewSizedArray(RValue* v, int32_t length) { NewArrayOfLength(v, length, true); }

// A result of thousands of items is written once, not cleared and written.
void RValue_NewArrayToFill(RValue* v, int32_t length) { NewArrayOfLength(v, length, false); }
