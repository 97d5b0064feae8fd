// The locals objects a code unit keeps for its next activations hold on to
// their collector slots while no script object refers to them: every kind
// of collection must leave them alive, in their slots, and must not find
// through them what the last activation's locals held.
#include "GCTestSupport.h"

#include <cstdint>

#include "Files/Code/Code_Unit.h"
#include "Files/Code/VM.h"

namespace {

using Collect = void (*)();

TEST_F(GCTest, SpareLocalsObjectsLiveThroughCollectionsAndHoldNothing) {
    const struct {
        const char* what;
        Collect collect;
    } collections[] = {{"young generation", [] { CollectFully(0); }},
                       {"every generation", [] { CollectFully(4); }},
                       {"budgeted steps", [] { StepUntilCollected(); }}};
    constexpr int kSpares = 3;
    {
        CCode code(-1, 0);
        code.locals = 2;
        ZZObjectBase* objects[kSpares];
        uint64_t serials[kSpares];
        CWeakRef* held[kSpares];
        for (int i = 0; i < kSpares; ++i) objects[i] = Locals_Take(&code, &serials[i]);
        for (int i = 0; i < kSpares; ++i) {
            // What the activation kept in a local dies with the activation.
            ZZObjectBase* value = NewStruct();
            Link(objects[i], "kept", value);
            held[i] = Watch(value);
            Locals_GiveBack(&code, objects[i], serials[i]);
        }
        for (const auto& collection : collections) {
            SCOPED_TRACE(collection.what);
            collection.collect();
            // Spares come back last given first, with the serials they went with.
            ZZObjectBase* taken[kSpares];
            uint64_t takenSerials[kSpares];
            for (int i = kSpares - 1; i >= 0; --i) {
                taken[i] = Locals_Take(&code, &takenSerials[i]);
                EXPECT_EQ(taken[i], objects[i]);
                EXPECT_EQ(takenSerials[i], serials[i]);
                ASSERT_GE(taken[i]->gcSlot, 0);
                EXPECT_EQ(GC_ObjectAt(taken[i]->gcSlot), taken[i]);
                EXPECT_FALSE(Alive(held[i]));
            }
            for (int i = 0; i < kSpares; ++i) Locals_GiveBack(&code, taken[i], takenSerials[i]);
        }
        for (CWeakRef* observer : held) Unroot(observer);
    }
    // The code unit gone, its spares' slots are free again (the fixture
    // checks that nothing outlived the test).
}

} // namespace
