/*
 * Provides property access along prototype chains and the conversion of values to numbers. Reads
 * start in JS_GetProperty, which picks a hook for each object on the chain and stops at the first
 * value that is set; JS_Object_GetOwnProperty is such a hook and looks only at the object's own
 * slots. Conversion starts in JS_ToNumber, which handles simple kinds itself and passes strings to
 * ReadNumberText.
 */
#include "Files/Code/ObjectModelPending.h"

#include <utf8proc.h>

#include <cstdlib>
#include <cstring>

#include "Files/Code/SharedString.h"
#include "Files/Code/VariableSlotsPending.h"
#include "Files/Instance/ZZObjectBase.h"

void JS_Object_GetOwnProperty(ZZObjectBase* object, RValue* out, const char* name) {
    RValue_InitUnset(out);
    if (!object->members) return;
    // The slot is copied bit for bit with no reference added, so the result is valid only as long
    // as the object keeps that value and must not be freed as if owned.
    if (RValue* cell = ZZObjectBase::FindOwnSlot(object, Variable_FindOrAddSlotId(name))) *out = *cell;
}

void JS_Object_Delete(ZZObjectBase*, RValue* out, const char*, bool) { RValue_InitBool(out, false); }

// Returns 1 when the value was added. An object that is not extensible gives 2 if the caller wants
// rejection to throw, else 0. The property's attributes are taken from the flags of the value.
int JS_Object_DefineOwnProperty(ZZObjectBase* object, const char* name, RValue* value, bool throwOnReject) {
    if (!object->IsExtensible()) return throwOnReject ? 2 : 0;
    object->AddValue(name, value, value->flags);
    return 1;
}

void JS_GetProperty(ZZObjectBase* object, RValue* out, const char* name) {
    RValue_InitUnset(out);
    for (ZZObjectBase* p = object; p; p = p->prototype) {
        GetOwnPropertyHook hook = nullptr;
        // An object without a hook borrows the nearest one above it, but the hook is still called
        // on p itself. If none is found the walk ends with out unset.
        for (ZZObjectBase* h = p; h && !hook; h = h->prototype) hook = h->getOwnProperty;
        if (!hook) return;
        hook(p, out, name);
        // Only unset continues the walk: a member holding undefined hides one of the same name
        // further up.
        if ((out->kind & KIND_MASK) != KIND_UNSET) return;
    }
}

