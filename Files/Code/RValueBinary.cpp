/*
 * Stores a value as its kind word followed by the payload that kind needs, and rebuilds it by
 * reading the items back in the same order. Arrays recurse: a count, then each element as a full
 * value. Both directions switch on the whole kind word, so a change to one side's payload must be
 * matched on the other. Loading checks nesting depth and element count before it grows an array.
 */
#include "Files/Code/RValueBinary.h"

#include "Files/Code/ArrayGrow.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/SharedString.h"
#include "Platform/MemoryManager.h"

namespace {
// Deeper nesting than this is damaged data, not a game's array.
constexpr int MAX_NESTING = 1000;
// Every stored value takes at least its 4-byte kind word.
constexpr uint64_t MIN_ITEM_BYTES = 4;

bool WriteValue(const RValue* v, IValueItemBuffer* b) {
    if (!b->WriteU32(v->kind)) return false;
    switch (v->kind) {
    case KIND_NUMBER:
    case KIND_BOOL: return b->WriteF64(v->real);
    case KIND_STRING: return b->WriteString(v->str ? v->str->text : nullptr);
    case KIND_ARRAY:
        if (!v->arr) return true;
        if (!b->WriteS32(v->arr->length)) return false;
        for (int32_t i = 0; i < v->arr->length; ++i)
            if (!WriteValue(&v->arr->items[i], b)) return false;
        return true;
    case KIND_PTR:
    case KIND_INT64:
    case KIND_REF: return b->WriteU64(static_cast<uint64_t>(v->v64));
    case KIND_INT32: return b->WriteS32(v->v32);
    // Undefined, null, unset, objects and the other kinds without a case store the kind word
    // alone, so an object's contents are not saved.
    default: return true;
    }
}

bool ReadValue(RValue* out, IValueItemBuffer* b, int depth);

bool ReadArray(RValue* out, IValueItemBuffer* b, int depth) {
    out->arr = Array_Create();
    out->kind = KIND_ARRAY;
    int32_t count = 0;
    if (!b->ReadS32(&count)) return false;
    if (count <= 0 || !out->arr) return true;
    // A damaged count is refused before the array grows to it: with 40 bytes left, at most 10
    // elements can follow. The outermost array has depth 0, so 1000 non-empty arrays may nest and
    // the next one fails.
    if (depth >= MAX_NESTING || uint64_t(count) > b->BytesLeft() / MIN_ITEM_BYTES) return false;
    if (!Array_GrowTo(out->arr, count)) return false;
    for (int32_t i = 0; i < count; ++i)
        if (!ReadValue(&out->arr->items[i], b, depth + 1)) return false;
    return true;
}

bool ReadValue(RValue* out, IValueItemBuffer* b, int depth) {
    // Clearing all 8 bytes first gives kinds without a stored payload a null one, and leaves the
    // upper half of an int32 zero.
    out->v64 = 0;
    int32_t word = 0;
    bool ok = b->ReadS32(&word);
    out->kind = static_cast<uint32_t>(word);
    if (!ok) {
        out->kind = KIND_UNDEFINED;
        return false;
    }
    switch (out->kind) {
    case KIND_NUMBER:
    case KIND_BOOL: return b->ReadF64(&out->real);
    case KIND_PTR:
    case KIND_INT64:
    case KIND_REF: {
        uint64_t payload = 0;
        ok = b->ReadU64(&payload);
        out->v64 = static_cast<int64_t>(payload);
        return ok;
    }
    case KIND_INT32: {
        int32_t value = 0;
        ok = b->ReadS32(&value);
        out->v32 = value;
        return ok;
    }
    case KIND_STRING: {
        char* text = b->ReadString();
        RValue_InitString(out, text ? text : "");
        MemoryManager::Free(text);
        return true;
    }
    case KIND_ARRAY: return ReadArray(out, b, depth);
    default: return true;
    }
}
}  // namespace

bool RValue_WriteToBuffer(const RValue* value, IValueItemBuffer* buffer) { return WriteValue(value, buffer); }

bool RValue_ReadFromBuffer(RValue* out, IValueItemBuffer* buffer) { return ReadValue(out, buffer, 0); }
