// "set": compares the two values on top of the stack by the comparison kind
// of the word and leaves a typed bool. Numbers compare through the math
// epsilon.
#include <cmath>
#include <cstring>

#include "Files/Code/RuntimeError.h"
#include "Files/Code/VM_Compare.h"
#include "Files/Code/VM_Operands.h"
#include "Files/Code/VM_Strings.h"

namespace {

// The class picks the arithmetic a value takes part in, which is not the same as its stored type:
// a typed bool is SC_BOOL and makes a text be read as a bool, while a bool held in a value is
// SC_NUMBER and compares through its real.
enum SetClass { SC_NUMBER, SC_FLOAT, SC_INT32, SC_INT64, SC_BOOL, SC_STRING, SC_REFERENCE, SC_UNDEFINED, SC_NONE };

// A borrowed view of one stack item, where cls tells which of d, l and s is filled. No reference
// is counted for s, so the item must stay unreleased while this is in use.
struct SetOperand {
    int cls = SC_NONE;
    bool isArray = false;
    double d = 0.0;
    int64_t l = 0;       // integers, bools, addresses, an undefined payload's low 32 bits
    SharedString* s = nullptr;
};

// Classes a stack item; false when a variable holds a kind that cannot be compared.
bool ClassOperand(const uint8_t* p, uint32_t type, SetOperand* op) {
    switch (type) {
    case vm::TYPE_DOUBLE: op->cls = SC_NUMBER; op->d = VM_Load<double>(p); return true;
    case vm::TYPE_FLOAT: op->cls = SC_FLOAT; op->d = VM_Load<float>(p); return true;
    case vm::TYPE_INT32: op->cls = SC_INT32; op->l = VM_Load<int32_t>(p); return true;
    case vm::TYPE_INT64: op->cls = SC_INT64; op->l = VM_Load<int64_t>(p); return true;
    case vm::TYPE_BOOL: op->cls = SC_BOOL; op->l = VM_Load<int32_t>(p); return true;
    case vm::TYPE_STRING: op->cls = SC_STRING; op->s = VM_Load<SharedString*>(p); return true;
    default: break;
    }
    // The typed items are handled above, so from here the class follows the kind kept inside the
    // value.
    const RValue v = VM_LoadValue(p);
    switch (RValue_Kind(&v)) {
    case KIND_NUMBER:
    case KIND_BOOL: op->cls = SC_NUMBER; op->d = v.real; return true;
    case KIND_STRING: op->cls = SC_STRING; op->s = v.str; return true;
    case KIND_INT32:
    // Only the low 32 bits count, sign-extended: a payload of 0x00000000FFFFFFFF compares as -1.
    case KIND_REF: op->cls = SC_INT32; op->l = static_cast<int32_t>(v.v64); return true;
    case KIND_INT64: op->cls = SC_INT64; op->l = v.v64; return true;
    case KIND_ARRAY:
    case KIND_PTR:
    case KIND_OBJECT:
        op->cls = SC_REFERENCE;
        op->l = v.v64;
        op->isArray = RValue_IsArray(&v);
        return true;
    case KIND_UNDEFINED: op->cls = SC_UNDEFINED; op->l = static_cast<int32_t>(v.v64); return true;
    default: return false;
    }
}

bool IsIntegral(int cls) { return cls == SC_INT32 || cls == SC_INT64 || cls == SC_BOOL; }

// Takes left minus right and treats a distance up to epsilon as equal. With an epsilon of 0.01 and
// d = 0.005, CMP_LE, CMP_EQ and CMP_GE hold while CMP_LT, CMP_NE and CMP_GT fail.
bool Judge(int kind, double d) {
    // A NaN answers false to every kind, CMP_NE too, so Compare replaces the NaNs that need
    // another answer before it calls here.
    if (std::isnan(d)) return false;
    double eps = g_MathEpsilon;
    switch (kind) {
    case vm::CMP_LT: return d < -eps;
    case vm::CMP_LE: return d <= eps;
    case vm::CMP_EQ: return d >= -eps && d <= eps;
    case vm::CMP_NE: return d < -eps || d > eps;
    case vm::CMP_GE: return d >= -eps;
    case vm::CMP_GT: return d > eps;
    default: return false;
    }
}

// The exact counterpart of Judge for results where only the sign has meaning, such as strcmp's, so
// no epsilon is applied.
bool JudgeOrder(int kind, int64_t sign) {
    switch (kind) {
    case vm::CMP_LT: return sign < 0;
    case vm::CMP_LE: return sign <= 0;
    case vm::CMP_EQ: return sign == 0;
    case vm::CMP_NE: return sign != 0;
    case vm::CMP_GE: return sign >= 0;
    case vm::CMP_GT: return sign > 0;
    default: return false;
    }
}

// Subtracts as unsigned because signed overflow is undefined in C++, while unsigned arithmetic
// wraps. The double may round a difference beyond 2^53, but a nonzero difference never becomes
// zero.
double IntegerDifference(int64_t left, int64_t right) {
    return static_cast<double>(static_cast<int64_t>(static_cast<uint64_t>(left) - static_cast<uint64_t>(right)));
}

bool IsEqualityKind(int kind) { return kind == vm::CMP_EQ || kind == vm::CMP_NE; }

// A text read for a comparison. For "==" and "!=" an unreadable text decides
// the comparison at once (*decided), without a report.
enum TextRead { TR_NUMBER, TR_INTEGER, TR_BOOL };
// Returns false only when the text is unreadable and the kind is an equality. For an ordering it
// reports the text and, if the report returns, goes on with zero in both outputs.
bool ReadText(const SharedString* s, TextRead how, int kind, double* number, int64_t* integer) {
    const char* text = SharedString_Text(s);
    bool ok;
    switch (how) {
    case TR_NUMBER: ok = String_ToNumber(text, number); break;
    case TR_INTEGER: ok = String_ParseInt64(text, integer); break;
    default: {
        bool b = false;
        ok = String_ParseBool(text, &b);
        *integer = b ? 1 : 0;
        break;
    }
    }
    if (ok) return true;
    if (IsEqualityKind(kind)) return false;
    // Indexed by TextRead, so the formats must stay in the order of that enum.
    static const char* const kFormats[] = {"unable to convert string \"%s\" to float",
                                           "unable to convert string \"%s\" to int64",
                                           "unable to convert string \"%s\" to bool"};
    RuntimeError_Report(kFormats[how], text);
    *number = 0.0;
    *integer = 0;
    return true;
}

bool CompareTexts(int kind, const SharedString* left, const SharedString* right) {
    const char* a = SharedString_Text(left);
    const char* b = SharedString_Text(right);
    if (IsEqualityKind(kind)) {
        // The same text pointer or an equal length decides most of the work early; memcmp then
        // also covers zero bytes inside the text.
        bool equal = a == b || (SharedString_Length(left) == SharedString_Length(right) &&
                                std::memcmp(a, b, SharedString_Length(left)) == 0);
        // A missing record or text has no stored bytes to rely on, so the texts SharedString_Text
        // gives are compared instead.
        if (left == nullptr || right == nullptr || left->text == nullptr || right->text == nullptr) {
            equal = std::strcmp(a, b) == 0;
        }
        return kind == vm::CMP_EQ ? equal : !equal;
    }
    return JudgeOrder(kind, std::strcmp(a, b));
}

// The comparison of two classed values.
bool Compare(int kind, const SetOperand& left, const SetOperand& right) {
    int a = left.cls, b = right.cls;
    bool mismatch = false;
    double d = 0.0;
    if (a == SC_NUMBER && b == SC_NUMBER) {
        d = left.d - right.d;
        if (std::isnan(d)) {
            // Infinities of the same sign subtract to NaN but should compare equal, so d becomes
            // 0. Opposite ones give a plain infinity and do not come here. For two NaNs, 2 *
            // epsilon lies just outside the tolerance, so CMP_EQ fails and CMP_NE holds.
            if (std::isinf(left.d) && std::isinf(right.d)) d = 0.0;
            else if (std::isnan(left.d) && std::isnan(right.d)) d = 2 * g_MathEpsilon;
        }
    } else if ((a == SC_NUMBER && b == SC_BOOL) || (a == SC_BOOL && b == SC_NUMBER)) {
        double x = a == SC_NUMBER ? left.d : static_cast<double>(left.l);
        double y = b == SC_NUMBER ? right.d : static_cast<double>(right.l);
        d = x - y;
        if (std::isnan(d)) d = 2 * g_MathEpsilon;
    } else if ((a == SC_NUMBER || IsIntegral(a)) && (b == SC_NUMBER || IsIntegral(b))) {
        // Two integers are subtracted as integers, since converting each to double first could
        // merge neighbours such as 2^53 and 2^53 + 1.
        if (a == SC_NUMBER || b == SC_NUMBER) {
            d = (a == SC_NUMBER ? left.d : static_cast<double>(left.l)) -
                (b == SC_NUMBER ? right.d : static_cast<double>(right.l));
        } else {
            d = IntegerDifference(left.l, right.l);
        }
    } else if ((a == SC_NUMBER || a == SC_FLOAT) && b == SC_STRING) {
        double text = 0.0;
        int64_t unused = 0;
        // An unreadable text equals no number: "==" gives false and "!=" gives true, with d never
        // computed.
        if (!ReadText(right.s, TR_NUMBER, kind, &text, &unused)) return kind == vm::CMP_NE;
        d = left.d - text;
        if (a == SC_NUMBER && std::isnan(d) && std::isinf(left.d) && std::isinf(text)) d = 0.0;
    } else if (a == SC_STRING && (b == SC_NUMBER || b == SC_FLOAT)) {
        double text = 0.0;
        int64_t unused = 0;
        if (!ReadText(left.s, TR_NUMBER, kind, &text, &unused)) return kind == vm::CMP_NE;
        d = text - right.d;
        if (b == SC_NUMBER && std::isnan(d) && std::isinf(text) && std::isinf(right.d)) d = 0.0;
    } else if (IsIntegral(a) && b == SC_STRING) {
        double unused = 0.0;
        int64_t text = 0;
        // The integer side decides how the text is read. An int64 7 against "9" gives d = -2, so
        // CMP_LT holds if epsilon is below 2.
        if (!ReadText(right.s, a == SC_BOOL ? TR_BOOL : TR_INTEGER, kind, &unused, &text)) return kind == vm::CMP_NE;
        d = IntegerDifference(left.l, text);
    } else if (a == SC_STRING && IsIntegral(b)) {
        double unused = 0.0;
        int64_t text = 0;
        if (!ReadText(left.s, b == SC_BOOL ? TR_BOOL : TR_INTEGER, kind, &unused, &text)) return kind == vm::CMP_NE;
        d = IntegerDifference(text, right.l);
    } else if (a == SC_STRING && b == SC_STRING) {
        return CompareTexts(kind, left.s, right.s);
    } else if (a == SC_REFERENCE && b == SC_REFERENCE) {
        // Addresses are reduced to -1, 0 or 1 and judged by sign, so two different objects cannot
        // fall within epsilon of each other.
        int64_t difference = IntegerDifference(left.l, right.l) < 0 ? -1 : (left.l == right.l ? 0 : 1);
        return JudgeOrder(kind, difference);
    } else if (a == SC_UNDEFINED && b == SC_UNDEFINED) {
        d = IntegerDifference(left.l, right.l);
    } else {
        mismatch = true;
    }
    // Values with no common ground are simply different: "!=" is true and every other kind, the
    // orderings included, is false.
    if (mismatch) return kind == vm::CMP_NE;
    return Judge(kind, d);
}

// Strings and values own references; the other types are plain bytes and need no release.
void ReleaseCompared(uint8_t* p, uint32_t type) {
    if (type == vm::TYPE_STRING) VM_ReleaseString(VM_Load<SharedString*>(p));
    else if (type == vm::TYPE_VARIABLE) VM_FreeValue(p);
}

} // namespace

