// The remembered set resizes a slice per operation: lookups, removals and
// iteration stay exact while two tables are in use, and a walk spread over
// slices hands over every member that was there throughout, however the set
// changed between its slices.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_set>
#include <vector>

#include "Files/Code/GCRememberedSet.h"

namespace {
// Keys are never dereferenced: distinct addresses 64 bytes apart, as objects are.
ZZObjectBase* Key(uint32_t n) { return reinterpret_cast<ZZObjectBase*>(uintptr_t(0x10000000) + uintptr_t(n) * 64); }

std::unordered_set<ZZObjectBase*>* g_handed = nullptr;
void Hand(ZZObjectBase* key) { g_handed->insert(key); }

// Drives a set and a model of it with the same random operations.
struct Driver {
    GCRememberedSet set{16};
    std::unordered_set<ZZObjectBase*> model;
    std::vector<ZZObjectBase*> members;  // the model's members, for picking one at random
    std::mt19937 random;
    uint32_t nextKey = 0;

    explicit Driver(uint32_t seed) : random(seed) {}

    ZZObjectBase* InsertNew() {
        ZZObjectBase* key = Key(nextKey++);
        set.Insert(key);
        model.insert(key);
        members.push_back(key);
        return key;
    }
    ZZObjectBase* RemoveAny() {
        if (members.empty()) return nullptr;
        const size_t at = random() % members.size();
        ZZObjectBase* key = members[at];
        members[at] = members.back();
        members.pop_back();
        model.erase(key);
        EXPECT_TRUE(set.Remove(key));
        return key;
    }
    void ExpectSameAsModel() {
        ASSERT_EQ(set.Count(), model.size());
        for (ZZObjectBase* key : model) ASSERT_TRUE(set.Contains(key));
        std::unordered_set<ZZObjectBase*> iterated;
        for (uint32_t i = 0; i < set.IterationEnd(); ++i) {
            if (ZZObjectBase* key = set.MemberAt(i)) {
                ASSERT_TRUE(iterated.insert(key).second) << "listed twice";
            }
        }
        ASSERT_EQ(iterated, model);
    }
};
}  // namespace

// A key whose home entry in a table of `capacity` is `home`, not yet used.
ZZObjectBase* KeyHomedAt(uint32_t home, uint32_t capacity, uint32_t& next) {
    for (;; ++next)
        if ((GCRememberedSet::HashOf(Key(next)) & (capacity - 1)) == home) return Key(next++);
}

// Walks the first `entries` entries of the table, one at a time.
void WalkEntries(GCRememberedSet& set, uint32_t entries) {
    for (uint32_t i = 0; i < entries; ++i) ASSERT_FALSE(set.WalkSlice(1));
}

// Moves across the walk's position, made to happen on purpose: a removal
// shifting a member back into the walked part, and an insertion pushing one
// around the table's end into it (into a free entry, or displacing another).
TEST(GCRememberedSetMoveTest, MembersMovedIntoTheWalkedPartAreHandedOver) {
    constexpr uint32_t CAPACITY = 64;
    enum Move { REMOVAL, INSERTION_INTO_FREE_ENTRY, INSERTION_DISPLACING };
    for (Move move : {REMOVAL, INSERTION_INTO_FREE_ENTRY, INSERTION_DISPLACING}) {
        SCOPED_TRACE(move);
        GCRememberedSet set(CAPACITY);
        uint32_t next = 0;
        std::unordered_set<ZZObjectBase*> handed;
        g_handed = &handed;
        ZZObjectBase* moved;
        if (move == REMOVAL) {
            // Both homed at 10: the second sits at 11, one past the walk.
            ZZObjectBase* first = KeyHomedAt(10, CAPACITY, next);
            moved = KeyHomedAt(10, CAPACITY, next);
            set.Insert(first);
            set.Insert(moved);
            set.BeginWalk(Hand);
            WalkEntries(set, 11);
            ASSERT_TRUE(set.Remove(first));
        } else {
            // Homed at the last two entries; a third homed before them pushes
            // the last one around to entry 0, which the walk has passed.
            ZZObjectBase* a = KeyHomedAt(CAPACITY - 2, CAPACITY, next);
            moved = KeyHomedAt(CAPACITY - 1, CAPACITY, next);
            ZZObjectBase* pusher = KeyHomedAt(CAPACITY - 2, CAPACITY, next);
            set.Insert(a);
            set.Insert(moved);
            if (move == INSERTION_DISPLACING) {
                ZZObjectBase* atZero = KeyHomedAt(0, CAPACITY, next);
                set.Insert(atZero);
            }
            set.BeginWalk(Hand);
            WalkEntries(set, 5);
            set.Insert(pusher);
        }
        EXPECT_TRUE(handed.count(moved));
        while (!set.WalkSlice(CAPACITY)) {
        }
        g_handed = nullptr;
    }
}

struct ResizeCase {
    const char* name;
    uint32_t grow;        // members inserted first
    uint32_t operations;  // then this many mixed operations
    uint32_t removeShare; // of every 8 mixed operations, this many remove
    bool shrinkHalfway;   // remove most members halfway and ask for a shrink
};

