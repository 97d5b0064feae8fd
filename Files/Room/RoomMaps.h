#pragma once
// Small helpers over a room's id maps (layer id, element id, instance id).
#include "Platform/OpenHashMap.h"

template <typename V, typename Traits>
V RoomMap_Get(const OpenHashMap<int32_t, V, Traits>& map, int32_t key) {
    int32_t index = map.Find(key);
    return index < 0 ? nullptr : map.entries[index].value;
}

// Empties the map at its present capacity.
template <typename V, typename Traits>
void RoomMap_Clear(OpenHashMap<int32_t, V, Traits>& map) {
    if (map.entries == nullptr) return;
    for (int32_t i = 0; i < map.capacity; ++i) map.entries[i].hash = 0;
    map.count = 0;
}
