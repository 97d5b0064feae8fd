// The two-value computing instructions: add, sub, mul, div, rem, mod, and,
// or, xor, shl and shr. Each takes the right value (stack top) and the left
// value beneath it, combines them by the classes they have at run time and
// pushes one result.
#include <cmath>
#include <cstring>

#include "Files/Code/JSThrow.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/VM_Arith.h"
#include "Files/Code/VM_Compare.h"
#include "Files/Code/VM_Operands.h"
#include "Files/Code/VM_Strings.h"
#include "Platform/MemoryManager.h"

namespace {

struct BinaryTexts {
    const char* right;          // prefix for the right value
    const char* left;           // prefix for the left value
    const char* stringMessage;  // a string that does not read as a number
    const char* stringInRightVariable;
    const char* pairError;
    const char* zeroDivide;
};

const BinaryTexts kTexts[] = {
    {"DoAdd :1:", "DoAdd :2:", nullptr, nullptr, "DoAdd :: Execution Error", nullptr},
    {"DoSub :1:", "DoSub :2:", "DoSub :: Execution Engine - Cannot operate on string type", nullptr,
     "DoSub:: Execution Error", nullptr},
    {nullptr, nullptr, nullptr, nullptr, "DoMul :: Execution Error", nullptr},
    {"DoDiv :1:", "DoDiv :2:", "DoDiv :: Execution Engine - Cannot operate on string type",
     "DoDiv :1: Execution Engine - Cannot operate on string type", "DoDiv :: Execution Error",
     "DoDiv :: Divide by zero"},
    {"DoRem :1:", "DoRem :2:", "DoRem :: Execution Engine - Cannot operate on string type",
     "DoRem :1: Execution Engine - Cannot operate on string type", "DoRem :: Execution Error",
     "DoRem :: Divide by zero"},
    {"DoMod :1:", "DoMod :2:", "DoMod :: Execution Engine - Cannot operate on string type", nullptr,
     "DoMod :: Execution Error", "DoMod :: Divide by zero"},
    {"DoAnd :1:", "DoAnd :2:", "DoAnd :: Execution Engine - Cannot operate on string type", nullptr,
     "DoAnd :: Execution Error", nullptr},
    {"DoOr :1:", "DoOr :2:", "DoOr :: Execution Engine - Cannot operate on string type", nullptr,
     "DoOr :: Execution Error", nullptr},
    {"DoXor :1:", "DoXor :2:", "DoXor :: Execution Engine - Cannot operate on string type", nullptr,
     "DoXor :: Execution Error", nullptr},
    {"DoShl ::", "DoShl :2:", "DoShl :: Execution Engine - Cannot operate on string type", nullptr,
     "DoShl :: Execution Error", nullptr},
    {"DoShr :1:", "DoShr :2:", "DoShr :: Execution Engine - Cannot operate on string type", nullptr,
     "DoShr :: Execution Error", nullptr},
};

// Variable errors of "mul", which has texts of its own.
const char* MulVariableError(VMClassError error, bool right) {
    switch (error) {
    case VCE_ARRAY: return right ? "illegal array use" : "Variable is malformed";
    case VCE_PTR: return "illegal pointer use";
    case VCE_UNDEFINED: return "undefined value";
    default: return "Variable is malformed";
    }
}

const char* BinaryVariableError(VMClassError error) {
    return error == VCE_REF ? "Malformed variable" : VM_ClassErrorText(error);
}

// The pair of classes as one number for the switches below.
constexpr int Pair(int left, int right) { return left * 8 + right; }

int32_t Wrap32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }
int64_t Add64(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b)); }
int64_t Sub64(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b)); }
int64_t Mul64(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b)); }
// Quotient and remainder that do not trap on the smallest integer by -1.
int64_t Div64(int64_t a, int64_t b) { return b == -1 ? Sub64(0, a) : a / b; }
int64_t Rem64(int64_t a, int64_t b) { return b == -1 ? 0 : a % b; }
int32_t Div32(int32_t a, int32_t b) { return b == -1 ? Wrap32(-static_cast<int64_t>(a)) : a / b; }
int32_t Rem32(int32_t a, int32_t b) { return b == -1 ? 0 : a % b; }

VMOperand Number(double d) {
    VMOperand r;
    r.cls = VC_NUMBER;
    r.d = d;
    return r;
}
VMOperand Int32(int32_t i) {
    VMOperand r;
    r.cls = VC_INT32;
    r.i = i;
    return r;
}
VMOperand Int64(int64_t l) {
    VMOperand r;
    r.cls = VC_INT64;
    r.l = l;
    return r;
}
VMOperand Bool(bool b) {
    VMOperand r;
    r.cls = VC_BOOL;
    r.i = b ? 1 : 0;
    return r;
}
VMOperand String(SharedString* s) {
    VMOperand r;
    r.cls = VC_STRING;
    r.s = s;
    return r;
}

