#include "Files/Code/GCRememberedSet.h"

#include <cstring>
#include <utility>

#include "Files/Code/GCInternal.h"
#include "Platform/MemoryManager.h"

namespace {
uint32_t ThresholdOf(uint32_t capacity) { return static_cast<uint32_t>(static_cast<float>(capacity) * 0.6f); }

// The share of a resize each operation does: a page of the new table cleared
// (fresh memory, whose first touch is what costs), or this many slots of the
// old table moved.
constexpr uint32_t CLEAR_ENTRIES = 4096 / sizeof(GCRememberedSet::Entry);
constexpr uint32_t MIGRATE_SLOTS = 64;

// While its successor is being cleared, a table takes entries past its
// threshold up to this load; past it the resize is finished at once.
bool Overfull(uint32_t count, uint32_t capacity) { return count >= capacity - capacity / 8; }

GCRememberedSet::Entry* AllocEntries(uint32_t capacity, bool clear) {
    return static_cast<GCRememberedSet::Entry*>(
        MemoryManager::Alloc(sizeof(GCRememberedSet::Entry) * uint64_t(capacity), __FILE__, __LINE__, clear));
}
}  // namespace

GCRememberedSet::GCRememberedSet(uint32_t capacity) {
    m_entries = AllocEntries(capacity, true);
    if (!m_entries) return;
    m_capacity = capacity;
    m_mask = capacity - 1;
    m_threshold = ThresholdOf(capacity);
}

GCRememberedSet::GCRememberedSet(uint32_t capacity, Uncleared)
    : GCRememberedSet(capacity, AllocEntries(capacity, false)) {}

GCRememberedSet::GCRememberedSet(uint32_t capacity, Entry* cleared) {
    m_entries = cleared;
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

// Tables are given back by the collector thread (see GC_RetireBlock).
GCRememberedSet::~GCRememberedSet() {
    GC_RetireBlock(m_entries);
    GC_RetireBlock(m_fresh);
    GC_RetireBlock(m_old);
}

uint32_t GCRememberedSet::HashOf(const ZZObjectBase* p) {
    uint32_t low = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p) >> 6);
    uint32_t hash = (low * 7u + 1u) & 0x7FFFFFFFu;
    return hash == 0 ? 1u : hash;  // a zero hash word marks an empty entry
}

namespace {
// The index of the key's entry in a table (Robin Hood order), or -1.
int32_t FindIn(const GCRememberedSet::Entry* entries, uint32_t mask, const ZZObjectBase* key) {
    const uint32_t h = GCRememberedSet::HashOf(key);
    uint32_t i = h & mask;
    for (uint32_t d = 0;; ++d, i = (i + 1) & mask) {
        const GCRememberedSet::Entry& e = entries[i];
        if (e.hash == 0) return -1;
        if (d > ((i - (e.hash & mask)) & mask)) return -1;
        if (e.hash == h && e.key == key) return static_cast<int32_t>(i);
    }
}
}  // namespace

int32_t GCRememberedSet::FindIndex(const ZZObjectBase* key) const {
    return m_capacity == 0 ? -1 : FindIn(m_entries, m_mask, key);
}

int32_t GCRememberedSet::FindOldIndex(const ZZObjectBase* key) const {
    if (!m_old) return -1;
    // An entry below m_oldNext has moved: the current table has it, if anyone.
    const int32_t i = FindIn(m_old, m_oldMask, key);
    return i >= 0 && static_cast<uint32_t>(i) >= m_oldNext ? i : -1;
}

bool GCRememberedSet::Contains(const ZZObjectBase* key) const { return FindIndex(key) >= 0 || FindOldIndex(key) >= 0; }

// While the old table's entries move over, the current table is the one to fill.
bool GCRememberedSet::Holds(uint32_t count) const { return !m_fresh && m_capacity > 0 && count <= m_threshold; }

