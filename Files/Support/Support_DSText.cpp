#include "Files/Support/Support_DSText.h"

namespace {
// Small containers whose text was cut short still read (the missing values
// as zeros); beyond this many, every value must have its 4-byte code present.
constexpr int64_t kTruncatedCountAllowance = 4096;
}  // namespace

char* DS_StreamToText(const CStream& stream) {
    char* text = nullptr;
    stream.ConvertToString(&text);
    return text;
}

bool DS_OpenText(const char* text, CStream& stream, int32_t base, bool legacy, int32_t* mode) {
    stream.ConvertFromString(text);
    const int64_t version = static_cast<int64_t>(stream.ReadInteger()) - base;
    if (version < 1 || version > 3) return false;
    if (legacy)
        *mode = DSREAD_LEGACY;
    else
        *mode = version == 1 ? DSREAD_FIRST : (version == 2 ? DSREAD_SECOND : DSREAD_CURRENT);
    return true;
}

bool DS_CountPlausible(const CStream& stream, int64_t count) {
    if (count < 0) return false;
    const int64_t remaining = stream.GetSize() - stream.GetPosition();
    return count <= kTruncatedCountAllowance || count <= remaining / 4;
}

void DS_ReadStore(DS_GCProxy*& proxy, int32_t kind, void* container, RValue* slot, CStream& stream, int32_t mode) {
    RValue value;
    RValue_InitUndefined(&value);
    ReadValue(&value, &stream, mode);
    DS_NeedProxy(proxy, kind, container, &value);
    DS_StoreValue(proxy, slot, &value, false);
    RValue_Free(&value);
}
