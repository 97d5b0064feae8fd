/*
 * Checks who frees what in the growable arrays and the chained hash map: which elements go when a
 * container shrinks or is destroyed, and which stay with the caller. Destroyed probes leave their
 * ids in a shared set, and blocks from the memory manager show in its usage total, so tests
 * compare the set or two readings of the total. The fixture starts the manager and empties the set
 * before each test makes a container.
 */
#include "Files/Platform/cARRAY_MEMORY.h"
#include "Files/Platform/cARRAY_STRUCTURE.h"
#include "Files/Platform/cArray.h"
#include "Platform/CHash.h"
#include "Platform/MemoryStats.h"
#include <gtest/gtest.h>
#include <cstring>
#include <set>

namespace {

// Records the order in which probes are destroyed.
struct Probe {
    explicit Probe(int id) : id(id) {}
    ~Probe() { destroyed.insert(id); }
    int id;
    // Static, so it outlives the probes. It holds an id once, which is enough to tell which probes
    // are gone.
    static std::set<int> destroyed;
};
std::set<int> Probe::destroyed;

class ContainerTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        Probe::destroyed.clear();
    }
};

TEST_F(ContainerTest, ArrayShrinkReleasesTheTailAndGrowthAddsNulls) {
    cOwningArrayDelete<Probe*> probes;
    probes.SetLength(5);
    for (int i = 0; i < 5; ++i) probes.items[i] = new Probe(i);
    probes.SetLength(2);
    EXPECT_EQ(Probe::destroyed, (std::set<int>{2, 3, 4}));
    probes.SetLength(5);
    EXPECT_EQ(probes.items[0]->id, 0);
    for (int i = 2; i < 5; ++i) EXPECT_EQ(probes.items[i], nullptr) << i;
    // The length is 5, so 5 is one past the end. Releasing slot 1 below also nulls it, so the
    // destructor does not delete that probe again.
    EXPECT_FALSE(probes.ReleaseElement(5));
    EXPECT_FALSE(probes.ReleaseElement(-1));
    EXPECT_TRUE(probes.ReleaseElement(1));
    EXPECT_EQ(Probe::destroyed, (std::set<int>{1, 2, 3, 4}));
    EXPECT_EQ(probes.items[1], nullptr);
}

TEST_F(ContainerTest, OwningArraysReleaseTheirElementsWhenDestroyed) {
    {
        cOwningArrayDelete<Probe*> probes;
        probes.SetLength(3);
        // Slot 1 stays null, and destroying the array has to cope with it.
        probes.items[0] = new Probe(10);
        probes.items[2] = new Probe(12);
    }
    EXPECT_EQ(Probe::destroyed, (std::set<int>{10, 12}));

    {
        cOwningArrayFree<char*> texts;
        texts.SetLength(2);
        // Measured once the slots exist: making them may add a pool page.
        MemoryStats before = MemoryManager_GetStats();
        texts.items[0] = static_cast<char*>(MemoryManager::Alloc(4000, __FILE__, __LINE__, true));
        texts.items[1] = static_cast<char*>(MemoryManager::Alloc(6000, __FILE__, __LINE__, true));
        texts.SetLength(0);
        EXPECT_EQ(MemoryManager_GetStats().totalUsed, before.totalUsed);
    }

    // The plain array only forgets its elements.
    Probe kept(99);
    {
        cArray<Probe*> borrowed;
        borrowed.SetLength(1);
        // The probe is on the stack, so a delete by the array would be invalid. It is declared
        // outside the block because its own destruction would record 99 before the check.
        borrowed.items[0] = &kept;
        borrowed.SetLength(0);
        EXPECT_EQ(borrowed.items, nullptr);
    }
    EXPECT_EQ(Probe::destroyed.count(99), 0u);
}

