// "neg" and "not": the stack top is rewritten in place by its declared type.
#include <cmath>

#include "Files/Code/RuntimeError.h"
#include "Files/Code/VM_Arith.h"
#include "Files/Code/VM_Operands.h"
#include "Files/Code/VM_Strings.h"

namespace {

// Reads a string as a number for neg and not; false after the report and the
// VM error when the text does not read. The string is released either way.
bool StringNumber(SharedString* s, const char* message, VMExecFrame* frame, double* out) {
    const char* text = SharedString_Text(s);
    bool ok = String_ToNumber(text, out);
    if (!ok) RuntimeError_Report("unable to convert string \"%s\" to float", text);
    // The text comes from the string, so its last use, the report, has to come before this
    // release.
    VM_ReleaseString(s);
    if (!ok) {
        *out = 0.0;
        VM_Error(frame, "%s", message);
    }
    return ok;
}

double InvertDouble(double d) { return static_cast<double>(~Double_TruncToInt64(d)); }

} // namespace

// The result takes the place of the operand, so every path returns sp unmoved, the failing ones
// included.
uint8_t* DoNeg(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    uint32_t word = op->word;
    uint32_t type = vm::Type1Of(word);
    int32_t size = vm::OperandItemSize(type);
    // A size of 0 marks a type that has no operand on the stack, so it is refused before anything
    // is read.
    if (size == 0) {
        VM_Error(frame, "DoNeg :: Execution Error");
        return sp;
    }
    if (!VM_HasItems(frame, sp, size)) {
        VM_StackUnderflow(frame, "DoNeg");
        return sp;
    }
    switch (type) {
    case vm::TYPE_DOUBLE: VM_Store<double>(sp, -VM_Load<double>(sp)); break;
    case vm::TYPE_FLOAT: VM_Store<float>(sp, -VM_Load<float>(sp)); break;
    case vm::TYPE_INT32:
    // Unsigned subtraction wraps where signed negation would overflow: 0x80000000 stays
    // 0x80000000. A bool shares the path, so 1 becomes -1.
    case vm::TYPE_BOOL: VM_Store<uint32_t>(sp, 0u - VM_Load<uint32_t>(sp)); break;
    case vm::TYPE_INT64: VM_Store<uint64_t>(sp, 0u - VM_Load<uint64_t>(sp)); break;
    case vm::TYPE_STRING: {
        double value = 0.0;
        if (!StringNumber(VM_Load<SharedString*>(sp), "DoNeg :: Execution Engine - Cannot operate on string type", frame,
                          &value)) {
            return sp;
        }
        // The double fills the eight bytes that held the string pointer, so the stack depth stays
        // the same.
        VM_Store<double>(sp, -value);
        break;
    }
    // The remaining types hold a full value whose kind is known only at run time, hence the second
    // switch.
    default: {
        VMValueItem item(sp);
        RValue* v = item.Get();
        switch (RValue_Kind(v)) {
        case KIND_NUMBER:
        // Only the payload changes and the kind stays, so a bool holding 1.0 becomes a bool
        // holding -1.0.
        case KIND_BOOL: v->real = -v->real; break;
        case KIND_INT32: v->v32 = static_cast<int32_t>(0u - static_cast<uint32_t>(v->v32)); break;
        case KIND_INT64: v->v64 = static_cast<int64_t>(0u - static_cast<uint64_t>(v->v64)); break;
        case KIND_STRING: {
            double value = 0.0;
            if (!StringNumber(v->str, "DoNeg :: Execution Engine - Cannot operate on string type", frame, &value)) {
                // StringNumber has already released the string, so the value must stop referring
                // to it.
                RValue_InitUndefined(v);
                return sp;
            }
            // Sets the kind to a number along with the payload; the old string needs no freeing
            // here.
            RValue_InitReal(v, -value);
            break;
        }
        case KIND_ARRAY: VM_Error(frame, "DoNeg :1: illegal array use"); break;
        case KIND_PTR: VM_Error(frame, "DoNeg :1: illegal pointer use"); break;
        case KIND_UNDEFINED: VM_Error(frame, "DoNeg :1: undefined value"); break;
        case KIND_REF: VM_Error(frame, "DoNeg :1: illegal reference use"); break;
        default: VM_Error(frame, "DoNeg :1: Malformed variable"); break;
        }
        break;
    }
    }
    return sp;
}

uint8_t* DoNot(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    uint32_t word = op->word;
    uint32_t type = vm::Type1Of(word);
    int32_t size = vm::OperandItemSize(type);
    if (size == 0) {
        VM_Error(frame, "DoNot :: Execution Error");
        return sp;
    }
    if (!VM_HasItems(frame, sp, size)) {
        VM_StackUnderflow(frame, "DoNot");
        return sp;
    }
    switch (type) {
    case vm::TYPE_DOUBLE: VM_Store<double>(sp, InvertDouble(VM_Load<double>(sp))); break;
    case vm::TYPE_FLOAT:
        // Floats go through 32 bits, not the 64 used for doubles: 2.5 truncates to 2 and gives -3.
        VM_Store<float>(sp, static_cast<float>(~Double_TruncToInt32(VM_Load<float>(sp))));
        break;
    case vm::TYPE_INT32: VM_Store<int32_t>(sp, ~VM_Load<int32_t>(sp)); break;
    case vm::TYPE_INT64: VM_Store<int64_t>(sp, ~VM_Load<int64_t>(sp)); break;
    // A declared bool is negated logically: 0 gives 1 and anything else gives 0. A bitwise flip
    // would turn 1 into -2, which is still nonzero.
    case vm::TYPE_BOOL: VM_Store<int32_t>(sp, VM_Load<int32_t>(sp) == 0 ? 1 : 0); break;
    case vm::TYPE_STRING: {
        double value = 0.0;
        if (!StringNumber(VM_Load<SharedString*>(sp), "DoNot :: Execution Engine - Cannot operate on string type", frame,
                          &value)) {
            return sp;
        }
        VM_Store<double>(sp, InvertDouble(value));
        break;
    }
    default: {
        VMValueItem item(sp);
        RValue* v = item.Get();
        switch (RValue_Kind(v)) {
        case KIND_NUMBER:
        // A bool inside a value is flipped bitwise like a number, so 1.0 gives -2.0, unlike the
        // declared bool above.
        case KIND_BOOL: v->real = InvertDouble(v->real); break;
        case KIND_INT32: v->v32 = ~v->v32; break;
        case KIND_INT64: v->v64 = ~v->v64; break;
        case KIND_STRING: {
            double value = 0.0;
            if (!StringNumber(v->str, "DoNot :: Execution Engine - Cannot operate on string type", frame, &value)) {
                RValue_InitUndefined(v);
                return sp;
            }
            RValue_InitReal(v, InvertDouble(value));
            break;
        }
        case KIND_ARRAY: VM_Error(frame, "DoNot :: illegal array use"); break;
        // Pointers, undefined values and references also end here, where DoNeg has a message for
        // each.
        default: VM_Error(frame, "DoNot :: Malformed variable"); break;
        }
        break;
    }
    }
    return sp;
}
