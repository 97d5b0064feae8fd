// Typed argument getters of the built-ins: one switch on the kind, no
// allocation on the accepting paths except the text of a non-string argument.
#include "Files/Code/ArgGetters.h"

#include <cstring>

#include "Files/Code/Builtin.h"
#include "Files/Code/BuiltinCall.h"
#include "Files/Code/Code_Method.h"
#include "Files/Code/DoubleTrunc.h"
#include "Files/Code/Nursery.h"
#include "Files/Code/JSConvert.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Code/RValueText.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Platform/MemoryManager.h"

namespace {
// Turns a built-in's arguments into C++ values. Each number getter switches on the masked kind and
// reads the matching field directly; digit-led strings and objects go through Converted, which
// runs JS_ToNumber and applies the same getter to the result. A kind that leaves the switch is
// reported under the name of CurrentBuiltin, and a default is returned. Text made from non-strings
// and method values made from function ids live in nursery memory, so callers don't free them.
const char* BuiltinName() { return Builtin_GetName(CurrentBuiltin); }

// The index counts from 0 but the message counts from 1: index 0 is told as argument 1.
void ReportType(const RValue* arg, int index, const char* expecting) {
    RuntimeError_Report("%s argument %d incorrect type (%s) %s", BuiltinName(), index + 1, RValue_KindName(arg),
                        expecting);
}

// The built-in that turns a function id into a method value.
BuiltinByName g_methodBuiltin("method");

// One value serves every missing argument, so two absent arguments of the same call give the same
// pointer.
RValue g_missingArgument = [] {
    RValue v;
    RValue_InitUndefined(&v);
    return v;
}();

// Only the first byte is tested: "12abc" passes and is left to JS_ToNumber, while "-5", ".5" and
// "" do not. The caller must already know that the kind is a string, since v->str is read
// unconditionally.
bool IsDigitLedString(const RValue* v) {
    return v->str && v->str->text && v->str->text[0] >= '0' && v->str->text[0] <= '9';
}

// Converts a string or object through the object model and applies the
// getter to the result.
template <typename T, typename Getter>
T Converted(const RValue* arg, bool preferInt64, Getter getter) {
    RValue local;
    RValue_InitUndefined(&local);
    T result{};
    // A failed conversion leaves the zero of T{} as the result, and no type report is made here.
    // The getter gets index 0 because local stands outside the argument array.
    if (JS_ToNumber(&local, arg, preferInt64) == 0) result = getter(&local, 0);
    RValue_Free(&local);
    return result;
}

// Bools keep their value in real, like numbers, and a handle gives its index. A 64-bit integer
// beyond 2^53 may be rounded, as a double cannot hold each of them.
double RealOf(RValue* arg, int index) {
    switch (arg->kind & KIND_MASK) {
    case KIND_NUMBER:
    case KIND_BOOL: return arg->real;
    case KIND_INT32:
    case KIND_REF: return arg->v32;
    case KIND_INT64: return static_cast<double>(arg->v64);
    case KIND_STRING:
        if (IsDigitLedString(arg)) return Converted<double>(arg, false, RealOf);
        break;
    case KIND_OBJECT: return Converted<double>(arg, false, RealOf);
    default: break;
    }
    ReportType(arg, index, "expecting a Number (ZZWR)");
    return 0.0;
}

float FloatOf(RValue* arg, int index) {
    switch (arg->kind & KIND_MASK) {
    case KIND_NUMBER:
    case KIND_BOOL: return static_cast<float>(arg->real);
    case KIND_INT32:
    case KIND_REF: return static_cast<float>(arg->v32);
    case KIND_INT64: return static_cast<float>(arg->v64);
    case KIND_STRING: {
        const char* t = (arg->str && arg->str->text) ? arg->str->text : nullptr;
        // Unlike IsDigitLedString, this also takes a minus sign followed by a digit: "-3" is
        // converted, "-" and "-.5" are reported. t[1] is read only after a '-', so it is at worst
        // the terminator.
        bool numeric = t && ((t[0] >= '0' && t[0] <= '9') || (t[0] == '-' && t[1] >= '0' && t[1] <= '9'));
        if (numeric) return Converted<float>(arg, false, FloatOf);
        break;
    }
    case KIND_OBJECT: return Converted<float>(arg, false, FloatOf);
    default: break;
    }
    ReportType(arg, index, "expecting a Number (ZZWF)");
    return 0.0f;
}

int32_t Int32Of(RValue* arg, int index) {
    switch (arg->kind & KIND_MASK) {
    case KIND_NUMBER:
    // Truncating to 64 bits first and then keeping the low 32 makes large values wrap:
    // 4294967297.0 gives 1 and 3000000000.0 gives -1294967296. The inline Arg_GetInt32 uses the
    // same casts, and the two must agree.
    case KIND_BOOL: return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(Double_TruncToInt64(arg->real))));
    case KIND_INT32:
    // A 64-bit integer is read through v32 as well, with no range check or report.
    case KIND_INT64:
    case KIND_REF: return arg->v32;
    case KIND_STRING:
        if (IsDigitLedString(arg)) return Converted<int32_t>(arg, false, Int32Of);
        break;
    case KIND_OBJECT: return Converted<int32_t>(arg, false, Int32Of);
    default: break;
    }
    ReportType(arg, index, "expecting a Number (ZZWI32)");
    return 0;
}

