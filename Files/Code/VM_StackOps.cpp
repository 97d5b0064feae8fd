// Discarding, duplicating and branching: "popz", "dup", "b", "bt" and "bf".
#include <cstring>

#include "Files/Code/JSError.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/VM_StackItems.h"
#include "Files/Code/VM_StackOps.h"
#include "Platform/MemoryManager.h"

void VM_ReleaseItem(uint8_t* p, uint32_t type) {
    if (type == vm::TYPE_STRING) {
        auto* s = VM_Load<SharedString*>(p);
        // A string item may hold a null record, which owns nothing to release.
        if (s != nullptr) SharedString_Release(s);
    } else if (type == vm::TYPE_VARIABLE) {
        VM_FreeValue(p);
    }
}

// Checks the size, then releases what the item owns before stepping over it; moving sp alone would
// leak the reference of a string or value.
uint8_t* DoPopNull(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    uint32_t word = op->word;
    // Break instructions arrive at this handler as well and are passed on before the type bits are
    // read as an item type.
    if (vm::OpcodeOf(word) == vm::OP_BREAK) return DoBreak(op, sp, frame);
    uint32_t type = vm::Type1Of(word);
    int32_t size = 0;
    switch (type) {
    case vm::TYPE_FLOAT:
    case vm::TYPE_INT32:
    case vm::TYPE_BOOL: size = 4; break;
    case vm::TYPE_DOUBLE:
    case vm::TYPE_INT64:
    case vm::TYPE_STRING: size = 8; break;
    case vm::TYPE_VARIABLE: size = 16; break;
    default: return sp;
    }
    if (!VM_HasItems(frame, sp, size)) {
        VM_StackUnderflow(frame, "DoPopNull");
        return sp;
    }
    RValue value = type == vm::TYPE_VARIABLE ? VM_LoadValue(sp) : RValue{};
    // Popping an unset value means a variable was read that does not exist, so the error is raised
    // before the item is released.
    if (type == vm::TYPE_VARIABLE && RValue_IsUnset(&value)) {
        JS_ThrowReferenceError("DoPopNull : Could not find variable");
    }
    VM_ReleaseItem(sp, type);
    return sp + size;
}

// The word selects one of two modes: without DUP_EXCHANGE the top items are copied, and with it
// two neighbouring blocks trade places.
uint8_t* DoDup(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    uint32_t word = op->word;
    uint32_t type = vm::TypeByteOf(word);
    int32_t itemSize = vm::OperandItemSize(type);
    if (itemSize == 0) return sp;
    if ((word & vm::DUP_EXCHANGE) == 0) {
        int32_t count = vm::DupCopyCountOf(word);
        int32_t bytes = count * itemSize;
        if (!VM_HasItems(frame, sp, bytes)) {
            VM_StackUnderflow(frame, "DoDup");
            return sp;
        }
        // The stack may be moved to make room, so top and all later reads must use the returned
        // pointer, not the old sp.
        uint8_t* grown = VM_EnsureStack(sp, frame, bytes);
        if (grown == nullptr) return sp;
        sp = grown;
        uint8_t* top = sp - bytes;
        // Copies count items as raw bytes in their order: two values take 32 bytes, so top is sp -
        // 32. References are not yet counted; the loops below settle that.
        std::memmove(top, sp, bytes);
        if (type == vm::TYPE_VARIABLE) {
            for (int32_t i = 0; i < count; ++i) {
                const RValue source = VM_LoadValue(sp + 16 * i);
                // Overwrites the raw copy with a counted one. Nothing is released first, because
                // the raw bytes never owned a reference; kinds that need no work are already
                // complete.
                if (RValue_KindNeedsWork(source.kind)) VM_StoreCopy(top + 16 * i, &source);
            }
        } else if (type == vm::TYPE_STRING) {
            for (int32_t i = 0; i < count; ++i) {
                auto* s = VM_Load<SharedString*>(sp + 8 * i);
                // Each copy gets a string record of its own, so the original and the copy can be
                // released separately.
                SharedString* copy = SharedString_Create(s ? s->text : nullptr);
                VM_Store<SharedString*>(top + 8 * i, copy);
            }
        }
        return top;
    }
    if (type != vm::TYPE_INT32 && type != vm::TYPE_VARIABLE) {
        RuntimeError_Report("Argument type %d currently unhandled by DoDup swap mode", static_cast<int>(type));
        return sp;
    }
    int32_t topBytes = vm::DupTopBlockOf(word) * itemSize;
    int32_t belowBytes = vm::DupBelowBlockOf(word) * itemSize;
    if (!VM_HasItems(frame, sp, topBytes + belowBytes)) {
        VM_StackUnderflow(frame, "DoDup");
        return sp;
    }
    // Items only change places, so no reference is counted or released. With int32 items A, B on
    // top of C, topBytes is 8 and belowBytes 4: A and B are saved, C moves to sp, and A, B return
    // at sp + 4, giving C, A, B.
    if (topBytes > 0 && belowBytes > 0) {
        auto* saved = static_cast<uint8_t*>(MemoryManager::Alloc(topBytes, __FILE__, __LINE__, false));
        if (saved == nullptr) return sp;
        std::memcpy(saved, sp, topBytes);
        std::memmove(sp, sp + topBytes, belowBytes);
        std::memcpy(sp + belowBytes, saved, topBytes);
        MemoryManager::Free(saved);
    }
    return sp;
}

uint8_t* DoBranch(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    uint32_t word = op->word;
    // The offset counts 4-byte words, and the final 4 steps back one word from the next position.
    // With a next position of 104 and an offset of 3 the target is 112. The 64-bit sum keeps a
    // large offset from overflowing.
    VM_JumpTo(frame, static_cast<int64_t>(VM_NextPos(frame)) + 4ll * vm::BranchOffsetOf(word) - 4, "DoBranch");
    return sp;
}

uint8_t* DoBranchTrue(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    uint32_t word = op->word;
    if (!VM_HasItems(frame, sp, vm::CONDITION_SIZE)) {
        VM_StackUnderflow(frame, "DoBranchTrue");
        return sp;
    }
    if (VM_Load<int32_t>(sp) != 0) {
        VM_JumpTo(frame, static_cast<int64_t>(VM_NextPos(frame)) + 4ll * vm::BranchOffsetOf(word) - 4, "DoBranchTrue");
    }
    // The condition is popped whether or not the jump is taken, so both paths continue at the same
    // stack depth.
    return sp + vm::CONDITION_SIZE;
}

uint8_t* DoBranchFalse(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    uint32_t word = op->word;
    if (!VM_HasItems(frame, sp, vm::CONDITION_SIZE)) {
        VM_StackUnderflow(frame, "DoBranchFalse");
        return sp;
    }
    // Mirrors DoBranchTrue: only zero jumps, and any other int32 falls through.
    if (VM_Load<int32_t>(sp) == 0) {
        VM_JumpTo(frame, static_cast<int64_t>(VM_NextPos(frame)) + 4ll * vm::BranchOffsetOf(word) - 4, "DoBranchFalse");
    }
    return sp + vm::CONDITION_SIZE;
}
