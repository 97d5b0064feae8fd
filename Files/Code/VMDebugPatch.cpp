#include "Files/Code/VMDebugPatch.h"

#include <cstdlib>

#include "Files/Code/Code_Unit.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Code/VMDebugInfo.h"
#include "Files/Code/VM_Fused.h"
#include "Files/Code/VMDebugLoop.h"
#include "Files/Code/VM_StructLiteral.h"

namespace {

// No fused sequence spans more than 19 instructions, a joined pair or
// triple fewer, and a struct literal's handler at most its longest literal:
// a handler that could run over a breakpoint starts at most this many
// instructions before it, but for a loop's step that runs the test it jumps
// back to, which may lie anywhere (VM_FusedStepMayRunTestOver).
constexpr int32_t kPatchFusedReach = VM_STRUCT_LITERAL_MAX_INSTRUCTIONS > 32 ? VM_STRUCT_LITERAL_MAX_INSTRUCTIONS : 32;

struct PatchedOp {
    VMOp* op;
    VMHandler replaced;
};

// The changes made, in the order they were made. Plain storage, so that a
// buffer freed during the process's exit still finds the record whole.
PatchedOp* s_patchedOps = nullptr;
size_t s_patchedCount = 0;
size_t s_patchedCapacity = 0;
// The slots' addresses and the suspension the changes were made for.
const uint32_t* s_patchedFor[VMDEBUG_BREAKPOINT_SLOTS] = {};
bool s_patchedSuspended = false;

bool PatchSlotUsed(const uint32_t* address) {
    return address != nullptr && address != reinterpret_cast<const uint32_t*>(~uintptr_t{0});
}

// False, changing nothing, when the record cannot grow.
bool PatchChangeHandler(VMOp* op, VMHandler handler) {
    if (s_patchedCount == s_patchedCapacity) {
        size_t capacity = s_patchedCapacity == 0 ? 64 : 2 * s_patchedCapacity;
        auto* grown = static_cast<PatchedOp*>(std::realloc(s_patchedOps, capacity * sizeof(PatchedOp)));
        if (grown == nullptr) return false;
        s_patchedOps = grown;
        s_patchedCapacity = capacity;
    }
    s_patchedOps[s_patchedCount++] = PatchedOp{op, op->handler};
    op->handler = handler;
    return true;
}

// Gives the instruction at `address`, when the buffer's prepared form holds
// one there, the breakpoint handler.
void PatchOpAt(VMBuffer* buffer, const uint32_t* address) {
    if (buffer == nullptr || buffer->ops == nullptr || buffer->words == nullptr) return;
    if (address < buffer->words || address >= buffer->words + buffer->size / 4) return;
    const int32_t number = buffer->offsetMap[address - buffer->words];
    if (number < 0 || number >= buffer->instructionCount) return;
    VMOp* ops = buffer->ops;
    // Another buffer over the same prepared form was given it already.
    if (ops[number].handler == VM_DebugBreakpointOp) return;
    const int32_t first = number > kPatchFusedReach ? number - kPatchFusedReach : 0;
    const int32_t count = buffer->instructionCount;
    for (int32_t k = 0; k < count; ++k) {
        VMHandler handler = ops[k].handler;
        if (handler == buffer->unfused[k] || handler == VM_DebugBreakpointOp) continue;
        if ((k >= first && k < number) || VM_FusedStepMayRunTestOver(ops, count, k, number)) {
            PatchChangeHandler(&ops[k], buffer->unfused[k]);
        }
    }
    PatchChangeHandler(&ops[number], VM_DebugBreakpointOp);
}

void PatchBuffer(VMBuffer* buffer) {
    if (s_patchedSuspended) return;
    for (const uint32_t* address : s_patchedFor)
        if (PatchSlotUsed(address)) PatchOpAt(buffer, address);
}

}  // namespace

void VMDebugPatch_Sync() {
    bool same = s_patchedSuspended == g_BreakpointTable.suspended;
    for (int32_t i = 0; same && i < VMDEBUG_BREAKPOINT_SLOTS; ++i) {
        const uint32_t* address = g_BreakpointTable.slots[i].address;
        same = (PatchSlotUsed(address) ? address : nullptr) == s_patchedFor[i];
    }
    if (same) return;
    while (s_patchedCount > 0) {
        const PatchedOp& patched = s_patchedOps[--s_patchedCount];
        patched.op->handler = patched.replaced;
    }
    bool any = false;
    for (int32_t i = 0; i < VMDEBUG_BREAKPOINT_SLOTS; ++i) {
        const uint32_t* address = g_BreakpointTable.slots[i].address;
        s_patchedFor[i] = PatchSlotUsed(address) ? address : nullptr;
        any = any || s_patchedFor[i] != nullptr;
    }
    s_patchedSuspended = g_BreakpointTable.suspended;
    if (!any) {
        // Nothing is held: the record's storage goes too.
        std::free(s_patchedOps);
        s_patchedOps = nullptr;
        s_patchedCapacity = 0;
        return;
    }
    for (CCode* code = Code_ListHead(); code != nullptr; code = code->next) PatchBuffer(code->codeBuffer);
}

void VMDebugPatch_Prepared(VMBuffer* buffer) { PatchBuffer(buffer); }

void VMDebugPatch_ForgetOps(const VMOp* ops, int32_t count) {
    size_t kept = 0;
    for (size_t i = 0; i < s_patchedCount; ++i) {
        const PatchedOp& patched = s_patchedOps[i];
        if (patched.op < ops || patched.op >= ops + count) s_patchedOps[kept++] = patched;
    }
    s_patchedCount = kept;
}
