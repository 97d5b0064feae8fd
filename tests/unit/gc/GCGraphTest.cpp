// Graphs of structs, arrays and weak references: a collection frees exactly
// the part nothing reaches, with the sweep on the main thread or handing its
// dead objects to the collector thread.
#include <string>

#include "Files/Code/RValueArray.h"
#include "Files/Instance/GCArrayThing.h"
#include "Files/Code/SharedString.h"
#include "GCTestSupport.h"

namespace {
std::string Name(int i) { return "m" + std::to_string(i); }
}  // namespace

// Rings in which each struct is referred to by another, or by itself, so being referred to is not
// enough to survive: only a path from the root is.
TEST_P(GCModeTest, CyclesAreFreedOnlyWhenUnreachable) {
    struct Shape {
        const char* name;
        int length;  // structs in the ring; 1 is a self-cycle
    };
    for (const Shape& shape : {Shape{"self", 1}, Shape{"pair", 2}, Shape{"ring", 300}}) {
        SCOPED_TRACE(shape.name);
        std::vector<ZZObjectBase*> ring;
        for (int i = 0; i < shape.length; ++i) ring.push_back(NewStruct());
        // The modulo closes the ring: with 300 structs, number 299 links to (299 + 1) % 300 = 0,
        // and with one struct, 0 links to itself.
        for (int i = 0; i < shape.length; ++i) Link(ring[i], "next", ring[(i + 1) % shape.length]);
        ZZObjectBase* holder = NewStruct();
        // The holder enters the ring halfway, at 150 of 300, so marking must follow the links
        // round past the end to reach the first struct.
        Link(holder, "ring", ring[shape.length / 2]);
        Root(holder);
        CWeakRef* first = Watch(ring[0]);
        CWeakRef* last = Watch(ring.back());
        // Counted after the observers are made, so they are part of the figure and the later
        // difference is the ring alone.
        const int32_t live = GC_LiveObjectCount();

        CollectFully(0);
        EXPECT_EQ(GC_LiveObjectCount(), live);
        EXPECT_TRUE(Alive(first));

        Unlink(holder, "ring");
        CollectFully(0);
        EXPECT_FALSE(Alive(first));
        EXPECT_FALSE(Alive(last));
        EXPECT_EQ(GC_LiveObjectCount(), live - shape.length);
        UnrootAll();
        CollectFully(0);
    }
}

TEST_P(GCModeTest, ObjectsReachableOnlyThroughArraysSurvive) {
    ZZObjectBase* holder = NewStruct();
    Root(holder);
    ZZObjectBase* direct = NewStruct();
    ZZObjectBase* nested = NewStruct();
    ZZObjectBase* dropped = NewStruct();
    CWeakRef* directSeen = Watch(direct);
    CWeakRef* nestedSeen = Watch(nested);
    CWeakRef* droppedSeen = Watch(dropped);

    RValue inner;
    NewArrayOf(&inner, {nested});
    RValue outer;
    NewArrayOf(&outer, {direct});
    {
        // The outer array is not linked to anything yet, so its holder object is rooted for the
        // duration of the write.
        GCTempRoot root(outer.arr->thing);
        Array_WriteSlot(&outer, &inner, nullptr, 1);
    }
    // Gives up only the local reference; the slot written above keeps the inner array alive.
    RValue_Free(&inner);
    LinkArray(holder, "items", &outer);
    RValue spare;
    NewArrayOf(&spare, {dropped});
    // Control case: this array is never linked, so its struct has to die in the very collection
    // the other two survive.
    RValue_Free(&spare);

    CollectFully(0);
    EXPECT_TRUE(Alive(directSeen));
    EXPECT_TRUE(Alive(nestedSeen));
    EXPECT_FALSE(Alive(droppedSeen));

    // Holder, two array holders, two structs and three observers.
    EXPECT_EQ(GC_LiveObjectCount(), m_baseline + 5 + 3 * WEAKREF_OBJECTS);
    Unlink(holder, "items");
    CollectFully(0);
    EXPECT_FALSE(Alive(directSeen));
    EXPECT_FALSE(Alive(nestedSeen));
    // Four objects went with the one link: two array holders and two structs. The holder and the
    // observers remain.
    EXPECT_EQ(GC_LiveObjectCount(), m_baseline + 1 + 3 * WEAKREF_OBJECTS);
}

