/*
 * Gives the message for an operand's class error and writes a computed result back to the VM
 * stack.
 */
#include "Files/Code/VM_Operands.h"

const char* VM_ClassErrorText(VMClassError error) {
    switch (error) {
    case VCE_ARRAY: return "illegal array use";
    case VCE_PTR: return "illegal pointer use";
    case VCE_UNDEFINED: return "undefined value";
    case VCE_REF: return "illegal reference use";
    default: return "Malformed variable";
    }
}

// The item is laid down below `end` and its start returned as the new stack top: an int32 ending
// at 100 starts at 96 typed, at 84 as a 16-byte variable.
uint8_t* VM_PlaceResult(uint8_t* end, const VMOperand& result, bool asVariable) {
    if (asVariable) {
        uint8_t* top = end - sizeof(RValue);
        RValue v;
        v.flags = 0;
        switch (result.cls) {
        // v32 fills only half of the payload, so v64 is cleared first.
        case VC_INT32: v.v64 = 0; v.v32 = result.i; v.kind = KIND_INT32; break;
        case VC_INT64: v.v64 = result.l; v.kind = KIND_INT64; break;
        // A variable bool holds exactly 1.0 or 0.0, while the typed form keeps the int32 as given.
        case VC_BOOL: v.real = result.i != 0 ? 1.0 : 0.0; v.kind = KIND_BOOL; break;
        case VC_STRING: v.str = result.s; v.kind = KIND_STRING; break;
        default: v.real = result.d; v.kind = KIND_NUMBER; break;
        }
        VM_StoreValue(top, v);
        return top;
    }
    switch (result.cls) {
    case VC_INT32:
    case VC_BOOL: VM_Store<int32_t>(end - 4, result.i); return end - 4;
    case VC_INT64: VM_Store<int64_t>(end - 8, result.l); return end - 8;
    case VC_STRING: VM_Store<SharedString*>(end - 8, result.s); return end - 8;
    default: VM_Store<double>(end - 8, result.d); return end - 8;
    }
}