// Reads a string operand as a number and releases it; false (after the
// report and the VM error) when the text does not read. The string of
// `other`, the operand still to be read, then goes first: the report may
// leave as an exception no try block takes.
bool StringOperandToNumber(VMOperand* op, const char* message, VMExecFrame* frame, VMOperand* other = nullptr) {
    double value = 0.0;
    bool ok = String_ToNumber(VM_Text(*op), &value);
    if (ok) {
        VM_ReleaseString(op->s);
    } else {
        if (other != nullptr && other->cls == VC_STRING) {
            VM_ReleaseString(other->s);
            other->cls = VC_NONE;
        }
        VM_ReleaseUnreadString(op->s, "float");
    }
    op->cls = VC_NUMBER;
    op->d = ok ? value : 0.0;
    if (!ok) {
        VM_Error(frame, "%s", message);
        return false;
    }
    return true;
}

// The number of a string added to a number ("add" reads it as a double
// truncated to 32 bits, reporting an unreadable text as 0); the string is
// released.
double AddedNumber(const VMOperand& s) {
    double value = 0.0;
    if (String_ToNumber(VM_Text(s), &value)) {
        VM_ReleaseString(s.s);
    } else {
        VM_ReleaseUnreadString(s.s, "float");
        value = 0.0;
    }
    return Double_TruncToInt32(value);
}

int64_t AddedInteger(const VMOperand& s) {
    int64_t value = 0;
    if (String_ParseInt64(VM_Text(s), &value)) {
        VM_ReleaseString(s.s);
    } else {
        VM_ReleaseUnreadString(s.s, "int64");
        value = 0;
    }
    return value;
}

bool IsNumericPair(int pair) {
    switch (pair) {
    case Pair(VC_NUMBER, VC_NUMBER):
    case Pair(VC_NUMBER, VC_INT32):
    case Pair(VC_NUMBER, VC_INT64):
    case Pair(VC_INT32, VC_NUMBER):
    case Pair(VC_INT32, VC_INT32):
    case Pair(VC_INT32, VC_INT64):
    case Pair(VC_INT64, VC_NUMBER):
    case Pair(VC_INT64, VC_INT32):
    case Pair(VC_INT64, VC_INT64): return true;
    default: return false;
    }
}

bool HasNumber(const VMOperand& a, const VMOperand& b) { return a.cls == VC_NUMBER || b.cls == VC_NUMBER; }

// Why a string result was not made: longer than a string can hold, or its
// memory not to be had (the bytes asked for).
struct UnmadeString {
    uint64_t tooLong = 0;
    uint64_t failedBytes = 0;
};

// The string made, or, when its memory cannot be had, the failure noted and
// the operands kept.
bool TakeString(SharedString* made, uint64_t length, VMOperand* r, UnmadeString* unmade) {
    if (made == nullptr) {
        unmade->failedBytes = length + 1;
        return false;
    }
    *r = String(made);
    return true;
}

// add and sub: the sum or difference with the promotions of the pair table.
// A join longer than a string can hold, or whose memory cannot be had, is not
// made: *unmade says why.
bool AddSub(bool add, const VMOperand& a, const VMOperand& b, VMOperand* r, UnmadeString* unmade) {
    int pair = Pair(a.cls, b.cls);
    if (add) {
        switch (pair) {
        case Pair(VC_NUMBER, VC_STRING): {
            double n = AddedNumber(b);
            *r = Number(a.d + n);
            return true;
        }
        case Pair(VC_INT32, VC_STRING): {
            int64_t n = AddedInteger(b);
            *r = Int32(Wrap32(static_cast<int64_t>(a.i) + Wrap32(n)));
            return true;
        }
        case Pair(VC_INT64, VC_STRING): {
            int64_t n = AddedInteger(b);
            *r = Int64(Add64(a.l, n));
            return true;
        }
        case Pair(VC_STRING, VC_STRING): {
            uint64_t length = VM_JoinedLength(a.s, b.s);
            if (length > g_StringLengthLimit) {
                unmade->tooLong = length;
                return true;
            }
            if (!TakeString(VM_ConcatStrings(a.s, b.s), length, r, unmade)) return true;
            VM_ReleaseString(a.s);
            VM_ReleaseString(b.s);
            return true;
        }
        default: break;
        }
    }
    if (!IsNumericPair(pair)) return false;
    if (HasNumber(a, b)) {
        double x = VM_AsDouble(a), y = VM_AsDouble(b);
        *r = Number(add ? x + y : x - y);
    } else if (pair == Pair(VC_INT32, VC_INT32)) {
        *r = Int32(Wrap32(add ? static_cast<int64_t>(a.i) + b.i : static_cast<int64_t>(a.i) - b.i));
    } else {
        int64_t x = VM_AsInt64(a), y = VM_AsInt64(b);
        *r = Int64(add ? Add64(x, y) : Sub64(x, y));
    }
    return true;
}

