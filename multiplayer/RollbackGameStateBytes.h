#pragma once
// The game state a rollback session saves every frame: frame, room, every
// managed instance of the room with its fields and variables (structs and
// arrays as a graph whose shared nodes are written once), the input bytes
// and the random generator. Written to and read from plain bytes; the
// readers never stop on bad data, and reading past the end yields zeros.
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "Files/Code/Code_Variable.h"
#include "Files/Code/RValue.h"

class CInstance;
class ZZObjectBase;

// Little-endian bytes, grown as written; one writer is reused for every
// state so that a frame's save allocates nothing once it has warmed up.
class StateBytesWriter {
public:
    void Clear() { m_size = 0; }
    // Room for n more bytes; the pointer to write them at.
    uint8_t* Ensure(size_t n) {
        if (m_size + n > m_bytes.size()) Grow(n);
        return m_bytes.data() + m_size;
    }
    void Raw(const void* data, size_t n) {
        memcpy(Ensure(n), data, n);
        m_size += n;
    }
    template <typename T>
    void Put(T v) {
        memcpy(Ensure(sizeof v), &v, sizeof v);
        m_size += sizeof v;
    }
    void U8(uint8_t v) { Put(v); }
    void S16(int16_t v) { Put(v); }
    void S32(int32_t v) { Put(v); }
    void U32(uint32_t v) { Put(v); }
    void U64(uint64_t v) { Put(v); }
    void F32(float v) { Put(v); }
    void F64(double v) { Put(v); }
    void Text(const char* text) { Raw(text, strlen(text) + 1); }
    // After writing n bytes at the pointer Ensure gave.
    void Advance(size_t n) { m_size += n; }
    void PatchS32(size_t at, int32_t v) { memcpy(m_bytes.data() + at, &v, 4); }
    size_t Size() const { return m_size; }
    const uint8_t* Data() const { return m_bytes.data(); }

private:
    void Grow(size_t n) {
        size_t want = m_size + n;
        m_bytes.resize(want > 2 * m_bytes.size() ? want : 2 * m_bytes.size());
    }
    std::vector<uint8_t> m_bytes;  // its size is the room kept; m_size the bytes written
    size_t m_size = 0;
};

