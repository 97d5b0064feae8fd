// The locals object a code unit shares between its activations holds on to
// its collector slot while no script object refers to it: every kind of
// collection must leave it alive, in its slot, with what the running
// activations hold (the innermost's in the cells, the outer ones' kept
// aside during a recursion), and must not find through it what ended
// activations held.
#include "GCTestSupport.h"

#include <cstdint>

#include "Files/Code/Code_LocalsHome.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Code/VM.h"

namespace {

using Collect = void (*)();

// The struct the member `name` of `object` holds, or null.
ZZObjectBase* Held(ZZObjectBase* object, const char* name) {
    RValue* cell = object->FindMember(name);
    return cell != nullptr && RValue_IsObject(cell) ? cell->obj : nullptr;
}

TEST_F(GCTest, SharedLocalsObjectKeepsWhatRunningActivationsHold) {
    const struct {
        const char* what;
        Collect collect;
    } collections[] = {{"young generation", [] { CollectFully(0); }},
                       {"every generation", [] { CollectFully(4); }},
                       {"budgeted steps", [] { StepUntilCollected(); }}};
    constexpr int kDepth = 3;
    {
        CCode code(-1, 0);
        code.locals = 2;
        for (const auto& collection : collections) {
            SCOPED_TRACE(collection.what);
            // A recursion three deep, each activation keeping a struct of
            // its own in the same local.
            ZZObjectBase* objects[kDepth];
            uint64_t serials[kDepth];
            ZZObjectBase* kept[kDepth];
            CWeakRef* held[kDepth];
            for (int i = 0; i < kDepth; ++i) {
                objects[i] = Locals_Take(&code, &serials[i]);
                ASSERT_NE(objects[i], nullptr);
                EXPECT_EQ(Held(objects[i], "kept"), nullptr);
                kept[i] = NewStruct();
                Link(objects[i], "kept", kept[i]);
                held[i] = Watch(kept[i]);
            }
            collection.collect();
            for (int i = kDepth - 1; i >= 0; --i) {
                // One object and serial for all, its slot kept; each return
                // finds the outer activation's struct alive in the local.
                EXPECT_EQ(objects[i], objects[0]);
                EXPECT_EQ(serials[i], serials[0]);
                ASSERT_GE(objects[i]->gcSlot, 0);
                EXPECT_EQ(GC_ObjectAt(objects[i]->gcSlot), objects[i]);
                EXPECT_TRUE(Alive(held[i]));
                EXPECT_EQ(Held(objects[i], "kept"), kept[i]);
                Locals_GiveBack(&code, objects[i]);
                collection.collect();
            }
            // What the activations kept died with them (a full collection:
            // budgeted steps may have moved them to an older generation).
            CollectFully(4);
            for (int i = 0; i < kDepth; ++i) EXPECT_FALSE(Alive(held[i]));
            uint64_t serial = 0;
            ZZObjectBase* again = Locals_Take(&code, &serial);
            EXPECT_EQ(again, objects[0]);
            EXPECT_EQ(serial, serials[0]);
            EXPECT_EQ(Held(again, "kept"), nullptr);
            Locals_GiveBack(&code, again);
            for (CWeakRef* observer : held) Unroot(observer);
        }
    }
    // The code unit gone, its object's slot is free again (the fixture
    // checks that nothing outlived the test).
}

} // namespace
