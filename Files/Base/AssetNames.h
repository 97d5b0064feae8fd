#pragma once
// A counter that every asset table advances whenever a name may have come or
// gone without the table's length telling (a table loaded or freed, a slot
// filled, emptied or renamed), so that indexes built over the asset names
// know when to build themselves again.
#include <cstdint>

uint32_t AssetNames_Generation();
void AssetNames_Changed();
