// The asset-tag built-ins: assets by tag, an asset's tags, and adding,
// removing, testing and clearing them. An asset is named by its name, or by
// an index or handle with its kind given beside it.
#include <span>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/AssetRefFill.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Function/AssetLookup.h"
#include "Files/Function/CoreLibrary.h"
#include "Files/Function/ResourceBuiltins.h"
#include "Files/Sprite/AssetTags.h"

namespace {

// The tag texts of a string or an array of strings (the script strings
// themselves); false after the console line for anything else, and for an
// array without strings.
bool ParseTagArgument(RValue* args, int argIndex, const char* builtinName, std::vector<const char*>& tags) {
    const RValue& arg = args[argIndex];
    if (arg.kind == KIND_STRING) {
        tags.push_back(SharedString_Text(arg.str));
        return true;
    }
    if (arg.kind != KIND_ARRAY) {
        g_RunnerConsole->Output("%s: parameter %d should be string or array of strings\n", builtinName, argIndex + 1);
        return false;
    }
    const RValueArray* array = arg.arr;
    if (array == nullptr) {
        g_RunnerConsole->Output("%s: array parameter %d invalid\n", builtinName, argIndex + 1);
        return false;
    }
    if (array->length == 0) return false;
    tags.reserve(static_cast<size_t>(array->length));
    for (int32_t i = 0; i < array->length; ++i)
        if (array->items[i].kind == KIND_STRING) tags.push_back(SharedString_Text(array->items[i].str));
    return true;
}

// The tag texts and asset keys of the running query, kept between calls so
// that a query allocates nothing but the array it returns. Built-ins run on
// the main thread, and none of these calls back into a script.
std::vector<const char*>& ScratchTags() {
    static std::vector<const char*> tags;
    tags.clear();
    return tags;
}

std::vector<int32_t>& ScratchKeys() {
    static std::vector<int32_t> keys;
    keys.clear();
    return keys;
}

struct TaggedAsset {
    int32_t index;
    int32_t kind;
};

// A name finds its asset (index and kind -1 when none); a number or handle
// is the index, with the kind from argument kindArg when it was passed.
TaggedAsset ResolveTaggedAsset(int argc, RValue* args, int kindArg) {
    if (args[0].kind == KIND_STRING) {
        int kind = -1;
        const int index = Asset_GetIndex(SharedString_Text(args[0].str), &kind);
        return index >= 0 ? TaggedAsset{index, kind} : TaggedAsset{-1, -1};
    }
    return TaggedAsset{Arg_GetInt32(args, 0), argc > kindArg ? Arg_GetInt32(args, kindArg) : -1};
}

// A kind is required beside a number: false after the report.
bool TagKindGiven(int argc, RValue* args, int withoutKind, const char* message) {
    if (argc != withoutKind || RValue_Kind(&args[0]) != KIND_NUMBER) return true;
    RuntimeError_Report("%s", message);
    return false;
}

void TagTextArray(RValue& result, const std::vector<const char*>& texts) {
    RValueArray* array = result.arr;
    if (array == nullptr) return;
    array->owner = CurrentArrayOwner;
    Array_Resize(array, static_cast<int32_t>(texts.size()));
    for (int32_t i = 0; i < array->length; ++i) RValue_InitString(&array->items[i], texts[static_cast<size_t>(i)]);
}

// Handles of the assets found, each with its own asset's kind (so also
// when any kind was asked for).
void F_TagGetAssetIds(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    std::span<const int32_t> keys;
    if (Arg_CheckCount(argc, 2, 2, "tag_get_asset_ids() - wrong number of arguments")) {
        // One string, the common query, needs no list of texts.
        if (args[0].kind == KIND_STRING) {
            const char* text = SharedString_Text(args[0].str);
            keys = AssetTags().AssetIdsOf(&text, 1, Arg_GetInt32(args, 1), ScratchKeys());
        } else if (std::vector<const char*>& tags = ScratchTags(); ParseTagArgument(args, 0, "tag_get_asset_ids", tags)) {
            keys = AssetTags().AssetIdsOf(tags.data(), static_cast<int32_t>(tags.size()), Arg_GetInt32(args, 1),
                                          ScratchKeys());
        }
    }
    RValue_NewArrayToFill(&result, static_cast<int32_t>(keys.size()));
    RValueArray* array = result.arr;
    if (array == nullptr) return;
    array->owner = CurrentArrayOwner;
    AssetRef_FillFromKeys(array->items, keys.data(), array->length);
}

void F_TagGetAssets(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_NewArray(&result);
    if (!Arg_CheckCount(argc, 1, 1, "tag_get_assets() - wrong number of arguments")) return;
    std::vector<const char*>& tags = ScratchTags();
    if (!ParseTagArgument(args, 0, "tag_get_assets", tags)) return;
    std::vector<int32_t>& keys = ScratchKeys();
    AssetTags().GetAssetIds(tags.data(), static_cast<int32_t>(tags.size()), -1, keys);
    std::vector<const char*> names;
    names.reserve(keys.size());
    for (int32_t key : keys) {
        const uint32_t k = static_cast<uint32_t>(key);
        if (const char* name = Asset_GetName(static_cast<int32_t>(k & 0xFFFFFFu), k >> 24)) names.push_back(name);
    }
    TagTextArray(result, names);
}

void F_AssetGetTags(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_NewArray(&result);
    if (!Arg_CheckCount(argc, 1, 2, "asset_get_tags() - wrong number of arguments")) return;
    if (!TagKindGiven(argc, args, 1, "asset_get_tags() - asset type argument is required")) return;
    const TaggedAsset asset = ResolveTaggedAsset(argc, args, 1);
    if (const AssetTagList* list = AssetTags().GetTags(asset.index, asset.kind)) TagTextArray(result, list->tags);
}

using TagOperation = bool (*)(int32_t index, int32_t kind, const char** names, int32_t count);
bool TagsAdd(int32_t i, int32_t k, const char** n, int32_t c) { return AssetTags().AddTags(i, k, n, c); }
bool TagsRemove(int32_t i, int32_t k, const char** n, int32_t c) { return AssetTags().RemoveTags(i, k, n, c); }
bool TagsHaveAll(int32_t i, int32_t k, const char** n, int32_t c) { return AssetTags().HasTags(i, k, n, c, true); }
bool TagsHaveAny(int32_t i, int32_t k, const char** n, int32_t c) { return AssetTags().HasTags(i, k, n, c, false); }

// The texts of one of the four that change or test an asset's tags, written
// out so that a call builds none of them.
struct TagOperationTexts {
    const char* countMessage;
    const char* kindMessage;
    const char* parseName;
};

constexpr TagOperationTexts ADD_TEXTS{"asset_add_tags() - wrong number of arguments",
                                      "asset_add_tags() - asset type argument is required", "asset_add_tags"};
constexpr TagOperationTexts REMOVE_TEXTS{"asset_remove_tags() - wrong number of arguments",
                                         "asset_remove_tags() - asset type argument is required", "asset_remove_tags"};
constexpr TagOperationTexts HAS_TEXTS{"asset_has_tag() - wrong number of arguments",
                                      "asset_has_tag() - asset type argument is required", "asset_has_tag"};
constexpr TagOperationTexts HAS_ANY_TEXTS{"asset_has_any_tag() - wrong number of arguments",
                                          "asset_has_any_tag() - asset type argument is required", "asset_has_tag"};

// The four that change or test an asset's tags: asset, tags [, kind].
template <TagOperation Operation>
void ChangeAssetTags(RValue& result, int argc, RValue* args, const TagOperationTexts& texts) {
    RValue_InitReal(&result, 0);
    if (!Arg_CheckCount(argc, 2, 3, texts.countMessage)) return;
    if (!TagKindGiven(argc, args, 2, texts.kindMessage)) return;
    const TaggedAsset asset = ResolveTaggedAsset(argc, args, 2);
    std::vector<const char*>& tags = ScratchTags();
    if (!ParseTagArgument(args, 1, texts.parseName, tags)) return;
    RValue_InitReal(&result, Operation(asset.index, asset.kind, tags.data(), static_cast<int32_t>(tags.size())) ? 1 : 0);
}

void F_AssetAddTags(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    ChangeAssetTags<TagsAdd>(result, argc, args, ADD_TEXTS);
}

void F_AssetRemoveTags(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    ChangeAssetTags<TagsRemove>(result, argc, args, REMOVE_TEXTS);
}

void F_AssetHasTags(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    ChangeAssetTags<TagsHaveAll>(result, argc, args, HAS_TEXTS);
}

void F_AssetHasAnyTag(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    ChangeAssetTags<TagsHaveAny>(result, argc, args, HAS_ANY_TEXTS);
}

void F_AssetClearTags(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, 0);
    if (!Arg_CheckCount(argc, 1, 2, "asset_clear_tags() - wrong number of arguments")) return;
    if (!TagKindGiven(argc, args, 1, "asset_clear_tags() - asset type argument is required")) return;
    const TaggedAsset asset = ResolveTaggedAsset(argc, args, 1);
    RValue_InitReal(&result, AssetTags().ClearTags(asset.index, asset.kind) ? 1 : 0);
}

constexpr BuiltinTableEntry ASSET_TAG_BUILTINS[] = {
    {"tag_get_asset_ids", F_TagGetAssetIds, 2},
    {"tag_get_assets", F_TagGetAssets, 1},
    {"asset_get_tags", F_AssetGetTags, 1},
    {"asset_add_tags", F_AssetAddTags, 2},
    {"asset_remove_tags", F_AssetRemoveTags, 2},
    {"asset_has_tags", F_AssetHasTags, 2},
    {"asset_has_any_tag", F_AssetHasAnyTag, 2},
    {"asset_clear_tags", F_AssetClearTags, 1},
};

}  // namespace

void AssetTags_RegisterBuiltins() { Builtin_RegisterTable(ASSET_TAG_BUILTINS); }
