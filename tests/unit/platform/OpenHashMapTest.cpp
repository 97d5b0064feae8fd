/*
 * Checks OpenHashMap, a table with open addressing whose entries sit in one array and where a
 * stored hash of 0 marks an empty entry. The helpers read that array directly, to prove that
 * lookups can reach each live entry and to copy the contents for comparison with a std::map. The
 * tests cover growth, replacement, removal, shrinking and reserving, partly with a weak hash that
 * forces long runs of occupied slots. An index returned by Find is used at once, because later
 * changes to the map may move entries.
 */
#include "Platform/OpenHashMap.h"
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// Keys 0..255 share home 0, 256..511 home 1, and so on: long clusters on
// purpose, to exercise displacement and back-shifting.
struct ClusterTraits {
    // Key 600 gives 600 / 256 = 2. Keys 0 to 255 give 0, so the map has to store another hash for
    // them to tell them from empty entries.
    static uint32_t Hash(int32_t key) { return static_cast<uint32_t>(key) >> 8; }
    static bool Equal(int32_t a, int32_t b) { return a == b; }
};

template <typename Map>
int32_t HomeOf(const Map& map, int32_t i) {
    // The mask is the capacity less one, so this keeps the low bits of the hash: with 64 slots,
    // hash 66 has home 2.
    return static_cast<int32_t>(map.entries[i].hash & static_cast<uint32_t>(map.mask));
}

// Every live entry is reachable from its home without crossing an empty one.
template <typename Map>
void ExpectNoHoles(const Map& map) {
    for (int32_t i = 0; i < map.capacity; ++i) {
        if (map.entries[i].hash == 0) continue;
        // Follows the path of a lookup, wrapping from the last slot to slot 0. An empty slot on
        // the way would end the search before it reached the entry.
        for (int32_t j = HomeOf(map, i); j != i; j = (j + 1) & map.mask)
            ASSERT_NE(map.entries[j].hash, 0u) << "hole between the home of slot " << i << " and the slot";
    }
}

// What the map holds, read from its entries, to compare with a reference.
template <typename Map>
std::map<int32_t, int32_t> Contents(const Map& map) {
    std::map<int32_t, int32_t> contents;
    // A key held twice would appear once in the result, so callers compare the map's count as
    // well.
    for (int32_t i = 0; i < map.capacity; ++i)
        if (map.entries[i].hash != 0) contents[map.entries[i].key] = map.entries[i].value;
    return contents;
}

TEST(OpenHashMapTest, ThresholdAndGrowthBeforeInsertion) {
    struct Case {
        int32_t capacity, threshold;
    };
    // The threshold is 0.6 of the capacity, rounded down: 4.8 gives 4, 9.6 gives 9 and 19.2 gives
    // 19.
    for (Case c : {Case{8, 4}, Case{16, 9}, Case{32, 19}}) {
        OpenHashMap<int32_t, int32_t> map(c.capacity);
        EXPECT_EQ(map.threshold, c.threshold) << c.capacity;
        EXPECT_EQ(map.mask, c.capacity - 1);
    }
    OpenHashMap<int32_t, int32_t> map;
    for (int32_t key = 1; key <= 5; ++key) map.Insert(key, key * 10);
    EXPECT_EQ(map.capacity, 8) << "5 entries fit before growth";
    // Growth is decided before the insertion, by the count so far: the fifth key finds 4 entries,
    // not above the threshold of 4, while the sixth finds 5 and doubles the table.
    map.Insert(6, 60);
    EXPECT_EQ(map.capacity, 16);
    EXPECT_EQ(map.count, 6);
    for (int32_t key = 1; key <= 6; ++key) {
        int32_t at = map.Find(key);
        ASSERT_GE(at, 0) << key;
        EXPECT_EQ(map.entries[at].value, key * 10);
    }
    EXPECT_EQ(map.Find(7), -1);
}

TEST(OpenHashMapTest, ReplacingAKeyReportsTheOldEntry) {
    // Static because the callback below captures nothing; it is cleared first as it keeps its
    // content if the test runs again in the same process.
    static std::vector<std::pair<int32_t, int32_t>> removed;
    removed.clear();
    OpenHashMap<int32_t, int32_t> map;
    map.onRemove = [](int32_t* key, int32_t* value) { removed.push_back({*key, *value}); };
    map.Insert(42, 1);
    map.Insert(43, 2);
    // The key is present, so the count stays at 2 and the callback receives the old value 1, not
    // the new 3.
    map.Insert(42, 3);
    EXPECT_EQ(map.count, 2);
    EXPECT_EQ(map.entries[map.Find(42)].value, 3);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0], std::make_pair(42, 1));
    EXPECT_TRUE(map.Remove(43));
    // Removing a missing key answers false and must not run the callback, as the size checked next
    // shows.
    EXPECT_FALSE(map.Remove(43));
    ASSERT_EQ(removed.size(), 2u);
    EXPECT_EQ(removed[1], std::make_pair(43, 2));
}

