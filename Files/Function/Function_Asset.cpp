// asset_get_index, asset_get_type and asset_get_ids: assets found by name,
// the kind of a handle or name, and every asset of a kind.
#include "Files/Code/ArgGetters.h"
#include "Files/Code/AssetRefFill.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RefKind.h"
#include "Files/Function/AssetLookup.h"
#include "Files/Function/ResourceBuiltins.h"

// Resolves asset names to handles and kinds, and packs lists of indices into arrays of handles.
// The name queries rest on Asset_GetIndex, which returns the index and fills in the kind beside
// it, a negative index meaning no match. asset_get_ids gathers indices in a vector, and
// Asset_MakeRefArray turns them into an array stamped with CurrentArrayOwner before its items are
// filled.
void Asset_MakeRefArray(RValue& result, int32_t kind, const std::vector<int32_t>& indices) {
    RValue_NewArrayToFill(&result, static_cast<int32_t>(indices.size()));
    RValueArray* array = result.arr;
    if (array == nullptr) return;
    array->owner = CurrentArrayOwner;
    AssetRef_FillOfKind(array->items, kind, indices.data(), array->length);
}

namespace {

void F_AssetGetIndex(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    int kind = -1;
    const int index = Asset_GetIndex(Arg_GetString(args, 0), &kind);
    if (index < 0) RValue_InitReal(&result, -1);
    else RValue_InitRef(&result, REFKIND_ASSET_BASE | static_cast<uint32_t>(kind), index);
}

void F_AssetGetType(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, -1);
    if (args[0].kind == KIND_REF) {
        // The reference code sits in the upper 32 bits and its low byte is the kind, so a code
        // ending in 0x05 answers 5. A reference with none of the asset bits keeps the -1.
        const uint32_t code = static_cast<uint32_t>(static_cast<uint64_t>(args[0].v64) >> 32);
        if ((code & REFKIND_ASSET_BASE) != 0) RValue_InitReal(&result, code & 0xFFu);
        return;
    }
    int kind = -1;
    if (Asset_GetIndex(Arg_GetString(args, 0), &kind) >= 0) RValue_InitReal(&result, kind);
}

void F_AssetGetIds(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const int32_t kind = Arg_GetInt32(args, 0);
    std::vector<int32_t> ids;
    Asset_ListIds(kind, ids);
    Asset_MakeRefArray(result, kind, ids);
}

constexpr BuiltinTableEntry ASSET_LOOKUP_BUILTINS[] = {
    {"asset_get_index", F_AssetGetIndex, 1},
    {"asset_get_type", F_AssetGetType, 1},
    {"asset_get_ids", F_AssetGetIds, 1},
};

}  // namespace

void AssetLookup_RegisterBuiltins() { Builtin_RegisterTable(ASSET_LOOKUP_BUILTINS); }

