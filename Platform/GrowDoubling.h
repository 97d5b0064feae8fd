#pragma once
// Makes room for `needed` items in a block, doubling its capacity (from
// `first`) until they fit. False, with the block unchanged, when the memory
// manager cannot grow it.
#include <cstdint>

#include "Platform/MemoryManager.h"

template <typename T>
bool GrowDoublingTo(T*& items, int32_t needed, int32_t& capacity, int32_t first = 1) {
    if (needed <= capacity) return true;
    int64_t grown = capacity ? capacity : first;
    while (grown < needed) grown *= 2;
    if (grown > INT32_MAX) return false;
    T* block = static_cast<T*>(MemoryManager::ReAlloc(items, sizeof(T) * uint64_t(grown), __FILE__, __LINE__));
    if (!block) return false;
    items = block;
    capacity = static_cast<int32_t>(grown);
    return true;
}

// Room for one more item in a block of `count` items.
template <typename T>
bool GrowDoubling(T*& items, int32_t count, int32_t& capacity, int32_t first = 1) {
    return GrowDoublingTo(items, count + 1, capacity, first);
}
