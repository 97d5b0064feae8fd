/*
 * Keeps members findable by slot id in two forms that share one union, with m_smallHashes telling
 * which is live. Insert and Add fill the inline places until a fourth member or a large hash makes
 * BecomeTable replay them into a table, which Grow then doubles by reinserting its entries. The
 * table keeps Robin Hood order, which lets FindInTable and Remove stop early on a missing key.
 * Only Clear leads back to the small form. The map frees its entry array but not the cells, and
 * Insert drops a replaced cell's pointer without returning it.
 */
#include "Files/Instance/ObjectMemberMap.h"

#include <utility>

#include "Platform/MemoryManager.h"

// Rounds down: capacity 8 gives 4 and 16 gives 9.
static uint32_t ThresholdOf(uint32_t capacity) { return static_cast<uint32_t>(static_cast<float>(capacity) * 0.6f); }

// Hash 0 means empty and no caller clears the entries, so the map counts on the block arriving
// zeroed.
static ObjectMemberMap::Entry* NewEntries(uint32_t capacity) {
    return static_cast<ObjectMemberMap::Entry*>(
        MemoryManager::Alloc(sizeof(ObjectMemberMap::Entry) * capacity, __FILE__, __LINE__, true));
}

uint32_t ObjectMemberMap::CapacityFor(uint32_t count) {
    // Growth is tested before a key is added, so a table takes threshold + 1 keys: 5 keys fit a
    // capacity of 8 (4 + 1), 6 need 16.
    uint32_t capacity = 2;
    // Insert grows a map holding more than the threshold.
    while (ThresholdOf(capacity) + 1 < count) capacity *= 2;
    return capacity;
}

ObjectMemberMap::ObjectMemberMap(uint32_t capacity) : m_smallHashes(kTableForm) {
    m_table.entries = NewEntries(capacity);
    // A capacity of 0 records a failed allocation: lookups then find nothing and Insert tries Grow
    // again.
    m_table.capacity = m_table.entries ? capacity : 0;
    m_table.mask = capacity - 1;
    m_table.threshold = ThresholdOf(capacity);
    m_table.count = 0;
}

ObjectMemberMap::~ObjectMemberMap() {
    if (!IsSmall()) MemoryManager::Free(m_table.entries);
}

void ObjectMemberMap::Clear() {
    // The table must be freed first, because m_small overlies its pointer.
    if (!IsSmall()) MemoryManager::Free(m_table.entries);
    m_small = Small{};
    m_smallHashes = 0;
}

void ObjectMemberMap::Reserve(uint32_t count) {
    // A map that already has members is left alone, since the code below installs an empty table
    // without moving anything into it.
    if (count <= kSmallCount || Count() != 0) return;
    const uint32_t capacity = CapacityFor(count);
    if (!IsSmall() && m_table.capacity >= capacity) return;
    Entry* entries = NewEntries(capacity);
    if (!entries) return;
    if (!IsSmall()) MemoryManager::Free(m_table.entries);
    m_smallHashes = kTableForm;
    m_table = Table{entries, capacity, capacity - 1, ThresholdOf(capacity), 0};
}

// Where the eight-entry table would hold each member: the members inserted
// in the order they were added, as the table does it.
ObjectMemberMap::Entry ObjectMemberMap::SmallEntryAt(uint32_t index) const {
    constexpr uint32_t mask = kFirstTableCapacity - 1;
    constexpr uint8_t kEmpty = 0xFF;
    uint8_t at[kFirstTableCapacity];
    for (uint8_t& member : at) member = kEmpty;
    const uint32_t count = SmallCount();
    for (uint8_t member = 0; member < count; ++member) {
        uint8_t carried = member;
        uint32_t i = SmallHash(carried) & mask;
        // Must place members exactly as Insert does, or the listing order would change when the
        // map becomes a table. Ids 0, 1 and 8 have hashes 1, 2 and 9: 9 starts at place 1, finds 2
        // at its home in place 2 and takes it, and 2 moves to place 3. The listing is 0, 8, 1.
        for (uint32_t d = 0;; ++d, i = (i + 1) & mask) {
            if (at[i] == kEmpty) {
                at[i] = carried;
                break;
            }
            uint32_t resident = (i - (SmallHash(at[i]) & mask)) & mask;
            if (resident < d) {
                std::swap(at[i], carried);
                d = resident;
            }
        }
    }
    if (index >= kFirstTableCapacity || at[index] == kEmpty) return Entry{nullptr, 0, 0};
    uint32_t hash = SmallHash(at[index]);
    // The small form stores no ids, so the key is derived back from the hash.
    return Entry{m_small.cells[at[index]], static_cast<int32_t>(hash - 1), hash};
}

bool ObjectMemberMap::BecomeTable() {
    Entry* entries = NewEntries(kFirstTableCapacity);
    if (!entries) return false;
    // Copied out before m_table is written, because both share the same storage.
    const Small members = m_small;
    const uint64_t hashes = m_smallHashes;
    m_smallHashes = kTableForm;
    m_table = Table{entries, kFirstTableCapacity, kFirstTableCapacity - 1, ThresholdOf(kFirstTableCapacity), 0};
    for (uint32_t i = 0; i < kSmallCount; ++i) {
        const auto hash = static_cast<uint32_t>((hashes >> (kSmallHashBits * i)) & kSmallHashMask);
        if (hash == 0) break;
        Insert(static_cast<int32_t>(hash) - 1, members.cells[i]);
    }
    return true;
}