TEST(OpenHashMapTest, RemovalShiftsDisplacedEntriesBack) {
    OpenHashMap<int32_t, int32_t, ClusterTraits> map(64);
    // Two interleaved clusters: homes 1 and 2 (keys 256.. and 512..).
    std::vector<int32_t> keys;
    // Twelve keys with two neighbouring homes form one unbroken run, well below the 38 entries at
    // which 64 slots would grow.
    for (int32_t n = 0; n < 6; ++n) {
        keys.push_back(256 + n);
        keys.push_back(512 + n);
    }
    for (int32_t key : keys) map.Insert(key, -key);
    ExpectNoHoles(map);
    // Removes keys from different places in the run. Entries behind each gap have to move back, or
    // a lookup would stop at the gap and miss them.
    for (int32_t gone : {256, 514, 260}) {
        ASSERT_TRUE(map.Remove(gone));
        std::erase(keys, gone);
        ExpectNoHoles(map);
        EXPECT_EQ(map.Find(gone), -1);
        for (int32_t key : keys) {
            int32_t at = map.Find(key);
            ASSERT_GE(at, 0) << key << " lost after removing " << gone;
            EXPECT_EQ(map.entries[at].value, -key);
        }
    }
    EXPECT_EQ(map.count, int32_t(keys.size()));
}

TEST(OpenHashMapTest, ManyInsertsAndRemovesMatchAReferenceMap) {
    OpenHashMap<int32_t, int32_t> map;
    std::map<int32_t, int32_t> reference;
    // A fixed seed repeats the same sequence on each run, so a reported step can be reproduced.
    std::mt19937 random(12345);
    for (int step = 0; step < 40000; ++step) {
        // The cast comes before the subtraction to make it signed; keys run from -1500 to 1499.
        int32_t key = static_cast<int32_t>(random() % 3000) - 1500;
        if (random() % 3 == 0) {
            EXPECT_EQ(map.Remove(key), reference.erase(key) == 1) << step;
        } else {
            map.Insert(key, step);
            reference[key] = step;
        }
    }
    EXPECT_EQ(map.count, int32_t(reference.size()));
    EXPECT_EQ(Contents(map), reference);
    ExpectNoHoles(map);
    // The range reaches 100 keys beyond both ends, which were never inserted and must not be
    // found.
    for (int32_t key = -1600; key < 1600; ++key) EXPECT_EQ(map.Find(key) >= 0, reference.count(key) == 1) << key;
}

// FindOrAdd gives the entry of a present key untouched, and makes a missing
// key's entry with an empty value at the index it returns, which stays the
// key's while the caller fills it: in clustered keys (long displacement
// runs) and in scattered ones, through growth and removals, against a
// reference map.
TEST(OpenHashMapTest, FindOrAddFindsOrMakesInOneCall) {
    auto run = [](auto& map, uint32_t seed) {
        std::map<int32_t, int32_t> reference;
        std::mt19937 random(seed);
        // Steps start at 1, so a stored value is never mistaken for the 0 of a newly made entry.
        for (int step = 1; step <= 20000; ++step) {
            const int32_t key = static_cast<int32_t>(random() % 2000);
            if (random() % 4 == 0) {
                EXPECT_EQ(map.Remove(key), reference.erase(key) == 1) << step;
                continue;
            }
            // Preset to true, so FindOrAdd has to write false itself when the key is present.
            bool made = true;
            const int32_t entry = map.FindOrAdd(key, &made);
            ASSERT_GE(entry, 0) << step;
            ASSERT_EQ(map.entries[entry].key, key) << step;
            const auto present = reference.find(key);
            EXPECT_EQ(made, present == reference.end()) << step;
            if (made) {
                EXPECT_EQ(map.entries[entry].value, 0) << "a made entry starts empty";
                map.entries[entry].value = step;
                reference[key] = step;
            } else {
                EXPECT_EQ(map.entries[entry].value, present->second) << "a found entry keeps its value";
            }
            ASSERT_EQ(map.Find(key), entry) << step;
        }
        EXPECT_EQ(map.count, int32_t(reference.size()));
        EXPECT_EQ(Contents(map), reference);
        ExpectNoHoles(map);
    };
    // Keys below 2000 have just eight different hashes here, so runs grow to hundreds of entries.
    // Starting with 8 slots forces repeated growth.
    OpenHashMap<int32_t, int32_t, ClusterTraits> clustered(8);
    run(clustered, 7);
    OpenHashMap<int32_t, int32_t> scattered(8);
    run(scattered, 8);
}

