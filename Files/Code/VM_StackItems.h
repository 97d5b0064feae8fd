#pragma once
// Access to the items of the VM stack for the instruction handlers. Items of
// 4, 8 and 16 bytes lie back to back, so a value is only 4-byte aligned:
// scalars are read and written through memcpy, values in place.
#include <cstdint>
#include <cstring>

#include "Files/Code/RValue.h"
#include "Files/Code/VM.h"
#include "Files/Code/VM_Opcodes.h"

template <class T>
inline T VM_Load(const uint8_t* p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

template <class T>
inline void VM_Store(uint8_t* p, T value) {
    std::memcpy(p, &value, sizeof value);
}

inline RValue* VM_Value(uint8_t* p) { return reinterpret_cast<RValue*>(p); }

// A value item read and written whole through a copy, which compiles to
// plain moves: an RValue pointer into the stack may be misaligned.
inline RValue VM_LoadValue(const uint8_t* p) { return VM_Load<RValue>(p); }
inline void VM_StoreValue(uint8_t* p, const RValue& value) { VM_Store<RValue>(p, value); }
// A stack item moved word by word, as a return moves its value: a value
// of any kind but a number is mostly written as two stores (its payload,
// then its flags and kind word), from which one wider load could not take
// it on the way but would wait until both reached the cache, on every
// call's return.
struct VMItemWords {
    uint64_t value;
    uint64_t flagsAndKind;
};
[[gnu::always_inline]] inline VMItemWords VM_LoadItemWords(const uint8_t* at) {
    VMItemWords words;
    std::memcpy(&words.value, at, sizeof words.value);
    std::memcpy(&words.flagsAndKind, at + sizeof words.value, sizeof words.flagsAndKind);
    return {VM_Opaque(words.value), VM_Opaque(words.flagsAndKind)};
}
[[gnu::always_inline]] inline void VM_StoreItemWords(uint8_t* at, VMItemWords words) {
    std::memcpy(at, &words.value, sizeof words.value);
    std::memcpy(at + sizeof words.value, &words.flagsAndKind, sizeof words.flagsAndKind);
}
// Stores a counted copy of `source` (a string or array gains its
// reference) as the value item at `p`.
inline void VM_StoreCopy(uint8_t* p, const RValue* source) {
    RValue copy;
    RValue_CopyIntoUnheld(&copy, source);
    VM_StoreValue(p, copy);
}
inline void VM_StoreReal(uint8_t* p, double d) {
    RValue v;
    RValue_InitReal(&v, d);
    VM_StoreValue(p, v);
}
inline void VM_StoreUndefined(uint8_t* p) {
    RValue v;
    RValue_InitUndefined(&v);
    VM_StoreValue(p, v);
}
// A value item worked on in an aligned copy, written back to the stack
// when the scope ends.
class VMValueItem {
public:
    explicit VMValueItem(uint8_t* p) : m_at(p), m_value(VM_LoadValue(p)) {}
    ~VMValueItem() { VM_StoreValue(m_at, m_value); }
    VMValueItem(const VMValueItem&) = delete;
    VMValueItem& operator=(const VMValueItem&) = delete;
    RValue* Get() { return &m_value; }

private:
    uint8_t* m_at;
    RValue m_value;
};
// Releases the value item at `p` (left as the release leaves a value).
inline void VM_FreeValue(uint8_t* p) {
    RValue v = VM_LoadValue(p);
    RValue_Free(&v);
    VM_StoreValue(p, v);
}
static_assert(vm::VALUE_SIZE == sizeof(RValue), "a value item on the stack is one RValue");

// True when `bytes` more bytes can be taken off the stack of the running
// function (they lie below its marker).
inline bool VM_HasItems(const VMExecFrame* frame, const uint8_t* sp, int32_t bytes) {
    return sp + bytes <= reinterpret_cast<const uint8_t*>(frame->marker);
}

// Reports taking items off an empty stack and stops the running code.
void VM_StackUnderflow(VMExecFrame* frame, const char* handlerName);

// Bytes one stack item of a type takes (0 when the type has no stack form).
inline int32_t VM_ItemSize(uint32_t type) { return vm::kStackItemSize[type & 0xFu]; }

// Releases a typed stack item (strings and values own references).
void VM_ReleaseItem(uint8_t* p, uint32_t type);