// A repetition longer than a string can hold, or whose memory cannot be had,
// is not made: *unmade says why.
bool Mul(const VMOperand& a, const VMOperand& b, VMOperand* r, UnmadeString* unmade) {
    int pair = Pair(a.cls, b.cls);
    if (pair == Pair(VC_NUMBER, VC_STRING) || pair == Pair(VC_INT32, VC_STRING)) {
        int32_t count = a.cls == VC_NUMBER ? Double_TruncToInt32(a.d) : a.i;
        uint64_t length = VM_RepeatedLength(b.s, count);
        if (length > g_StringLengthLimit) {
            unmade->tooLong = length;
            return true;
        }
        if (!TakeString(VM_RepeatString(b.s, count), length, r, unmade)) return true;
        VM_ReleaseString(b.s);
        return true;
    }
    if (!IsNumericPair(pair)) return false;
    if (HasNumber(a, b)) *r = Number(VM_AsDouble(a) * VM_AsDouble(b));
    else if (pair == Pair(VC_INT32, VC_INT32)) *r = Int32(Wrap32(static_cast<int64_t>(a.i) * b.i));
    else *r = Int64(Mul64(VM_AsInt64(a), VM_AsInt64(b)));
    return true;
}

// div, rem and mod; *zero is set when the divisor counts as zero.
bool Divide(int op, const VMOperand& a, const VMOperand& b, VMOperand* r, bool* zero) {
    int pair = Pair(a.cls, b.cls);
    if (!IsNumericPair(pair)) return false;
    bool numberDivisor = b.cls == VC_NUMBER;
    if (op == VM_OP_DIV) {
        if (HasNumber(a, b)) {
            *r = Number(VM_AsDouble(a) / VM_AsDouble(b));
            return true;
        }
        if (VM_AsInt64(b) == 0) {
            *zero = true;
            return true;
        }
        if (pair == Pair(VC_INT32, VC_INT32)) *r = Int32(Div32(a.i, b.i));
        else *r = Int64(Div64(VM_AsInt64(a), VM_AsInt64(b)));
        return true;
    }
    if (op == VM_OP_REM) {
        if (pair == Pair(VC_INT32, VC_NUMBER)) {
            int32_t divisor = Double_TruncToInt32(b.d);
            if (divisor == 0) {
                *zero = true;
                return true;
            }
            *r = Number(Div32(a.i, divisor));
            return true;
        }
        int64_t divisor = VM_AsInt64(b);
        if (divisor == 0) {
            *zero = true;
            return true;
        }
        int64_t quotient = Div64(VM_AsInt64(a), divisor);
        if (pair == Pair(VC_INT32, VC_INT32)) *r = Int32(Div32(a.i, b.i));
        else if (pair == Pair(VC_NUMBER, VC_INT64)) *r = Int64(quotient);
        else if (HasNumber(a, b)) *r = Number(static_cast<double>(quotient));
        else *r = Int64(quotient);
        return true;
    }
    // mod: the remainder with the dividend's sign.
    if (HasNumber(a, b)) {
        if (numberDivisor ? std::fabs(b.d) < 1e-10 : VM_AsInt64(b) == 0) {
            *zero = true;
            return true;
        }
        *r = Number(std::fmod(VM_AsDouble(a), VM_AsDouble(b)));
        return true;
    }
    if (VM_AsInt64(b) == 0) {
        *zero = true;
        return true;
    }
    if (pair == Pair(VC_INT32, VC_INT32)) *r = Int32(Rem32(a.i, b.i));
    else *r = Int64(Rem64(VM_AsInt64(a), VM_AsInt64(b)));
    return true;
}

