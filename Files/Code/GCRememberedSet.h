#pragma once
// A pointer-keyed open-addressing set (Robin Hood probing, power-of-two
// capacity, grows past a load of 0.6) of objects an older generation refers
// to; one per collector generation.
#include <cstdint>

class ZZObjectBase;

class GCRememberedSet {
public:
    struct Entry {
        ZZObjectBase* value;
        ZZObjectBase* key;
        uint32_t hash;  // 0 = empty
    };
    using RemoveCallback = void (*)(ZZObjectBase* key, ZZObjectBase* value);

    explicit GCRememberedSet(uint32_t capacity = 16);
    // A set whose entries are not cleared yet: it may be used only once
    // ClearSlice has covered all of them.
    struct Uncleared {};
    GCRememberedSet(uint32_t capacity, Uncleared);
    // Clears up to count entries from the cursor on; true once all are clear.
    bool ClearSlice(uint32_t& cursor, uint32_t count);
    ~GCRememberedSet();
    GCRememberedSet(const GCRememberedSet&) = delete;
    GCRememberedSet& operator=(const GCRememberedSet&) = delete;

    static uint32_t HashOf(const ZZObjectBase* p);
    void Insert(ZZObjectBase* key, ZZObjectBase* value);
    bool Contains(const ZZObjectBase* key) const;
    // Backward-shift removal; the callback runs on the entry first.
    bool Remove(const ZZObjectBase* key);
    // Runs the callback on every entry, then empties the set keeping its capacity.
    void Reset();
    // Rebuilds at the smallest power of two holding max(minimum, count x 5/3).
    void ShrinkTo(uint32_t minimum);

    // Whether the set takes this many entries without growing.
    bool Holds(uint32_t count) const;
    // The capacity at which a set takes this many entries without growing.
    static uint32_t CapacityFor(uint32_t count);

    uint32_t Count() const { return m_count; }
    uint32_t Capacity() const { return m_capacity; }
    const Entry& EntryAt(uint32_t i) const { return m_entries[i]; }
    void SetRemoveCallback(RemoveCallback callback) { m_onRemove = callback; }

private:
    int32_t FindIndex(const ZZObjectBase* key) const;
    void Rebuild(uint32_t capacity);
    void InsertNoGrow(ZZObjectBase* key, ZZObjectBase* value, uint32_t hash);

    Entry* m_entries = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_mask = 0;
    uint32_t m_threshold = 0;
    uint32_t m_count = 0;
    RemoveCallback m_onRemove = nullptr;
};
