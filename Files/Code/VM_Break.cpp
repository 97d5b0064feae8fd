// "break": the special actions carried in the sub-code of a break word.
#include <cstring>

#include "Files/Code/ArrayGrow.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/VM_StackItems.h"
#include "Files/Code/VM_StackOps.h"
#include "Files/Instance/GCArrayThing.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Instance/ZZObjectBase.h"

// There is one slot, not a stack of them: a second save before the restore overwrites the first
// holder.
GCArrayThing* SavedElementHolder = nullptr;

namespace {

constexpr int32_t kIndexLimit = 32000;

// Reports the index error an element access left, if any, and clears it.
void ReportIndexError() {
    // The record is copied and its flag cleared before the report, which may leave as an
    // exception; a flag left set would be reported again by a later access.
    if (!ArrayIndexError.set) return;
    ArrayIndexErrorRecord failed = ArrayIndexError;
    ArrayIndexError.set = false;
    RuntimeError_Report("Variable Index [%d] out of range [%d]", failed.index, failed.length);
}

// The value an array item on the stack stands for: a pointer is followed.
RValue* Target(RValue* v) {
    // Only one level is followed, and a null pointer is returned as it is, so that the caller's
    // array test refuses it.
    if (RValue_IsPtr(v) && v->ptr != nullptr) return static_cast<RValue*>(v->ptr);
    return v;
}

// Takes the index (4 bytes) off the stack and turns the array item above it into a pointer to the
// nested array at that index. The errors past the underflow test also drop the index and leave the
// item.
uint8_t* PushAc(uint8_t* sp, VMExecFrame* frame) {
    if (!VM_HasItems(frame, sp, 4 + 16)) {
        VM_StackUnderflow(frame, "DoBreak");
        return sp;
    }
    int32_t index = VM_Load<int32_t>(sp);
    VMValueItem item(sp + 4);
    RValue* slot = item.Get();
    RValue* a = Target(slot);
    if (!RValue_IsArray(a) || a->arr == nullptr) {
        RuntimeError_Report("variable is not an array");
        return sp + 4;
    }
    RValueArray* record = a->arr;
    // Only an array without an owner is claimed; an owner already set stays.
    if (record->owner == 0) record->owner = CurrentArrayOwner;
    if (index < 0) {
        RuntimeError_Report("Variable Index [%d] out of range [%d]", index, record->length);
        return sp + 4;
    }
    // Index 5 in an array of length 3 asks for length 6. The sum is made in 64 bits because the
    // largest int32 index plus one would overflow.
    if (index >= record->length && !Array_GrowTo(record, int64_t(index) + 1)) {
        RuntimeError_Report("Variable Index [%d] out of range [%d]", index, record->length);
        return sp + 4;
    }
    RValue* element = &record->items[index];
    // An element that is no array yet, such as one just grown, gives up its value for a new array,
    // and the barrier tells the collector of the new link from outer to inner.
    if (!RValue_IsArray(element)) {
        RValue_Free(element);
        RValue_InitArray(element, Array_Create());
        if (element->arr) GC_WriteBarrier(record->thing, element->arr->thing);
    }
    RValue_InitPtr(slot, element);
    // PopAf reads this to keep the array holding the element alive while it stores through the
    // pointer.
    LastElementHolder = record->thing;
    return sp + 4;
}

// From the top down lie the index (4 bytes), the pointer to the array (16) and the value (16). All
// 36 bytes are popped even when the pointer is refused.
uint8_t* PopAf(uint8_t* sp, VMExecFrame* frame) {
    if (!VM_HasItems(frame, sp, 4 + 16 + 16)) {
        VM_StackUnderflow(frame, "DoBreak");
        return sp;
    }
    int32_t index = VM_Load<int32_t>(sp);
    const RValue target = VM_LoadValue(sp + 4);
    RValue value = VM_LoadValue(sp + 20);
    if (!RValue_IsPtr(&target) || target.ptr == nullptr) {
        RuntimeError_Report("Array setup incorrect");
    } else {
        // Cleared first, so that a failure left by an earlier access is not reported as this
        // store's.
        ArrayIndexError.set = false;
        GCArrayThing* holder = LastElementHolder;
        // The push and the pop of the root hang on the same null test and must stay paired.
        if (holder != nullptr) GCTempRoots_Push(holder);
        Array_SetElement(static_cast<RValue*>(target.ptr), &value, nullptr, Array_ElementIndex(index));
        ArrayIndexError_NameGiven(index);
        if (holder != nullptr) GCTempRoots_Pop();
        LastElementHolder = nullptr;
    }
    // The value is released before the index error is reported, since that report may not come
    // back here.
    RValue_Free(&value);
    ReportIndexError();
    return sp + 36;
}

// Pops the index and has the element read into the slot that held the array.
uint8_t* PushAf(uint8_t* sp, VMExecFrame* frame) {
    if (!VM_HasItems(frame, sp, 4 + 16)) {
        VM_StackUnderflow(frame, "DoBreak");
        return sp;
    }
    int32_t index = VM_Load<int32_t>(sp);
    VMValueItem item(sp + 4);
    RValue* slot = item.Get();
    RValue array;
    // The result goes into the slot the array is read from, so the access works from a bitwise
    // copy, which takes no reference of its own.
    std::memcpy(&array, Target(slot), sizeof array);
    ArrayIndexError.set = false;
    if (!Array_AccessElement(slot, &array, nullptr, Array_ElementIndex(index), false, false)) {
        ArrayIndexError_NameGiven(index);
        ReportIndexError();
    }
    return sp + 4;
}

} // namespace

