#pragma once
// The priority queue behind ds_priority handles: unsorted pairs of a value
// and a priority in two parallel arrays. Minimum and maximum are linear scans
// that keep the lowest index among equal priorities; a removal moves the last
// pair into the gap.
#include <cstdint>

#include "Files/Support/Support_DSStore.h"

class CDS_Priority {
public:
    int32_t count = 0;
    int32_t valuesCapacity = 0;
    RValue* values = nullptr;
    int32_t prioritiesCapacity = 0;
    RValue* priorities = nullptr;
    DS_GCProxy* proxy = nullptr;

    CDS_Priority() = default;
    virtual ~CDS_Priority();
    CDS_Priority(const CDS_Priority&) = delete;
    CDS_Priority& operator=(const CDS_Priority&) = delete;

    void Add(const RValue* value, const RValue* priority);
    void ChangePriority(const RValue* value, const RValue* priority);
    RValue* FindPriority(const RValue* value);
    void DeleteValue(const RValue* value);
    RValue* FindMin() { return count > 0 ? &values[ScanExtreme(-1)] : nullptr; }
    RValue* FindMax() { return count > 0 ? &values[ScanExtreme(1)] : nullptr; }
    // out becomes real 0, then (when not empty) the removed pair's value.
    void DeleteMin(RValue* out) { DeleteExtreme(out, -1); }
    void DeleteMax(RValue* out) { DeleteExtreme(out, 1); }
    int32_t Size() const { return count; }
    bool Empty() const { return count == 0; }
    void Clear();
    void CopyFrom(const CDS_Priority* source);
    char* WriteToString() const;
    bool ReadFromString(const char* text, bool legacy);

    template <typename F>
    void ForEachValue(F f) const {
        for (int32_t i = 0; i < count; ++i) f(&values[i]);
        for (int32_t i = 0; i < count; ++i) f(&priorities[i]);
    }

private:
    int32_t IndexOfValue(const RValue* value) const;
    // The pair of lowest (direction -1) or highest (1) priority.
    int32_t ScanExtreme(int direction) const;
    void DeleteExtreme(RValue* out, int direction);
    void RemoveAt(int32_t index);
};
