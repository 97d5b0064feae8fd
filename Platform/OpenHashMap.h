#pragma once
// Open-addressing hash map with Robin Hood probing: a power-of-two capacity,
// growth before an insertion once the count passes 0.6 of the capacity, early
// stop of failed searches, and backward-shift removal (no tombstones). Keys and
// values are plain words (integers, pointers, texts owned by the caller). The
// map does not lock: its owner guards it when threads share it.
#include "Platform/HashFunctions.h"
#include "Platform/MemoryManager.h"
#include <type_traits>
#include <utility>

template <typename K>
struct OpenHashTraits;

template <>
struct OpenHashTraits<int32_t> {
    static uint32_t Hash(int32_t key) { return Hash_Int(key); }
    static bool Equal(int32_t a, int32_t b) { return Equal_Int(a, b); }
};

template <>
struct OpenHashTraits<int64_t> {
    static uint32_t Hash(int64_t key) { return Hash_Int64(key); }
    static bool Equal(int64_t a, int64_t b) { return Equal_Int(a, b); }
};

template <typename T>
struct OpenHashTraits<T*> {
    static uint32_t Hash(const T* key) { return Hash_Pointer(key); }
    static bool Equal(const T* a, const T* b) { return Equal_Pointer(a, b); }
};

template <>
struct OpenHashTraits<const char*> {
    static uint32_t Hash(const char* key) { return CStringHash(key); }
    static bool Equal(const char* a, const char* b) { return CStringEqual(a, b); }
};

// Member maps of script objects, keyed by variable slot id.
struct SlotIdHashTraits {
    static uint32_t Hash(int32_t key) { return static_cast<uint32_t>(key) + 1u; }
    static bool Equal(int32_t a, int32_t b) { return a == b; }
};

// Ids handed out one after another (a room's element and instance ids):
// each id's home is the entry after the last id's, so that the ids made or
// removed together in a frame touch a run of neighbouring entries instead
// of one scattered entry each.
struct SequentialIdHashTraits {
    static uint32_t Hash(int32_t key) { return static_cast<uint32_t>(key) + 1u; }
    static bool Equal(int32_t a, int32_t b) { return a == b; }
};

template <typename K, typename V, typename Traits = OpenHashTraits<K>>
class OpenHashMap {
public:
    struct Entry {
        V value;
        K key;
        uint32_t hash;  // 0: empty
    };
    static_assert(std::is_trivially_copyable_v<Entry>, "entries are moved as plain bytes");

    // Called for an entry that is removed or overwritten.
    using RemoveCallback = void (*)(K* key, V* value);

    // The capacity is rounded up to a power of two.
    explicit OpenHashMap(int32_t initialCapacity = 8) {
        int32_t size = 1;
        while (size < initialCapacity && size < (1 << 30)) size <<= 1;
        entries = NewEntries(size);
        if (entries != nullptr) SetCapacity(size);
    }

    ~OpenHashMap() { MemoryManager::Free(entries); }

    OpenHashMap(const OpenHashMap&) = delete;
    OpenHashMap& operator=(const OpenHashMap&) = delete;

    // Inserts the key or replaces its value.
    void Insert(K key, V value) {
        if (count <= threshold && entries != nullptr) {
            // A free home place cannot have the key behind it: the entry
            // goes there without the probe loop (most insertions into a map
            // of ids handed out in order, and into any map not crowded).
            const uint32_t h = HashOf(key);
            Entry& home = entries[h & static_cast<uint32_t>(mask)];
            if (home.hash == 0) {
                home = Entry{value, key, h};
                ++count;
                return;
            }
        }
        InsertProbing(key, value);
    }

    // The index of the key's entry, or -1.
    int32_t Find(K key) const {
        if (entries == nullptr) return -1;
        uint32_t h = HashOf(key);
        int32_t i = static_cast<int32_t>(h) & mask;
        for (int32_t d = 0; entries[i].hash != 0; ++d) {
            if (entries[i].hash == h && Traits::Equal(entries[i].key, key)) return i;
            if (d > DistanceAt(i)) return -1;
            i = (i + 1) & mask;
        }
        return -1;
    }

    // The index of the key's entry, found, or made with the value V{} when
    // the key was missing (`*made` says which): one probe where a Find and
    // an Insert take two. The caller stores a made entry's value before any
    // other change to the map. -1 when the map had no room and could not grow.
    int32_t FindOrAdd(K key, bool* made) {
        *made = false;
        if (count > threshold) Grow();
        if (entries == nullptr) return -1;
        const uint32_t h = HashOf(key);
        int32_t i = static_cast<int32_t>(h) & mask;
        int32_t d = 0;
        // The search stops where the key would stand: an empty entry, or
        // one nearer its home than the key would be.
        for (; entries[i].hash != 0 && d <= DistanceAt(i); ++d) {
            if (entries[i].hash == h && Traits::Equal(entries[i].key, key)) return i;
            i = (i + 1) & mask;
        }
        const int32_t place = i;
        Entry carried{V{}, key, h};
        for (;; ++d) {
            Entry& resident = entries[i];
            if (resident.hash == 0) {
                resident = carried;
                break;
            }
            const int32_t residentDistance = DistanceAt(i);
            if (residentDistance < d) {
                std::swap(carried, resident);
                d = residentDistance;
            }
            i = (i + 1) & mask;
        }
        ++count;
        *made = true;
        return place;
    }