uint32_t Uint32Of(RValue* arg, int index) {
    switch (arg->kind & KIND_MASK) {
    case KIND_NUMBER:
    case KIND_BOOL:
        // Negative values go through the 32-bit truncation, so -1.0 becomes 4294967295. The others
        // take the 64-bit way, which keeps values above the int32 range, such as 3000000000.0,
        // intact.
        if (arg->real < 0) return static_cast<uint32_t>(Double_TruncToInt32(arg->real));
        return static_cast<uint32_t>(static_cast<uint64_t>(Double_TruncToInt64(arg->real)));
    case KIND_INT32:
    case KIND_INT64:
    case KIND_REF: return static_cast<uint32_t>(arg->v32);
    case KIND_STRING:
        if (IsDigitLedString(arg)) return Converted<uint32_t>(arg, false, Uint32Of);
        break;
    case KIND_OBJECT: return Converted<uint32_t>(arg, false, Uint32Of);
    default: break;
    }
    ReportType(arg, index, "expecting a Number (ZZWU32)");
    return 0;
}

int64_t Int64Of(RValue* arg, int index) {
    switch (arg->kind & KIND_MASK) {
    case KIND_NUMBER:
    case KIND_BOOL: return Double_TruncToInt64(arg->real);
    case KIND_INT32:
    case KIND_REF: return arg->v32;
    case KIND_INT64: return arg->v64;
    case KIND_STRING:
        // Only this getter asks JS_ToNumber to prefer a 64-bit integer: a long digit string would
        // lose its low digits in a double. Int64Of accepts either kind of result.
        if (IsDigitLedString(arg)) return Converted<int64_t>(arg, true, Int64Of);
        break;
    case KIND_OBJECT: return Converted<int64_t>(arg, true, Int64Of);
    default: break;
    }
    ReportType(arg, index, "expecting a Number");
    return 0;
}
}  // namespace

// These wrappers pass the element and its position separately, so that the internal getters can
// also run on Converted's local. The index is not compared with an argument count; the caller does
// that beforehand.
double Arg_ConvertReal(RValue* args, int index) { return RealOf(&args[index], index); }
float Arg_ConvertFloat(RValue* args, int index) { return FloatOf(&args[index], index); }
int32_t Arg_ConvertInt32(RValue* args, int index) { return Int32Of(&args[index], index); }
uint32_t Arg_GetUint32(RValue* args, int index) { return Uint32Of(&args[index], index); }
int64_t Arg_GetInt64(RValue* args, int index) { return Int64Of(&args[index], index); }

bool Arg_ConvertBool(RValue* args, int index) {
    const RValue* arg = &args[index];
    switch (arg->kind & KIND_MASK) {
    // The threshold is 0.5, not zero: 0.5 and -1 are false, 0.6 is true.
    case KIND_NUMBER: return arg->real > 0.5;
    case KIND_BOOL: return arg->real != 0.0;
    case KIND_PTR:
    case KIND_OBJECT: return arg->ptr != nullptr;
    case KIND_UNDEFINED: return false;
    // Integers and handles must be positive, so -1 and a handle with index 0 are both false.
    // Strings have no case here and are reported instead of converted.
    case KIND_INT32:
    case KIND_REF: return arg->v32 > 0;
    case KIND_INT64: return arg->v64 > 0;
    default: break;
    }
    ReportType(arg, index, "expecting a Boolean (ZZWB)");
    return false;
}

const char* Arg_GetString(RValue* args, int index) {
    const RValue* arg = &args[index];
    switch (arg->kind & KIND_MASK) {
    // A string argument hands out its own text without a nursery copy.
    case KIND_STRING: return SharedString_Text(arg->str);
    case KIND_NUMBER:
    case KIND_ARRAY:
    case KIND_PTR:
    case KIND_UNDEFINED:
    case KIND_OBJECT:
    case KIND_INT32:
    case KIND_INT64:
    case KIND_BOOL:
    case KIND_REF: {
        size_t capacity = 0;
        char* text = RValue_ToText(arg, &capacity);
        if (!text) return "";
        // RValue_ToText gives a buffer that has to be freed here, so the text is copied to nursery
        // memory for the caller. The heap buffer is released even when the nursery has no room, in
        // which case "" is returned.
        char* scratch = static_cast<char*>(Nursery_Alloc(capacity));
        if (scratch) std::memcpy(scratch, text, std::strlen(text) + 1);
        MemoryManager::Free(text);
        return scratch ? scratch : "";
    }
    default: break;
    }
    ReportType(arg, index, "expecting a String (ZZWS)");
    return "";
}

