#pragma once
// Variable names and slot ids. Every variable reference in compiled code
// carries a slot id, resolved from its name when the game file loads:
// built-in variables take their index in the built-in variable table, every
// other name an id from 100000 upward in order of first resolution. Members
// of every script object are keyed by slot id.
#include <cstdint>

#include "Files/Code/VMHotGlobals.h"

struct SharedString;

// Empties the variable name table (room for `nameCapacity` names) and the
// slot-name map; called by the variable chunk reader before it resolves.
void Variable_InitTables(int32_t firstSize, int32_t nameCapacity);
// The id of a variable chunk record (bytecode 15 and later); never fails.
int32_t Variable_Instance_Find(const char* name);
// The id of a variable chunk record of older bytecode; never fails.
int32_t Variable_Global_FindOrAdd(const char* name);
// The slot id of a script variable name, -1 when it has none.
int32_t Variable_FindSlotId(const char* name);
// The slot id of a name, added when unknown (a built-in name gives its index).
int32_t Variable_FindOrAddSlotId(const char* name);
// Enters a name with an id into the slot-name map.
void Variable_AddSlotName(const char* name, int32_t id);
// g_VariableSlotNamesVersion (Files/Code/VMHotGlobals.h) changes whenever
// the slot-name map gains a name or is replaced.
inline uint64_t Variable_SlotNamesVersion() { return g_VariableSlotNamesVersion; }

// Slot ids by the string record naming them. An entry holds a reference to
// its record, so that no other text can come to that address while it is
// kept; an id is good for the version of the slot-name map it was found in.
struct VariableRecordSlot {
    SharedString* name = nullptr;
    int32_t id = -1;
    uint64_t version = 0;
};
inline constexpr uint32_t VARIABLE_RECORD_SLOTS = 64;
extern VariableRecordSlot g_VariableRecordSlots[VARIABLE_RECORD_SLOTS];
inline VariableRecordSlot& Variable_RecordSlotOf(const SharedString* name) {
    return g_VariableRecordSlots[(reinterpret_cast<uintptr_t>(name) >> 4) & (VARIABLE_RECORD_SLOTS - 1)];
}
// Variable_FindOrAddSlotIdOf for a record its entry does not hold.
int32_t Variable_FindOrAddSlotIdOfRecord(SharedString* name);
// As Variable_FindOrAddSlotId for the text of a string record, remembered
// by the record: code names members with text constants, whose records every
// run of it shares (struct literals look a name up for every member made).
inline int32_t Variable_FindOrAddSlotIdOf(SharedString* name) {
    const VariableRecordSlot& slot = Variable_RecordSlotOf(name);
    if (name != nullptr && slot.name == name && slot.version == g_VariableSlotNamesVersion) return slot.id;
    return Variable_FindOrAddSlotIdOfRecord(name);
}
// The debugger's lookup: a built-in index, or for kinds 0, 1, 2 and 4 a slot id; else -1.
int32_t Variable_FindForDebugger(const char* name, int32_t kind);
// The name of an id for messages ("<unknown variable>" when no table knows it).
const char* Variable_GetName(int32_t instanceType, int32_t id);
// Names in the variable name table.
int32_t Variable_NameCount();
void Variable_Shutdown();

// The counts of the variable chunk's head.
uint32_t Variable_GlobalCount();
uint32_t Variable_InstanceSlotCount();
uint32_t Variable_LocalSlotCount();
void Variable_SetCounts(uint32_t globalCount, uint32_t instanceCount, uint32_t localCount);
void Variable_SetInstanceSlotCount(uint32_t count);
// Whether the names come from a variable chunk of bytecode 15 and later.
void Variable_SetNewFormat(bool newFormat);
