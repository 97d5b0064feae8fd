/*
 * Finds a key by walking from its hashed slot, wrapping at the end of the table, until the key or
 * an unused slot turns up. Every walk therefore relies on a free slot existing, which Insert keeps
 * true by growing before it places. The values are stored as bare pointers and are not freed here.
 */
#include "Files/Code/VM_KeyMap.h"

#include "Platform/MemoryManager.h"

VMKeyMap::VMKeyMap(uint32_t capacity) {
    uint32_t size = 8;
    while (size < capacity) size *= 2;
    m_capacity = size;
    m_entries = static_cast<Entry*>(MemoryManager::Alloc(sizeof(Entry) * size, __FILE__, __LINE__, true));
}

VMKeyMap::~VMKeyMap() { MemoryManager::Free(m_entries); }

bool VMKeyMap::Find(uint64_t key, void** value) const {
    if (m_entries == nullptr) return false;
    uint32_t mask = m_capacity - 1;
    for (uint32_t i = HashOf(key) & mask;; i = (i + 1) & mask) {
        const Entry& e = m_entries[i];
        // An unused slot ends the probe run, so the key is absent and *value stays untouched.
        if (!e.used) return false;
        if (e.key == key) {
            *value = e.value;
            return true;
        }
    }
}

void VMKeyMap::Place(uint64_t key, void* value) {
    uint32_t mask = m_capacity - 1;
    for (uint32_t i = HashOf(key) & mask;; i = (i + 1) & mask) {
        Entry& e = m_entries[i];
        if (!e.used || e.key == key) {
            if (!e.used) ++m_count;
            e.key = key;
            e.value = value;
            e.used = true;
            return;
        }
    }
}

void VMKeyMap::Grow() {
    Entry* old = m_entries;
    uint32_t oldCapacity = m_capacity;
    m_capacity = oldCapacity * 2;
    m_entries = static_cast<Entry*>(MemoryManager::Alloc(sizeof(Entry) * m_capacity, __FILE__, __LINE__, true));
    // Place counts each entry again as it moves.
    m_count = 0;
    for (uint32_t i = 0; i < oldCapacity; ++i) {
        if (old[i].used) Place(old[i].key, old[i].value);
    }
    MemoryManager::Free(old);
}

void VMKeyMap::Insert(uint64_t key, void* value) {
    if (m_entries == nullptr) return;
    // With 8 slots the fifth insert doubles the table, since 50 > 48. Replacing a present key can
    // also trigger this.
    if ((m_count + 1) * 10 > m_capacity * 6) Grow();
    Place(key, value);
}

bool VMKeyMap::Remove(uint64_t key) {
    if (m_entries == nullptr) return false;
    uint32_t mask = m_capacity - 1;
    uint32_t i = HashOf(key) & mask;
    while (m_entries[i].used && m_entries[i].key != key) i = (i + 1) & mask;
    if (!m_entries[i].used) return false;
    // A bare hole would hide later entries: with 8 slots, keys 0 and 8 both hash to slot 1, so 8
    // sits in slot 2 and is lost once slot 1 empties, unless placed again.
    m_entries[i].used = false;
    --m_count;
    // Re-insert the entries of the probe run after the hole.
    for (uint32_t j = (i + 1) & mask; m_entries[j].used; j = (j + 1) & mask) {
        Entry moved = m_entries[j];
        m_entries[j].used = false;
        --m_count;
        Place(moved.key, moved.value);
    }
    return true;
}

void VMKeyMap::Clear() {
    for (uint32_t i = 0; i < m_capacity; ++i) m_entries[i].used = false;
    m_count = 0;
}