class GCRememberedSetResizeTest : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(GCRememberedSetResizeTest, LookupsAndIterationStayExactThroughResizes) {
    const ResizeCase& c = GetParam();
    Driver d(7);
    bool sawResize = false;
    for (uint32_t i = 0; i < c.grow; ++i) {
        d.InsertNew();
        sawResize |= d.set.Resizing();
        if (i % 997 == 0) d.ExpectSameAsModel();
    }
    for (uint32_t i = 0; i < c.operations; ++i) {
        if (c.shrinkHalfway && i == c.operations / 2) {
            while (d.members.size() > 40) d.RemoveAny();
            d.set.ShrinkTo(16);
            ASSERT_TRUE(d.set.Resizing());
        }
        if (d.random() % 8 < c.removeShare)
            d.RemoveAny();
        else
            d.InsertNew();
        sawResize |= d.set.Resizing();
        if (d.set.Resizing() && i % 31 == 0) d.ExpectSameAsModel();
        // A removed key is gone from both tables, and inserting it again works.
        if (i % 101 == 0) {
            if (ZZObjectBase* gone = d.RemoveAny()) {
                ASSERT_FALSE(d.set.Contains(gone));
                ASSERT_FALSE(d.set.Remove(gone));
                d.set.Insert(gone);
                d.model.insert(gone);
                d.members.push_back(gone);
            }
        }
    }
    EXPECT_TRUE(sawResize);
    d.ExpectSameAsModel();
    while (d.set.Resizing()) d.set.Advance();
    d.ExpectSameAsModel();
}

INSTANTIATE_TEST_SUITE_P(Cases, GCRememberedSetResizeTest,
                         ::testing::Values(ResizeCase{"GrowOnly", 40000, 0, 0, false},
                                           ResizeCase{"GrowWithRemovals", 20000, 30000, 3, false},
                                           ResizeCase{"ShrinkThenGrowAgain", 20000, 20000, 1, true}),
                         [](const ::testing::TestParamInfo<ResizeCase>& info) { return info.param.name; });

struct WalkCase {
    const char* name;
    uint32_t members;          // present when the walk begins
    uint32_t slice;            // table entries per walk slice
    uint32_t insertsPerSlice;  // set operations between two slices
    uint32_t removesPerSlice;
    bool beginMidResize;       // the walk begins while the set is resizing
    bool shrinkMidWalk;
};

class GCRememberedSetWalkTest : public ::testing::TestWithParam<WalkCase> {};

TEST_P(GCRememberedSetWalkTest, EveryMemberPresentThroughoutReachesTheSink) {
    const WalkCase& c = GetParam();
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        Driver d(seed);
        for (uint32_t i = 0; i < c.members; ++i) d.InsertNew();
        if (c.beginMidResize) {
            while (!d.set.Resizing()) d.InsertNew();
        } else {
            while (d.set.Resizing()) d.set.Advance();
        }
        ASSERT_EQ(d.set.Resizing(), c.beginMidResize);
        const std::unordered_set<ZZObjectBase*> atBegin = d.model;
        std::unordered_set<ZZObjectBase*> handed;
        g_handed = &handed;
        d.set.BeginWalk(Hand);
        bool resizedDuringWalk = false;
        bool shrunk = false;
        int slices = 0;
        while (!d.set.WalkSlice(c.slice)) {
            ++slices;
            for (uint32_t i = 0; i < c.removesPerSlice; ++i) d.RemoveAny();
            for (uint32_t i = 0; i < c.insertsPerSlice; ++i) d.InsertNew();
            if (c.shrinkMidWalk && !shrunk && slices == 3) {
                while (d.members.size() > d.set.Capacity() / 40) d.RemoveAny();
                d.set.ShrinkTo(16);
                shrunk = d.set.Resizing();
            }
            resizedDuringWalk |= d.set.Resizing();
            ASSERT_LT(slices, 1000000);
        }
        g_handed = nullptr;
        EXPECT_FALSE(d.set.Walking());
        EXPECT_TRUE(resizedDuringWalk || (c.insertsPerSlice == 0 && !c.shrinkMidWalk)) << "seed " << seed;
        if (c.shrinkMidWalk) {
            EXPECT_TRUE(shrunk) << "seed " << seed;
        }
        for (ZZObjectBase* key : atBegin) {
            if (d.model.count(key)) {
                ASSERT_TRUE(handed.count(key)) << "member missed by the walk, seed " << seed;
            }
        }
        d.ExpectSameAsModel();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GCRememberedSetWalkTest,
    ::testing::Values(WalkCase{"Unchanged", 5000, 64, 0, 0, false, false},
                      WalkCase{"RemovalsShiftEntriesBack", 5000, 16, 0, 20, false, false},
                      WalkCase{"InsertionsDisplaceEntries", 3000, 16, 20, 0, false, false},
                      WalkCase{"GrowthStartsMidWalk", 9000, 32, 40, 5, false, false},
                      WalkCase{"WalkStartsMidResize", 9000, 8, 10, 10, true, false},
                      WalkCase{"ShrinkMidWalk", 20000, 256, 2, 2, false, true}),
    [](const ::testing::TestParamInfo<WalkCase>& info) { return info.param.name; });