namespace {
constexpr uint64_t UNREADABLE_NAN_BITS = 0x7FFFFFFFFFFFFFFFull;
constexpr uint64_t NO_VALUE_OF_NAN_BITS = 0x7FF8000000000000ull;

// Copies the bits so that the exact NaN pattern survives. The two patterns above can be told apart
// only by their bits, as a NaN compares unequal to everything.
double NanFromBits(uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

bool IsWhiteSpace(int32_t cp) {
    if ((cp >= 9 && cp <= 13) || cp == 32 || cp == 0xA0 || cp == 0x2028) return true;
    // Below 161 only the code points listed above count, so U+0085 is not white space here
    // although its category is control. From 161 on the category decides: U+3000, a space
    // separator, is skipped.
    if (cp < 161) return false;
    switch (utf8proc_category(cp)) {
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ZS:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP:
    case UTF8PROC_CATEGORY_CC:
    case UTF8PROC_CATEGORY_CF:
    case UTF8PROC_CATEGORY_CS:
    case UTF8PROC_CATEGORY_CO: return true;
    default: return false;
    }
}

const char* SkipWhiteSpace(const char* p) {
    for (;;) {
        utf8proc_int32_t cp;
        utf8proc_ssize_t n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(p), -1, &cp);
        // Stops at the terminator, at malformed UTF-8 and at the first other character, so the
        // returned pointer never passes the end of the text.
        if (n <= 0 || cp == 0 || !IsWhiteSpace(cp)) return p;
        p += n;
    }
}

// Returns -1 for any other character, the terminator included, which is what ends the digit loop
// in ReadNumberText.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void ReadNumberText(RValue* out, const char* text, bool preferInt64) {
    // Null, empty and blank texts keep this 0.
    RValue_InitReal(out, 0.0);
    if (!text) return;
    const char* p = SkipWhiteSpace(text);
    if (*p == 0) return;
    double value;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        p += 2;
        if (HexDigit(*p) < 0) {
            RValue_InitReal(out, NanFromBits(UNREADABLE_NAN_BITS));
            return;
        }
        uint64_t bits = 0;
        // More than 16 significant digits wrap, leaving the low 64 bits. "0x1F" gives 1 * 16 + 15
        // = 31 as a real, while "0xFFFFFFFF" is 4294967295, beyond INT32_MAX, and becomes an int64
        // even when preferInt64 is false.
        for (int d; (d = HexDigit(*p)) >= 0; ++p) bits = bits * 16 + static_cast<uint64_t>(d);
        auto integer = static_cast<int64_t>(bits);
        if (!preferInt64 && integer >= INT32_MIN && integer <= INT32_MAX)
            RValue_InitReal(out, static_cast<double>(integer));
        else
            RValue_InitInt64(out, integer);
    } else if (std::strncmp(p, "+Infinity", 9) == 0 || std::strncmp(p, "-Infinity", 9) == 0) {
        value = p[0] == '-' ? -__builtin_inf() : __builtin_inf();
        p += 9;
        RValue_InitReal(out, value);
    } else if (std::strncmp(p, "Infinity", 8) == 0) {
        p += 8;
        RValue_InitReal(out, __builtin_inf());
    } else if (*p == '+' || *p == '-' || *p == '.' || (*p >= '0' && *p <= '9')) {
        char* end;
        // If strtod reads nothing, end equals p: a lone "+" gives 0 here and is then turned into
        // NaN by the check of the rest.
        value = std::strtod(p, &end);
        p = end;
        RValue_InitReal(out, value);
    } else {
        RValue_InitReal(out, NanFromBits(UNREADABLE_NAN_BITS));
        return;
    }
    // Each branch has moved p past what it read, and only white space may follow: "12 " is 12,
    // "12abc" is NaN.
    if (*SkipWhiteSpace(p) != 0) RValue_InitReal(out, NanFromBits(UNREADABLE_NAN_BITS));
}
}  // namespace

// The result is a real except for hexadecimal strings, which may yield an int64; preferInt64
// matters for those alone. An int64 input beyond 2^53 may be rounded.
int JS_ToNumber(RValue* out, const RValue* value, bool preferInt64) {
    switch (value->kind & KIND_MASK) {
    case KIND_NUMBER:
    case KIND_BOOL: RValue_InitReal(out, value->real); return 0;
    case KIND_INT32: RValue_InitReal(out, value->v32); return 0;
    case KIND_INT64: RValue_InitReal(out, static_cast<double>(value->v64)); return 0;
    case KIND_REF: RValue_InitReal(out, RValue_RefIndexOf(value)); return 0;
    case KIND_UNDEFINED:
    case KIND_NULL: RValue_InitReal(out, 0.0); return 0;
    case KIND_STRING: ReadNumberText(out, value->str ? value->str->text : nullptr, preferInt64); return 0;
    case KIND_OBJECT:
        // Structs answer through "valueOf", which needs method calls: until
        // then they have no usable "valueOf".
        RValue_InitReal(out, NanFromBits(NO_VALUE_OF_NAN_BITS));
        return 0;
    default: return 0;
    }
}

bool JS_IsCallable(const RValue* value) {
    switch (value->kind & KIND_MASK) {
    case KIND_OBJECT: return value->obj && value->obj->objectKind == OBJKIND_METHOD;
    default: return false;
    }
}

// Method objects get their call fields with the object model; until then
// nothing can be called.
int Method_Call(ZZObjectBase*, RValue*, const RValue*, int, RValue*) { return 1; }
