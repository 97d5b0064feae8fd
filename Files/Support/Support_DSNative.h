#pragma once
// Map and list work by index for native code: the extension interface's
// entries and the networking events fill, create and clear containers
// through these, from any thread. Those that go through a built-in report a
// bad index as that built-in does; the *Add* functions that index the map
// table themselves answer false for an index that names no map.
#include <cstdint>

struct RValue;

bool DS_MapAddReal(int32_t map, const char* key, double value);
bool DS_MapAddString(int32_t map, const char* key, const char* value);
bool DS_MapAddInt64(int32_t map, const char* key, int64_t value);
// Adds a copy of the value as ds_map_add does (an existing key keeps its value).
void DS_MapAddRValue(int32_t map, const char* key, const RValue* value);
int32_t DS_ListCreateIndex();
// Stores the list in the map as a nested list.
void DS_MapAddListByIndex(int32_t map, const char* key, int32_t list);
// Appends the map to the list as a nested map.
void DS_ListAddMapByIndex(int32_t list, int32_t map);
void DS_MapClearByIndex(int32_t map);
void DS_ListClearByIndex(int32_t list);
void DS_ListAddInt64(int32_t list, int64_t value);
