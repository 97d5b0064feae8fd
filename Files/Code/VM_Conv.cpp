// "conv": converts the stack top from its declared type (type 1) to another
// (type 2).
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Files/Code/RuntimeError.h"
#include "Files/Code/VM_Compare.h"
#include "Files/Code/VM_Operands.h"
#include "Files/Code/VM_Strings.h"

namespace {

// Classes a source; false after the VM error for a variable that cannot be
// converted to the target.
bool ClassSource(const uint8_t* sp, uint32_t source, uint32_t target, VMOperand* op, VMExecFrame* frame) {
    if (source != vm::TYPE_VARIABLE) {
        // A typed item cannot fail here: only a variable carries a kind that may have no
        // conversion.
        VM_ReadOperand(sp, source, op);
        return true;
    }
    const RValue v = VM_LoadValue(sp);
    op->variable = true;
    switch (RValue_Kind(&v)) {
    case KIND_NUMBER:
    // A boolean variable is classed by its real, so from here on it is a number: one holding 1.0
    // turns into the string "1", where a bool item gives "true".
    case KIND_BOOL: op->cls = VC_NUMBER; op->d = v.real; return true;
    case KIND_STRING: op->cls = VC_STRING; op->s = v.str; return true;
    case KIND_INT32:
    // Only the low 32 bits go on, for a reference too.
    case KIND_REF: op->cls = VC_INT32; op->i = static_cast<int32_t>(v.v64); return true;
    case KIND_INT64:
    case KIND_PTR:
    // A pointer or an object is converted by its raw 64 bits, read as a signed integer.
    case KIND_OBJECT: op->cls = VC_INT64; op->l = v.v64; return true;
    case KIND_UNDEFINED:
    case KIND_NULL:
        // Bool is the one target these two kinds have; the low 32 bits of their payload decide it.
        if (target == vm::TYPE_BOOL) {
            op->cls = VC_BOOL;
            op->i = static_cast<int32_t>(v.v64) != 0 ? 1 : 0;
            return true;
        }
        VM_Error(frame, "DoConv :1: illegal undefined/null use");
        return false;
    case KIND_ARRAY: VM_Error(frame, "DoConv :1: illegal array use"); return false;
    case KIND_UNSET: VM_Error(frame, "DoConv :1: Could not find variable"); return false;
    default: VM_Error(frame, "DoConv :1: Malformed variable"); return false;
    }
}

// A string source whose text does not read is released before its report
// (VM_ReleaseUnreadString), and *released cleared.
void ReleaseThenReportUnread(SharedString** released, const char* type) {
    // Taken out and cleared first, so that if the report returns, the release at the end of DoConv
    // does not let go of the same reference twice.
    SharedString* s = *released;
    *released = nullptr;
    VM_ReleaseUnreadString(s, type);
}

// When the text does not read and the report returns, the 0.0 is stored as the result, so the
// stack still gets an item of the target's size.
double StringToDouble(SharedString** released) {
    double value = 0.0;
    if (!String_ToNumber(SharedString_Text(*released), &value)) {
        ReleaseThenReportUnread(released, "float");
        return 0.0;
    }
    return value;
}

int64_t StringToInt64(SharedString** released) {
    int64_t value = 0;
    if (!String_ParseInt64(SharedString_Text(*released), &value)) {
        ReleaseThenReportUnread(released, "int64");
        return 0;
    }
    return value;
}

bool StringToBool(SharedString** released) {
    bool value = false;
    if (String_ParseBool(SharedString_Text(*released), &value)) return value;
    ReleaseThenReportUnread(released, "bool");
    return false;
}

SharedString* FormattedString(const char* format, ...) __attribute__((format(printf, 1, 2)));
SharedString* FormattedString(const char* format, ...) {
    // Room enough for the formats used: the longest "%lld" text has 20 characters, the longest
    // "%g" text fewer.
    char text[64];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return VM_NewString(text);
}

} // namespace

void VM_ReleaseUnreadString(SharedString* s, const char* type) {
    char text[1024];
    const char* whole = SharedString_Text(s);
    // Stops at 1023 characters, which leaves the last byte of the buffer for the terminator.
    const size_t length = strnlen(whole, sizeof text - 1);
    std::memcpy(text, whole, length);
    text[length] = '\0';
    // This may drop the last reference, so only the copy may be read from here on.
    VM_ReleaseString(s);
    RuntimeError_Report("unable to convert string \"%s\" to %s", text, type);
}

