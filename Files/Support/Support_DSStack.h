#pragma once
// The stack container behind ds_stack handles: a growable array of values,
// the top at items[count - 1].
#include <cstdint>

#include "Files/Support/Support_DSStore.h"

class CDS_Stack {
public:
    int32_t count = 0;
    int32_t capacity = 0;
    RValue* items = nullptr;
    DS_GCProxy* proxy = nullptr;

    CDS_Stack() = default;
    virtual ~CDS_Stack();
    CDS_Stack(const CDS_Stack&) = delete;
    CDS_Stack& operator=(const CDS_Stack&) = delete;

    void Push(const RValue* value);
    // The former top entry, or null when empty: the caller moves the value
    // out and leaves the entry as real 0.
    RValue* Pop();
    RValue* Top() { return count > 0 ? &items[count - 1] : nullptr; }
    int32_t Size() const { return count; }
    bool Empty() const { return count == 0; }
    void Clear();
    void CopyFrom(const CDS_Stack* source);
    // The text form; a memory-manager text the caller frees (null when empty).
    char* WriteToString() const;
    bool ReadFromString(const char* text, bool legacy);

    template <typename F>
    void ForEachValue(F f) const {
        for (int32_t i = 0; i < count; ++i) f(&items[i]);
    }
};
