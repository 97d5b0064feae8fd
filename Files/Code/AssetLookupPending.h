#pragma once
// The asset lookup by name, until the asset tables land: the index of the
// first asset with that name (negative when none) and its AssetKind.
int Asset_GetIndex(const char* name, int* assetKind);
