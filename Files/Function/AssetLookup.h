#pragma once
// The kinds of asset, the lookup of an asset by name and the listing of
// every asset of one kind. The lookup the other way, Asset_GetName, is
// declared in CoreLibrary.h, where its callers already look for it.
#include <cstdint>
#include <vector>

// An asset's kind: the low byte of its handle's ref kind.
enum AssetKind : int32_t {
    ASSET_OBJECT = 0,
    ASSET_SPRITE = 1,
    ASSET_SOUND = 2,
    ASSET_ROOM = 3,
    ASSET_PATH = 4,
    ASSET_SCRIPT = 5,
    ASSET_FONT = 6,
    ASSET_TIMELINE = 7,
    ASSET_SHADER = 8,
    ASSET_SEQUENCE = 9,
    ASSET_ANIMCURVE = 10,
    ASSET_PARTICLE_SYSTEM = 11,
    ASSET_TILEMAP = 12,
    ASSET_TILESET = 13,
};

// The asset lookup by name: the index of the first asset with that name
// (negative when none) and its AssetKind.
int Asset_GetIndex(const char* name, int* assetKind);

// The indices of every asset of the kind, in the order asset_get_ids gives
// them: used slots ascending, objects in the object table's order without
// the internal object, scripts as 100000 + slot. None for tilemaps and
// unknown kinds.
void Asset_ListIds(int32_t kind, std::vector<int32_t>& ids);

struct RValue;
// A new array of asset handles of the kind, one per index, in order.
void Asset_MakeRefArray(RValue& result, int32_t kind, const std::vector<int32_t>& indices);
