// The sweep frees most dead objects without reading them, going by what the
// object table records beside each slot: an object's generation (as it is
// promoted and moved), whether it is remembered, and whether freeing it must
// let go of others. Each case leaves exactly the objects it should.
#include <string>

#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/GCRememberedSet.h"
#include "Files/Code/RValueArray.h"
#include "GCTestSupport.h"

class GCSweepUnreadTest : public GCModeTest {};

// A promoted object is out of reach of a young collection even when nothing
// refers to it any more, and is freed by a collection of its generation,
// wherever the compaction that promoted it moved it.
TEST_P(GCSweepUnreadTest, PromotedObjectIsLeftByYoungCollectionsAndFreedByItsOwn) {
    for (int i = 0; i < 100; ++i) NewStruct();  // dead ones below it: it moves down
    ZZObjectBase* holder = NewStruct();
    Root(holder);
    ZZObjectBase* promoted = NewStruct();
    Link(holder, "kept", promoted);
    const int32_t slotBefore = promoted->gcSlot;
    CollectFully(2);
    ASSERT_EQ(promoted->generation, 1) << "a collection of generation 2 promotes generation 0";
    ASSERT_LT(promoted->gcSlot, slotBefore);
    ASSERT_EQ(GC_ObjectAt(promoted->gcSlot), promoted);

    // A collection of generation 1 gives each generation the slots of what it kept.
    CollectFully(1);
    Unlink(holder, "kept");
    CollectFully(0);
    EXPECT_EQ(GC_LiveObjectCount(), m_baseline + 2) << "generation 1 is not collected by a young collection";
    CollectFully(1);
    EXPECT_EQ(GC_LiveObjectCount(), m_baseline + 1);
}

// A remembered object that dies in a collection of an older generation
// leaves the remembered sets: one left there would be walked by the next
// young collection after its memory was reused.
TEST_P(GCSweepUnreadTest, RememberedObjectThatDiesLeavesTheRememberedSets) {
    ZZObjectBase* holder = NewStruct();
    Root(holder);
    ZZObjectBase* old = NewStruct();
    Link(holder, "old", old);
    CollectFully(2);
    ASSERT_EQ(old->generation, 1);
    ZZObjectBase* young = NewStruct();
    Link(old, "young", young);
    ASSERT_TRUE(GC_Generation(0)->remembered->Contains(young));
    CollectFully(0);
    EXPECT_EQ(GC_LiveObjectCount(), m_baseline + 3) << "a remembered object lives through young collections";

    Unlink(holder, "old");
    CollectFully(1);
    EXPECT_FALSE(GC_Generation(0)->remembered->Contains(young));
    EXPECT_EQ(GC_LiveObjectCount(), m_baseline + 1);
    CollectFully(0);
    EXPECT_EQ(GC_LiveObjectCount(), m_baseline + 1);
}

// Weak references to a struct or an array that dies are cleared, whether
// they live on or die with it (a target holds its weak references, so they
// never die before it).
TEST_P(GCSweepUnreadTest, WeakReferencesToDeadObjectsAreCleared) {
    for (bool referencesDieToo : {false, true}) {
        SCOPED_TRACE(referencesDieToo);
        ZZObjectBase* holder = NewStruct();
        Root(holder);
        ZZObjectBase* target = NewStruct();
        RValue array;
        NewArrayOf(&array, {});
        ZZObjectBase* arrayHolder = reinterpret_cast<ZZObjectBase*>(array.arr->thing);
        LinkArray(holder, "array", &array);
        Link(holder, "target", target);
        CWeakRef* toStruct = CWeakRef_Create(target);
        CWeakRef* toArray = CWeakRef_Create(arrayHolder);
        Link(holder, "toStruct", toStruct);
        Link(holder, "toArray", toArray);
        ASSERT_EQ(target->weakRefCount, 1u);
        ASSERT_EQ(arrayHolder->weakRefCount, 1u);
        const int32_t live = GC_LiveObjectCount();

        Unlink(holder, "target");
        Unlink(holder, "array");
        if (referencesDieToo) {
            Unlink(holder, "toStruct");
            Unlink(holder, "toArray");
        }
        CollectFully(0);
        if (referencesDieToo) {
            EXPECT_EQ(GC_LiveObjectCount(), live - 2 - 2 * WEAKREF_OBJECTS);
        } else {
            EXPECT_EQ(toStruct->target, nullptr);
            EXPECT_EQ(toArray->target, nullptr);
            EXPECT_EQ(GC_LiveObjectCount(), live - 2);
        }
        UnrootAll();
        CollectFully(4);
        EXPECT_EQ(GC_LiveObjectCount(), m_baseline);
    }
}

INSTANTIATE_TEST_SUITE_P(Sweep, GCSweepUnreadTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("CollectorThread") : std::string("MainThread");
                         });
