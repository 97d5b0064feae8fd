// pushaf and popaf for the common case: a plain element of an array that
// needs no owner, copy, growth beyond a store's or new array. Anything else
// (a pointer left by pushac, an index outside the array, an element or value
// that is an array or struct) runs the general break handler, so every
// message stays the same.
#include "Files/Code/VM_ElementBreaks.h"

#include "Files/Code/ArrayElementCells.h"
#include "Files/Code/VM_StackItems.h"
#include "Files/Code/VM_StackOps.h"

namespace {

// pushaf: the array value under the index is replaced by a copy of its element.
uint8_t* DoPushElementOfValue(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    if (!VM_HasItems(frame, sp, 4 + vm::VALUE_SIZE)) return DoBreak(op, sp, frame);
    RValue array = VM_LoadValue(sp + 4);
    const RValue* element = ArrayCell_ElementToRead(&array, VM_Load<int32_t>(sp));
    if (element == nullptr || !VM_IsPlainValue(element)) return DoBreak(op, sp, frame);
    ArrayIndexError.set = false;
    LastElementHolder = nullptr;
    RValue copy;
    RValue_CopyIntoUnheld(&copy, element);
    RValue_Release(&array);
    VM_StoreValue(sp + 4, copy);
    return sp + 4;
}

// popaf: the value under the element pointer moves into the element.
uint8_t* DoPopElementOfPointer(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    if (!VM_HasItems(frame, sp, 4 + 2 * vm::VALUE_SIZE)) return DoBreak(op, sp, frame);
    const RValue target = VM_LoadValue(sp + 4);
    const RValue value = VM_LoadValue(sp + 4 + vm::VALUE_SIZE);
    if (!RValue_IsPtr(&target) || target.ptr == nullptr || !ArrayCell_MovesIn(&value)) {
        return DoBreak(op, sp, frame);
    }
    RValue* element = ArrayCell_ElementToStore(static_cast<RValue*>(target.ptr), VM_Load<int32_t>(sp));
    if (element == nullptr) return DoBreak(op, sp, frame);
    ArrayIndexError.set = false;
    RValue_Free(element);
    *element = value;
    LastElementHolder = nullptr;
    return sp + 4 + 2 * vm::VALUE_SIZE;
}

} // namespace

VMHandler VM_ElementBreakHandler(uint32_t word) {
    switch (word & 0xFFFFu) {
    case vm::BREAK_PUSHAF: return DoPushElementOfValue;
    case vm::BREAK_POPAF: return DoPopElementOfPointer;
    default: return nullptr;
    }
}
