#pragma once
// Plain array of text pointers (no vtable). Only clearing it releases the
// texts, and only those the memory manager allocated.
#include "Platform/MemoryManager.h"
#include <cstdint>

struct cARRAY_MEMORY {
    int32_t length;
    char** items;

    void SetLength(int32_t n) {
        if (n < 0) return;
        if (n == 0) {
            for (int32_t i = 0; items != nullptr && i < length; ++i) {
                if (MemoryManager::IsAllocated(items[i])) MemoryManager::Free(items[i]);
                items[i] = nullptr;
            }
            MemoryManager::Free(items);
            items = nullptr;
            length = 0;
            return;
        }
        char** grown = static_cast<char**>(MemoryManager::ReAlloc(items, uint64_t(n) * sizeof(char*), __FILE__, __LINE__));
        if (grown == nullptr) return;
        items = grown;
        for (int32_t i = length; i < n; ++i) items[i] = nullptr;
        length = n;
    }
};
