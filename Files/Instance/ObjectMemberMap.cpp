#include "Files/Instance/ObjectMemberMap.h"

#include <utility>

#include "Platform/MemoryManager.h"

static uint32_t ThresholdOf(uint32_t capacity) { return static_cast<uint32_t>(static_cast<float>(capacity) * 0.6f); }

uint32_t ObjectMemberMap::CapacityFor(uint32_t count) {
    uint32_t capacity = 2;
    // Insert grows a map holding more than the threshold.
    while (ThresholdOf(capacity) + 1 < count) capacity *= 2;
    return capacity;
}

ObjectMemberMap::ObjectMemberMap(uint32_t capacity)
    : m_entries(static_cast<Entry*>(MemoryManager::Alloc(sizeof(Entry) * capacity, __FILE__, __LINE__, true))),
      m_capacity(m_entries ? capacity : 0),
      m_mask(capacity - 1),
      m_threshold(ThresholdOf(capacity)) {}

ObjectMemberMap::~ObjectMemberMap() { MemoryManager::Free(m_entries); }

RValue* ObjectMemberMap::Find(int32_t id) const {
    if (m_capacity == 0) return nullptr;
    uint32_t h = HashOf(id);
    uint32_t i = h & m_mask;
    for (uint32_t d = 0;; ++d, i = (i + 1) & m_mask) {
        const Entry& e = m_entries[i];
        if (e.hash == 0 || d > DistanceOf(i)) return nullptr;
        if (e.hash == h) return e.value;
    }
}

void ObjectMemberMap::Insert(int32_t id, RValue* cell) {
    if (m_count > m_threshold || m_capacity == 0) Grow();
    if (m_capacity == 0) return;
    Entry carried{cell, id, HashOf(id)};
    uint32_t i = carried.hash & m_mask;
    for (uint32_t d = 0;; ++d, i = (i + 1) & m_mask) {
        Entry& e = m_entries[i];
        if (e.hash == 0) {
            e = carried;
            ++m_count;
            return;
        }
        if (e.hash == carried.hash) {
            e.value = carried.value;
            return;
        }
        uint32_t resident = DistanceOf(i);
        if (resident < d) {
            std::swap(e, carried);
            d = resident;
        }
    }
}

RValue* ObjectMemberMap::Remove(int32_t id) {
    if (m_capacity == 0) return nullptr;
    uint32_t h = HashOf(id);
    uint32_t i = h & m_mask;
    for (uint32_t d = 0;; ++d, i = (i + 1) & m_mask) {
        Entry& e = m_entries[i];
        if (e.hash == 0 || d > DistanceOf(i)) return nullptr;
        if (e.hash == h) break;
    }
    RValue* cell = m_entries[i].value;
    for (uint32_t next = (i + 1) & m_mask; m_entries[next].hash != 0 && DistanceOf(next) != 0;
         i = next, next = (next + 1) & m_mask)
        m_entries[i] = m_entries[next];
    m_entries[i].hash = 0;
    m_entries[i].value = nullptr;
    --m_count;
    return cell;
}

void ObjectMemberMap::Grow() {
    uint32_t capacity = m_capacity ? m_capacity * 2 : 8;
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
        if (old[i].hash != 0) Insert(old[i].key, old[i].value);
    MemoryManager::Free(old);
}
