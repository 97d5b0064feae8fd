#pragma once
// A counter that every asset table advances whenever a name may have come or
// gone (a table loaded, freed, grown or shrunk, a slot filled, emptied or
// renamed), so that indexes built over the asset names know when to build
// themselves again without asking the tables anything per lookup.
#include <cstdint>

uint32_t AssetNames_Generation();
void AssetNames_Changed();
