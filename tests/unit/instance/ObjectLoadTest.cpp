// Objects read from the OBJT chunk: parents and inherited handlers,
// collision handlers spread over the children of their targets, holes and
// the internal object, the per-event object lists, and damaged records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Object/EventType.h"
#include "Files/Object/Object_Class.h"
#include "InstanceTestEnv.h"
#include "Platform/MemoryManager.h"

namespace {

// Builds small games from text, loads them and checks the object map, the handlers each object
// ends up with and the per-event lists. Load fills the map and resolves parents and collision
// targets; ObjectLists_Build then fills the global EventObjectLists, so a test calls it before
// reading a list. Objects are named in the source and looked up by index.
class ObjectLoad : public InstanceTest {
protected:
    // The object that defined the handler `object` has for (type, subtype),
    // by name; "" when it has none.
    std::string Owner(const char* object, int32_t type, int32_t subtype) {
        CObject* o = ObjectMap_Find(ObjectIndex(object));
        EXPECT_NE(o, nullptr) << object;
        // The expectation above records a failure but does not stop the function, so the pointer
        // still has to be tested before use.
        CEvent* event = o != nullptr ? o->FindEvent(type, subtype) : nullptr;
        return event != nullptr ? Object_GetName(event->owner) : "";
    }
    // Copies the list out of the global table so it can be compared as a whole, order included.
    // Type and subtype are used as indices unchecked, so they must lie inside the table.
    std::vector<int32_t> Listed(int32_t type, int32_t subtype) {
        const EventObjectList& list = EventObjectLists[type][subtype];
        return std::vector<int32_t>(list.objects, list.objects + list.count);
    }
};

// An empty handler of the given event.
std::string Handler(const char* object, const char* event) {
    // The body pushes 0 and drops it again, so the handler has code but no effect. Having code
    // matters, because a step handler without it is not listed.
    return std::string("[event ") + object + " " + event + "]\n    push.i 0\n    popz.i\n";
}

TEST_F(ObjectLoad, NearestDefinitionWinsAlongTheParentChain) {
    // The chain runs from base through middle and leaf to far_leaf. The last three objects name
    // parents that do not exist, above and below the valid range, and must load as objects without
    // a parent.
    std::string source = R"(
[object base]
[object middle]
parent = base
[object leaf]
parent = middle
[object far_leaf]
parent = leaf
[object big_parent]
parent = 100000
[object negative_parent]
parent = -100
[object missing_parent]
parent = 40
)";
    // Alarm 1 is defined at both base and leaf, so the answer depends on where the search starts:
    // middle gets base's handler, while far_leaf gets the nearer one from leaf.
    source += Handler("base", "step") + Handler("base", "create") + Handler("middle", "step") +
              Handler("base", "alarm 1") + Handler("leaf", "alarm 1") + Handler("big_parent", "destroy");
    ASSERT_TRUE(Load(source)) << output;
    struct Row {
        const char* object;
        int32_t type, subtype;
        const char* owner;
    };
    const Row rows[] = {
        {"base", EVENT_STEP, 0, "base"},
        {"middle", EVENT_STEP, 0, "middle"},
        {"leaf", EVENT_STEP, 0, "middle"},  // the child's, not the grandparent's
        {"far_leaf", EVENT_STEP, 0, "middle"},
        {"far_leaf", EVENT_CREATE, 0, "base"},
        {"far_leaf", EVENT_ALARM, 1, "leaf"},
        {"middle", EVENT_ALARM, 1, "base"},
        {"big_parent", EVENT_STEP, 0, ""},  // 100000 names no parent
        {"big_parent", EVENT_DESTROY, 0, "big_parent"},
        {"negative_parent", EVENT_CREATE, 0, ""},
        {"missing_parent", EVENT_CREATE, 0, ""},
        {"base", EVENT_STEP, 1, ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Owner(row.object, row.type, row.subtype), row.owner)
            << row.object << " (" << row.type << ", " << row.subtype << ")";
    CObject* leaf = ObjectMap_Find(ObjectIndex("leaf"));
    EXPECT_TRUE(leaf->IsDescendantOf(ObjectIndex("base")));
    EXPECT_FALSE(leaf->IsDescendantOf(ObjectIndex("leaf"))) << "not its own descendant";
    EXPECT_FALSE(ObjectMap_Find(ObjectIndex("base"))->IsDescendantOf(ObjectIndex("leaf")));
    // FindEvent does find a step handler for leaf, the one from middle; FindOwnEvent must leave
    // inherited ones out.
    EXPECT_EQ(leaf->FindOwnEvent(EVENT_STEP, 0), nullptr) << "inherited, not its own";
    EXPECT_EQ(ObjectMap_Find(ObjectIndex("big_parent"))->m_pParent, nullptr);
}

// The handlers of subtype 0 (create, destroy, clean-up, the normal step...)
// are asked for once per instance; an answer kept from an earlier question
// must follow the map when handlers are added to it or it is emptied.
TEST_F(ObjectLoad, FirstSubtypeHandlersFollowTheMapAfterTheyWereAskedFor) {
    ASSERT_TRUE(Load("[object plain]\n[object full]\n" + Handler("full", "create") + Handler("full", "destroy") +
                     Handler("full", "cleanup") + Handler("full", "precreate") + Handler("full", "step")))
        << output;
    CObject* plain = ObjectMap_Find(ObjectIndex("plain"));
    CObject* full = ObjectMap_Find(ObjectIndex("full"));
    const int32_t types[] = {EVENT_PRECREATE, EVENT_CREATE, EVENT_DESTROY, EVENT_CLEANUP, EVENT_STEP};
    for (int32_t type : types) {
        // Asking while the handler is missing matters here: a remembered "none" must not hide the
        // handler inserted into the map later.
        EXPECT_EQ(plain->FindEvent(type, 0), nullptr) << type;
        ASSERT_NE(full->FindEvent(type, 0), nullptr) << type;
        EXPECT_EQ(full->FindEvent(type, 0)->owner, ObjectIndex("full")) << type;
    }
    for (int32_t type : types) {
        CEvent* added = full->FindEvent(type, 0);
        // The event of full is entered in plain's map as it is, so the check can compare pointers
        // and does not need a second event.
        plain->m_Events.Insert(Event_Key(type, 0), added);
        EXPECT_EQ(plain->FindEvent(type, 0), added) << "added after the first question: " << type;
    }
    EXPECT_EQ(plain->FindEvent(EVENT_STEP, 1), nullptr) << "another subtype";
    // The type count is the first value past the valid types and -1 the last one before them. Both
    // must answer null instead of being used as an index.
    EXPECT_EQ(plain->FindEvent(EVENT_TYPE_COUNT, 0), nullptr) << "a type past the last";
    EXPECT_EQ(plain->FindEvent(-1, 0), nullptr) << "a negative type";
    // A pointer remembered from the loop above would still be returned after the map is emptied,
    // so each type is asked for once more.
    plain->Clear();
    for (int32_t type : types) EXPECT_EQ(plain->FindEvent(type, 0), nullptr) << "emptied: " << type;
}

TEST_F(ObjectLoad, CollisionHandlersSpreadOverTheTargetsChildren) {
    std::string source = R"(
[object target]
[object target_child]
parent = target
[object target_grandchild]
parent = target_child
[object hits_target]
[object hits_both]
[object inherits_hits]
parent = hits_target
)";
    source += Handler("hits_target", "collision target") + Handler("hits_both", "collision target") +
              Handler("hits_both", "collision target_child");
    ASSERT_TRUE(Load(source)) << output;
    auto handler = [](const char* object, const char* other) {
        return ObjectMap_Find(ObjectIndex(object))->FindEvent(EVENT_COLLISION, ObjectIndex(other));
    };
    // The comparisons below are by pointer: the children of the target must lead to this same
    // event, not to one that merely looks like it.
    CEvent* general = handler("hits_target", "target");
    ASSERT_NE(general, nullptr);
    EXPECT_EQ(handler("hits_target", "target_child"), general);
    EXPECT_EQ(handler("hits_target", "target_grandchild"), general);
    EXPECT_EQ(handler("inherits_hits", "target_grandchild"), general) << "from the parent's completed map";
    // Two handlers of hits_both could apply to target_grandchild. Going up from it, target_child
    // comes before target, so the more specific handler is chosen whatever the order of
    // definition.
    CEvent* specific = handler("hits_both", "target_child");
    ASSERT_NE(specific, nullptr);
    EXPECT_NE(specific, handler("hits_both", "target"));
    EXPECT_EQ(handler("hits_both", "target_grandchild"), specific) << "the nearest named target wins below it";
    // A handler belongs to the side that defines it; being a target gives an object no handler of
    // its own.
    EXPECT_EQ(handler("target", "hits_target"), nullptr);