TEST_P(GCModeTest, StringsSharedWithDeadObjectsStayValid) {
    ZZObjectBase* keeper = NewStruct();
    Root(keeper);
    keeper->AddString("text", "shared between a live and a dead struct");
    RValue* kept = keeper->FindMember("text");
    ASSERT_NE(kept, nullptr);
    const int32_t countBefore = SharedString_RefCount(kept->str);

    ZZObjectBase* dead = NewStruct();
    dead->AddValue("text", kept);
    RValue array;
    NewArrayOf(&array, {});
    {
        GCTempRoot root(array.arr->thing);
        Array_WriteSlot(&array, kept, nullptr, 0);
    }
    LinkArray(dead, "list", &array);
    // One extra reference comes from the dead struct's member, the other from the slot of its
    // array. Both must be given back exactly once, or the count after the collection differs from
    // countBefore.
    EXPECT_EQ(SharedString_RefCount(kept->str), countBefore + 2);

    CollectFully(0);
    EXPECT_EQ(SharedString_RefCount(kept->str), countBefore);
    EXPECT_STREQ(SharedString_Text(kept->str), "shared between a live and a dead struct");
}

TEST_P(GCModeTest, WeakReferenceReadsItsTargetUntilCollected) {
    ZZObjectBase* holder = NewStruct();
    Root(holder);
    ZZObjectBase* target = NewStruct();
    Link(holder, "target", target);
    CWeakRef* weak = CWeakRef_Create(target);
    // The weak reference is itself a collected object, so it is linked to the holder; otherwise it
    // would be freed along with its target.
    Link(holder, "weak", weak);

    RValue read;
    RValue_InitUndefined(&read);
    RValue_ReadOrGetProperty(&read, weak->FindMember("ref"), nullptr, NO_INDEX);
    ASSERT_EQ(RValue_Kind(&read), KIND_OBJECT);
    EXPECT_EQ(read.obj, target);

    CollectFully(0);
    EXPECT_EQ(weak->target, target);
    Unlink(holder, "target");
    // The local read still names the target here, but a C++ local is no root and does not delay
    // the collection.
    CollectFully(0);
    EXPECT_EQ(weak->target, nullptr);
    RValue_ReadOrGetProperty(&read, weak->FindMember("ref"), nullptr, NO_INDEX);
    EXPECT_EQ(RValue_Kind(&read), KIND_UNDEFINED);
}

// The weak link must not keep a alive, yet the weak reference, owned by b, must die with the pair.
TEST_P(GCModeTest, StructCycleThroughAWeakReferenceIsFreedWhole) {
    ZZObjectBase* holder = NewStruct();
    Root(holder);
    ZZObjectBase* a = NewStruct();
    ZZObjectBase* b = NewStruct();
    Link(a, "b", b);
    CWeakRef* weak = CWeakRef_Create(a);
    Link(b, "back", weak);  // a -> b -> weak ~> a
    CWeakRef* seenA = Watch(a);
    CWeakRef* seenWeak = Watch(weak);
    Link(holder, "a", a);

    CollectFully(0);
    EXPECT_TRUE(Alive(seenA));
    EXPECT_EQ(weak->target, a);

    Unlink(holder, "a");
    CollectFully(0);
    EXPECT_FALSE(Alive(seenA));
    EXPECT_FALSE(Alive(seenWeak));
    EXPECT_EQ(GC_LiveObjectCount(), m_baseline + 1 + 2 * WEAKREF_OBJECTS);  // holder and the two observers
}

TEST_P(GCModeTest, ExactlyTheUnreachableHalfOfAWideGraphIsFreed) {
    ZZObjectBase* holder = NewStruct();
    Root(holder);
    constexpr int count = 2000;
    std::vector<ZZObjectBase*> children;
    for (int i = 0; i < count; ++i) {
        ZZObjectBase* child = NewStruct();
        child->AddString("label", "child");
        // The link to itself means that an unlinked child is still referred to, so only
        // reachability can tell the two halves apart.
        Link(child, "self", child);
        Link(holder, Name(i).c_str(), child);
        children.push_back(child);
    }
    std::vector<CWeakRef*> seen;
    for (ZZObjectBase* child : children) seen.push_back(Watch(child));
    const int32_t live = GC_LiveObjectCount();
    // Even numbers lose their link, 1000 of 2000, leaving dead and live children interleaved.
    for (int i = 0; i < count; i += 2) Unlink(holder, Name(i).c_str());

    CollectFully(0);
    EXPECT_EQ(GC_LiveObjectCount(), live - count / 2);
    for (int i = 0; i < count; ++i) EXPECT_EQ(Alive(seen[i]), i % 2 == 1) << i;
    // Only odd children are dereferenced, as the even ones are freed; their fate is read through
    // the observers instead.
    for (int i = 1; i < count; i += 2) EXPECT_STREQ(SharedString_Text(children[i]->FindMember("label")->str), "child");
}

// Runs each GCModeTest case twice; the parameter picks who frees the dead objects, and the lambda
// turns it into a readable suffix of the test name.
INSTANTIATE_TEST_SUITE_P(Sweep, GCModeTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("CollectorThread") : std::string("MainThread");
                         });
