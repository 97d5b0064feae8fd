#pragma once
// Debug references: each names one storage place of the running game (a
// variable of an instance or struct, an element of an array, a member of a
// struct reached through another reference) so that an overlay control can
// read and write it every frame without holding a script value. The table
// only grows: a reference lives for the rest of the run, and one whose
// target is destroyed simply fails every read and write from then on. Its
// name is the key its control's value is copied and pasted under.
#include <cstdint>
#include <string>

struct RValue;
class CWeakRef;
class ZZObjectBase;

struct DbgRef {
    DbgRef* parent = nullptr;    // derived references: the place navigated from
    DbgRef* indexRef = nullptr;  // whose current value is the array index
    CWeakRef* target = nullptr;  // root references: the instance or struct
    int32_t variable = -1;       // slot id, -1 none
    int32_t arrayIndex;          // NO_INDEX: the whole variable
    std::string name;

    // A copy of the current value (the caller releases it); false, silently,
    // when the place cannot be read.
    bool Get(RValue* out) const;
    // Writes the place; false, silently, when it cannot be reached.
    bool Set(RValue* value) const;
};

// Root references: a variable of target, with an index or NO_INDEX, or
// indexed by another reference's value. The target is held weakly.
int32_t DbgRef_Create(const char* name, ZZObjectBase* target, int32_t variable, int32_t index);
int32_t DbgRef_CreateWithIndexRef(const char* name, ZZObjectBase* target, int32_t variable, int32_t indexRefSlot);
// A root reference to a hidden global of its own ("@@DbgRef<n>@@", n
// counting up for the process, never reused) that holds a copy of value,
// such as the callable a debug button runs; -1 when it cannot be made.
int32_t DbgRef_CreateHolding(const RValue* value);
// Derived references, named after the parent.
int32_t DbgRef_CreateIndexed(int32_t parentSlot, int32_t index);
int32_t DbgRef_CreateMember(int32_t parentSlot, int32_t variable, int32_t index);
int32_t DbgRef_CreateIndexedByRef(int32_t parentSlot, int32_t indexRefSlot);
// Whether a live object has been destroyed all the same (an instance
// awaiting collection); installed by ref_create, null until then.
extern bool (*DbgRef_TargetDestroyed)(ZZObjectBase* object);
// The reference in a slot, or null outside the table.
DbgRef* DbgRef_Get(int32_t slot);
int32_t DbgRef_Count();