TEST(OpenHashMapTest, ShrinkFitsTheCount) {
    struct Case {
        int32_t capacity, entries, capacityAfter;
    };
    // 38 entries need 63 slots: a rehash in place; 20 need 33, more than 32.
    for (Case c : {Case{64, 5, 8}, Case{64, 10, 16}, Case{64, 38, 64}, Case{32, 20, 32}}) {
        OpenHashMap<int32_t, int32_t> map(c.capacity);
        for (int32_t key = 0; key < c.entries; ++key) map.Insert(key, key);
        // The setup must not grow the table. For 20 entries in 32 slots, the last insertion finds
        // 19, which is not above the threshold.
        ASSERT_EQ(map.capacity, c.capacity);
        // The slots needed are the count divided by 0.6, rounded down, then raised to a power of
        // two: 5 needs 8 and 10 needs 16. The last case shows that shrinking does not enlarge the
        // table.
        map.Shrink();
        EXPECT_EQ(map.capacity, c.capacityAfter) << c.entries;
        EXPECT_EQ(map.count, c.entries);
        for (int32_t key = 0; key < c.entries; ++key) EXPECT_GE(map.Find(key), 0) << key;
    }
}

// Reserve makes room once: the keys asked for go in without a rebuild, keys
// already held stay, and a smaller reservation changes nothing. Clustered
// keys make sure the rebuild keeps every entry reachable.
TEST(OpenHashMapTest, ReserveTakesTheKeysWithoutGrowingAgain) {
    for (int32_t total : {1, 5, 6, 100, 1000}) {
        OpenHashMap<int32_t, int32_t, ClusterTraits> map;
        for (int32_t key = 0; key < 3; ++key) map.Insert(key * 300, key);
        // The map ends with total + 3 keys, counting the three inserted before the call.
        map.Reserve(total + 3);
        const int32_t reserved = map.capacity;
        map.Reserve(1);
        EXPECT_EQ(map.capacity, reserved) << total;
        // Keys 300 apart have hashes that rise by 1 or 2, such as 3 for key 900 and 4 for key
        // 1200, so homes lie close together.
        for (int32_t key = 3; key < total + 3; ++key) map.Insert(key * 300, key);
        EXPECT_EQ(map.capacity, reserved) << total;
        EXPECT_EQ(map.count, total + 3);
        for (int32_t key = 0; key < total + 3; ++key) {
            const int32_t at = map.Find(key * 300);
            ASSERT_GE(at, 0) << key;
            EXPECT_EQ(map.entries[at].value, key);
        }
        ExpectNoHoles(map);
    }
}

TEST(OpenHashMapTest, KeysWhoseHashMasksToZeroAreKept) {
    OpenHashMap<int32_t, int32_t, SlotIdHashTraits> members;
    // The keys -1 and 0x7FFFFFFF differ in the top bit alone. A hash that drops this bit is the
    // same for both, and the key comparison has to separate them.
    for (int32_t key : {-1, 0x7FFFFFFF, 0, 100000}) members.Insert(key, key / 2);
    EXPECT_EQ(members.count, 4);
    for (int32_t key : {-1, 0x7FFFFFFF, 0, 100000}) {
        int32_t at = members.Find(key);
        ASSERT_GE(at, 0) << key;
        EXPECT_EQ(members.entries[at].value, key / 2);
    }
    // Removing one of the two similar keys must leave the other in place.
    EXPECT_TRUE(members.Remove(-1));
    EXPECT_GE(members.Find(0x7FFFFFFF), 0);
}

TEST(OpenHashMapTest, TextPointerAndWideKeys) {
    OpenHashMap<const char*, int32_t> names;
    names.Insert("image_speed", 1);
    names.Insert("x", 2);
    std::string lookedUp = "image_speed";  // another pointer, same text
    ASSERT_GE(names.Find(lookedUp.c_str()), 0);
    EXPECT_EQ(names.entries[names.Find(lookedUp.c_str())].value, 1);
    EXPECT_EQ(names.Find("y"), -1);

    int a = 0, b = 0;
    OpenHashMap<void*, void*> roots;
    roots.Insert(&a, &b);
    EXPECT_EQ(roots.entries[roots.Find(&a)].value, &b);
    EXPECT_EQ(roots.Find(&b), -1);

    OpenHashMap<int64_t, int32_t> wide;
    // Both keys lie beyond the 32-bit range and differ by 1.
    wide.Insert(int64_t(1) << 40, 1);
    wide.Insert((int64_t(1) << 40) + 1, 2);
    EXPECT_EQ(wide.entries[wide.Find((int64_t(1) << 40) + 1)].value, 2);
}

TEST(HashFunctionsTest, KnownValues) {
    // The hash of 0 is 1, which keeps key 0 apart from the mark of an empty entry.
    EXPECT_EQ(Hash_Int(0), 1u);
    EXPECT_EQ(Hash_Int(1), 0x9E3779B2u);
    // Here 0x40 is 0x1000 shifted right by 6, so the expected hash is 64 * 7 + 1 = 449.
    EXPECT_EQ(Hash_Pointer(reinterpret_cast<void*>(0x1000)), 0x40u * 7u + 1u);
    EXPECT_EQ(Hash_Int64(1), 0x9E3779B9u + 1u);
    EXPECT_EQ(CStringHash(""), 0u);
    EXPECT_TRUE(CStringEqual("abc", std::string("abc").c_str()));
}

}  // namespace
