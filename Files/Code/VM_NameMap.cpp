/*
 * Keeps names and their integers in one table walked cell by cell from hash & mask. Lookup can
 * stop early only because of the order in which Place leaves the entries. Insert has Grow make
 * room first, and Grow puts the old entries back through Place.
 */
#include "Files/Code/VM_NameMap.h"

#include <cstring>

#include "Files/Support/Support_Murmur.h"
#include "Platform/MemoryManager.h"

VMNameMap::VMNameMap(bool ownsNames, uint32_t capacity) : m_ownsNames(ownsNames) {
    // Rounded up to a power of two (20 gives 32), so that & mask can wrap an index.
    uint32_t size = 8;
    while (size < capacity) size *= 2;
    m_capacity = size;
    m_entries = static_cast<Entry*>(MemoryManager::Alloc(sizeof(Entry) * size, __FILE__, __LINE__, true));
}

VMNameMap::~VMNameMap() {
    if (m_ownsNames && m_entries != nullptr) {
        for (uint32_t i = 0; i < m_capacity; ++i) {
            if (m_entries[i].hash != 0) MemoryManager::Free(const_cast<char*>(m_entries[i].name));
        }
    }
    MemoryManager::Free(m_entries);
}

uint32_t VMNameMap::HashOf(const char* name) {
    uint32_t hash = MurmurHash3_x86_32(name, static_cast<int>(std::strlen(name)), 0) & 0x7FFFFFFFu;
    // 0 marks an empty entry.
    return hash == 0 ? 1 : hash;
}

int32_t VMNameMap::Lookup(const char* name, bool compareTexts) const {
    if (name == nullptr || m_entries == nullptr) return -1;
    uint32_t hash = HashOf(name);
    uint32_t mask = m_capacity - 1;
    uint32_t index = hash & mask;
    for (uint32_t distance = 0;; ++distance, index = (index + 1) & mask) {
        const Entry& e = m_entries[index];
        if (e.hash == 0) return -1;
        // Steps from the entry's home cell, across the wrap: home 6, index 1 of 8 cells give (1 -
        // 6) & 7 = 3.
        uint32_t own = (index - (e.hash & mask)) & mask;
        // Place would have put the sought name ahead of an entry nearer its home, so it cannot lie
        // further on.
        if (own < distance) return -1;
        if (e.hash == hash && (!compareTexts || std::strcmp(e.name, name) == 0)) return e.value;
    }
}

int32_t VMNameMap::Find(const char* name) const { return Lookup(name, true); }

int32_t VMNameMap::FindByHash(const char* name) const { return Lookup(name, false); }

void VMNameMap::Place(const char* name, int32_t value, uint32_t hash) {
    uint32_t mask = m_capacity - 1;
    uint32_t index = hash & mask;
    Entry carried{name, value, hash};
    for (uint32_t distance = 0;; ++distance, index = (index + 1) & mask) {
        Entry& e = m_entries[index];
        if (e.hash == 0) {
            e = carried;
            ++m_count;
            return;
        }
        uint32_t own = (index - (e.hash & mask)) & mask;
        if (own < distance) {
            Entry displaced = e;
            e = carried;
            carried = displaced;
            // The walk goes on for the displaced entry, from its own distance.
            distance = own;
        }
    }
}

void VMNameMap::Grow() {
    Entry* old = m_entries;
    uint32_t oldCapacity = m_capacity;
    auto* grown = static_cast<Entry*>(MemoryManager::Alloc(sizeof(Entry) * oldCapacity * 2, __FILE__, __LINE__, true));
    if (grown == nullptr) return;
    m_entries = grown;
    m_capacity = oldCapacity * 2;
    m_count = 0;
    for (uint32_t i = 0; i < oldCapacity; ++i) {
        if (old[i].hash != 0) Place(old[i].name, old[i].value, old[i].hash);
    }
    MemoryManager::Free(old);
}

// No equal name is looked for: inserting one twice leaves two entries.
void VMNameMap::Insert(const char* name, int32_t value) {
    if (name == nullptr || m_entries == nullptr) return;
    // With 8 cells the fifth name calls for growth, as 50 > 48.
    if ((m_count + 1) * 10 > m_capacity * 6) Grow();
    // If Grow got no memory the old table fills further, but one cell stays empty to end the
    // walks; later names are dropped.
    if ((m_count + 1) >= m_capacity) return;
    Place(m_ownsNames ? MemoryManager_StrDup(name) : name, value, HashOf(name));
}
