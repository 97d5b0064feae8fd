// The priority-queue built-ins (main thread only, no lock).
#include "Files/Function/Function_DS.h"

namespace {
// Script calls reach a CDS_Priority through a handle that names a slot in g_DsPriorities. Creation
// claims the slot and fills it, and destruction deletes the object and empties it; the calls in
// between resolve the handle and forward to the queue. Values and priorities are passed as
// separate arguments, the value first. If the handle doesn't resolve, nothing is changed and the
// result is left unwritten.
void F_PriorityCreate(RValue& result, CInstance*, CInstance*, int, RValue*) {
    const int32_t index = g_DsPriorities.AllocIndex();
    // No slot means no queue is constructed and no handle is returned.
    if (index < 0) return;
    g_DsPriorities.items[index] = new CDS_Priority();
    DS_ReturnHandle(result, REFKIND_DS_PRIORITY, index);
}

// The slot is set to null right after the delete so that the table never keeps a pointer to a
// freed queue. Both steps depend on the handle resolving, which is also what makes index usable.
void F_PriorityDestroy(RValue&, CInstance*, CInstance*, int, RValue* args) {
    int32_t index;
    if (CDS_Priority* queue = DS_PriorityArg(args, 0, &index)) {
        delete queue;
        g_DsPriorities.items[index] = nullptr;
    }
}

void F_PriorityClear(RValue&, CInstance*, CInstance*, int, RValue* args) {
    if (CDS_Priority* q = DS_PriorityArg(args)) q->Clear();
}

void F_PriorityCopy(RValue&, CInstance*, CInstance*, int, RValue* args) {
    CDS_Priority* destination = DS_PriorityArg(args);
    CDS_Priority* source = DS_PriorityArg(args, 1);
    if (destination && source) destination->CopyFrom(source);
}

void F_PrioritySize(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    if (CDS_Priority* q = DS_PriorityArg(args)) RValue_InitReal(&result, q->Size());
}

void F_PriorityEmpty(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    if (CDS_Priority* q = DS_PriorityArg(args)) RValue_InitReal(&result, q->Empty() ? 1.0 : 0.0);
}

// args[1] is the value and args[2] its priority; F_PriorityChange expects the same order.
void F_PriorityAdd(RValue&, CInstance*, CInstance*, int, RValue* args) {
    if (CDS_Priority* q = DS_PriorityArg(args)) q->Add(&args[1], &args[2]);
}

void F_PriorityChange(RValue&, CInstance*, CInstance*, int, RValue* args) {
    if (CDS_Priority* q = DS_PriorityArg(args)) q->ChangePriority(&args[1], &args[2]);
}

// Looks up the priority stored for a value. When the value isn't found, the result is not written.
void F_PriorityFindPriority(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    CDS_Priority* q = DS_PriorityArg(args);
    if (RValue* priority = q ? q->FindPriority(&args[1]) : nullptr) DS_ReturnCopy(result, priority);
}

void F_PriorityDeleteValue(RValue&, CInstance*, CInstance*, int, RValue* args) {
    if (CDS_Priority* q = DS_PriorityArg(args)) q->DeleteValue(&args[1]);
}

// DeleteMin writes straight into the result, because the entry leaves the queue and there is
// nothing left to copy from afterwards. What an empty queue produces is decided inside DeleteMin.
void F_PriorityDeleteMin(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    if (CDS_Priority* q = DS_PriorityArg(args)) q->DeleteMin(&result);
}

void F_PriorityDeleteMax(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    if (CDS_Priority* q = DS_PriorityArg(args)) q->DeleteMax(&result);
}

// The non-removing counterpart of F_PriorityDeleteMin: the queue keeps its entry and the script
// gets a copy. With no entry to return, the result stays unwritten.
void F_PriorityFindMin(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    CDS_Priority* q = DS_PriorityArg(args);
    if (RValue* value = q ? q->FindMin() : nullptr) DS_ReturnCopy(result, value);
}

void F_PriorityFindMax(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    CDS_Priority* q = DS_PriorityArg(args);
    if (RValue* value = q ? q->FindMax() : nullptr) DS_ReturnCopy(result, value);
}

void F_PriorityWrite(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    if (CDS_Priority* q = DS_PriorityArg(args)) DS_ReturnText(result, q->WriteToString());
}

// The flag counts only when exactly three arguments arrive; with two, legacy is false. The text
// and flag are converted before the queue is tested, so an unresolved handle doesn't skip them.
void F_PriorityRead(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    CDS_Priority* q = DS_PriorityArg(args);
    const char* text = Arg_GetString(args, 1);
    const bool legacy = argc == 3 && Arg_GetBool(args, 2);
    if (q) q->ReadFromString(text, legacy);
}

// All counts are fixed here, as no priority call takes a variable number of values.
constexpr BuiltinTableEntry kPriorityBuiltins[] = {
    {"ds_priority_create", F_PriorityCreate, 0},
    {"ds_priority_destroy", F_PriorityDestroy, 1},
    {"ds_priority_clear", F_PriorityClear, 1},
    {"ds_priority_copy", F_PriorityCopy, 2},
    {"ds_priority_size", F_PrioritySize, 1},
    {"ds_priority_empty", F_PriorityEmpty, 1},
    {"ds_priority_add", F_PriorityAdd, 3},
    {"ds_priority_change_priority", F_PriorityChange, 3},
    {"ds_priority_find_priority", F_PriorityFindPriority, 2},
    {"ds_priority_delete_value", F_PriorityDeleteValue, 2},
    {"ds_priority_delete_min", F_PriorityDeleteMin, 1},
    {"ds_priority_find_min", F_PriorityFindMin, 1},
    {"ds_priority_delete_max", F_PriorityDeleteMax, 1},
    {"ds_priority_find_max", F_PriorityFindMax, 1},
    {"ds_priority_write", F_PriorityWrite, 1},
    {"ds_priority_read", F_PriorityRead, 2},
};
}  // namespace

void DS_RegisterPriorityBuiltins() { Builtin_RegisterTable(kPriorityBuiltins); }