uint32_t GCRememberedSet::CapacityFor(uint32_t count) {
    uint32_t capacity = 16;
    while (ThresholdOf(capacity) < count) capacity <<= 1;
    return capacity;
}

void GCRememberedSet::HandIfPassed(bool fromOld, uint32_t from, uint32_t to, ZZObjectBase* key) const {
    if (!m_walkSink) return;
    // The old table comes after the current one in the walk's order.
    const bool fromUnwalked = fromOld ? from >= m_walkOldCursor : !WalkedCurrent(from);
    if (fromUnwalked && WalkedCurrent(to)) m_walkSink(key);
}

bool GCRememberedSet::PlaceEntry(Entry carried, bool fromOld, uint32_t from, bool isNew) {
    // Where the carried entry stood before (a new one stood nowhere).
    bool carriedIsNew = isNew;
    bool carriedFromOld = fromOld;
    uint32_t carriedFrom = from;
    const bool checkDuplicate = isNew;
    uint32_t i = carried.hash & m_mask;
    for (uint32_t d = 0;; ++d, i = (i + 1) & m_mask) {
        Entry& e = m_entries[i];
        if (e.hash == 0) {
            e = carried;
            if (!carriedIsNew) HandIfPassed(carriedFromOld, carriedFrom, i, carried.key);
            return true;
        }
        if (checkDuplicate && carriedIsNew && e.hash == carried.hash && e.key == carried.key) return false;
        uint32_t resident = (i - (e.hash & m_mask)) & m_mask;
        if (resident < d) {
            std::swap(e, carried);
            if (!carriedIsNew) HandIfPassed(carriedFromOld, carriedFrom, i, e.key);
            carriedIsNew = false;
            carriedFromOld = false;
            carriedFrom = i;
            d = resident;
        }
    }
}

void GCRememberedSet::Insert(ZZObjectBase* key) {
    if (m_capacity == 0) return;
    Advance();
    const uint32_t h = HashOf(key);
    if (FindOldIndex(key) >= 0) return;
    if (m_count > m_threshold) {
        if (m_fresh) {
            if (Overfull(m_count + 1, m_capacity)) FinishResize();
        } else {
            FinishResize();
            StartResize(m_capacity * 2);
        }
        // Without memory for a larger table the set takes no more than it can.
        if (!m_fresh && Overfull(m_count + 1, m_capacity)) return;
    }
    if (PlaceEntry(Entry{key, h}, false, 0, true)) ++m_count;
}

bool GCRememberedSet::Remove(const ZZObjectBase* key) {
    int32_t found = FindIndex(key);
    if (found < 0) {
        const int32_t old = FindOldIndex(key);
        if (old < 0) return false;
        m_old[old].key = nullptr;
        --m_oldLive;
        --m_count;
        return true;
    }
    uint32_t i = static_cast<uint32_t>(found);
    for (uint32_t next = (i + 1) & m_mask;
         m_entries[next].hash != 0 && ((next - (m_entries[next].hash & m_mask)) & m_mask) != 0;
         i = next, next = (next + 1) & m_mask) {
        m_entries[i] = m_entries[next];
        HandIfPassed(false, next, i, m_entries[i].key);
    }
    m_entries[i] = Entry{nullptr, 0};
    --m_count;
    return true;
}

void GCRememberedSet::Reset() {
    if (m_entries) std::memset(m_entries, 0, sizeof(Entry) * m_capacity);
    GC_RetireBlock(m_fresh);
    m_fresh = nullptr;
    GC_RetireBlock(m_old);
    m_old = nullptr;
    m_oldLive = 0;
    m_count = 0;
    EndWalk();
}

void GCRememberedSet::ShrinkTo(uint32_t minimum) {
    if (Resizing() || m_capacity == 0) return;
    uint32_t need = static_cast<uint32_t>(static_cast<float>(m_count) * 1.6666666f);
    if (need < minimum) need = minimum;
    uint32_t target = 1;
    while (target < need) target <<= 1;
    if (target < m_capacity) StartResize(target);
}