bool Bitwise(int op, const VMOperand& a, const VMOperand& b, VMOperand* r) {
    int pair = Pair(a.cls, b.cls);
    if (pair == Pair(VC_BOOL, VC_BOOL)) {
        bool x = a.i != 0, y = b.i != 0;
        *r = Bool(op == VM_OP_AND ? (x && y) : op == VM_OP_OR ? (x || y) : (x != y));
        return true;
    }
    bool boolWithNumber = pair == Pair(VC_NUMBER, VC_BOOL) || pair == Pair(VC_BOOL, VC_NUMBER);
    if (boolWithNumber && op == VM_OP_XOR) return false;
    if (!boolWithNumber && !IsNumericPair(pair)) return false;
    int64_t x = VM_AsInt64(a), y = VM_AsInt64(b);
    int64_t v = op == VM_OP_AND ? (x & y) : op == VM_OP_OR ? (x | y) : (x ^ y);
    if (HasNumber(a, b)) *r = Number(static_cast<double>(v));
    else if (pair == Pair(VC_INT32, VC_INT32)) *r = Int32(Wrap32(v));
    else *r = Int64(v);
    return true;
}

bool Shift(int op, uint32_t word, const VMOperand& a, const VMOperand& b, VMOperand* r) {
    int pair = Pair(a.cls, b.cls);
    if (!IsNumericPair(pair)) return false;
    bool left = op == VM_OP_SHL;
    bool clearTop = (word & 0x8000u) != 0;
    int64_t count = VM_AsInt64(b);
    bool numberCount = b.cls == VC_NUMBER;
    if (a.cls == VC_INT32 && (numberCount || b.cls == VC_INT32)) {
        // A 32-bit shift.
        uint32_t bits = static_cast<uint32_t>(count) & 31u;
        uint32_t value = static_cast<uint32_t>(a.i);
        uint32_t shifted = left ? value << bits : static_cast<uint32_t>(a.i >> bits);
        if (!left && clearTop) shifted &= 0x7FFFFFFFu;
        if (numberCount) {
            *r = Number(left ? static_cast<double>(static_cast<int32_t>(shifted)) : static_cast<double>(shifted));
        } else {
            *r = Int32(static_cast<int32_t>(shifted));
        }
        return true;
    }
    uint32_t bits = static_cast<uint32_t>(count) & 63u;
    int64_t value = VM_AsInt64(a);
    uint64_t shifted = left ? static_cast<uint64_t>(value) << bits : static_cast<uint64_t>(value >> bits);
    if (!left && clearTop) shifted &= 0x7FFFFFFFFFFFFFFFull;
    bool numberResult = a.cls == VC_NUMBER || (a.cls == VC_INT64 && numberCount);
    if (numberResult) {
        *r = Number(left ? static_cast<double>(static_cast<int64_t>(shifted)) : static_cast<double>(shifted));
    } else {
        *r = Int64(static_cast<int64_t>(shifted));
    }
    return true;
}

// An operation stopped by an error lets go of the string operands it still
// holds: the release of a stopped instruction's items leaves strings among
// its operands to the handler, since some were already let go on the way.
// They go before the error is raised, which may leave as an exception no
// try block takes.
uint8_t* ReleaseStrings(VMOperand& a, VMOperand& b, uint8_t* sp) {
    if (a.cls == VC_STRING) VM_ReleaseString(a.s);
    if (b.cls == VC_STRING) VM_ReleaseString(b.s);
    a.cls = b.cls = VC_NONE;
    return sp;
}

} // namespace

