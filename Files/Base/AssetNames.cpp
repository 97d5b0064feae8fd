/*
 * Keeps one shared count; compare for inequality, as it wraps to 0.
 */
#include "Files/Base/AssetNames.h"

namespace {
uint32_t s_generation = 0;
}  // namespace

uint32_t AssetNames_Generation() { return s_generation; }
void AssetNames_Changed() { ++s_generation; }