// Reads what StateBytesWriter wrote. Past the end every read gives zero (a
// text the empty one) and the reader is marked short.
class StateBytesReader {
public:
    StateBytesReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Raw(void* out, size_t n) {
        if (m_pos + n > m_size) {
            memset(out, 0, n);
            m_pos = m_size;
            m_short = true;
            return false;
        }
        memcpy(out, m_data + m_pos, n);
        m_pos += n;
        return true;
    }
    template <typename T>
    T Get() {
        T v;
        if (m_pos + sizeof v <= m_size) {
            memcpy(&v, m_data + m_pos, sizeof v);
            m_pos += sizeof v;
            return v;
        }
        Raw(&v, sizeof v);
        return v;
    }
    uint8_t U8() { return Get<uint8_t>(); }
    int16_t S16() { return Get<int16_t>(); }
    int32_t S32() { return Get<int32_t>(); }
    uint32_t U32() { return Get<uint32_t>(); }
    uint64_t U64() { return Get<uint64_t>(); }
    float F32() { return Get<float>(); }
    double F64() { return Get<double>(); }
    std::string Text();
    // A text read in place: it points into the bytes, or, for a text cut
    // off by the end, at a copy that lasts until the next such read.
    // Its length (without the terminator) goes to `length`.
    const char* TextInPlace(size_t* length);
    // A count read from the state, limited to what the bytes left can hold
    // at `minBytes` each: a damaged count never makes the reader loop on.
    int32_t Count(int32_t minBytes);
    size_t Remaining() const { return m_size - m_pos; }
    // Past n bytes that Peek showed (n no more than Remaining).
    void Skip(size_t n) { m_pos += n; }
    const uint8_t* Peek() const { return m_data + m_pos; }
    size_t Position() const { return m_pos; }
    bool Short() const { return m_short; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_short = false;
    std::string m_cut;  // the last text cut off by the end
};

// A map from a key (an object's address, an instance id, a node id) to a
// value, for the keys of one state: open addressing over a table kept from
// state to state, emptied by moving to a new generation, so a save or load
// that has warmed up allocates nothing and clears nothing.
template <typename V>
class StateKeyTable {
public:
    // The value stored under the key, or null.
    const V* Find(uint64_t key) const {
        if (m_slots.empty()) return nullptr;
        for (size_t at = Home(key);; at = (at + 1) & m_mask) {
            const Slot& slot = m_slots[at];
            if (slot.generation != m_generation) return nullptr;
            if (slot.key == key) return &slot.value;
        }
    }
    // Stores the value under the key, replacing what it held.
    void Set(uint64_t key, V value) {
        if (!m_slots.empty()) {
            for (size_t at = Home(key); m_slots[at].generation == m_generation; at = (at + 1) & m_mask) {
                if (m_slots[at].key == key) {
                    m_slots[at].value = value;
                    return;
                }
            }
        }
        Insert(key, value);
    }
    // Stores the value under a key not yet in the table.
    void Insert(uint64_t key, V value) {
        if (2 * (m_used + 1) > m_slots.size()) Grow();
        size_t at = Home(key);
        while (m_slots[at].generation == m_generation) at = (at + 1) & m_mask;
        m_slots[at] = {key, value, m_generation};
        ++m_used;
    }
    void Clear() {
        m_used = 0;
        if (++m_generation == 0) {
            // After 2^32 states the stamps start over from a clean table.
            for (Slot& slot : m_slots) slot.generation = 0;
            m_generation = 1;
        }
    }

private:
    struct Slot {
        uint64_t key;
        V value;
        uint32_t generation;  // the slot is used when this is the table's
    };
    size_t Home(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & m_mask; }
    void Grow() {
        std::vector<Slot> old;
        old.swap(m_slots);
        m_slots.assign(old.empty() ? 64 : 2 * old.size(), Slot{0, V{}, 0});
        m_mask = m_slots.size() - 1;
        uint32_t generation = m_generation;
        m_generation = 1;
        m_used = 0;
        for (const Slot& slot : old)
            if (slot.generation == generation) Insert(slot.key, slot.value);
    }
    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    size_t m_used = 0;
    uint32_t m_generation = 1;
};

// The writer's record for one state: node ids of the structs and arrays met
// so far, the record position of every captured instance, and the member
// names written so far.
struct StateWriter {
    int32_t nextNodeId = 0;
    StateKeyTable<int32_t> seen;       // node address -> node id
    StateKeyTable<int32_t> positions;  // instance id -> record position
    // Without captured instances (the stand-alone value encoding) a
    // reference is written as its own index.
    bool standalone = false;
    // A slot id's name as written, with its terminator: the names of one
    // state are looked up and measured once each (nothing renames a slot
    // while a state is written; between states the names may change, so
    // a state starts with none known).
    struct Name {
        int32_t id;
        uint32_t state;   // the state the entry was made for
        uint32_t length;  // with the terminator
        const char* text;
    };
    Name names[256] = {};
    uint32_t state = 1;
    void Reset() {
        nextNodeId = 0;
        seen.Clear();
        positions.Clear();
        if (++state == 0) {
            for (Name& name : names) name.state = 0;
            state = 1;
        }
    }
};

// Instance references are written as the referenced record's position; any
// other reference keeps its kind and index.
constexpr uint8_t kNodeFirst = 0, kNodeSeen = 1, kNodeRoot = 2, kNodeNoArray = 3;

// Items 1-6: the whole state of the current room; the id list of the
// captured instances goes to `ids` (count, then the ids).
void Rollback_WriteState(StateBytesWriter& out, std::vector<int32_t>& ids, int32_t* instanceBytes,
                         int32_t* instanceCount);
void Rollback_WriteInstance(StateWriter& writer, StateBytesWriter& out, CInstance* instance);
void Rollback_WriteValue(StateWriter& writer, StateBytesWriter& out, ZZObjectBase* root, const RValue* value);
// The managed instances a state captures, in the room's order.
void Rollback_CollectManaged(std::vector<CInstance*>& out);

// The reader's record for one load.
struct StateReader {
    std::vector<int32_t> mapping;  // record position -> instance id
    // A member cell or array element still to receive an instance made
    // later in the same load (cells never move while a load runs).
    struct PendingRef {
        RValue* cell;
        int32_t id;
        int32_t objectIndex;
    };
    std::vector<PendingRef> pending;
    void ResolveInstanceRefs();
    // Node ids as a writer gives them, 0, 1, 2 and on, are kept in order in
    // a plain list; any other id (a foreign or damaged state) in a table.
    void RegisterNode(int32_t id, ZZObjectBase* object) {
        if (id >= 0 && static_cast<size_t>(id) <= m_dense.size()) {
            if (static_cast<size_t>(id) == m_dense.size())
                m_dense.push_back(object);
            else
                m_dense[static_cast<size_t>(id)] = object;
            return;
        }
        m_sparse.Set(static_cast<uint32_t>(id), object);
    }
    ZZObjectBase* const* FindNode(int32_t id) const {
        if (id >= 0 && static_cast<size_t>(id) < m_dense.size()) return &m_dense[static_cast<size_t>(id)];
        return m_sparse.Find(static_cast<uint32_t>(id));
    }
    // The slot id of a member name (-1 when none), remembered for the
    // names a load meets again and again, record after record.
    int32_t NameSlotId(const char* name, size_t length);
    // Records of one kind name their members in the same order, so the
    // names a load met are kept in the order met and the next name is
    // expected to be the one that followed the last: when the bytes ahead
    // are that name and its terminator, they are passed and its slot id is
    // given; otherwise -1, and nothing is read.
    int32_t ExpectedNameSlotId(StateBytesReader& in) {
        if (m_expected.empty() || in.Remaining() < 16) return -1;
        if (m_next >= m_expected.size()) m_next = 0;
        const ExpectedName& name = m_expected[m_next];
        uint64_t low, high;
        memcpy(&low, in.Peek(), 8);
        memcpy(&high, in.Peek() + 8, 8);
        if ((((low ^ name.text[0]) & name.mask[0]) | ((high ^ name.text[1]) & name.mask[1])) != 0) return -1;
        if (Variable_SlotNamesVersion() != m_expectedVersion) {
            m_expected.clear();
            return -1;
        }
        in.Skip(name.length + 1);
        ++m_next;
        return name.id;
    }
    // After a name that was not the expected one: it is expected next time
    // after the name before it (ids found under another version of the
    // slot names are forgotten).
    void FollowName(const char* text, size_t length, int32_t id);
    // Ready for another load, keeping the room it has.
    void Reset() {
        mapping.clear();
        m_dense.clear();
        m_sparse.Clear();
        pending.clear();
        for (NameEntry& entry : names) entry.length = 0;
        m_expected.clear();
        m_next = 0;
    }

private:
    // A name of up to 15 bytes with its terminator, as the bytes hold it,
    // and the mask of those bytes.
    struct ExpectedName {
        uint64_t text[2];
        uint64_t mask[2];
        uint32_t length;
        int32_t id;
    };
    static constexpr size_t kMostExpectedNames = 512;
    std::vector<ExpectedName> m_expected;
    size_t m_next = 0;
    uint64_t m_expectedVersion = 0;
    struct NameEntry {
        uint64_t version;  // of the slot-name map the id was found in
        uint64_t head;     // the first (up to) 8 bytes of the name
        int32_t id;
        uint32_t length;   // 0: empty
        char text[32];
    };
    NameEntry names[64] = {};
    std::vector<ZZObjectBase*> m_dense;
    StateKeyTable<ZZObjectBase*> m_sparse;
};

// Loads a state into the running game (id list may be null).
void Rollback_ReadState(const uint8_t* state, int32_t size, const int32_t* ids, int32_t idCount);
// Reads one record into an existing instance; binding it to the record's
// object joins that object's instance lists when `joinLists`.
void Rollback_ReadInstance(StateReader& reader, StateBytesReader& in, CInstance* instance, bool bindObject,
                           bool joinLists = true);
// Reads one value into `out` (treated as empty); parent holds it.
void Rollback_ReadValue(StateReader& reader, StateBytesReader& in, ZZObjectBase* root, ZZObjectBase* parent,
                        RValue* out);
// The instance count and records into new instances outside any room (the
// diagnostics); the caller deletes them with Rollback_FreeDetached.
void Rollback_ReadDetachedInstances(StateBytesReader& in, std::vector<CInstance*>& out);
void Rollback_FreeDetached(std::vector<CInstance*>& instances);

// The stand-alone encoding of one value (player preferences).
std::vector<uint8_t> Rollback_EncodeValue(const RValue* value);
void Rollback_DecodeValue(const uint8_t* data, size_t size, RValue* out);
