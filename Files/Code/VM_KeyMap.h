#pragma once
// A small open-addressing map from a 64-bit key (an integer or an address)
// to a pointer, for the runtime's lookup caches: the prepared-code map, the
// script lookups and the statics map. Linear probing over a power-of-two
// table that doubles past a load of 0.6; storage comes from the memory
// manager. Entries are never removed one by one except through Remove, which
// re-inserts the run that follows the removed entry.
#include <cstdint>

class VMKeyMap {
public:
    explicit VMKeyMap(uint32_t capacity = 8);
    ~VMKeyMap();
    VMKeyMap(const VMKeyMap&) = delete;
    VMKeyMap& operator=(const VMKeyMap&) = delete;

    // True and the value when the key is present.
    bool Find(uint64_t key, void** value) const;
    void Insert(uint64_t key, void* value);
    bool Remove(uint64_t key);
    void Clear();
    uint32_t Count() const { return m_count; }

private:
    struct Entry {
        uint64_t key;
        void* value;
        bool used;
    };
    static uint32_t HashOf(uint64_t key) { return static_cast<uint32_t>((key + 1) ^ (key >> 32)) & 0x7FFFFFFFu; }
    void Grow();
    void Place(uint64_t key, void* value);

    Entry* m_entries = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_count = 0;
};
