// The text form of values (debug output, string arguments of built-ins,
// string conversion of containers).
#include "Files/Code/RValueText.h"

#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Files/Base/ErrorHook.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RValueRecursionGuard.h"
#include "Files/Code/RValueRoutines.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/SharedString.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Platform/MemoryManager.h"

namespace {
// Nesting depth of the text form's own calls, and the container depth that
// makes strings quoted while above 0.
int g_textNesting = 0;
int g_containerDepth = 0;

// Points at the caller's own three variables, so a block that moves is known at once to the caller
// and to every nested append.
struct Growable {
    char** cursor;
    char** start;
    size_t* capacity;

    // One byte is kept for the terminating zero. With 14 of 16 bytes used, appending 5 needs 20
    // and grows to 32; appending 40 needs 55, more than the double, and grows to 55. When the
    // block cannot grow, this piece is dropped and the earlier text stays terminated.
    void Append(const char* text, size_t n) {
        size_t length = static_cast<size_t>(*cursor - *start);
        if (length + 1 + n > *capacity) {
            size_t grown = *capacity * 2;
            if (grown < length + n + 1) grown = length + n + 1;
            char* block = static_cast<char*>(MemoryManager::ReAlloc(*start, grown, __FILE__, __LINE__));
            if (!block) return;
            *start = block;
            *cursor = block + length;
            *capacity = grown;
        }
        std::memcpy(*cursor, text, n);
        *cursor += n;
        **cursor = 0;
    }
    void Append(const char* text) { Append(text, std::strlen(text)); }
};

// A whole number in its digits, any other with two decimals, both as printf's
// "%lld" and "%.2f" write them (std::to_chars is specified to): a game turns
// numbers into text every frame (a score, a position), which printf's
// parsing of its format and its stream set-up made several times as long
// as the digits themselves.
void AppendNumber(Growable& out, double d) {
    // NaN fails the comparisons further down and would be written there in lower case.
    if (std::isnan(d)) {
        out.Append("NaN");
        return;
    }
    if (std::isinf(d)) {
        out.Append(d < 0 ? "-inf" : "inf");
        return;
    }
    // The longest is a finite double's fixed form: a sign, 309 digits, the
    // point and two decimals.
    char text[320];
    std::to_chars_result written;
    // The range is tested before the cast, since casting a double outside int64_t is undefined.
    // 3.0 gives "3", 2.5 gives "2.50" and 2.999 gives "3.00".
    if (d > -9223372036854775808.0 && d < 9223372036854775808.0 && d == static_cast<double>(static_cast<int64_t>(d)))
        written = std::to_chars(text, text + sizeof text, static_cast<int64_t>(d));
    else
        written = std::to_chars(text, text + sizeof text, d, std::chars_format::fixed, 2);
    // std::to_chars writes no terminating zero, so the length comes from its end pointer.
    out.Append(text, static_cast<size_t>(written.ptr - text));
}

void AppendValue(Growable& out, const RValue* v);

// The guard holds only the containers being written at this moment: an array inside itself gives
// the warning text, while one that occurs twice side by side is written out twice. The numbers 1
// and 2 give "[ 1,2 ]".
void AppendArray(Growable& out, const RValue* v) {
    ++g_containerDepth;
    RValueArray* record = v->arr;
    if (!record || RecursionGuard_Contains(record)) {
        out.Append("\"Warning: recursive array found\"");
    } else {
        RecursionGuard_Push(record);
        out.Append("[ ");
        // Length and items are read anew in each round, because a getter run for one element can
        // change the array.
        for (int32_t i = 0; i < record->length; ++i) {
            if (i > 0) out.Append(",");
            RValue element;
            RValue_InitUndefined(&element);
            RValue_ReadOrGetProperty(&element, &record->items[i], nullptr, i);
            AppendValue(out, &element);
            RValue_Free(&element);
        }
        out.Append(" ]");
        RecursionGuard_Pop(record);
    }
    --g_containerDepth;
}

// The member "toString" found on the object or its prototype chain.
const RValue* FindToString(ZZObjectBase* object) {
    // Looks the name up without adding it, so asking for a text does not enlarge the name table.
    int32_t id = g_ValueRoutines.findSlotId("toString");
    if (id < 0) return nullptr;
    for (ZZObjectBase* p = object; p; p = p->prototype) {
        // An object with a slots array answers for every id below its slotCount, whatever the cell
        // holds, and its prototypes are then not asked.
        if (p->slots && static_cast<uint32_t>(id) < p->slotCount) return &p->slots[id];
        if (RValue* cell = ZZObjectBase::FindOwnSlot(p, id)) return cell;
    }
    return nullptr;
}

// A struct's text is whatever its "toString" returns; without a callable one, or with a result
// that is not a string, nothing is appended. The object is pushed before the call, so a "toString"
// that asks for the text of its own struct gets the warning instead of endless recursion.
void AppendObject(Growable& out, const RValue* v) {
    ZZObjectBase* object = v->obj;
    if (!object) {
        out.Append("null");
        return;
    }
    ++g_containerDepth;
    if (RecursionGuard_Contains(object)) {
        out.Append("\"Warning: recursive struct found\"");
    } else {
        RecursionGuard_Push(object);
        RValue method;
        RValue_InitUndefined(&method);
        // The call is given this local value and not the member's cell, which the script may
        // overwrite while it runs.
        if (const RValue* found = FindToString(object)) RValue_CopyInto(&method, found);
        if (g_ValueRoutines.isCallable(&method)) {
            // Texts the script makes inside "toString" start outside any container, so their
            // strings are unquoted. The saved depth is put back afterwards, or the rest of the
            // enclosing array would lose its quotes.
            int savedDepth = g_containerDepth;
            g_containerDepth = 0;
            RValue result;
            RValue_InitUndefined(&result);
            g_ValueRoutines.callMethod(object, &result, &method, 0, nullptr);
            if (RValue_Kind(&result) == KIND_STRING && result.str && result.str->text) out.Append(result.str->text);
            RValue_Free(&result);
            g_containerDepth = savedDepth;
        }
        RValue_Free(&method);
        RecursionGuard_Pop(object);
    }
    --g_containerDepth;
}

// Dispatches on the kind and recurses through AppendArray for nested arrays. An unset value is
// reported and, like a kind without a case, adds no text.
void AppendValue(Growable& out, const RValue* v) {
    ++g_textNesting;
    char text[64];
    switch (RValue_Kind(v)) {
    case KIND_NUMBER: AppendNumber(out, v->real); break;
    case KIND_BOOL: out.Append(v->real != 0.0 ? "1" : "0"); break;
    case KIND_INT32:
        std::snprintf(text, sizeof text, "%d", v->v32);
        out.Append(text);
        break;
    case KIND_INT64:
        std::snprintf(text, sizeof text, "%" PRId64, v->v64);
        out.Append(text);
        break;
    case KIND_STRING:
        if (v->str && v->str->text) {
            // The string abc is written bare on its own and in quotes as an array element. A
            // string value without a text adds nothing, not even the quotes.
            if (g_containerDepth > 0) out.Append("\"");
            out.Append(v->str->text);
            if (g_containerDepth > 0) out.Append("\"");
        }
        break;
    case KIND_UNDEFINED: out.Append("undefined"); break;
    case KIND_PTR:
        if (!v->ptr) {
            out.Append("null");
        } else {
            std::snprintf(text, sizeof text, "%p", v->ptr);
            out.Append(text);
        }
        break;
    case KIND_REF: {
        // Ample room: the longest table name has 24 characters, which with "ref ", a space and an
        // 11-character index makes 40. A sprite handle with index 5 gives "ref sprite 5".
        char ref[96];
        std::snprintf(ref, sizeof ref, "ref %s %d", RefKind_GetName(RValue_RefKindOf(v)), RValue_RefIndexOf(v));
        out.Append(ref);
        break;
    }
    case KIND_ARRAY: AppendArray(out, v); break;
    case KIND_OBJECT: AppendObject(out, v); break;
    case KIND_UNSET: ErrorHook_Report("STRING argument is unset"); break;
    default: break;
    }
    --g_textNesting;
}
}  // namespace

void RValue_AppendText(char** cursor, char** start, size_t* capacity, const RValue* value) {
    Growable out{cursor, start, capacity};
    AppendValue(out, value);
}

// Returns null only when the first block cannot be had; if a later growth fails, the text lacks
// the pieces that did not fit.
char* RValue_ToText(const RValue* value, size_t* capacity) {
    size_t size = 16;
    char* start = static_cast<char*>(MemoryManager::Alloc(size, __FILE__, __LINE__, true));
    if (!start) return nullptr;
    char* cursor = start;
    RValue_AppendText(&cursor, &start, &size, value);
    if (capacity) *capacity = size;
    // Has to be read after the append, which may have moved the block.
    return start;
}
