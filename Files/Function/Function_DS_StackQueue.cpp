// The stack and queue built-ins. Neither table is locked: stacks and queues
// are used from the main thread only.
#include "Files/Function/Function_DS.h"

namespace {
// Two parallel sets of operations, one over g_DsStacks and one over g_DsQueues, share the same
// shape: resolve the handle, call the container, write the result. Creation fills a slot and
// destruction deletes the object and clears that slot again. Calls that remove an entry move it
// into the result, while calls that only look at one copy it. An unresolved handle or an absent
// entry leaves the result unwritten.
void F_StackCreate(RValue& result, CInstance*, CInstance*, int, RValue*) {
    const int32_t index = g_DsStacks.AllocIndex();
    // Returning here avoids building a stack that no slot could own.
    if (index < 0) return;
    g_DsStacks.items[index] = new CDS_Stack();
    DS_ReturnHandle(result, REFKIND_DS_STACK, index);
}

// Deletes the stack and then nulls its slot, so later lookups can't meet a pointer to freed
// memory. index is used only inside the branch where the handle resolved.
void F_StackDestroy(RValue&, CInstance*, CInstance*, int, RValue* args) {
    int32_t index;
    if (CDS_Stack* stack = DS_StackArg(args, 0, &index)) {
        delete stack;
        g_DsStacks.items[index] = nullptr;
    }
}

void F_StackClear(RValue&, CInstance*, CInstance*, int, RValue* args) {
    if (CDS_Stack* s = DS_StackArg(args)) s->Clear();
}

// Nothing is copied unless both handles resolve, so a bad source leaves the destination's contents
// in place.
void F_StackCopy(RValue&, CInstance*, CInstance*, int, RValue* args) {
    CDS_Stack* destination = DS_StackArg(args);
    CDS_Stack* source = DS_StackArg(args, 1);
    if (destination && source) destination->CopyFrom(source);
}

void F_StackSize(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    if (CDS_Stack* s = DS_StackArg(args)) RValue_InitReal(&result, s->Size());
}

void F_StackEmpty(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    if (CDS_Stack* s = DS_StackArg(args)) RValue_InitReal(&result, s->Empty() ? 1.0 : 0.0);
}

// Accepts any number of values and pushes them from left to right: with values 10 and 20, 10 goes
// in first and 20 second. An unresolved stack stops the loop at once.
void F_StackPush(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    CDS_Stack* s = DS_StackArg(Arg_Optional(argc, args, 0));
    for (int i = 1; s && i < argc; ++i) s->Push(&args[i]);
}

// The popped entry no longer belongs to the stack's contents, so it is moved into the result
// rather than copied. A null from Pop writes nothing.
void F_StackPop(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    CDS_Stack* s = DS_StackArg(args);
    if (RValue* entry = s ? s->Pop() : nullptr) DS_ReturnMoved(result, entry);
}

// The entry stays on the stack, so the script gets a copy and the stack keeps its own value.
void F_StackTop(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    CDS_Stack* s = DS_StackArg(args);
    if (RValue* entry = s ? s->Top() : nullptr) DS_ReturnCopy(result, entry);
}

void F_StackWrite(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    if (CDS_Stack* s = DS_StackArg(args)) DS_ReturnText(result, s->WriteToString());
}

// Converts the text and the optional flag first and tests the stack last, so argument conversion
// doesn't depend on the handle.
void F_StackRead(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    CDS_Stack* s = DS_StackArg(args);
    const char* text = Arg_GetString(args, 1);
    const bool legacy = DS_ReadFlag(argc, args);
    if (s) s->ReadFromString(text, legacy);
}

void F_QueueCreate(RValue& result, CInstance*, CInstance*, int, RValue*) {
    const int32_t index = g_DsQueues.AllocIndex();
    // As with stacks, a failed slot allocation ends the call before a queue is built or a handle
    // returned.
    if (index < 0) return;
    g_DsQueues.items[index] = new CDS_Queue();
    DS_ReturnHandle(result, REFKIND_DS_QUEUE, index);
}

// Follows the same order as F_StackDestroy: resolve, delete, then empty the slot that index names.
void F_QueueDestroy(RValue&, CInstance*, CInstance*, int, RValue* args) {
    int32_t index;
    if (CDS_Queue* queue = DS_QueueArg(args, 0, &index)) {
        delete queue;
        g_DsQueues.items[index] = nullptr;
    }
}

void F_QueueClear(RValue&, CInstance*, CInstance*, int, RValue* args) {
    if (CDS_Queue* q = DS_QueueArg(args)) q->Clear();
}

// Requires both queues to resolve before the destination is changed.
void F_QueueCopy(RValue&, CInstance*, CInstance*, int, RValue* args) {
    CDS_Queue* destination = DS_QueueArg(args);
    CDS_Queue* source = DS_QueueArg(args, 1);
    if (destination && source) destination->CopyFrom(source);
}

void F_QueueSize(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    if (CDS_Queue* q = DS_QueueArg(args)) RValue_InitReal(&result, q->Size());
}

void F_QueueEmpty(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    if (CDS_Queue* q = DS_QueueArg(args)) RValue_InitReal(&result, q->Empty() ? 1.0 : 0.0);
}

// Enqueues the values from left to right, so with values 10 and 20 the 10 enters the queue ahead
// of the 20. With only the handle given, the loop body never runs.
void F_QueueEnqueue(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    CDS_Queue* q = DS_QueueArg(Arg_Optional(argc, args, 0));
    for (int i = 1; q && i < argc; ++i) q->Enqueue(&args[i]);
}

// Moves the removed entry into the result, as F_StackPop does. F_QueueHead and F_QueueTail copy
// instead, because their entry remains queued.
void F_QueueDequeue(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    CDS_Queue* q = DS_QueueArg(args);
    if (RValue* entry = q ? q->Dequeue() : nullptr) DS_ReturnMoved(result, entry);
}

void F_QueueHead(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    CDS_Queue* q = DS_QueueArg(args);
    if (RValue* entry = q ? q->Head() : nullptr) DS_ReturnCopy(result, entry);
}

void F_QueueTail(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    CDS_Queue* q = DS_QueueArg(args);
    if (RValue* entry = q ? q->Tail() : nullptr) DS_ReturnCopy(result, entry);
}

void F_QueueWrite(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    if (CDS_Queue* q = DS_QueueArg(args)) DS_ReturnText(result, q->WriteToString());
}

// The queue is tested only after the text and flag have been converted, matching F_StackRead.
void F_QueueRead(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    CDS_Queue* q = DS_QueueArg(args);
    const char* text = Arg_GetString(args, 1);
    const bool legacy = DS_ReadFlag(argc, args);
    if (q) q->ReadFromString(text, legacy);
}

// One table covers both containers. Only ds_stack_push and ds_queue_enqueue have -1, since they
// loop over argc.
constexpr BuiltinTableEntry kStackQueueBuiltins[] = {
    {"ds_stack_create", F_StackCreate, 0},
    {"ds_stack_destroy", F_StackDestroy, 1},
    {"ds_stack_clear", F_StackClear, 1},
    {"ds_stack_copy", F_StackCopy, 2},
    {"ds_stack_size", F_StackSize, 1},
    {"ds_stack_empty", F_StackEmpty, 1},
    {"ds_stack_push", F_StackPush, -1},
    {"ds_stack_pop", F_StackPop, 1},
    {"ds_stack_top", F_StackTop, 1},
    {"ds_stack_write", F_StackWrite, 1},
    {"ds_stack_read", F_StackRead, 2},
    {"ds_queue_create", F_QueueCreate, 0},
    {"ds_queue_destroy", F_QueueDestroy, 1},
    {"ds_queue_clear", F_QueueClear, 1},
    {"ds_queue_copy", F_QueueCopy, 2},
    {"ds_queue_size", F_QueueSize, 1},
    {"ds_queue_empty", F_QueueEmpty, 1},
    {"ds_queue_enqueue", F_QueueEnqueue, -1},
    {"ds_queue_dequeue", F_QueueDequeue, 1},
    {"ds_queue_head", F_QueueHead, 1},
    {"ds_queue_tail", F_QueueTail, 1},
    {"ds_queue_write", F_QueueWrite, 1},
    {"ds_queue_read", F_QueueRead, 2},
};
}  // namespace

// The functions and the table sit in an unnamed namespace, so other source files reach them
// through this registration and not by name.
void DS_RegisterStackQueueBuiltins() { Builtin_RegisterTable(kStackQueueBuiltins); }
