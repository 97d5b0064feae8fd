// The sweep frees a group of slots at once when every one of them holds a
// dead object it need not read (under churn, nearly every group). A group
// with one object that must be handled apart is swept slot by slot instead,
// wherever that object sits in it: a survivor lives on, a dead object with a
// weak reference is freed with the reference cleared, and a slot freed
// before the collection is not freed again. Each case must leave exactly the
// objects the game still holds, whether the collection runs in one step or
// in budgeted steps that stop between groups.
#include <algorithm>
#include <string>
#include <vector>

#include "Files/Code/GCInternal.h"
#include "GCTestSupport.h"

namespace {
constexpr int32_t GROUP = 32;

// What the sweep must do with one slot, as GCSide_ReadOnSweep and the
// generation say.
bool NotFreedUnread(uint8_t side, int32_t index) {
    return GCSide_ReadOnSweep(side) || (side & GC_SIDE_GENERATION) > index;
}
}  // namespace

// The test of eight side bytes at once says of each byte what the test of
// one says, whatever its neighbours hold.
TEST(GCSweepGroupSides, EightAtOnceAgreeWithOneAtATime) {
    for (int32_t index = 0; index < GC_GENERATION_COUNT; ++index) {
        for (const uint8_t neighbour : {uint8_t(0x00), uint8_t(0x70), uint8_t(0xFF)}) {
            for (int value = 0; value < 256; ++value) {
                for (int position = 0; position < 8; ++position) {
                    uint64_t word = 0;
                    bool expected = false;
                    for (int b = 0; b < 8; ++b) {
                        const uint8_t side = b == position ? uint8_t(value) : neighbour;
                        word |= uint64_t(side) << (8 * b);
                        expected |= NotFreedUnread(side, index);
                    }
                    ASSERT_EQ(GCSide_NotFreedUnread8(word, index) != 0, expected)
                        << "index " << index << " side " << value << " at " << position << " beside "
                        << int(neighbour);
                }
            }
        }
    }
}

class GCSweepGroupTest : public GCModeTest {
protected:
    // Structs in slot order that fill at least `groups` whole groups; the
    // first slot of the first whole group is `m_first`.
    bool MakeGroups(int groups) {
        std::vector<ZZObjectBase*> made;
        for (int i = 0; i < (groups + 2) * GROUP; ++i) made.push_back(NewStruct());
        std::sort(made.begin(), made.end(), [](auto* a, auto* b) { return a->gcSlot < b->gcSlot; });
        const int32_t first = (made.front()->gcSlot + GROUP - 1) & ~(GROUP - 1);
        const auto at = std::find_if(made.begin(), made.end(), [first](auto* o) { return o->gcSlot == first; });
        if (at == made.end() || made.end() - at < groups * GROUP) return false;
        m_group.assign(at, at + groups * GROUP);
        m_first = first;
        for (int32_t i = 0; i < groups * GROUP; ++i)
            if (m_group[i]->gcSlot != first + i) return false;
        return true;
    }

    std::vector<ZZObjectBase*> m_group;  // one struct per slot of the groups, in slot order
    int32_t m_first = 0;
};

TEST_P(GCSweepGroupTest, AnObjectHandledApartInAGroupOfDeadOnesIsHandledAsAlone) {
    enum class Apart { Survivor, WeakReferenced, FreedBefore };
    struct Case {
        const char* what;
        Apart apart;
        bool stepped;  // budgeted steps doing their least work, else one unbudgeted collection
    };
    const Case cases[] = {
        {"a survivor", Apart::Survivor, false},
        {"a dead object with a weak reference", Apart::WeakReferenced, false},
        {"a slot freed before the collection", Apart::FreedBefore, false},
        {"a survivor, stepped", Apart::Survivor, true},
        {"a dead object with a weak reference, stepped", Apart::WeakReferenced, true},
        {"a slot freed before the collection, stepped", Apart::FreedBefore, true},
    };
    constexpr int GROUPS = 6;
    for (const Case& c : cases) {
        for (const int32_t position : {0, 13, GROUP - 1}) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(position));
            CollectFully(0);
            ASSERT_TRUE(MakeGroups(GROUPS)) << "the structs did not take whole groups of slots one after another";
            // The object apart sits in the third group; the groups around it
            // hold only dead structs.
            ZZObjectBase* apart = m_group[2 * GROUP + position];
            const int32_t slot = apart->gcSlot;
            CWeakRef* seen = nullptr;
            int32_t kept = 0;
            switch (c.apart) {
            case Apart::Survivor:
                Root(apart);
                kept = 1;
                break;
            case Apart::WeakReferenced:
                seen = Watch(apart);
                kept = WEAKREF_OBJECTS;
                break;
            case Apart::FreedBefore:
                ZZObjectBase::Release(apart);
                ASSERT_EQ(GC_ObjectAt(slot), nullptr);
                break;
            }
            if (c.stepped) {
                StepSlowly();
                ASSERT_GT(StepUntilCollected(), 0);
                GCThread_WaitAndFlush();
            } else {
                CollectFully(0);
            }
            EXPECT_EQ(GC_LiveObjectCount(), m_baseline + kept);
            for (int32_t i = 0; i < GROUPS * GROUP; ++i) {
                const int32_t s = m_first + i;
                const ZZObjectBase* expected = s == slot && c.apart == Apart::Survivor ? apart : nullptr;
                EXPECT_EQ(GC_ObjectAt(s), expected) << "slot " << s;
            }
            if (seen) {
                EXPECT_FALSE(Alive(seen));
            }
            UnrootAll();
            GC_SetTargetFrameTime(100);
            g_GC.ceilingAfter = GCState{}.ceilingAfter;
            CollectFully(0);
            EXPECT_EQ(GC_LiveObjectCount(), m_baseline);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sweep, GCSweepGroupTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("CollectorThread") : std::string("MainThread");
                         });
