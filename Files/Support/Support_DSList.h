#pragma once
// The list container behind ds_list handles: a growable array of values that
// scripts address by position. Entries may carry the nested-container marks;
// clearing the list destroys what the marked entries name.
#include <cstdint>

#include "Files/Support/Support_DSStore.h"

class CDS_List {
public:
    int32_t count = 0;
    int32_t capacity = 0;
    RValue* items = nullptr;
    // Set while the list is being cleared or destroyed, so that a nested
    // destruction reaching it again (a cycle of marks) leaves it alone.
    bool clearing = false;
    DS_GCProxy* proxy = nullptr;

    CDS_List() = default;
    virtual ~CDS_List();
    CDS_List(const CDS_List&) = delete;
    CDS_List& operator=(const CDS_List&) = delete;

    void Add(const RValue* value);
    // Appends n values that hold nothing counted or collected (numbers,
    // handles) with room made once: fill(i, slot) writes the i-th value
    // into its slot. False, with nothing added, when the list cannot grow
    // by n.
    template <typename Fill>
    bool AddPlain(int32_t n, Fill fill) {
        if (n <= 0) return true;
        RValue* slots = GrowBy(n);
        if (slots == nullptr) return false;
        for (int32_t i = 0; i < n; ++i) fill(i, &slots[i]);
        return true;
    }
    // Nothing when index is outside 0 .. count.
    void Insert(int32_t index, const RValue* value);
    // Stores at index, growing the list when index is at or past the end; a
    // negative index is a runtime error and gives null. With oldValue, it
    // first receives a copy of the entry's previous value.
    RValue* Set(int32_t index, const RValue* value, RValue* oldValue);
    void Replace(int32_t index, const RValue* value);
    void Delete(int32_t index);
    // The lowest index whose entry compares equal under the ds precision, else -1.
    int32_t FindIndex(const RValue* value) const;
    RValue* GetItem(int32_t index) { return index >= 0 && index < count ? &items[index] : nullptr; }
    int32_t Size() const { return count; }
    bool Empty() const { return count == 0; }
    void Sort(bool ascending);
    void Shuffle();
    void Clear();
    void CopyFrom(const CDS_List* source);
    char* WriteToString() const;
    bool ReadFromString(const char* text, bool legacy);

    template <typename F>
    void ForEachValue(F f) const {
        for (int32_t i = 0; i < count; ++i) f(&items[i]);
    }

private:
    bool Reserve(int64_t needed, int32_t newCapacity);
    // Counts n more entries (dead slots, the real 0) and answers the first;
    // null when the list cannot hold them.
    RValue* GrowBy(int32_t n);
};

// The sign the list and grid sorts multiply comparisons by (1 or -1).
extern int g_DsSortSign;
