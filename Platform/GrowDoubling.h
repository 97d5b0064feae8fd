#pragma once
// Makes room for one more item in a block of count items, doubling its
// capacity (from `first`) when it is full. False, with the block unchanged,
// when the memory manager cannot grow it.
#include <cstdint>

#include "Platform/MemoryManager.h"

template <typename T>
bool GrowDoubling(T*& items, int32_t count, int32_t& capacity, int32_t first = 1) {
    if (count < capacity) return true;
    int32_t grown = capacity ? capacity * 2 : first;
    T* block = static_cast<T*>(MemoryManager::ReAlloc(items, sizeof(T) * uint64_t(grown), __FILE__, __LINE__));
    if (!block) return false;
    items = block;
    capacity = grown;
    return true;
}
