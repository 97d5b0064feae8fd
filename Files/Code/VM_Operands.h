#pragma once
// Operands of the computing instructions: a stack item read by its declared
// type and given a value class, the value classes of variables, the number
// truncations, and the placement of a result.
#include <cstdint>

#include "Files/Code/DoubleTrunc.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/VM_StackItems.h"

enum VMClass : uint8_t { VC_NUMBER, VC_INT32, VC_INT64, VC_STRING, VC_BOOL, VC_FLOAT, VC_NONE };

// Why a variable cannot take part in a computation.
enum VMClassError : uint8_t { VCE_NONE, VCE_ARRAY, VCE_PTR, VCE_UNDEFINED, VCE_MALFORMED, VCE_REF };

struct VMOperand {
    uint8_t cls = VC_NONE;
    bool variable = false;  // declared as a variable
    union {
        double d;
        float f;
        int32_t i;
        int64_t l;
        SharedString* s;
    };
    VMOperand() : l(0) {}
};

// Reads a stack item of a declared type; a variable is classed by its kind.
inline VMClassError VM_ReadOperand(const uint8_t* p, uint32_t type, VMOperand* op) {
    op->variable = false;
    switch (type) {
    case vm::TYPE_DOUBLE: op->cls = VC_NUMBER; op->d = VM_Load<double>(p); return VCE_NONE;
    case vm::TYPE_FLOAT: op->cls = VC_FLOAT; op->f = VM_Load<float>(p); return VCE_NONE;
    case vm::TYPE_INT32: op->cls = VC_INT32; op->i = VM_Load<int32_t>(p); return VCE_NONE;
    case vm::TYPE_INT64: op->cls = VC_INT64; op->l = VM_Load<int64_t>(p); return VCE_NONE;
    case vm::TYPE_BOOL: op->cls = VC_BOOL; op->i = VM_Load<int32_t>(p); return VCE_NONE;
    case vm::TYPE_STRING: op->cls = VC_STRING; op->s = VM_Load<SharedString*>(p); return VCE_NONE;
    case vm::TYPE_VARIABLE: {
        op->variable = true;
        const RValue v = VM_LoadValue(p);
        switch (RValue_Kind(&v)) {
        case KIND_NUMBER:
        case KIND_BOOL: op->cls = VC_NUMBER; op->d = v.real; return VCE_NONE;
        case KIND_STRING: op->cls = VC_STRING; op->s = v.str; return VCE_NONE;
        case KIND_INT32: op->cls = VC_INT32; op->i = v.v32; return VCE_NONE;
        case KIND_INT64: op->cls = VC_INT64; op->l = v.v64; return VCE_NONE;
        case KIND_ARRAY: op->cls = VC_NONE; return VCE_ARRAY;
        case KIND_PTR: op->cls = VC_NONE; return VCE_PTR;
        case KIND_UNDEFINED: op->cls = VC_NONE; return VCE_UNDEFINED;
        case KIND_REF: op->cls = VC_NONE; return VCE_REF;
        default: op->cls = VC_NONE; return VCE_MALFORMED;
        }
    }
    default: op->cls = VC_NONE; return VCE_NONE;
    }
}

// The text of a variable class error ("illegal array use" ...).
const char* VM_ClassErrorText(VMClassError error);

// The operand as a double / a 64-bit integer (numbers truncated).
inline double VM_AsDouble(const VMOperand& op) {
    switch (op.cls) {
    case VC_INT32:
    case VC_BOOL: return op.i;
    case VC_INT64: return static_cast<double>(op.l);
    case VC_FLOAT: return op.f;
    default: return op.d;
    }
}
inline int64_t VM_AsInt64(const VMOperand& op) {
    switch (op.cls) {
    case VC_INT32:
    case VC_BOOL: return op.i;
    case VC_INT64: return op.l;
    case VC_FLOAT: return Double_TruncToInt64(op.f);
    default: return Double_TruncToInt64(op.d);
    }
}

// The text of a string operand ("" for a missing record or text).
inline const char* VM_Text(const VMOperand& op) { return SharedString_Text(op.s); }

inline void VM_ReleaseString(SharedString* s) {
    if (s != nullptr) SharedString_Release(s);
}

// Writes a result (class number, int32, int64, bool or string) so that its
// item ends at `end`: as a variable, or typed in its class's form.
uint8_t* VM_PlaceResult(uint8_t* end, const VMOperand& result, bool asVariable);