TEST_F(ContainerTest, ChainedMapKeepsInsertionOrderPerBucket) {
    CHash<int32_t, Probe*> map(128);
    EXPECT_EQ(map.mask, 127);
    // 5, 133 and 261 share bucket 5; -123 lands there too.
    map.Insert(5, new Probe(1));
    map.Insert(133, new Probe(2));
    map.Insert(261, new Probe(3));
    map.Insert(-123, new Probe(4));
    Probe* older = new Probe(5);
    map.Insert(133, older);  // a second node with the same key
    EXPECT_EQ(map.count, 5);
    EXPECT_EQ(map.Find(133)->id, 2) << "the older node wins";
    EXPECT_EQ(map.Find(-123)->id, 4);
    EXPECT_EQ(map.Find(6), nullptr);

    // Delete takes out the node but leaves its value to the caller, so the probe is looked up
    // first and deleted afterwards.
    Probe* middle = map.Find(261);
    map.Delete(261);  // middle of the chain
    delete middle;
    Probe* head = map.Find(5);
    map.Delete(5);  // head
    delete head;
    Probe* first133 = map.Find(133);
    map.Delete(133);
    delete first133;
    EXPECT_EQ(map.Find(133), older);
    EXPECT_EQ(map.count, 2);
    // -123 and the second 133 remain, in the order they were inserted, and the links must agree in
    // both directions.
    const CHash<int32_t, Probe*>::Bucket& bucket = map.buckets[5];
    ASSERT_NE(bucket.head, nullptr);
    EXPECT_EQ(bucket.head->previous, nullptr);
    EXPECT_EQ(bucket.head->value->id, 4);
    EXPECT_EQ(bucket.tail->value, older);
    EXPECT_EQ(bucket.head->next, bucket.tail);
    EXPECT_EQ(bucket.tail->previous, bucket.head);
    EXPECT_EQ(bucket.tail->next, nullptr);
    Probe::destroyed.clear();
}

TEST_F(ContainerTest, DestroyingAChainedMapDestroysItsValues) {
    {
        CHash<int32_t, Probe*> map(512);
        // 1000 keys in 512 buckets have to share, so values further down a chain are covered too.
        for (int i = 0; i < 1000; ++i) map.Insert(i * 3, new Probe(i));
    }
    EXPECT_EQ(Probe::destroyed.size(), 1000u);
}

TEST_F(ContainerTest, TextArrayReleasesOnlyTextsTheManagerAllocated) {
    static char fixedText[] = "part of the game data";
    cARRAY_MEMORY texts{};
    texts.SetLength(2);
    EXPECT_EQ(texts.items[0], nullptr);
    texts.items[0] = fixedText;
    texts.items[1] = static_cast<char*>(MemoryManager::Alloc(3000, __FILE__, __LINE__, true));
    texts.SetLength(3);
    MemoryStats before = MemoryManager_GetStats();
    EXPECT_EQ(texts.items[2], nullptr);
    EXPECT_EQ(texts.items[0], fixedText);
    texts.SetLength(0);
    EXPECT_EQ(texts.items, nullptr);
    EXPECT_EQ(texts.length, 0);
    // Only the managed text's 3000 bytes come back; the fixed text must be left alone.
    EXPECT_EQ(before.totalUsed - MemoryManager_GetStats().totalUsed, 3000);
    EXPECT_STREQ(fixedText, "part of the game data");
}

TEST_F(ContainerTest, RecordArrayIsReplacedAsAWhole) {
    struct Point {
        int32_t x, y;
    };
    const Point source[] = {{1, 2}, {3, 4}, {5, 6}};
    cARRAY_STRUCTURE<Point> points{};
    points.Assign(source, 3);
    ASSERT_EQ(points.length, 3);
    EXPECT_EQ(points.items[2].y, 6);
    points.Assign(source + 1, 1);
    EXPECT_EQ(points.length, 1);
    EXPECT_EQ(points.items[0].x, 3);
    points.Assign(nullptr, 0);
    EXPECT_EQ(points.items, nullptr);
    EXPECT_EQ(points.length, 0);
}

}  // namespace
