// Conversions of values to machine numbers and bools. Objects are first
// turned into a primitive by the object model's number conversion.
#include "Files/Code/RValueConvert.h"

#include <cmath>
#include <cstdlib>

#include "Files/Base/ErrorHook.h"
#include "Files/Code/DoubleTrunc.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueRoutines.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/StringParse.h"

namespace {
// Null for a string value without a record; the conversions below then give 0 or false without a
// report.
const char* TextOf(const RValue* v) { return v->str ? v->str->text : nullptr; }

// Converts an object through the object model, then the given conversion.
template <typename T, typename F>
T ViaObject(const RValue* v, F convert) {
    // The local begins as undefined, so freeing it is valid even if the object conversion fails
    // and writes nothing. A nonzero return from toNumber counts as failure and gives the zero of
    // T. On success the primitive goes through the calling conversion itself and is then freed, in
    // case it holds a counted payload such as a string.
    RValue local;
    RValue_InitUndefined(&local);
    T result{};
    if (g_ValueRoutines.toNumber(&local, v, false) == 0) result = convert(&local);
    RValue_Free(&local);
    return result;
}
}  // namespace

double RValue_ToReal(const RValue* v) {
    switch (RValue_Kind(v)) {
    case KIND_NUMBER:
    case KIND_BOOL: return v->real;
    case KIND_INT32:
    // A ref converts to its index: made from ref kind 5 and index 7 its payload is
    // 0x0000000500000007, and the low 4 bytes read here give 7.0.
    case KIND_REF: return static_cast<double>(v->v32);
    case KIND_INT64: return static_cast<double>(v->v64);
    case KIND_STRING: {
        const char* text = TextOf(v);
        if (!text) return 0.0;
        double d;
        if (String_ToNumber(text, &d)) return d;
        ErrorHook_Report("unable to convert string \"%s\" to number", text);
        return 0.0;
    }
    case KIND_OBJECT: return ViaObject<double>(v, RValue_ToReal);
    case KIND_UNSET: ErrorHook_Report("REAL argument is unset"); return 0.0;
    default: ErrorHook_Report("REAL argument incorrect type %s", RValue_KindName(v)); return 0.0;
    }
}

int32_t RValue_ToInt32(const RValue* v) {
    switch (RValue_Kind(v)) {
    case KIND_NUMBER:
    case KIND_BOOL: return Double_TruncToInt32(v->real);
    case KIND_STRING: {
        const char* text = TextOf(v);
        if (!text) return 0;
        int32_t value;
        if (String_ParseInt32(text, &value)) return value;
        ErrorHook_Report("unable to convert string \"%s\" to integer", text);
        return 0;
    }
    case KIND_ARRAY: ErrorHook_Report("I32 argument is array"); return 0;
    case KIND_PTR:
    case KIND_INT32:
    case KIND_INT64:
    // Keeps the low 32 bits with no range check: an int64 of 4294967301 (2^32 + 5) gives 5. For a
    // ref these bits are the index.
    case KIND_REF: return v->v32;
    case KIND_UNDEFINED: ErrorHook_Report("I32 argument is undefined"); return 0;
    case KIND_OBJECT: return ViaObject<int32_t>(v, RValue_ToInt32);
    case KIND_UNSET: ErrorHook_Report("I32 argument is unset"); return 0;
    default: ErrorHook_Report("I32 argument incorrect type %d", static_cast<int>(RValue_Kind(v))); return 0;
    }
}

int64_t RValue_ToInt64(const RValue* v) {
    switch (RValue_Kind(v)) {
    case KIND_NUMBER:
    case KIND_BOOL:
        // NaN and the infinities are settled before the truncation: NaN gives 0, an infinity the
        // int64 limit of its sign.
        if (std::isnan(v->real)) return 0;
        if (std::isinf(v->real)) return v->real > 0 ? INT64_MAX : INT64_MIN;
        return Double_TruncToInt64(v->real);
    case KIND_STRING: {
        const char* text = TextOf(v);
        if (!text) return 0;
        int64_t value;
        if (String_ParseInt64(text, &value)) return value;
        ErrorHook_Report("unable to convert string \"%s\" to int64", text);
        return 0;
    }
    case KIND_ARRAY: ErrorHook_Report("INT64 argument is array"); return 0;
    case KIND_PTR:
    case KIND_INT64: return v->v64;
    case KIND_INT32:
    // Sign extension keeps a negative int32 negative; a ref gives its index alone, since the full
    // payload also carries the ref kind in its upper half.
    case KIND_REF: return v->v32;
    case KIND_UNDEFINED: ErrorHook_Report("I64 argument is undefined"); return 0;
    case KIND_OBJECT: return ViaObject<int64_t>(v, RValue_ToInt64);
    case KIND_UNSET: ErrorHook_Report("I64 argument is unset"); return 0;
    default: ErrorHook_Report("I64 argument incorrect type %d", static_cast<int>(RValue_Kind(v))); return 0;
    }
}

bool RValue_ToBool(const RValue* v) {
    switch (RValue_Kind(v)) {
    case KIND_NUMBER:
    // The threshold is 0.5, not zero: 0.5 and negative numbers are false, 0.6 is true, and NaN
    // fails the comparison and so is false.
    case KIND_BOOL: return v->real > 0.5;
    case KIND_STRING: {
        const char* text = TextOf(v);
        if (!text) return false;
        bool value;
        if (String_ParseBool(text, &value)) return value;
        ErrorHook_Report("unable to convert string \"%s\" to bool", text);
        return false;
    }
    case KIND_ARRAY: ErrorHook_Report("bool argument is array"); return false;
    case KIND_PTR:
    // An object is only tested for presence here; it does not go through the object model as it
    // does for the real and integer conversions.
    case KIND_OBJECT: return v->ptr != nullptr;
    case KIND_UNDEFINED: return false;
    case KIND_INT32:
    // Zero and below are false, so -1 is false, and so is a ref with index 0 whatever its ref
    // kind.
    case KIND_REF: return v->v32 > 0;
    case KIND_INT64: return v->v64 > 0;
    case KIND_UNSET: ErrorHook_Report("bool argument is unset"); return false;
    default: ErrorHook_Report("bool argument incorrect type %d", static_cast<int>(RValue_Kind(v))); return false;
    }
}

intptr_t RValue_ToPtr(const RValue* v) {
    switch (RValue_Kind(v)) {
    case KIND_NUMBER:
    case KIND_BOOL: return static_cast<intptr_t>(Double_TruncToInt64(v->real));
    case KIND_STRING: {
        const char* text = TextOf(v);
        // The text is read as hexadecimal, with or without a 0x prefix: "1F" gives 31. Parsing
        // stops at the first character that is no hex digit, and text that does not start with a
        // number gives 0 with no report.
        return text ? static_cast<intptr_t>(std::strtoll(text, nullptr, 16)) : 0;
    }
    case KIND_ARRAY:
    case KIND_PTR:
    case KIND_OBJECT:
    // Arrays and objects give the address in their payload; no reference is taken for the caller.
    case KIND_INT64: return static_cast<intptr_t>(v->v64);
    case KIND_INT32:
    case KIND_REF: return v->v32;
    case KIND_UNDEFINED: ErrorHook_Report("PTR argument is undefined"); return 0;
    case KIND_UNSET: ErrorHook_Report("PTR argument is unset"); return 0;
    default: ErrorHook_Report("PTR argument incorrect type %d", static_cast<int>(RValue_Kind(v))); return 0;
    }
}
