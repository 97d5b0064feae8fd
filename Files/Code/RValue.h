#pragma once
// The one value type of the script runtime: every variable, argument, result,
// array element, struct member and VM stack slot is a 16-byte RValue.
// Built-ins, native extensions and the VM stack exchange arrays of them, so
// the layout below is fixed: 8-byte payload, 32-bit flags, 32-bit kind word.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Files/Code/RefKind.h"

struct SharedString;
struct RValueArray;
class ZZObjectBase;
class CInstance;

enum RValueKind : uint32_t {
    KIND_NUMBER = 0,
    KIND_STRING = 1,
    KIND_ARRAY = 2,
    KIND_PTR = 3,
    KIND_VEC3 = 4,
    KIND_UNDEFINED = 5,
    KIND_OBJECT = 6,
    KIND_INT32 = 7,
    KIND_VEC4 = 8,
    KIND_VEC44 = 9,
    KIND_INT64 = 10,
    KIND_ACCESSOR = 11,
    KIND_NULL = 12,
    KIND_BOOL = 13,
    KIND_ITERATOR = 14,
    KIND_REF = 15,
    KIND_UNSET = 0x00FFFFFF,
};

// The kind lives in the low 24 bits of the kind word.
constexpr uint32_t KIND_MASK = 0x00FFFFFFu;
// Kinds whose payload is counted or collected (string, array, object):
// tested as one bit of the low 5 bits of the kind word.
constexpr uint32_t KIND_WORK_MASK = (1u << KIND_STRING) | (1u << KIND_ARRAY) | (1u << KIND_OBJECT);

// Flags word: a struct member's property attributes, and on a KIND_PTR value
// whether the value owns the object it points to.
constexpr uint32_t RVFLAG_ENUMERABLE = 1u;
constexpr uint32_t RVFLAG_CONFIGURABLE = 2u;
constexpr uint32_t RVFLAG_WRITABLE = 4u;
constexpr uint32_t RVFLAG_MEMBER_DEFAULT = 7u;  // members made by struct literals
constexpr uint32_t RVFLAG_OWNS_OBJECT = 8u;

struct RValue {
    union {
        double real;          // number, bool
        int32_t v32;          // int32 (low 4 bytes)
        int64_t v64;          // int64, ref (code << 32 | index)
        void* ptr;            // ptr
        SharedString* str;    // string (may be null)
        RValueArray* arr;     // array
        ZZObjectBase* obj;    // object, accessor (may be null)
    };
    uint32_t flags;
    uint32_t kind;
};
static_assert(sizeof(RValue) == 16, "RValue is an interface layout of 16 bytes");

// An object a KIND_PTR value owns when its flags carry RVFLAG_OWNS_OBJECT:
// releasing the value destroys it through this virtual destructor.
class RValueOwnedObject {
public:
    virtual ~RValueOwnedObject() = default;
};

inline uint32_t RValue_Kind(const RValue* v) { return v->kind & KIND_MASK; }
inline bool RValue_KindNeedsWork(uint32_t kindWord) { return ((1u << (kindWord & 0x1Fu)) & KIND_WORK_MASK) != 0; }
// Whether a value of the kind word may hold something to release: a counted
// or collected payload, or a pointer (which may own its object); one test.
constexpr uint32_t KIND_MAY_OWN_MASK = KIND_WORK_MASK | (1u << KIND_PTR);
inline bool RValue_KindMayOwn(uint32_t kindWord) { return ((1u << (kindWord & 0x1Fu)) & KIND_MAY_OWN_MASK) != 0; }

// Initialisers: they overwrite the value without releasing what it held.
inline void RValue_InitUndefined(RValue* v) { v->v64 = 0; v->flags = 0; v->kind = KIND_UNDEFINED; }
inline void RValue_InitUnset(RValue* v) { v->v64 = 0; v->flags = 0; v->kind = KIND_UNSET; }
inline void RValue_InitNull(RValue* v) { v->v64 = 0; v->flags = 0; v->kind = KIND_NULL; }
// A number is written in one store of all 16 bytes (the flags and the kind
// word of a number are zero, as the upper half of the pair is): a value is
// mostly read whole soon after it was computed, and a whole read of what
// two stores wrote cannot take their data on the way but waits for both to
// reach the cache.
typedef double RValueRealPair __attribute__((vector_size(16)));
static_assert(offsetof(RValue, flags) == 8 && offsetof(RValue, kind) == 12 && KIND_NUMBER == 0,
              "a number's upper half is zero");