uint8_t* DoConv(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    uint32_t word = op->word;
    uint32_t source = vm::Type1Of(word), target = vm::Type2Of(word);
    // Both types index kStackItemSize below, so they are bounded before anything else is done with
    // them.
    if (source > vm::TYPE_STRING || target > vm::TYPE_STRING) {
        VM_Error(frame, "DoConv :: Execution Error");
        return sp;
    }
    int32_t sourceSize = vm::kStackItemSize[source];
    if (!VM_HasItems(frame, sp, sourceSize)) {
        VM_StackUnderflow(frame, "DoConv");
        return sp;
    }
    VMOperand operand;
    // A refused variable stays on the stack as it was.
    if (!ClassSource(sp, source, target, &operand, frame)) return sp;
    uint8_t* end = sp + sourceSize;
    // The stack grows downwards and the end of the item stays where it is, so the result may start
    // above or below the old top. An int32 at sp ends at sp + 4; as an 8-byte double it starts at
    // sp - 4. The store may overlap the source, which is why the operand was read out first.
    uint8_t* top = end - vm::kStackItemSize[target];
    // A string source is read, then released unless it moves to the target.
    bool stringMoves = operand.cls == VC_STRING && (target == vm::TYPE_STRING || target == vm::TYPE_VARIABLE);
    SharedString* released = (operand.cls == VC_STRING && !stringMoves) ? operand.s : nullptr;
    switch (target) {
    case vm::TYPE_DOUBLE:
    case vm::TYPE_FLOAT: {
        double d;
        switch (operand.cls) {
        case VC_NUMBER: d = operand.d; break;
        // A float item loses its fraction on the way to a double, 2.75 giving 2.0, but keeps it
        // for a float target.
        case VC_FLOAT: d = target == vm::TYPE_DOUBLE ? Double_TruncToInt32(operand.f) : operand.f; break;
        case VC_INT32: d = operand.i; break;
        case VC_INT64: d = static_cast<double>(operand.l); break;
        case VC_BOOL: d = operand.i != 0 ? 1.0 : 0.0; break;
        default: d = StringToDouble(&released); break;
        }
        if (target == vm::TYPE_DOUBLE) VM_Store<double>(top, d);
        else VM_Store<float>(top, static_cast<float>(d));
        break;
    }
    case vm::TYPE_INT32:
    case vm::TYPE_INT64: {
        int64_t l;
        switch (operand.cls) {
        case VC_NUMBER:
            l = target == vm::TYPE_INT32 ? Double_TruncToInt32(operand.d) : Double_TruncToInt64(operand.d);
            break;
        case VC_FLOAT:
            l = target == vm::TYPE_INT32 ? Double_TruncToInt32(operand.f) : Double_TruncToInt64(operand.f);
            break;
        case VC_INT32: l = operand.i; break;
        case VC_INT64: l = operand.l; break;
        case VC_BOOL: l = operand.i != 0 ? 1 : 0; break;
        default: l = StringToInt64(&released); break;
        }
        // A wider integer keeps its low 32 bits: 4294967301 is stored as 5.
        if (target == vm::TYPE_INT32) VM_Store<int32_t>(top, static_cast<int32_t>(static_cast<uint32_t>(l)));
        else VM_Store<int64_t>(top, l);
        break;
    }
    case vm::TYPE_BOOL: {
        bool b;
        switch (operand.cls) {
        // Numbers are true only above one half, so 0.5, negative values and NaN give false.
        // Integers must be positive, so -1 is false as well, while a bool item is true for
        // anything but 0.
        case VC_NUMBER: b = operand.d > 0.5; break;
        case VC_FLOAT: b = operand.f > 0.5f; break;
        case VC_INT32: b = operand.i > 0; break;
        case VC_INT64: b = operand.l > 0; break;
        case VC_BOOL: b = operand.i != 0; break;
        default: b = StringToBool(&released); break;
        }
        VM_Store<int32_t>(top, b ? 1 : 0);
        break;
    }
    case vm::TYPE_VARIABLE: {
        RValue v;
        v.flags = 0;
        switch (operand.cls) {
        case VC_NUMBER: RValue_InitReal(&v, operand.d); break;
        case VC_FLOAT: RValue_InitReal(&v, operand.f); break;
        // An int32 becomes a real in a variable, whereas an int64 stays an integer.
        case VC_INT32: RValue_InitReal(&v, operand.i); break;
        case VC_INT64: RValue_InitInt64(&v, operand.l); break;
        case VC_BOOL: RValue_InitBool(&v, operand.i != 0); break;
        default:
            // The item's own reference moves into the value, so none is added here and none
            // released below.
            v.str = operand.s;
            v.kind = KIND_STRING;
            break;
        }
        std::memcpy(top, &v, sizeof v);
        break;
    }
    default: {
        SharedString* s;
        switch (operand.cls) {
        // "%g" keeps six significant digits: 1234567 becomes "1.23457e+06".
        case VC_NUMBER: s = FormattedString("%g", operand.d); break;
        case VC_FLOAT: s = FormattedString("%g", static_cast<double>(operand.f)); break;
        case VC_INT32: s = FormattedString("%d", operand.i); break;
        case VC_INT64: s = FormattedString("%lld", static_cast<long long>(operand.l)); break;
        case VC_BOOL: s = VM_NewString(operand.i != 0 ? "true" : "false"); break;
        default: s = operand.s; break;
        }
        VM_Store<SharedString*>(top, s);
        break;
    }
    }
    // Null by now unless a string was read successfully into a number or a bool.
    VM_ReleaseString(released);
    return top;
}

// Gives what DoConv gives for this pair of types, without classing the operand.
uint8_t* DoConvIntToVar(VMOp*, uint8_t* sp, VMExecFrame* frame) {
    if (!VM_HasItems(frame, sp, 4)) {
        VM_StackUnderflow(frame, "DoConv");
        return sp;
    }
    int32_t value = VM_Load<int32_t>(sp);
    // The value ends where the integer ended and overlaps it, so the integer has to be loaded
    // before the store.
    uint8_t* top = sp + 4 - sizeof(RValue);
    VM_StoreReal(top, value);
    return top;
}
