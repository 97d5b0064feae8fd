#pragma once
// What a handler may do with a cell or a stack value knowing only its kind
// word: the tests a short way makes before it copies or overwrites a whole
// value as bytes. Only kind words below 32 pass the kind sets (no flag bits
// above the kind, never unset); every other value takes the handler's full
// checks, which decide it as before.
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// A cell that a read handing objects on as they stand (no getter runs)
// copies as its bytes: a kind with nothing to count, or any object.
[[gnu::always_inline]] inline bool VM_CopiesAsBytes(const RValue* cell) {
    return VM_KindIn(cell->kind, vmkinds::kReadAsBytes) || cell->kind == KIND_OBJECT;
}

// A store that is the bytes of a value of kind word `valueKind` over the
// cell's: the cell holds nothing to release and the value nothing that needs
// an owner or a write barrier.
[[gnu::always_inline]] inline bool VM_StoresAsBytes(const RValue* cell, uint32_t valueKind) {
    return VM_KindIn(cell->kind, vmkinds::kOverwritten) && VM_KindIn(valueKind, vmkinds::kMovesIn);
}

// Whether a value of kind word `valueKind` is one a store puts into a new
// member as it stands: no array or object (owner, write barrier), no
// pointer, set.
[[gnu::always_inline]] inline bool VM_GoesIntoNewMember(uint32_t valueKind) {
    uint32_t kind = valueKind & KIND_MASK;
    return kind != KIND_ARRAY && kind != KIND_OBJECT && kind != KIND_UNSET && kind != KIND_PTR;
}

// The kind word of the value item at `p` of the VM stack.
[[gnu::always_inline]] inline uint32_t VM_ValueKindAt(const uint8_t* p) {
    uint32_t kind;
    std::memcpy(&kind, p + offsetof(RValue, kind), sizeof kind);
    return kind;
}