void GCRememberedSet::Advance() {
    if (m_fresh)
        ClearFreshSlice();
    else if (m_old)
        MigrateSlice(MIGRATE_SLOTS);
}

void GCRememberedSet::StartResize(uint32_t capacity) {
    Entry* fresh = AllocEntries(capacity, false);
    if (!fresh) return;
    m_fresh = fresh;
    m_freshCapacity = capacity;
    m_freshCleared = 0;
}

void GCRememberedSet::ClearFreshSlice() {
    uint32_t count = m_freshCapacity - m_freshCleared;
    if (count > CLEAR_ENTRIES) count = CLEAR_ENTRIES;
    std::memset(m_fresh + m_freshCleared, 0, sizeof(Entry) * count);
    m_freshCleared += count;
    if (m_freshCleared == m_freshCapacity) SwitchToFresh();
}

void GCRememberedSet::SwitchToFresh() {
    // A shrink outrun by insertions meanwhile is given up.
    if (m_count > ThresholdOf(m_freshCapacity)) {
        GC_RetireBlock(m_fresh);
        m_fresh = nullptr;
        return;
    }
    m_old = m_entries;
    m_oldCapacity = m_capacity;
    m_oldMask = m_mask;
    m_oldNext = 0;
    m_oldLive = m_count;
    m_entries = m_fresh;
    m_capacity = m_freshCapacity;
    m_mask = m_capacity - 1;
    m_threshold = ThresholdOf(m_capacity);
    m_fresh = nullptr;
    // The table walked so far is the old one now; the new one is empty, and
    // all that enters it later is either new or handed over as it moves in.
    m_walkOldCursor = m_walkCursor;
    m_walkCursor = m_capacity;
}

void GCRememberedSet::MigrateSlice(uint32_t slots) {
    const uint32_t end = m_oldCapacity - m_oldNext < slots ? m_oldCapacity : m_oldNext + slots;
    for (; m_oldNext < end; ++m_oldNext) {
        const Entry& e = m_old[m_oldNext];
        if (e.hash == 0 || !e.key) continue;
        PlaceEntry(e, true, m_oldNext, false);
        --m_oldLive;
    }
    if (m_oldNext < m_oldCapacity) return;
    GC_RetireBlock(m_old);
    m_old = nullptr;
    m_oldLive = 0;
}

void GCRememberedSet::FinishResize() {
    while (m_fresh) ClearFreshSlice();
    if (m_old) MigrateSlice(m_oldCapacity);
}

void GCRememberedSet::BeginWalk(WalkSink sink) {
    m_walkSink = sink;
    m_walkCursor = 0;
    m_walkOldCursor = 0;
}

bool GCRememberedSet::WalkSlice(uint32_t count) {
    if (!m_walkSink) return true;
    for (; count > 0 && m_walkCursor < m_capacity; --count, ++m_walkCursor)
        if (m_entries[m_walkCursor].hash != 0) m_walkSink(m_entries[m_walkCursor].key);
    if (m_old) {
        for (; count > 0 && m_walkOldCursor < m_oldCapacity; --count, ++m_walkOldCursor) {
            const Entry& e = m_old[m_walkOldCursor];
            if (m_walkOldCursor >= m_oldNext && e.hash != 0 && e.key) m_walkSink(e.key);
        }
    }
    if (m_walkCursor < m_capacity || (m_old && m_walkOldCursor < m_oldCapacity)) return false;
    EndWalk();
    return true;
}

ZZObjectBase* GCRememberedSet::MemberAt(uint32_t position) const {
    if (position < m_capacity) return m_entries[position].hash != 0 ? m_entries[position].key : nullptr;
    const uint32_t i = position - m_capacity;
    if (!m_old || i < m_oldNext || i >= m_oldCapacity) return nullptr;
    return m_old[i].hash != 0 ? m_old[i].key : nullptr;
}
