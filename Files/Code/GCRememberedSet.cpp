#include "Files/Code/GCRememberedSet.h"

#include <cstring>
#include <utility>

#include "Platform/MemoryManager.h"

static uint32_t ThresholdOf(uint32_t capacity) { return static_cast<uint32_t>(static_cast<float>(capacity) * 0.6f); }

GCRememberedSet::GCRememberedSet(uint32_t capacity) { Rebuild(capacity); }

GCRememberedSet::GCRememberedSet(uint32_t capacity, Uncleared) {
    m_entries = static_cast<Entry*>(MemoryManager::Alloc(sizeof(Entry) * capacity, __FILE__, __LINE__, false));
    if (!m_entries) return;
    m_capacity = capacity;
    m_mask = capacity - 1;
    m_threshold = ThresholdOf(capacity);
}

bool GCRememberedSet::ClearSlice(uint32_t& cursor, uint32_t count) {
    if (cursor >= m_capacity) return true;
    if (count > m_capacity - cursor) count = m_capacity - cursor;
    std::memset(m_entries + cursor, 0, sizeof(Entry) * count);
    cursor += count;
    return cursor >= m_capacity;
}

GCRememberedSet::~GCRememberedSet() { MemoryManager::Free(m_entries); }

uint32_t GCRememberedSet::HashOf(const ZZObjectBase* p) {
    uint32_t low = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p) >> 6);
    uint32_t hash = (low * 7u + 1u) & 0x7FFFFFFFu;
    return hash == 0 ? 1u : hash;  // a zero hash word marks an empty entry
}

int32_t GCRememberedSet::FindIndex(const ZZObjectBase* key) const {
    if (m_capacity == 0) return -1;
    uint32_t h = HashOf(key);
    uint32_t i = h & m_mask;
    for (uint32_t d = 0;; ++d, i = (i + 1) & m_mask) {
        const Entry& e = m_entries[i];
        if (e.hash == 0) return -1;
        if (d > ((i - (e.hash & m_mask)) & m_mask)) return -1;
        if (e.hash == h && e.key == key) return static_cast<int32_t>(i);
    }
}

bool GCRememberedSet::Contains(const ZZObjectBase* key) const { return FindIndex(key) >= 0; }

bool GCRememberedSet::Holds(uint32_t count) const { return m_capacity > 0 && count <= m_threshold; }

uint32_t GCRememberedSet::CapacityFor(uint32_t count) {
    uint32_t capacity = 16;
    while (ThresholdOf(capacity) < count) capacity <<= 1;
    return capacity;
}

void GCRememberedSet::InsertNoGrow(ZZObjectBase* key, ZZObjectBase* value, uint32_t hash) {
    Entry carried{value, key, hash};
    uint32_t i = hash & m_mask;
    for (uint32_t d = 0;; ++d, i = (i + 1) & m_mask) {
        Entry& e = m_entries[i];
        if (e.hash == 0) {
            e = carried;
            ++m_count;
            return;
        }
        if (e.hash == carried.hash && e.key == carried.key) {
            e.value = carried.value;
            return;
        }
        uint32_t resident = (i - (e.hash & m_mask)) & m_mask;
        if (resident < d) {
            std::swap(e, carried);
            d = resident;
        }
    }
}

void GCRememberedSet::Insert(ZZObjectBase* key, ZZObjectBase* value) {
    uint32_t h = HashOf(key);
    if (m_count > m_threshold) Rebuild(m_capacity * 2);
    if (m_capacity == 0) return;
    InsertNoGrow(key, value, h);
}

bool GCRememberedSet::Remove(const ZZObjectBase* key) {
    int32_t found = FindIndex(key);
    if (found < 0) return false;
    uint32_t i = static_cast<uint32_t>(found);
    if (m_onRemove) m_onRemove(m_entries[i].key, m_entries[i].value);
    for (uint32_t next = (i + 1) & m_mask;
         m_entries[next].hash != 0 && ((next - (m_entries[next].hash & m_mask)) & m_mask) != 0;
         i = next, next = (next + 1) & m_mask)
        m_entries[i] = m_entries[next];
    m_entries[i] = Entry{nullptr, nullptr, 0};
    --m_count;
    return true;
}

void GCRememberedSet::Reset() {
    for (uint32_t i = 0; i < m_capacity; ++i)
        if (m_entries[i].hash != 0 && m_onRemove) m_onRemove(m_entries[i].key, m_entries[i].value);
    if (m_entries) std::memset(m_entries, 0, sizeof(Entry) * m_capacity);
    m_count = 0;
}

void GCRememberedSet::ShrinkTo(uint32_t minimum) {
    uint32_t need = static_cast<uint32_t>(static_cast<float>(m_count) * 1.6666666f);
    if (need < minimum) need = minimum;
    uint32_t target = 1;
    while (target < need) target <<= 1;
    if (target <= m_capacity) Rebuild(target);
}

void GCRememberedSet::Rebuild(uint32_t capacity) {
    auto* entries = static_cast<Entry*>(MemoryManager::Alloc(sizeof(Entry) * capacity, __FILE__, __LINE__, true));
    if (!entries) return;
    Entry* old = m_entries;
    uint32_t oldCapacity = m_capacity;
    m_entries = entries;
    m_capacity = capacity;
    m_mask = capacity - 1;
    m_threshold = ThresholdOf(capacity);
    m_count = 0;
    for (uint32_t i = 0; i < oldCapacity; ++i)
        if (old[i].hash != 0) InsertNoGrow(old[i].key, old[i].value, old[i].hash);
    MemoryManager::Free(old);
}