uint8_t* VM_BinaryOp(int op, uint32_t word, uint8_t* sp, VMExecFrame* frame) {
    const BinaryTexts& texts = kTexts[op];
    uint32_t type1 = vm::Type1Of(word), type2 = vm::Type2Of(word);
    int32_t size1 = vm::OperandItemSize(type1), size2 = vm::OperandItemSize(type2);
    // A right operand of a type code that names no operand leaves the left
    // one nowhere known: neither is read (they would be read over each other).
    if (size1 == 0) {
        VM_Error(frame, "%s", texts.pairError);
        return sp;
    }
    if (!VM_HasItems(frame, sp, size1 + size2)) {
        VM_StackUnderflow(frame, VM_BinaryOpName(op));
        return sp;
    }
    VMOperand b, a;
    VMClassError rightError = VM_ReadOperand(sp, type1, &b);
    VMClassError leftError = VM_ReadOperand(sp + size1, type2, &a);
    if (rightError != VCE_NONE) {
        ReleaseStrings(a, b, sp);
        if (op == VM_OP_MUL) VM_Error(frame, "%s", MulVariableError(rightError, true));
        else VM_Error(frame, "%s %s", texts.right, BinaryVariableError(rightError));
        return sp;
    }
    if (leftError != VCE_NONE) {
        ReleaseStrings(a, b, sp);
        if (op == VM_OP_MUL) VM_Error(frame, "%s", MulVariableError(leftError, false));
        else VM_Error(frame, "%s %s", texts.left, BinaryVariableError(leftError));
        return sp;
    }
    if (op != VM_OP_ADD && op != VM_OP_MUL) {
        if (b.cls == VC_STRING) {
            const char* message =
                (b.variable && texts.stringInRightVariable) ? texts.stringInRightVariable : texts.stringMessage;
            if (!StringOperandToNumber(&b, message, frame, &a)) return ReleaseStrings(a, b, sp);
        }
        if (a.cls == VC_STRING && !StringOperandToNumber(&a, texts.stringMessage, frame)) return sp;
    }
    VMOperand result;
    bool zero = false;
    UnmadeString unmade;
    bool ok = false;
    switch (op) {
    case VM_OP_ADD: ok = AddSub(true, a, b, &result, &unmade); break;
    case VM_OP_SUB: ok = AddSub(false, a, b, &result, &unmade); break;
    case VM_OP_MUL: ok = Mul(a, b, &result, &unmade); break;
    case VM_OP_DIV:
    case VM_OP_REM:
    case VM_OP_MOD: ok = Divide(op, a, b, &result, &zero); break;
    case VM_OP_AND:
    case VM_OP_OR:
    case VM_OP_XOR: ok = Bitwise(op, a, b, &result); break;
    default: ok = Shift(op, word, a, b, &result); break;
    }
    if (!ok) {
        ReleaseStrings(a, b, sp);
        VM_Error(frame, "%s", texts.pairError);
        return sp;
    }
    if (zero) {
        VM_Error(frame, "%s", texts.zeroDivide);
        return sp;
    }
    if (unmade.tooLong != 0) {
        ReleaseStrings(a, b, sp);
        VM_Error(frame, "%s :: the result would be %llu bytes long, more than a string can hold", VM_BinaryOpName(op),
                 static_cast<unsigned long long>(unmade.tooLong));
        return sp;
    }
    if (unmade.failedBytes != 0) {
        // The memory manager's report has armed a try block already, or it
        // could not be raised there and is raised now; the operation stops
        // either way instead of going on with an empty string.
        ReleaseStrings(a, b, sp);
        if (!JS_ThrowPending()) {
            char text[kAllocationFailureTextBytes];
            MemoryManager_FailureText(unmade.failedBytes, text);
            VM_Error(frame, "%s", text);
        }
        return sp;
    }
    bool asVariable = type1 == vm::TYPE_VARIABLE || type2 == vm::TYPE_VARIABLE;
    return VM_PlaceResult(sp + size1 + size2, result, asVariable);
}

const char* VM_BinaryOpName(int op) {
    static const char* const kNames[] = {"DoAdd", "DoSub", "DoMul", "DoDiv", "DoRem", "DoMod",
                                         "DoAnd", "DoOr",  "DoXor", "DoShl", "DoShr"};
    return kNames[op];
}

uint8_t* DoAdd(VMOp* op, uint8_t* sp, VMExecFrame* f) { return VM_BinaryOp(VM_OP_ADD, op->word, sp, f); }
uint8_t* DoSub(VMOp* op, uint8_t* sp, VMExecFrame* f) { return VM_BinaryOp(VM_OP_SUB, op->word, sp, f); }
uint8_t* DoMul(VMOp* op, uint8_t* sp, VMExecFrame* f) { return VM_BinaryOp(VM_OP_MUL, op->word, sp, f); }
uint8_t* DoDiv(VMOp* op, uint8_t* sp, VMExecFrame* f) { return VM_BinaryOp(VM_OP_DIV, op->word, sp, f); }
uint8_t* DoRem(VMOp* op, uint8_t* sp, VMExecFrame* f) { return VM_BinaryOp(VM_OP_REM, op->word, sp, f); }
uint8_t* DoMod(VMOp* op, uint8_t* sp, VMExecFrame* f) { return VM_BinaryOp(VM_OP_MOD, op->word, sp, f); }
uint8_t* DoAnd(VMOp* op, uint8_t* sp, VMExecFrame* f) { return VM_BinaryOp(VM_OP_AND, op->word, sp, f); }
uint8_t* DoOr(VMOp* op, uint8_t* sp, VMExecFrame* f) { return VM_BinaryOp(VM_OP_OR, op->word, sp, f); }
uint8_t* DoXor(VMOp* op, uint8_t* sp, VMExecFrame* f) { return VM_BinaryOp(VM_OP_XOR, op->word, sp, f); }
uint8_t* DoShl(VMOp* op, uint8_t* sp, VMExecFrame* f) { return VM_BinaryOp(VM_OP_SHL, op->word, sp, f); }
uint8_t* DoShr(VMOp* op, uint8_t* sp, VMExecFrame* f) { return VM_BinaryOp(VM_OP_SHR, op->word, sp, f); }
