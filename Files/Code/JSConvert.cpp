// Conversions of values, structs included, to numbers and texts.
#include "Files/Code/JSConvert.h"

#include <cstring>

#include "Files/Code/CScriptRef.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Instance/CInstance.h"

namespace {
// The bits of the NaN that stands for an object without a usable "valueOf". They are copied whole
// into a double, so the result does not hang on which NaN a library would produce.
constexpr uint64_t NO_VALUE_OF_NAN_BITS = 0x7FF8000000000000ull;

// Object kinds and the unset kind fall to the default, so a "valueOf" or "toString" that hands
// back an object counts as having given no result.
bool IsPrimitive(const RValue* v) {
    switch (RValue_Kind(v)) {
    case KIND_NUMBER:
    case KIND_STRING:
    case KIND_UNDEFINED:
    case KIND_INT32:
    case KIND_INT64:
    case KIND_NULL:
    case KIND_BOOL:
    case KIND_REF: return true;
    default: return false;
    }
}

bool IsNumberHint(uint32_t hint) { return hint == KIND_NUMBER || hint == KIND_INT32 || hint == KIND_INT64; }

// Calls the object's method of that name when it is callable; 0 with a
// primitive result in out, 1 without one, 2 when an exception is pending.
int TryPrimitiveMethod(ZZObjectBase* object, const char* name, RValue* out) {
    RValue method;
    if (JS_Object_Get(object, &method, name) == JS_EXCEPTION) return JS_EXCEPTION;
    int code = JS_NOT_CONVERTIBLE;
    // A missing member reads as unset, which is not callable, so it ends as JS_NOT_CONVERTIBLE
    // just like a member that holds a plain value.
    if (JS_IsCallable(&method)) {
        RValue result;
        RValue_InitUndefined(&result);
        // The object is passed as both self and other, though a self already bound to the method
        // takes precedence inside Method_Invoke.
        if (Method_Invoke(AsInstance(object), AsInstance(object), &result, method.obj, 0, nullptr) == JS_EXCEPTION) {
            RValue_Free(&result);
            RValue_Free(&method);
            return JS_EXCEPTION;
        }
        // A primitive result passes to out and is therefore not released here; a rejected one is
        // released in the other branch.
        if (IsPrimitive(&result)) {
            *out = result;
            code = JS_OK;
        } else {
            RValue_Free(&result);
        }
    }
    RValue_Free(&method);
    return code;
}

// An int64 beyond 2^53 is rounded: 9007199254740993 becomes 9007199254740992. The default reads
// the real field, which lets JS_ToString send plain numbers through here too.
double IntegerAsDouble(const RValue* value) {
    switch (RValue_Kind(value)) {
    case KIND_INT32: return value->v32;
    case KIND_INT64: return static_cast<double>(value->v64);
    case KIND_REF: return RValue_RefIndexOf(value);
    default: return value->real;
    }
}
}  // namespace

// True for both infinities and every NaN, since these are the doubles with all exponent bits set.
// The mask leaves out the sign, so -Infinity matches as well.
bool Double_IsNonFinite(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return (bits & 0x7FF0000000000000ull) == 0x7FF0000000000000ull;
}

int JS_ToNumber(RValue* out, const RValue* value, bool preferInt64) {
    switch (RValue_Kind(value)) {
    case KIND_NUMBER:
    case KIND_BOOL: RValue_InitReal(out, value->real); return JS_OK;
    case KIND_INT32:
    case KIND_INT64:
    case KIND_REF: RValue_InitReal(out, IntegerAsDouble(value)); return JS_OK;
    case KIND_UNDEFINED:
    case KIND_NULL: RValue_InitReal(out, 0.0); return JS_OK;
    // Unreadable text is still a successful conversion: it gives NaN, not JS_NOT_CONVERTIBLE.
    case KIND_STRING: JS_ReadNumberText(out, SharedString_Text(value->str), preferInt64); return JS_OK;
    case KIND_OBJECT: {
        ZZObjectBase* object = value->obj;
        if (!object) {
            RValue_InitReal(out, 0.0);
            return JS_OK;
        }
        // Instances become their id without running any script; other objects are asked for their
        // "valueOf" below.
        if (object->objectKind == OBJKIND_INSTANCE) {
            RValue_InitReal(out, AsCInstance(object)->i_id);
            return JS_OK;
        }
        RValue scratch;
        RValue_InitUndefined(&scratch);
        int code = JS_Object_DefaultValue(object, &scratch, KIND_NUMBER);
        // The second pass goes no deeper, because the scratch value is already primitive. A
        // "valueOf" that returns the text "0x10" ends as 16 this way.
        if (code == JS_OK) code = JS_ToNumber(out, &scratch, preferInt64);
        RValue_Free(&scratch);
        return code;
    }
    // An unset value leaves out as the caller prepared it.
    default: return JS_OK;
    }
}