// The stack grows down: an action that pushes returns a lower pointer, one that pops a higher one.
uint8_t* DoBreak(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    uint32_t word = op->word;
    const uint32_t* extra = op->extra;
    uint32_t code = word & 0xFFFFu;
    switch (code) {
    case vm::BREAK_PUSHREF: {
        // The operand word exists only in an instruction of at least 8 bytes; a shorter one has no
        // extra[0] of its own to read.
        if (vm::InstructionLength(word) < 8) {
            VM_Error(frame, "Unhandled break instruction %08x", code);
            return sp;
        }
        uint32_t asset = extra[0];
        // The top 8 bits are the kind and the low 24 the index: 0x02000005 gives kind 2, index 5.
        // Kind 14 alone maps to an instance reference.
        uint32_t kind = asset >> 24;
        uint32_t refKind = kind == 14 ? REFKIND_INSTANCE : REFKIND_ASSET_BASE + kind;
        uint8_t* top = sp - sizeof(RValue);
        RValue ref;
        RValue_InitRef(&ref, refKind, static_cast<int32_t>(asset & 0xFFFFFFu));
        VM_StoreValue(top, ref);
        return top;
    }
    case vm::BREAK_ISNULLISH: {
        if (!VM_HasItems(frame, sp, 16)) {
            VM_StackUnderflow(frame, "DoBreak");
            return sp;
        }
        // The value stays on the stack, and the int32 answer is pushed on top of it.
        const RValue v = VM_LoadValue(sp);
        uint32_t kind = RValue_Kind(&v);
        bool nullish = kind == KIND_UNDEFINED || (kind == KIND_PTR && v.ptr == nullptr);
        VM_Store<int32_t>(sp - 4, nullish ? 1 : 0);
        return sp - 4;
    }
    case vm::BREAK_SAVEAREF: SavedElementHolder = LastElementHolder; return sp;
    case vm::BREAK_RESTOREAREF:
        LastElementHolder = SavedElementHolder;
        SavedElementHolder = nullptr;
        return sp;
    // The slot's presence is what BREAK_ISSTATICOK tests, not the 1.0 in it; code without statics
    // answers 0 there.
    case vm::BREAK_SETSTATIC: {
        if (ZZObjectBase* statics = Code_StaticsOf(frame->code)) {
            RValue* cell = statics->FindOrAddOwnSlot(vm::STATIC_INIT_SLOT);
            if (cell != nullptr) {
                RValue_Free(cell);
                RValue_InitReal(cell, 1.0);
            }
        }
        return sp;
    }
    case vm::BREAK_ISSTATICOK: {
        bool ok = false;
        if (ZZObjectBase* statics = Code_StaticsOf(frame->code)) ok = ZZObjectBase::FindOwnSlot(statics, vm::STATIC_INIT_SLOT) != nullptr;
        VM_Store<int32_t>(sp - 4, ok ? 1 : 0);
        return sp - 4;
    }
    case vm::BREAK_SETOWNER:
        if (!VM_HasItems(frame, sp, 4)) {
            VM_StackUnderflow(frame, "DoBreak");
            return sp;
        }
        // PushAc gives this owner to arrays that have none.
        CurrentArrayOwner = VM_Load<int32_t>(sp);
        return sp + 4;
    case vm::BREAK_PUSHAC: return PushAc(sp, frame);
    case vm::BREAK_POPAF: return PopAf(sp, frame);
    case vm::BREAK_PUSHAF: return PushAf(sp, frame);
    case vm::BREAK_CHKINDEX: {
        if (!VM_HasItems(frame, sp, 4)) {
            VM_StackUnderflow(frame, "DoBreak");
            return sp;
        }
        // The index is only looked at and stays on the stack for the instruction that uses it; 0
        // to 31999 pass.
        int32_t index = VM_Load<int32_t>(sp);
        if (index < 0) VM_Error(frame, "Array index must be positive");
        else if (index >= kIndexLimit) VM_Error(frame, "Array index must be < %d", kIndexLimit);
        return sp;
    }
    default:
        // Sub-code 0 is the debugger's breakpoint word, which only a
        // debugger writes into code; without one it is as unknown as any other.
        VM_Error(frame, "Unhandled break instruction %08x", code);
        return sp;
    }
}
