#pragma once
// What a handler may do with a cell or a stack value knowing only its kind
// word: the tests a short way makes before it copies or overwrites a whole
// value as bytes. Only kind words below 32 pass the kind sets (no flag bits
// above the kind, never unset); every other value takes the handler's full
// checks, which decide it as before.
#include <cstdint>

#include "Files/Code/PropertyObject.h"
#include "Files/Code/RValue.h"

namespace vmkinds {

constexpr uint32_t Bit(uint32_t kind) { return 1u << kind; }

// Read as bytes: nothing to count (a string gains a reference), no array
// owner to set, no object that may be a "Property".
constexpr uint32_t kReadAsBytes = ~(Bit(KIND_STRING) | Bit(KIND_ARRAY) | Bit(KIND_OBJECT));
// Overwritten as they stand: nothing to release (a string, an owning
// pointer), no array or object whose owner or collector must hear of it.
constexpr uint32_t kOverwritten = ~(Bit(KIND_STRING) | Bit(KIND_ARRAY) | Bit(KIND_PTR) | Bit(KIND_OBJECT));
// Moved into a cell as they stand: a string takes its reference along; no
// array, object or pointer.
constexpr uint32_t kMovesIn = ~(Bit(KIND_ARRAY) | Bit(KIND_PTR) | Bit(KIND_OBJECT));

} // namespace vmkinds

[[gnu::always_inline]] inline bool VM_KindIn(uint32_t kindWord, uint32_t kinds) {
    return kindWord < 32 && ((kinds >> kindWord) & 1u) != 0;
}

// A cell whose read is a copy of its bytes: a kind with nothing to count,
// or an object that is no "Property" (a method or a struct, which the
// collector finds wherever it lies).
[[gnu::always_inline]] inline bool VM_ReadsAsBytes(const RValue* cell) {
    return VM_KindIn(cell->kind, vmkinds::kReadAsBytes) || (cell->kind == KIND_OBJECT && !RValue_HoldsProperty(cell));
}

// A store that is the value's bytes over the cell's: the cell holds nothing
// to release and the value nothing that needs an owner or a write barrier.
[[gnu::always_inline]] inline bool VM_StoresAsBytes(const RValue* cell, const RValue* value) {
    return VM_KindIn(cell->kind, vmkinds::kOverwritten) && VM_KindIn(value->kind, vmkinds::kMovesIn);
}
