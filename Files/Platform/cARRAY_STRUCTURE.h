#pragma once
// Plain array of fixed-size records (no vtable), replaced as a whole.
#include "Platform/MemoryManager.h"
#include <cstdint>
#include <cstring>
#include <type_traits>

template <typename T>
struct cARRAY_STRUCTURE {
    static_assert(std::is_trivially_copyable_v<T>, "records are copied as bytes");

    int32_t length;
    T* items;

    // Replaces the contents with n records copied from source.
    void Assign(const T* source, int32_t n) {
        if (n <= 0) {
            MemoryManager::Free(items);
            items = nullptr;
            length = 0;
            return;
        }
        T* resized = static_cast<T*>(MemoryManager::ReAlloc(items, uint64_t(n) * sizeof(T), __FILE__, __LINE__));
        if (resized == nullptr) return;
        items = resized;
        length = n;
        std::memcpy(items, source, size_t(n) * sizeof(T));
    }
};