RValue* ObjectMemberMap::FindInTable(uint32_t h) const {
    if (m_table.capacity == 0) return nullptr;
    uint32_t i = h & m_table.mask;
    for (uint32_t d = 0;; ++d, i = (i + 1) & m_table.mask) {
        const Entry& e = m_table.entries[i];
        // Insert would have put the key ahead of a resident nearer its home than d, so meeting one
        // proves the key absent.
        if (e.hash == 0 || d > DistanceOf(i)) return nullptr;
        if (e.hash == h) return e.value;
    }
}

void ObjectMemberMap::Insert(int32_t id, RValue* cell) {
    uint32_t h = HashOf(id);
    if (IsSmall()) {
        const uint32_t count = SmallCount();
        for (uint32_t i = 0; i < count; ++i) {
            if (SmallHash(i) != h) continue;
            m_small.cells[i] = cell;
            return;
        }
        // Hash 0 would read as an unused place and the all-ones hash is left out too, so the
        // largest id held small is 2097149, with hash 2097150.
        if (count < kSmallCount && h != 0 && h < kSmallHashMask) {
            m_small.cells[count] = cell;
            SetSmallHash(count, h);
            return;
        }
        if (!BecomeTable()) return;
    }
    // Tested before the key is looked up, so replacing a member can grow the table as well.
    if (m_table.count > m_table.threshold || m_table.capacity == 0) Grow();
    if (m_table.capacity == 0) return;
    Entry carried{cell, id, h};
    uint32_t i = carried.hash & m_table.mask;
    for (uint32_t d = 0;; ++d, i = (i + 1) & m_table.mask) {
        Entry& e = m_table.entries[i];
        if (e.hash == 0) {
            e = carried;
            ++m_table.count;
            return;
        }
        // This can match only the key being inserted: once a swap has happened, that key was not
        // in the table, and the carried entries are existing ones with distinct hashes.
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

// Skips Insert's search for an equal hash while places are free, so a key already held would take
// a second place there.
void ObjectMemberMap::Add(int32_t id, RValue* cell) {
    const uint32_t h = HashOf(id);
    if (IsSmall() && h != 0 && h < kSmallHashMask) {
        // Members fill the places in order: the first empty place is the next.
        static_assert(kSmallCount == 3, "one test per place");
        const uint32_t count = SmallHash(0) == 0 ? 0 : SmallHash(1) == 0 ? 1 : SmallHash(2) == 0 ? 2 : 3;
        if (count < kSmallCount) {
            m_small.cells[count] = cell;
            SetSmallHash(count, h);
            return;
        }
    }
    Insert(id, cell);
}

RValue* ObjectMemberMap::Remove(int32_t id) {
    uint32_t h = HashOf(id);
    if (IsSmall()) {
        const uint32_t count = SmallCount();
        for (uint32_t i = 0; i < count; ++i) {
            if (SmallHash(i) != h) continue;
            RValue* cell = m_small.cells[i];
            // The later members move up: the order they were added in stays.
            for (uint32_t j = i + 1; j < count; ++j) {
                // Hashes and cells move together, leaving no gap: counting and iteration stop at
                // the first hash of 0.
                m_small.cells[j - 1] = m_small.cells[j];
                SetSmallHash(j - 1, SmallHash(j));
            }
            m_small.cells[count - 1] = nullptr;
            SetSmallHash(count - 1, 0);
            return cell;
        }
        return nullptr;
    }
    if (m_table.capacity == 0) return nullptr;
    uint32_t i = h & m_table.mask;
    for (uint32_t d = 0;; ++d, i = (i + 1) & m_table.mask) {
        Entry& e = m_table.entries[i];
        if (e.hash == 0 || d > DistanceOf(i)) return nullptr;
        if (e.hash == h) break;
    }
    Entry* entries = m_table.entries;
    RValue* cell = entries[i].value;
    // Entries after the hole move back one place until an empty one or one at its home, so no
    // deletion marker is needed and probes stay unbroken. With hashes 1, 9, 2 in places 1 to 3,
    // removing 1 moves 9 to place 1 and 2 to place 2, and place 3 is emptied.
    for (uint32_t next = (i + 1) & m_table.mask; entries[next].hash != 0 && DistanceOf(next) != 0;
         i = next, next = (next + 1) & m_table.mask)
        entries[i] = entries[next];
    entries[i].hash = 0;
    entries[i].value = nullptr;
    --m_table.count;
    return cell;
}

void ObjectMemberMap::Grow() {
    uint32_t capacity = m_table.capacity ? m_table.capacity * 2 : kFirstTableCapacity;
    Entry* entries = NewEntries(capacity);
    if (!entries) return;
    Entry* old = m_table.entries;
    uint32_t oldCapacity = m_table.capacity;
    // The doubled table goes in with count 0 before the entries are reinserted, so these Insert
    // calls have room and do not grow it again. If the allocation above fails, the old table stays
    // in use.
    m_table = Table{entries, capacity, capacity - 1, ThresholdOf(capacity), 0};
    for (uint32_t i = 0; i < oldCapacity; ++i)
        if (old[i].hash != 0) Insert(old[i].key, old[i].value);
    MemoryManager::Free(old);
}
