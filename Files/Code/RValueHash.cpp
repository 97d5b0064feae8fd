// Hash keys of values for hash tables and native extensions.
#include "Files/Base/ErrorHook.h"
#include "Files/Support/Support_CRC32.h"
#include "Files/Code/DoubleTrunc.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Code/SharedString.h"

uint64_t RValue_ToHashKey(const RValue* v) {
    switch (RValue_Kind(v)) {
    case KIND_STRING: return v->str ? CRC32_StringOrNull(v->str->text) : 0;
    case KIND_UNDEFINED: return 1;
    case KIND_INT32: return static_cast<uint64_t>(static_cast<int64_t>(v->v32));
    case KIND_UNSET: ErrorHook_Report("HASH argument is unset"); return static_cast<uint64_t>(v->v64);
    // The raw payload bits: the number 1.0 is keyed as 0x3FF0000000000000, while an int32 1 is
    // keyed as 1. Arrays and objects are keyed by address, so by identity and not by content.
    default: return static_cast<uint64_t>(v->v64);
    }
}

uint32_t RValue_Hash32(const RValue* v) {
    switch (RValue_Kind(v)) {
    // Truncated before hashing, so the number 3.7 and an int32 3 both give 3.
    case KIND_NUMBER: return static_cast<uint32_t>(Double_TruncToInt32(v->real));
    case KIND_STRING: return v->str ? CRC32_StringOrNull(v->str->text) : 0;
    // This is the address of the item storage, not of the record: an empty array gives 0, and the
    // hash changes when the items move to new storage.
    case KIND_ARRAY: return v->arr ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(v->arr->items)) : 0;
    case KIND_UNDEFINED: return 1;
    case KIND_UNSET: ErrorHook_Report("HASH argument is unset"); return static_cast<uint32_t>(v->v64);
    default: return static_cast<uint32_t>(v->v64);
    }
}