// A number hint asks "valueOf" alone and falls back to NaN, so for an object that is not null it
// never answers JS_NOT_CONVERTIBLE. A string hint tries "toString" and then "valueOf", and can
// fail when neither yields a primitive.
int JS_Object_DefaultValue(ZZObjectBase* object, RValue* out, uint32_t hint) {
    if (!object) {
        RValue_InitUndefined(out);
        return JS_NOT_CONVERTIBLE;
    }
    // With any other hint, objects of class "Date" prefer their text and the rest prefer their
    // number.
    if (!IsNumberHint(hint) && hint != KIND_STRING) {
        bool isDate = object->className && std::strcmp(object->className, "Date") == 0;
        hint = isDate ? KIND_STRING : KIND_NUMBER;
    }
    if (IsNumberHint(hint)) {
        int code = TryPrimitiveMethod(object, "valueOf", out);
        if (code == JS_EXCEPTION) return code;
        if (code != JS_OK) {
            uint64_t bits = NO_VALUE_OF_NAN_BITS;
            double nan;
            std::memcpy(&nan, &bits, sizeof nan);
            RValue_InitReal(out, nan);
        }
        return JS_OK;
    }
    int code = TryPrimitiveMethod(object, "toString", out);
    // Success and a pending exception both stop here; "valueOf" must not run while an exception is
    // pending.
    if (code != JS_NOT_CONVERTIBLE) return code;
    return TryPrimitiveMethod(object, "valueOf", out);
}

int JS_ToString(RValue* out, const RValue* value) {
    // The old content of out is overwritten without being released, so a caller must not pass in a
    // value it still owns.
    RValue_InitUnset(out);
    char text[256];
    switch (RValue_Kind(value)) {
    case KIND_NUMBER:
    case KIND_INT32:
    case KIND_INT64:
    case KIND_REF: JS_FormatNumber(IntegerAsDouble(value), text, sizeof text); break;
    case KIND_STRING: RValue_CopyInto(out, value); return JS_OK;
    case KIND_UNDEFINED: std::strcpy(text, "undefined"); break;
    case KIND_NULL: std::strcpy(text, "null"); break;
    case KIND_BOOL: std::strcpy(text, value->real != 0 ? "true" : "false"); break;
    case KIND_OBJECT: {
        if (!value->obj) {
            std::strcpy(text, "null");
            break;
        }
        RValue scratch;
        RValue_InitUndefined(&scratch);
        int code = JS_Object_DefaultValue(value->obj, &scratch, KIND_STRING);
        // The primitive may itself need converting: a "toString" that returns 5 gives the text
        // "5".
        if (code == JS_OK) code = JS_ToString(out, &scratch);
        RValue_Free(&scratch);
        return code;
    }
    default: std::strcpy(text, "[[unknown]]"); break;
    }
    RValue_AssignString(out, text);
    return JS_OK;
}

bool JS_IsCallable(const RValue* value) {
    uint32_t kind = RValue_Kind(value);
    switch (kind) {
    case KIND_NUMBER:
    case KIND_STRING:
    case KIND_UNDEFINED:
    case KIND_INT32:
    case KIND_INT64:
    case KIND_NULL:
    case KIND_BOOL:
    case KIND_REF: return false;
    case KIND_OBJECT: return IsMethodObject(value->obj);
    case KIND_UNSET: return false;
    // An unknown kind is reported as a runtime error, while an unset value just above is quietly
    // not callable.
    default: RuntimeError_Report("unhandled type for JS_IsCallable %d", static_cast<int>(kind)); return false;
    }
}