inline void RValue_InitReal(RValue* v, double d) {
    const RValueRealPair pair = {d, 0.0};
    std::memcpy(v, &pair, sizeof pair);
}
inline void RValue_InitBool(RValue* v, bool b) { v->real = b ? 1.0 : 0.0; v->flags = 0; v->kind = KIND_BOOL; }
inline void RValue_InitInt32(RValue* v, int32_t i) { v->v64 = 0; v->v32 = i; v->flags = 0; v->kind = KIND_INT32; }
inline void RValue_InitInt64(RValue* v, int64_t i) { v->v64 = i; v->flags = 0; v->kind = KIND_INT64; }
inline void RValue_InitPtr(RValue* v, void* p) { v->ptr = p; v->flags = 0; v->kind = KIND_PTR; }
inline void RValue_InitRef(RValue* v, uint32_t refKind, int32_t index) {
    v->v64 = static_cast<int64_t>((static_cast<uint64_t>(refKind) << 32) | static_cast<uint32_t>(index));
    v->flags = 0;
    v->kind = KIND_REF;
}
inline uint32_t RValue_RefKindOf(const RValue* v) { return static_cast<uint32_t>(static_cast<uint64_t>(v->v64) >> 32); }
inline int32_t RValue_RefIndexOf(const RValue* v) { return static_cast<int32_t>(static_cast<uint32_t>(v->v64)); }

// Tests of a value's kind (the low 24 bits of its kind word; the bits above
// never change what a value is).
inline bool RValue_IsNumber(const RValue* v) { return (v->kind & KIND_MASK) == KIND_NUMBER; }
inline bool RValue_IsString(const RValue* v) { return (v->kind & KIND_MASK) == KIND_STRING; }
inline bool RValue_IsArray(const RValue* v) { return (v->kind & KIND_MASK) == KIND_ARRAY; }
inline bool RValue_IsPtr(const RValue* v) { return (v->kind & KIND_MASK) == KIND_PTR; }
inline bool RValue_IsUndefined(const RValue* v) { return (v->kind & KIND_MASK) == KIND_UNDEFINED; }
inline bool RValue_IsObject(const RValue* v) { return (v->kind & KIND_MASK) == KIND_OBJECT; }
inline bool RValue_IsRef(const RValue* v) { return (v->kind & KIND_MASK) == KIND_REF; }
inline bool RValue_IsUnset(const RValue* v) { return (v->kind & KIND_MASK) == KIND_UNSET; }
// A KIND_PTR value that destroys the object it points to when released.
inline bool RValue_OwnsObject(const RValue* v) { return (v->kind & KIND_MASK) == KIND_PTR && (v->flags & RVFLAG_OWNS_OBJECT); }
// Whether dropping the value has anything to release (a counted or collected
// payload, or an owned pointed object).
inline bool RValue_NeedsRelease(const RValue* v) {
    return RValue_KindNeedsWork(v->kind) || ((v->kind & KIND_MASK) == KIND_PTR && (v->flags & RVFLAG_OWNS_OBJECT));
}
// Whether the value is read as a function id when called: a number, int32,
// int64 or bool, or a handle of a script.
inline bool RValue_NamesFunctionId(const RValue* v) {
    switch (RValue_Kind(v)) {
    case KIND_NUMBER:
    case KIND_INT32:
    case KIND_INT64:
    case KIND_BOOL: return true;
    case KIND_REF: return RValue_RefKindOf(v) == REFKIND_SCRIPT;
    default: return false;
    }
}

// Drops what the value refers to; kind and flags stay as they were.
void RValue_Release(RValue* v);

// Release when the kind needs it (or the value owns a pointed object), then
// clear to undefined.
inline void RValue_Free(RValue* v) {
    if (RValue_NeedsRelease(v)) RValue_Release(v);
    RValue_InitUndefined(v);
}

// The destination (treated as empty) becomes a copy of the source: kind,
// flags, then the payload with references taken.
void RValue_CopyInto(RValue* dst, const RValue* src);
// Copies the payload of a source of a reference kind, taking the references;
// the caller has set the destination's kind and flags already.
void RValue_CopyRefPayload(RValue* dst, const RValue* src);
// The same without the write barrier, for a destination no object holds.
void RValue_CopyUnheldPayload(RValue* dst, const RValue* src);
// The destination (treated as empty) becomes a copy of the source kept
// outside every object: an item of the VM stack, or a local of C++ code on
// its way there. It takes the references RValue_CopyInto takes, but tells
// the write barrier nothing: the barrier records what objects refer to, and
// the collector steps only between script runs (the dispose handlers a step
// runs leave the stack as they found it), so a value there is dropped or
// stored into an object (through the barrier) before any step could miss it.
inline void RValue_CopyIntoUnheld(RValue* dst, const RValue* src) {
    if (RValue_Kind(src) == KIND_OBJECT || !RValue_KindNeedsWork(src->kind)) {
        *dst = *src;
        return;
    }
    dst->kind = src->kind;
    dst->flags = src->flags;
    RValue_CopyUnheldPayload(dst, src);
}
// Releases the destination (when its kind needs it) and copies the source;
// nothing happens when both are the same value.
void RValue_Assign(RValue* dst, const RValue* src);
// Assignment and read that go through a "Property" object's setter/getter.
void RValue_AssignOrSetProperty(RValue* dst, const RValue* src, CInstance* self, int32_t index);
void RValue_ReadOrGetProperty(RValue* dst, const RValue* src, CInstance* self, int32_t index);
// A copy in which an array is duplicated (owned by CurrentArrayOwner).
void RValue_CopyDuplicatingArrays(RValue* dst, const RValue* src);

const char* RValue_KindName(const RValue* v);

// The value becomes a new plain struct (kind word KIND_OBJECT; flags left,
// nothing released).
void RValue_NewStruct(RValue* v);