    bool Remove(K key) {
        int32_t i = Find(key);
        if (i < 0) return false;
        RemoveAt(i);
        return true;
    }

    // Removes the entry at an index Find gave, the map unchanged since: a
    // caller that looked the key up already does not probe for it again.
    void RemoveAt(int32_t i) {
        if (onRemove != nullptr) onRemove(&entries[i].key, &entries[i].value);
        // Pull the following displaced entries one step back towards home.
        // An entry is at its home when its masked hash is its index.
        for (int32_t next = (i + 1) & mask;
             entries[next].hash != 0 && static_cast<int32_t>(entries[next].hash & static_cast<uint32_t>(mask)) != next;
             next = (i + 1) & mask) {
            entries[i] = entries[next];
            i = next;
        }
        entries[i].hash = 0;
        --count;
    }

    void Grow() { Rebuild(capacity * 2); }

    // Grows the map at once to take `total` entries without growing again
    // (a map filled with a known number of keys rebuilds once, not at every
    // doubling); a failed allocation leaves it as it was.
    void Reserve(int32_t total) {
        int32_t size = capacity > 0 ? capacity : 1;
        while (size < (1 << 30) && static_cast<int32_t>(static_cast<float>(size) * 0.6f) < total) size <<= 1;
        if (size > capacity) Rebuild(size);
    }

    // Rebuilds the map at the smallest power of two that keeps the load at
    // 0.6, never above the present capacity.
    void Shrink() {
        int32_t needed = static_cast<int32_t>(static_cast<float>(count) * 1.6666666f);
        if (needed < 8) needed = 8;
        int32_t target = 1;
        while (target < needed) target <<= 1;
        if (target <= capacity) Rebuild(target);
    }

    int32_t capacity = 0;
    int32_t count = 0;
    int32_t mask = 0;
    int32_t threshold = 0;
    Entry* entries = nullptr;
    RemoveCallback onRemove = nullptr;

private:
    // A masked hash of 0 would read as an empty entry; such keys take 1.
    static uint32_t HashOf(K key) {
        uint32_t h = Traits::Hash(key) & 0x7FFFFFFFu;
        return h != 0 ? h : 1u;
    }

    static Entry* NewEntries(int32_t size) {
        return static_cast<Entry*>(MemoryManager::Alloc(uint64_t(size) * sizeof(Entry), __FILE__, __LINE__, true));
    }

    void SetCapacity(int32_t size) {
        capacity = size;
        mask = size - 1;
        threshold = static_cast<int32_t>(static_cast<float>(size) * 0.6f);
    }

    int32_t DistanceAt(int32_t i) const {
        return (capacity + i - static_cast<int32_t>(entries[i].hash & static_cast<uint32_t>(mask))) & mask;
    }

    // Growth first, then the probe loop: out of line, so that the
    // free-home case saves no registers for them.
    [[gnu::noinline]] void InsertProbing(K key, V value) {
        if (count > threshold) Grow();
        if (entries == nullptr) return;
        ++count;
        if (Place(key, value, HashOf(key))) --count;
    }

    // Robin Hood insertion; true when an existing key had its value replaced.
    bool Place(K key, V value, uint32_t h) {
        Entry carried{value, key, h};
        int32_t i = static_cast<int32_t>(h) & mask;
        for (int32_t d = 0;; ++d) {
            Entry& resident = entries[i];
            if (resident.hash == 0) {
                resident = carried;
                return false;
            }
            int32_t residentDistance = DistanceAt(i);
            if (residentDistance < d) {
                std::swap(carried, resident);
                d = residentDistance;
            } else if (resident.hash == carried.hash && residentDistance == d && Traits::Equal(resident.key, carried.key)) {
                if (onRemove != nullptr) onRemove(&resident.key, &resident.value);
                resident = carried;
                return true;
            }
            i = (i + 1) & mask;
        }
    }

    // On a failed allocation the map keeps its present entries.
    void Rebuild(int32_t size) {
        Entry* fresh = NewEntries(size);
        if (fresh == nullptr) return;
        Entry* old = entries;
        int32_t oldCapacity = capacity;
        entries = fresh;
        SetCapacity(size);
        count = 0;
        for (int32_t i = 0; i < oldCapacity; ++i) {
            if (old[i].hash != 0) {
                Place(old[i].key, old[i].value, old[i].hash);
                ++count;
            }
        }
        MemoryManager::Free(old);
    }
};
