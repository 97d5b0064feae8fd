#pragma once
// Asset handles written in bulk, for the built-ins that answer with an array
// of many of them.
#include <cstdint>

struct RValue;

// Writes count asset handles into out (whose old contents are not released),
// one for each key: the asset's kind in the top 8 bits, its index in the low
// 24.
void AssetRef_FillFromKeys(RValue* out, const int32_t* keys, int32_t count);
// Writes count handles of assets of one kind into out (whose old contents are
// not released), one for each index.
void AssetRef_FillOfKind(RValue* out, int32_t kind, const int32_t* indices, int32_t count);
