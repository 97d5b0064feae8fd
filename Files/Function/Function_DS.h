#pragma once
// What the data-structure built-in files share: resolving a handle argument
// into its container (one reader per kind), and shaping results (handles,
// copies without the nested marks, texts).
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

// The secure map built-ins, registered among the map built-ins.
void F_MapSecureSave(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_MapSecureSaveBuffer(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_MapSecureLoad(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_MapSecureLoadBuffer(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);

// The container a handle argument names, or null after the getter's report
// (wrong kind, out of range, or a destroyed container). When asked, *slot
// receives the slot the getter resolved, for built-ins that empty it or
// name it in a message.
template <typename T>
T* DS_ArgContainer(DsTable<T>& table, RValue* args, int index, uint32_t refKind, int32_t* slot) {
    const int32_t named = Arg_GetRefBounded(args, index, refKind, table.count, table.Slots(), false, false);
    if (slot) *slot = named;
    return table.Get(named);
}
// One reader per container kind, the only way the ds built-ins resolve a
// handle argument.
inline CDS_Stack* DS_StackArg(RValue* args, int index = 0, int32_t* slot = nullptr) {
    return DS_ArgContainer(g_DsStacks, args, index, REFKIND_DS_STACK, slot);
}
inline CDS_Queue* DS_QueueArg(RValue* args, int index = 0, int32_t* slot = nullptr) {
    return DS_ArgContainer(g_DsQueues, args, index, REFKIND_DS_QUEUE, slot);
}
inline CDS_List* DS_ListArg(RValue* args, int index = 0, int32_t* slot = nullptr) {
    return DS_ArgContainer(g_DsLists, args, index, REFKIND_DS_LIST, slot);
}
inline CDS_Map* DS_MapArg(RValue* args, int index = 0, int32_t* slot = nullptr) {
    return DS_ArgContainer(g_DsMaps, args, index, REFKIND_DS_MAP, slot);
}
inline CDS_Priority* DS_PriorityArg(RValue* args, int index = 0, int32_t* slot = nullptr) {
    return DS_ArgContainer(g_DsPriorities, args, index, REFKIND_DS_PRIORITY, slot);
}
inline CDS_Grid* DS_GridArg(RValue* args, int index = 0, int32_t* slot = nullptr) {
    return DS_ArgContainer(g_DsGrids, args, index, REFKIND_DS_GRID, slot);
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