    ObjectLists_Build();
    // The flag goes to both sides of a collision. The three targets have no handler themselves,
    // yet they must be marked because others collide with them.
    for (const char* name : {"target", "target_child", "target_grandchild", "hits_target", "hits_both", "inherits_hits"})
        EXPECT_TRUE(ObjectMap_Find(ObjectIndex(name))->m_Flags & OBJFLAG_COLLISION) << name;
    EXPECT_EQ(EventObjectLists[EVENT_COLLISION][0].count, 0) << "collisions get no lists";
}

TEST_F(ObjectLoad, HolesTheInternalObjectAndNames) {
    // The explicit indices 0 and 2 leave 1 as a hole, and the internal object takes the index
    // after the last one, 3.
    ASSERT_TRUE(Load(R"(
[object first]
index = 0
sprite = 0x80000005
[object third]
index = 2
)")) << output;
    EXPECT_EQ(Object_Count(), 4) << "two objects, a hole and the internal object";
    EXPECT_FALSE(Object_Exists(1));
    EXPECT_STREQ(Object_GetName(1), "<undefined>");
    EXPECT_EQ(Object_InternalIndex(), 3);
    EXPECT_STREQ(Object_GetName(3), "__ZZInternalObject__3");
    EXPECT_EQ(Object_FindByName("__ZZInternalObject__3"), 3);
    EXPECT_EQ(Object_FindByName("third"), 2);
    // The search compares whole names, so a mere prefix finds nothing and gives -1.
    EXPECT_EQ(Object_FindByName("thir"), -1);
    int32_t* indices = nullptr;
    int32_t count = Object_ListIndices(&indices);
    // The listing skips the hole at 1 and also the internal object at 3, although Object_Count
    // includes both.
    EXPECT_EQ(std::vector<int32_t>(indices, indices + count), (std::vector<int32_t>{0, 2}));
    // The caller has to release the array, and through MemoryManager. The line above has already
    // copied what it needs from it.
    MemoryManager::Free(indices);
    // The source gives 0x80000005; with the top bit cleared, 5 remains as the sprite index.
    EXPECT_EQ(ObjectMap_Find(0)->m_SpriteIndex, 5) << "the top bit is a marker";
    EXPECT_EQ(ObjectMap_Find(2)->m_SpriteIndex, -1);
    CObject* plain = ObjectMap_Find(2);
    EXPECT_EQ(plain->m_Flags, OBJFLAG_VISIBLE | OBJFLAG_IN_TREES | OBJFLAG_SPREAD_DONE);
    EXPECT_EQ(plain->m_MaskIndex, -1);
    EXPECT_EQ(plain->m_ParentIndex, -1);
}

TEST_F(ObjectLoad, EventListsHoldTheObjectsThatHandleAnEvent) {
    // The order of the sections fixes the indices used below: quiet is 0, busy 1 and child 2.
    // Child defines no handlers, so where 2 is listed it comes from inheritance.
    std::string source = "[object quiet]\n[object busy]\n[object child]\nparent = busy\n";
    source += Handler("busy", "step") + Handler("busy", "other user3") + Handler("busy", "keypress 200") +
              "[event busy alarm 3 code = none]\n[event quiet step code = none]\n" + Handler("quiet", "step end");
    ASSERT_TRUE(Load(source)) << output;
    ObjectLists_Build();
    EXPECT_EQ(Listed(EVENT_STEP, 0), (std::vector<int32_t>{1, 2})) << "a step handler without code lists nothing";
    EXPECT_EQ(Listed(EVENT_STEP, 2), (std::vector<int32_t>{0}));
    EXPECT_EQ(Listed(EVENT_ALARM, 3), (std::vector<int32_t>{1, 2})) << "alarms are listed without code";
    // User events start at subtype 10 of the "other" type, so user3 is 10 + 3 = 13.
    EXPECT_EQ(Listed(EVENT_OTHER, 13), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(Listed(EVENT_KEYPRESS, 200), (std::vector<int32_t>{1, 2})) << "keys above 128 reach their handlers";
    EXPECT_EQ(Listed(EVENT_CREATE, 0), (std::vector<int32_t>{}));
}

// Records that do not make sense load as far as the format allows or fail
// the load with a message; nothing crashes or loops.
TEST_F(ObjectLoad, DamagedRecords) {
    struct Row {
        const char* what;
        std::string source;
        bool loads;
        const char* message;
    };
    // In the first row c is not part of the cycle, but its parent chain leads into it, so a walk
    // that only watches for its own start would not end. An empty message is found in any output,
    // so for rows that load only the result counts.
    const Row rows[] = {
        {"a parent cycle", "[object a]\nparent = b\n[object b]\nparent = a\n[object c]\nparent = a\n", false,
         "is its own ancestor"},
        {"its own parent", "[object a]\nparent = a\n", false, "is its own ancestor"},
        {"a parent index beyond the objects", "[object a]\nparent = 7\n", true, ""},
        {"a subtype beyond the lists", "[object a]\n" + Handler("a", "step 300") + Handler("a", "alarm -2"), true, ""},
        {"an event type beyond the table", "[object a]\n" + Handler("a", "20 1"), true, ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Load(row.source), row.loads) << row.what << "\n" << output;
        EXPECT_NE(output.find(row.message), std::string::npos) << row.what << "\n" << output;
        // Subtypes 300 and -2 have no place in the lists, so building them must pass over these
        // events without indexing by them.
        if (row.loads) ObjectLists_Build();
    }
    // The loop leaves the game of its last row loaded, so the one with subtype 300 is loaded
    // again.
    ASSERT_TRUE(Load(std::string("[object a]\n") + Handler("a", "step 300")));
    EXPECT_NE(ObjectMap_Find(0)->FindEvent(EVENT_STEP, 300), nullptr) << "kept in the map, never dispatched by a pass";
}

TEST_F(ObjectLoad, CountsAndOffsetsOutsideTheFileFailTheLoad) {
    std::vector<uint8_t> good = BuildGame("[object a]\n" + Handler("a", "create"));
    size_t objt = ChunkData(good, "OBJT");
    // The chunk starts with the object count, followed by the record offsets, so the first offset
    // is at 4. The record's own fields are then reached relative to it.
    uint32_t record = FileU32(good, objt + 4);
    struct Row {
        const char* what;
        size_t at;
        uint32_t value;
    };
    // The values are chosen to upset 32-bit arithmetic as well as simple limits: 0x40000000
    // offsets of 4 bytes make 0x100000000, which is 0 in 32 bits, and 0xFFFFFFF0 plus 16 wraps to
    // 0 too.
    const Row rows[] = {
        {"object count", objt, 0x40000000},
        {"record offset", objt + 4, 0xFFFFFFF0},
        {"event type count", record + 84, 0x7FFFFFFF},
        {"shape point count", record + 68, 0x10000000},
        {"name offset", record, 0xFFFFFFF0},
    };
    for (const Row& row : rows) {
        // Each row starts from a fresh copy, so exactly one field is wrong and the failure can be
        // put down to it.
        std::vector<uint8_t> damaged = good;
        SetFileU32(damaged, row.at, row.value);
        EXPECT_FALSE(Load(damaged)) << row.what;
        EXPECT_NE(output.find("Damaged game file"), std::string::npos) << row.what << "\n" << output;
    }
}

} // namespace