// The stack grows towards lower addresses, so the item at sp was pushed last and is the right
// operand, with the left one just above it in memory. The error paths return sp unchanged and
// release nothing, leaving both operands on the stack.
uint8_t* DoSet(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    uint32_t word = op->word;
    uint32_t type1 = vm::Type1Of(word), type2 = vm::Type2Of(word);
    if (type1 > vm::TYPE_STRING || type2 > vm::TYPE_STRING) {
        VM_Error(frame, "DoSet :: Execution Error");
        return sp;
    }
    int32_t size1 = vm::OperandItemSize(type1), size2 = vm::OperandItemSize(type2);
    // Must come before ClassOperand, which reads both items without a check of its own.
    if (!VM_HasItems(frame, sp, size1 + size2)) {
        VM_StackUnderflow(frame, "DoSet");
        return sp;
    }
    SetOperand right, left;
    if (!ClassOperand(sp, type1, &right)) {
        VM_Error(frame, "DoSet :1: Malformed variable");
        return sp;
    }
    if (!ClassOperand(sp + size1, type2, &left)) {
        VM_Error(frame, "DoSet :2: Malformed variable");
        return sp;
    }
    int kind = vm::CompareKindOf(word);
    bool ordering = kind == vm::CMP_LT || kind == vm::CMP_LE || kind == vm::CMP_GE || kind == vm::CMP_GT;
    if (ordering && (left.isArray || right.isArray)) {
        // An array may be ordered only against another array or undefined. So array < 3 is an
        // error, while array == 3 passes and comes out false in Compare.
        bool leftFits = left.isArray || left.cls == SC_UNDEFINED;
        bool rightFits = right.isArray || right.cls == SC_UNDEFINED;
        if (!leftFits || !rightFits) {
            VM_Error(frame, "illegal array use");
            return sp;
        }
    }
    // The comparison must finish before the releases, because left and right still point at
    // strings the stack items own.
    bool result = Compare(kind, left, right);
    ReleaseCompared(sp, type1);
    ReleaseCompared(sp + size1, type2);
    // The result takes the highest bytes of the space both operands held. For a double (8 bytes)
    // and a value (16 bytes) with a 4-byte result, top is sp + 20, which pops 24 bytes and pushes
    // 4.
    uint8_t* top = sp + size1 + size2 - vm::COMPARE_RESULT_SIZE;
    VM_Store<int32_t>(top, result ? 1 : 0);
    return top;
}
