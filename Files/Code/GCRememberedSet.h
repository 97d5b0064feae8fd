#pragma once
// A pointer-keyed open-addressing set (Robin Hood probing, power-of-two
// capacity, grows past a load of 0.6) of objects an older generation refers
// to; one per collector generation.
//
// A set of hundreds of thousands of members never rebuilds itself in one go:
// a resize first clears its new table a page per operation, then moves the
// old table's entries over a slice per operation. Until then lookups read
// both tables; what is removed from the old table stays behind as a
// tombstone (no key) so that probes still find what lies beyond it.
#include <cstdint>

class ZZObjectBase;

class GCRememberedSet {
public:
    struct Entry {
        ZZObjectBase* key;  // null in a tombstone of the old table
        uint32_t hash;      // 0 = empty
    };
    using WalkSink = void (*)(ZZObjectBase* key);

    explicit GCRememberedSet(uint32_t capacity = 16);
    // A set whose entries are not cleared yet: it may be used only once
    // ClearSlice has covered all of them.
    struct Uncleared {};
    GCRememberedSet(uint32_t capacity, Uncleared);
    // A set over a table of `capacity` entries already cleared, which it takes over.
    GCRememberedSet(uint32_t capacity, Entry* cleared);
    // Clears up to count entries from the cursor on; true once all are clear.
    bool ClearSlice(uint32_t& cursor, uint32_t count);
    ~GCRememberedSet();
    GCRememberedSet(const GCRememberedSet&) = delete;
    GCRememberedSet& operator=(const GCRememberedSet&) = delete;

    static uint32_t HashOf(const ZZObjectBase* p);
    void Insert(ZZObjectBase* key);
    // Starts reading the entry where an insertion of the key would begin.
    void Prefetch(const ZZObjectBase* key) const {
        if (m_capacity > 0) __builtin_prefetch(m_entries + (HashOf(key) & m_mask), 1);
    }
    bool Contains(const ZZObjectBase* key) const;
    // Removal (backward shift, or a tombstone in the old table).
    bool Remove(const ZZObjectBase* key);
    // Empties the set keeping its capacity.
    void Reset();
    // Starts moving to the smallest power of two holding max(minimum,
    // count x 5/3) when that is smaller (nothing while a resize runs).
    void ShrinkTo(uint32_t minimum);
    // Does a share of a resize in progress (what every operation does).
    void Advance();
    bool Resizing() const { return m_fresh != nullptr || m_old != nullptr; }

    // Whether the set takes this many members without starting a resize
    // (or, while a new table is being cleared, without making it hurry).
    bool Holds(uint32_t count) const;
    // The capacity at which a set takes this many entries without growing.
    static uint32_t CapacityFor(uint32_t count);

    // A walk hands every member to the sink, a slice of the tables at a time,
    // while the set goes on changing between slices: each member present
    // when the walk begins and still present when it ends reaches the sink
    // at least once. The walk covers the current table, then what the old
    // table has not moved yet; a member that an operation moves from the
    // part not walked yet into the part walked is handed over as it moves.
    // Members added during the walk may or may not reach the sink.
    void BeginWalk(WalkSink sink);
    // Walks up to `count` table entries; true once the walk is over.
    bool WalkSlice(uint32_t count);
    void EndWalk() { m_walkSink = nullptr; }
    bool Walking() const { return m_walkSink != nullptr; }

    uint32_t Count() const { return m_count; }
    // The current table's capacity.
    uint32_t Capacity() const { return m_capacity; }
    // Iteration over the members, for a set that does not change meanwhile:
    // positions 0 to IterationEnd() - 1, each a member or null.
    uint32_t IterationEnd() const { return m_capacity + (m_old ? m_oldCapacity : 0); }
    ZZObjectBase* MemberAt(uint32_t position) const;

private:
    int32_t FindIndex(const ZZObjectBase* key) const;
    // The old table's index of a member not moved yet, or -1.
    int32_t FindOldIndex(const ZZObjectBase* key) const;
    // Places an entry in the current table, coming from the old table's
    // `from` when `fromOld`, or new (true when its key was not there yet).
    bool PlaceEntry(Entry entry, bool fromOld, uint32_t from, bool isNew);
    void StartResize(uint32_t capacity);
    void ClearFreshSlice();
    void SwitchToFresh();
    void MigrateSlice(uint32_t slots);
    void FinishResize();
    bool WalkedCurrent(uint32_t index) const { return index < m_walkCursor; }
    // Hands over an entry that moved from the current table's `from` (or
    // from the old table, `fromOld`) to `to`, when the move took it from the
    // part not walked yet into the part walked.
    void HandIfPassed(bool fromOld, uint32_t from, uint32_t to, ZZObjectBase* key) const;

    Entry* m_entries = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_mask = 0;
    uint32_t m_threshold = 0;
    uint32_t m_count = 0;  // members in both tables

    // The next table while it is being cleared.
    Entry* m_fresh = nullptr;
    uint32_t m_freshCapacity = 0;
    uint32_t m_freshCleared = 0;
    // The former table while its entries move over: those below m_oldNext have moved.
    Entry* m_old = nullptr;
    uint32_t m_oldCapacity = 0;
    uint32_t m_oldMask = 0;
    uint32_t m_oldNext = 0;
    uint32_t m_oldLive = 0;  // members still in the old table

    WalkSink m_walkSink = nullptr;
    uint32_t m_walkCursor = 0;     // current-table entries below it have been walked
    uint32_t m_walkOldCursor = 0;  // the same in the old table
};
