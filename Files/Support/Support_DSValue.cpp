// Writing and reading single values of the containers' text form.
#include "Files/Support/Support_DSValue.h"
#include "Files/Support/Support_DSStore.h"

#include "Files/Base/Console.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/SharedString.h"
#include "Files/Instance/GCArrayThing.h"
#include "Files/Support/Support_Stream.h"
#include "Platform/MemoryManager.h"

namespace {
// Deeper nesting than any stored game data needs; it keeps a crafted text
// from exhausting the native stack.
constexpr int kMaxArrayDepth = 256;
// Every encoded value starts with a 4-byte code and every row with a 4-byte
// length, so no count can exceed the remaining bytes divided by 4.
constexpr int kMinEncodedBytes = 4;

int32_t RemainingCount(const CStream* stream) {
    const int remaining = stream->GetSize() - stream->GetPosition();
    return remaining > 0 ? remaining / kMinEncodedBytes : 0;
}

int32_t ReadCount(CStream* stream) {
    const uint32_t stored = stream->ReadInteger();
    const int32_t limit = RemainingCount(stream);
    return stored > static_cast<uint32_t>(limit) ? limit : static_cast<int32_t>(stored);
}

// A string value of the stored bytes; the stored length is never trusted
// beyond the bytes that remain.
void ReadStringInto(RValue* value, CStream* stream, bool emptyHasText) {
    char* text = stream->ReadString();
    if (text) {
        DS_InitString(value, text);
        MemoryManager::Free(text);
    } else {
        DS_InitString(value, emptyHasText ? "" : nullptr);
    }
}

// An array value of count zero-filled items (reals 0), kept alive by the
// caller's temporary root while its items are read.
RValueArray* NewArrayInto(RValue* value, int32_t count) {
    RValueArray* array = Array_Create();
    RValue_InitArray(value, array);
    if (array && count > 0) {
        array->items = static_cast<RValue*>(
            MemoryManager::Alloc(sizeof(RValue) * uint64_t(count), __FILE__, __LINE__, true));
        if (array->items) array->length = count;
    }
    return array;
}

void ReadValueAt(RValue* value, CStream* stream, int32_t mode, int depth);

void ReadItems(RValueArray* array, CStream* stream, int32_t mode, int depth) {
    if (!array) return;
    GCTempRoot root(array->thing);
    for (int32_t i = 0; i < array->length; ++i) ReadValueAt(&array->items[i], stream, mode, depth);
}

// A row: a u32 length, then that many values without a code of their own
// for the row.
void ReadRowInto(RValue* value, CStream* stream, int32_t mode, int depth) {
    ReadItems(NewArrayInto(value, ReadCount(stream)), stream, mode, depth);
}

void ReadRows(RValue* value, CStream* stream, int32_t rows, int32_t mode, int depth) {
    RValueArray* array = NewArrayInto(value, rows);
    if (!array) return;
    GCTempRoot root(array->thing);
    for (int32_t i = 0; i < array->length; ++i) ReadRowInto(&array->items[i], stream, mode, depth + 1);
}

void ReadCurrentOrSecond(RValue* value, CStream* stream, uint32_t code, int32_t mode, int depth) {
    switch (code) {
    case KIND_NUMBER:
    case KIND_BOOL: value->real = stream->ReadReal(); break;
    case KIND_STRING: ReadStringInto(value, stream, true); break;
    case KIND_ARRAY: {
        const int32_t count = ReadCount(stream);
        if (mode == DSREAD_SECOND && count != 1) {
            ReadRows(value, stream, count, mode, depth);
        } else {
            const int32_t items = mode == DSREAD_SECOND ? ReadCount(stream) : count;
            ReadItems(NewArrayInto(value, items), stream, mode, depth + 1);
        }
        break;
    }
    case KIND_PTR:
    case KIND_INT64:
    case KIND_REF: value->v64 = stream->ReadLong(); break;
    case KIND_UNDEFINED: break;
    case KIND_INT32: value->v64 = 0; value->v32 = static_cast<int32_t>(stream->ReadInteger()); break;
    default:
        g_RunnerConsole->Output("Attempting to ReadValue for unsupported type %d\n", static_cast<int>(code));
        RValue_InitUndefined(value);
        break;
    }
}

// The first version wrote only reals, strings and row arrays; any other code
// keeps its kind with a zero payload when that is a harmless plain value.
void ReadFirstVersion(RValue* value, CStream* stream, uint32_t code, int depth) {
    switch (code) {
    case KIND_NUMBER: value->real = stream->ReadReal(); break;
    case KIND_STRING: ReadStringInto(value, stream, false); break;
    case KIND_ARRAY: ReadRows(value, stream, ReadCount(stream), DSREAD_FIRST, depth); break;
    case KIND_OBJECT:
    case KIND_ACCESSOR: RValue_InitUndefined(value); break;
    default:
        if (code > KIND_REF && code != KIND_UNSET) RValue_InitUndefined(value);
        break;
    }
}

void ReadValueAt(RValue* value, CStream* stream, int32_t mode, int depth) {
    RValue_Free(value);
    if (mode == DSREAD_LEGACY) {
        stream->ReadInteger();
        stream->ReadReal();
        ReadStringInto(value, stream, true);
        return;
    }
    const uint32_t code = stream->ReadInteger();
    if (code == KIND_ARRAY && depth >= kMaxArrayDepth) return;
    value->kind = code;
    value->flags = 0;
    value->v64 = 0;
    if (mode == DSREAD_FIRST)
        ReadFirstVersion(value, stream, code, depth);
    else
        ReadCurrentOrSecond(value, stream, code, mode, depth);
}
}  // namespace

void WriteValue(CStream* stream, const RValue* value) {
    const uint32_t code = value->kind & KIND_MASK;
    stream->WriteInteger(static_cast<int32_t>(code));
    switch (code) {
    case KIND_NUMBER:
    case KIND_BOOL: stream->WriteReal(value->real); break;
    case KIND_STRING: stream->WriteString(value->str ? value->str->text : nullptr); break;
    case KIND_ARRAY: {
        const RValueArray* array = value->arr;
        const int32_t count = array ? array->length : 0;
        stream->WriteInteger(count);
        for (int32_t i = 0; i < count; ++i) WriteValue(stream, &array->items[i]);
        break;
    }
    case KIND_PTR:
    case KIND_INT64:
    case KIND_REF: stream->WriteLong(value->v64); break;
    case KIND_UNDEFINED: break;
    case KIND_INT32: stream->WriteInteger(value->v32); break;
    default:
        g_RunnerConsole->Output("Attempting to WriteValue for unsupported type %d\n", static_cast<int>(value->kind));
        break;
    }
}

void ReadValue(RValue* value, CStream* stream, int32_t mode) { ReadValueAt(value, stream, mode, 0); }
