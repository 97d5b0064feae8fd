#pragma once
// The member map of a script object: slot id -> member cell. A map made
// without a capacity starts small: up to three members held in the map
// record itself, in the order they were added, their hashes packed in one
// word of 21 bits each. Its fourth member (or a slot id of 2^21 - 1 or more)
// turns it into the table: open addressing
// with Robin Hood probing over a power-of-two table that grows past a load of
// 0.6. The hash of id is (id + 1) & 0x7FFFFFFF and lookups compare hash words
// only: slot ids are never negative, so the hash identifies the key.
//
// The small form stands for the eight-entry table it becomes, and
// Capacity/EntryAt show that table's layout, so the order members are listed
// in is the same in both forms. Member cells never move: both forms hold
// pointers to them.
#include <cstdint>

struct RValue;

class ObjectMemberMap {
public:
    struct Entry {
        RValue* value;
        int32_t key;
        uint32_t hash;  // 0 = empty
    };
    static constexpr uint32_t kSmallCount = 3;
    static constexpr uint32_t kFirstTableCapacity = 8;

    // The small form, empty.
    ObjectMemberMap() = default;
    // The table form with the given capacity (a power of two).
    explicit ObjectMemberMap(uint32_t capacity);
    ~ObjectMemberMap();
    ObjectMemberMap(const ObjectMemberMap&) = delete;
    ObjectMemberMap& operator=(const ObjectMemberMap&) = delete;

    static uint32_t HashOf(int32_t id) { return static_cast<uint32_t>(id + 1) & 0x7FFFFFFFu; }
    // The smallest capacity that takes `count` keys without growing.
    static uint32_t CapacityFor(uint32_t count);
    // The small form's few members are searched in place; the table is
    // probed out of line.
    [[gnu::always_inline]] RValue* Find(int32_t id) const {
        const uint32_t hash = HashOf(id);
        return IsSmall() ? HomeCell(hash) : FindInTable(hash);
    }
    // Inserts or replaces.
    void Insert(int32_t id, RValue* cell);
    // Inserts a key the map does not hold.
    void Add(int32_t id, RValue* cell);
    // Removes the key; returns the cell it held, or null.
    RValue* Remove(int32_t id);
    // Forgets every member (their cells are the caller's to give back) and
    // lets go of the table: the map is the empty small form again.
    void Clear();
    // Sizes an empty map for `count` members, so that adding them does not
    // grow it: the table at its final capacity past the small form's few.
    // Without storage for the table the map stays as it was.
    void Reserve(uint32_t count);

    uint32_t Count() const { return IsSmall() ? SmallCount() : m_table.count; }
    // Entries in map order (EntryAt(i) for i below Capacity()); an entry
    // with hash 0 is empty.
    uint32_t Capacity() const { return IsSmall() ? kFirstTableCapacity : m_table.capacity; }
    Entry EntryAt(uint32_t i) const { return IsSmall() ? SmallEntryAt(i) : m_table.entries[i]; }

    // The cell of the key with this hash when the table holds it where the
    // hash leads (the small form searches its few members), else null.
    // Always inline: the VM's fast handlers read members through it, and a
    // call there costs as much as the search.
    [[gnu::always_inline]] RValue* HomeCell(uint32_t hash) const {
        if (IsSmall()) {
            // Unused places hold hash 0 and no cell: a hash of 0 finds none.
            static_assert(kSmallCount == 3, "one test per place");
            if (SmallHash(0) == hash) return m_small.cells[0];
            if (SmallHash(1) == hash) return m_small.cells[1];
            if (SmallHash(2) == hash) return m_small.cells[2];
            return nullptr;
        }
        if (m_table.capacity == 0) return nullptr;
        const Entry& e = m_table.entries[hash & m_table.mask];
        return e.hash == hash ? e.value : nullptr;
    }
    // Whether the map's only member is the key of hash `hash` (no member at
    // all for hash 0), told by one comparison of the shape, which proves the
    // member's place: its cell (null for none) in *cell.
    [[gnu::always_inline]] bool HoldsOnly(uint32_t hash, RValue** cell) const {
        if (m_smallHashes != hash) return false;
        *cell = m_small.cells[0];
        return true;
    }
    // Whether HomeCell searches every member, so that its null means the
    // map lacks the key (the small form).
    bool HomeCellSearchesAll() const { return IsSmall(); }
    // Calls visit(cell) for every member, in no particular order.
    template <typename Visit>
    void ForEachCell(Visit&& visit) const {
        if (IsSmall()) {
            for (uint32_t i = 0; i < kSmallCount && SmallHash(i) != 0; ++i) visit(m_small.cells[i]);
            return;
        }
        for (uint32_t i = 0; i < m_table.capacity; ++i)
            if (m_table.entries[i].hash != 0) visit(m_table.entries[i].value);
    }
    // The table's entries (for prefetching), or null in the small form.
    const Entry* TableEntries() const { return IsSmall() ? nullptr : m_table.entries; }
    // Changes whenever a member is added (the small form's hashes in order;
    // the table's capacity and count): a list of the cells of a map that
    // loses no members stays right while this stays the same.
    uint64_t Shape() const {
        return IsSmall() ? m_smallHashes : (kTableForm | (uint64_t(m_table.mask) << 32) | m_table.count);
    }
    // Whether Shape() is `shape`, a value Shape() gave: one comparison for
    // the small form (the table form's word there is the form bit alone,
    // which no shape is).
    [[gnu::always_inline]] bool HasShape(uint64_t shape) const {
        return __builtin_expect(m_smallHashes == shape, 1) || (!IsSmall() && Shape() == shape);
    }

private:
    static constexpr uint32_t kSmallHashBits = 21;
    static constexpr uint64_t kSmallHashMask = (uint64_t(1) << kSmallHashBits) - 1;
    static constexpr uint64_t kTableForm = uint64_t(1) << 63;

    bool IsSmall() const { return (m_smallHashes & kTableForm) == 0; }
    // The hash of the small form's member i (0: no member i).
    uint32_t SmallHash(uint32_t i) const {
        return static_cast<uint32_t>((m_smallHashes >> (kSmallHashBits * i)) & kSmallHashMask);
    }
    void SetSmallHash(uint32_t i, uint32_t hash) {
        const uint32_t shift = kSmallHashBits * i;
        m_smallHashes = (m_smallHashes & ~(kSmallHashMask << shift)) | (uint64_t(hash) << shift);
    }
    uint32_t SmallCount() const {
        uint32_t count = 0;
        while (count < kSmallCount && SmallHash(count) != 0) ++count;
        return count;
    }
    Entry SmallEntryAt(uint32_t index) const;
    RValue* FindInTable(uint32_t hash) const;
    // Turns the small form into an eight-entry table holding its members;
    // false (the map unchanged) when no table could be made.
    bool BecomeTable();
    void Grow();
    uint32_t DistanceOf(uint32_t index) const {
        return (index - (m_table.entries[index].hash & m_table.mask)) & m_table.mask;
    }

    struct Small {
        RValue* cells[kSmallCount];
    };
    struct Table {
        Entry* entries;
        uint32_t capacity;
        uint32_t mask;
        uint32_t threshold;
        uint32_t count;
    };
    union {
        Small m_small{};
        Table m_table;
    };
    // The small form's hashes, in the order the members were added, each
    // followed by the next (none: 0); only the top bit in the table form.
    uint64_t m_smallHashes = 0;
};
static_assert(sizeof(ObjectMemberMap) == 32, "a member map fills a 32-byte cell");
