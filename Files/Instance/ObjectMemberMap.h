#pragma once
// The member map of a script object: slot id -> member cell, open addressing
// with Robin Hood probing over a power-of-two table that grows past a load of
// 0.6. The hash of id is (id + 1) & 0x7FFFFFFF and lookups compare hash words
// only: slot ids are never negative, so the hash identifies the key.
#include <cstdint>

struct RValue;

class ObjectMemberMap {
public:
    struct Entry {
        RValue* value;
        int32_t key;
        uint32_t hash;  // 0 = empty
    };

    explicit ObjectMemberMap(uint32_t capacity = 8);
    ~ObjectMemberMap();
    ObjectMemberMap(const ObjectMemberMap&) = delete;
    ObjectMemberMap& operator=(const ObjectMemberMap&) = delete;

    static uint32_t HashOf(int32_t id) { return static_cast<uint32_t>(id + 1) & 0x7FFFFFFFu; }
    // The smallest capacity that takes `count` keys without growing.
    static uint32_t CapacityFor(uint32_t count);
    RValue* Find(int32_t id) const;
    // Inserts or replaces.
    void Insert(int32_t id, RValue* cell);
    // Removes the key; returns the cell it held, or null.
    RValue* Remove(int32_t id);

    uint32_t Count() const { return m_count; }
    uint32_t Capacity() const { return m_capacity; }
    // Entries in map order; an entry with hash 0 is empty.
    const Entry& EntryAt(uint32_t i) const { return m_entries[i]; }

private:
    void Grow();
    uint32_t DistanceOf(uint32_t index) const { return (index - (m_entries[index].hash & m_mask)) & m_mask; }

    Entry* m_entries;
    uint32_t m_capacity;
    uint32_t m_mask;
    uint32_t m_threshold;
    uint32_t m_count = 0;
};