void* Arg_GetPtr(RValue* args, int index) {
    const RValue* arg = &args[index];
    // Numbers are not taken as addresses. A null result can mean a null pointer argument as well
    // as a reported mismatch.
    if ((arg->kind & KIND_MASK) == KIND_PTR) return arg->ptr;
    ReportType(arg, index, "expecting a Pointer");
    return nullptr;
}

int64_t Arg_GetPtrOrInt(RValue* args, int index) {
    const RValue* arg = &args[index];
    switch (arg->kind & KIND_MASK) {
    case KIND_NUMBER: return Double_TruncToInt64(arg->real);
    // The pointer is read through v64, the same storage seen as an integer. Bools and strings are
    // not converted; they are reported and give -1, which a caller cannot tell from a passed -1.
    case KIND_PTR:
    case KIND_INT64: return arg->v64;
    case KIND_INT32:
    case KIND_REF: return arg->v32;
    default: break;
    }
    ReportType(arg, index, "expecting a Number or Pointer");
    return -1;
}

RValueArray* Arg_GetArray(RValue* args, int index, bool forWrite) {
    const RValue* arg = &args[index];
    if ((arg->kind & KIND_MASK) != KIND_ARRAY) {
        RuntimeError_Report("%s :: argument %d is not an array", BuiltinName(), index);
        return nullptr;
    }
    // An array value may have a null arr; it passes this test and is returned as null without a
    // report.
    if (forWrite && arg->arr && (arg->arr->flags & RVARRAY_IMMUTABLE)) {
        RuntimeError_Report("%s :: argument %d cannot be an immutable array", BuiltinName(), index);
        return nullptr;
    }
    return arg->arr;
}

ZZObjectBase* Arg_GetStruct(RValue* args, int index) {
    const RValue* arg = &args[index];
    // The whole kind word is compared here, without KIND_MASK, and instances are turned away
    // although they share the object kind.
    if (arg->kind == KIND_OBJECT && arg->obj && arg->obj->objectKind != OBJKIND_INSTANCE) return arg->obj;
    RuntimeError_Report("%s argument %d incorrect type (%s) needs to be a struct", BuiltinName(), index + 1,
                        RValue_KindName(arg));
    return nullptr;
}

RValue* Arg_GetCallable(RValue* args, int index, CInstance* self, CInstance* other) {
    RValue* arg = &args[index];
    if (!RValue_IsCallable(arg)) {
        RuntimeError_Report("%s :: argument %d is neither a method or a function", BuiltinName(), index);
        return nullptr;
    }
    uint32_t word = arg->kind;
    // Plain numbers and script handles are function ids that still need wrapping; any other
    // callable value is returned as it is.
    bool namesFunction = word == KIND_NUMBER || word == KIND_INT32 || word == KIND_INT64 || word == KIND_BOOL ||
                         (word == KIND_REF && RValue_RefKindOf(arg) == REFKIND_SCRIPT);
    if (!namesFunction) return arg;
    BuiltinFunctionEntry* method = g_methodBuiltin.Entry();
    // The result must outlive this call, so it sits in the nursery, not on the stack. It is made
    // undefined before Builtin_Call receives it as the place for its result.
    auto* block = static_cast<RValue*>(Nursery_Alloc(sizeof(RValue)));
    if (!method || !block) return nullptr;
    RValue_InitUndefined(block);
    RValue methodArgs[2];
    // The call amounts to method(undefined, id): a handle or integer id is passed on as a plain
    // real.
    RValue_InitUndefined(&methodArgs[0]);
    RValue_InitReal(&methodArgs[1], RValue_ToInt32(arg));
    Builtin_Call(method, *block, self, other, 2, methodArgs);
    return block;
}

bool Arg_SelfIsInstance(CInstance* self) { return self != nullptr && ObjectOf(self)->objectKind == OBJKIND_INSTANCE; }

void Arg_RequireInstanceSelf(CInstance* self) {
    if (!Arg_SelfIsInstance(self))
        RuntimeError_Report("%s() must be called in an instance context", BuiltinName());
}

bool Arg_CheckCount(int argc, int min, int max, const char* message) {
    if (argc >= min && (max < 0 || argc <= max)) return true;
    // The message is itself the format string and the built-in's name its only argument, so a
    // custom message can hold one %s and no other conversion.
    RuntimeError_Report(message, BuiltinName());
    return false;
}

RValue* Arg_Optional(int argc, RValue* args, int index) {
    // With argc 2, index 1 gives the caller's own argument and index 2 the shared undefined one; a
    // negative index is treated as missing too.
    if (index >= 0 && index < argc) return &args[index];
    RValue_InitUndefined(&g_missingArgument);  // a caller may have written into it
    return &g_missingArgument;
}
