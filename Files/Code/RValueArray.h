#pragma once
// Script arrays: growable vectors of values shared by reference. Copy on
// write by owner makes them behave as values: code running for one self
// writes its arrays in place, a write by other code first copies the array.
#include <cstdint>

#include "Files/Code/RValue.h"
#include "Files/Code/VMHotGlobals.h"
class GCArrayThing;

// The index that means the whole variable rather than one element.
constexpr int32_t NO_INDEX = static_cast<int32_t>(0x80000000u);
// Array_CopyRange count meaning "every element".
constexpr int32_t ARRAY_COPY_ALL = 2147483647;

constexpr uint32_t RVARRAY_IMMUTABLE = 1u;

struct RValueArray {
    GCArrayThing* thing;  // the collector-visible holder of this record
    RValue* items;        // length values, null while empty
    int64_t owner;        // CurrentArrayOwner allowed to write in place; 0 = none yet
    int32_t refCount;     // array values referring to the record (copy-on-write only)
    uint32_t flags;       // RVARRAY_IMMUTABLE
    int32_t length;
    // Values `items` has room for when at least length; below it (0 for
    // storage made to measure) the storage holds exactly length values.
    int32_t capacity;

    int32_t Length() const { return length; }
    RValue* ElementAt(int32_t index) { return &items[index]; }
};

// On at start; set from the game's options when the game file is read.
extern bool g_ArrayCopyOnWrite;
// Drops an array value's reference to its record (main thread): the count
// copy-on-write reads, and the first owner when it has none yet.
inline void RValueArray_Release(RValueArray* record) {
    if (!g_ArrayCopyOnWrite) return;
    record->refCount--;
    if (record->owner == 0) record->owner = CurrentArrayOwner;
}
// The object whose variable is being accessed (write-barrier container).
extern ZZObjectBase* CurrentVariableOwner;
// Holder of the array whose element the last write access handed out.
extern GCArrayThing* LastElementHolder;

struct ArrayIndexErrorRecord {
    bool set;
    int32_t index;
    int32_t length;
};
// The last failed index; stays set until the VM clears it after reporting.
extern ArrayIndexErrorRecord ArrayIndexError;

// The index the VM accesses an element with when it took `given` off the
// stack. Such an index always names an element, but the most negative int32
// (what a NaN or a number beyond the int32 range converts to) is NO_INDEX,
// which would address the whole variable: it goes down as the next index
// instead, which fails as every negative index does.
inline int32_t Array_ElementIndex(int32_t given) { return given == NO_INDEX ? NO_INDEX + 1 : given; }
// After an access made with Array_ElementIndex(given): a failure names the
// index given.
inline void ArrayIndexError_NameGiven(int32_t given) {
    if (ArrayIndexError.set && ArrayIndexError.index == Array_ElementIndex(given)) ArrayIndexError.index = given;
}

// A new empty array with its holder (count 1, no owner).
RValueArray* Array_Create();
// A new array of `length` items, each the number 0, made in one block with
// its holder (count 1, no owner); null when the length is past the limit or
// the memory is not there. With cleared false the items hold whatever the
// memory held: the caller writes every one before anything else can run.
RValueArray* Array_CreateSized(int32_t length, bool cleared = true);
// A new array holding copies of count elements from start (ARRAY_COPY_ALL = all).
RValueArray* Array_CopyRange(RValueArray* source, int64_t owner, int32_t start, int32_t count);
// Reads an element, or hands out a pointer to one (as KIND_PTR) for writing.
bool Array_AccessElement(RValue* out, RValue* arrayValue, CInstance* self, int32_t index, bool forWrite, bool grow);
// Assignment to an element, or with NO_INDEX to the whole variable.
void Array_SetElement(RValue* variable, const RValue* source, CInstance* self, int32_t index);
// Stores into an element of an array value that holds a record, growing it.
void Array_WriteSlot(RValue* arrayValue, const RValue* source, CInstance* self, int32_t index);
// Pointer to an element, or null.
RValue* Array_ElementPtr(RValue* value, int32_t index);
// Sets an array's length: items from the new length up are released, growth
// is the number 0; a negative length counts as 0.
void Array_Resize(RValueArray* record, int32_t length);
// The value (treated as empty) holds the record as KIND_ARRAY with flags 0,
// taking over the reference the record was created with (no count change).
void RValue_InitArray(RValue* v, RValueArray* record);
// The value (treated as empty) holds a new empty array.
void RValue_NewArray(RValue* v);
// The value (treated as empty) holds a new array of `length` items, each the
// number 0, made at that size in one block where it can be, else as
// RValue_NewArray followed by Array_Resize (with that growth's report).
void RValue_NewSizedArray(RValue* v, int32_t length);
// As RValue_NewSizedArray, for a caller that writes each of the `length`
// items at once, before it allocates or runs anything else: the items are
// not cleared first where the array is made in one block.
void RValue_NewArrayToFill(RValue* v, int32_t length);
