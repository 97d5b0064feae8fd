#pragma once
// Growable array of pointers. Shrinking releases the elements at the tail,
// growing adds null slots; elements never move. cOwningArrayFree and
// cOwningArrayDelete own their elements and free or delete them on release.
#include "Platform/MemoryManager.h"
#include <cstdint>

template <typename T>
class cArray {
public:
    cArray() = default;
    virtual ~cArray() { ReleaseAll(); }

    cArray(const cArray&) = delete;
    cArray& operator=(const cArray&) = delete;

    // Empties a slot: false for an index outside the array.
    virtual bool ReleaseElement(int64_t index) {
        if (!InRange(index)) return false;
        items[index] = nullptr;
        return true;
    }

    // A negative length is refused. When the slots cannot be grown the array
    // keeps its old length.
    void SetLength(int64_t n) {
        if (n == length || n < 0) return;
        const int64_t oldLength = length;
        if (n < oldLength && items != nullptr) {
            for (uint64_t i = uint64_t(n); i < uint64_t(oldLength); ++i) ReleaseElement(int64_t(i));
        }
        if (n == 0) {
            MemoryManager::Free(items);
            items = nullptr;
            length = 0;
            return;
        }
        T* grown = static_cast<T*>(MemoryManager::ReAlloc(items, uint64_t(n) * sizeof(T), __FILE__, __LINE__));
        if (grown == nullptr) {
            if (n < oldLength) length = n;
            return;
        }
        items = grown;
        for (int64_t i = oldLength; i < n; ++i) items[i] = nullptr;
        length = n;
    }

    int64_t length = 0;
    T* items = nullptr;

protected:
    bool InRange(int64_t index) const { return items != nullptr && uint64_t(index) < uint64_t(length); }

    // Releases every element (through the most derived ReleaseElement) and the slots.
    void ReleaseAll() {
        if (length != 0) {
            for (int64_t i = 0; i < length; ++i) ReleaseElement(i);
        }
        MemoryManager::Free(items);
        items = nullptr;
        length = 0;
    }
};

template <typename T>
class cOwningArrayFree : public cArray<T> {
public:
    ~cOwningArrayFree() override { this->ReleaseAll(); }

    bool ReleaseElement(int64_t index) override {
        if (this->InRange(index)) MemoryManager::Free(this->items[index]);
        return cArray<T>::ReleaseElement(index);
    }
};

template <typename T>
class cOwningArrayDelete : public cArray<T> {
public:
    ~cOwningArrayDelete() override { this->ReleaseAll(); }

    bool ReleaseElement(int64_t index) override {
        if (this->InRange(index)) delete this->items[index];
        return cArray<T>::ReleaseElement(index);
    }
};
