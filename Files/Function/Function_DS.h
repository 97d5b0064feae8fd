#pragma once
// What the data-structure built-in files share: resolving a handle argument
// into its container, and shaping results (handles, copies without the
// nested marks, texts).
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RefKind.h"
#include "Files/Support/Support_DSTables.h"

// Each file of ds built-ins registers its group.
void DS_RegisterStackQueueBuiltins();
void DS_RegisterListBuiltins();
void DS_RegisterMapBuiltins();
void DS_RegisterPriorityBuiltins();
void DS_RegisterGridBuiltins();

// The container a handle argument names, or null after the getter's report
// (wrong kind, out of range, or a destroyed container).
template <typename T>
T* DS_ArgContainer(DsTable<T>& table, RValue* args, int index, uint32_t refKind) {
    return table.Get(Arg_GetRefBounded(args, index, refKind, table.count, table.Slots(), false, false));
}

// Result helpers: a handle; a copy of a stored value with the marks removed;
// a memory-manager text (freed here; null gives the empty string).
void DS_ReturnHandle(RValue& result, uint32_t refKind, int32_t index);
void DS_ReturnCopy(RValue& result, const RValue* stored);
void DS_ReturnText(RValue& result, char* text);
// Moves a popped or dequeued entry into the result; the entry becomes real 0.
void DS_ReturnMoved(RValue& result, RValue* entry);
// The optional flag of the read built-ins: given only with exactly three
// arguments, true when it converts to more than 0.
bool DS_ReadFlag(int argc, RValue* args);
