#pragma once
// The store of a struct or method value into a local's or a member's cell by
// the handlers' short ways: what the general store does there (the old
// value let go of, the value's bytes copied, the write barrier told of the
// container), without its lookups. The VM runs on the main thread only, so
// the barrier's thread check has nothing to say and its test is made here.
#include <cstdint>

#include "Files/Code/PropertyObject.h"
#include "Files/Code/RValue.h"
#include "Files/Instance/GCWriteBarrierInline.h"
#include "Files/Instance/ZZObjectBase.h"

// Whether a store over a cell of the kind word lets go of nothing: only a
// string, an array or a pointer (which may own its object) has something
// to release; a struct or method there is the collector's.
[[gnu::always_inline]] inline bool VM_OverwritesFreely(uint32_t kindWord) {
    return ((1u << (kindWord & 0x1Fu)) & ((1u << KIND_STRING) | (1u << KIND_ARRAY) | (1u << KIND_PTR))) == 0;
}

// Whether a member's cell takes a struct or method as the value's bytes
// once its own value is let go of: it is set and holds no array (whose
// owner the general store looks after) and no "Property" (whose setter
// takes the store).
[[gnu::always_inline]] inline bool VM_TakesObject(const RValue* cell) {
    uint32_t kind = RValue_Kind(cell);
    return kind != KIND_ARRAY && kind != KIND_UNSET && !RValue_HoldsProperty(cell);
}

// Stores a struct or method value over a cell of `container` that
// VM_TakesObject accepts.
[[gnu::always_inline]] inline void VM_StoreObject(RValue* cell, const RValue& value, ZZObjectBase* container) {
    if (!VM_OverwritesFreely(cell->kind)) RValue_Free(cell);
    *cell = value;
    GC_WriteBarrierOnMainThread(container, value.obj);
}
