// Structs of few and of many members: a member map starts in its small form
// and turns into a table on its fourth member, and through both forms the
// members are listed in the order the table has always given them, keep
// their values across deletes and re-adds, and survive full collections.
#include <string>
#include <vector>

#include "Files/Code/Code_Variable.h"
#include "Files/Instance/ObjectMemberMap.h"
#include "Files/Instance/RValueCell.h"
#include "GCTestSupport.h"

namespace {

constexpr int32_t kScriptIds = 100000;  // where the ids of script names begin

// A step on a map: insert (or replace) the id, or remove it.
struct Step {
    bool insert;
    int32_t id;
};

// The small map must answer as a map made with the table from the start.
void ExpectSameAnswers(const ObjectMemberMap& small, const ObjectMemberMap& table, const std::vector<int32_t>& ids) {
    ASSERT_EQ(small.Count(), table.Count());
    ASSERT_EQ(small.Capacity(), table.Capacity());
    for (uint32_t i = 0; i < table.Capacity(); ++i) {
        const ObjectMemberMap::Entry a = small.EntryAt(i);
        const ObjectMemberMap::Entry b = table.EntryAt(i);
        EXPECT_EQ(a.hash, b.hash) << "position " << i;
        if (b.hash == 0) continue;
        EXPECT_EQ(a.key, b.key) << "position " << i;
        EXPECT_EQ(a.value, b.value) << "position " << i;
    }
    for (int32_t id : ids) {
        EXPECT_EQ(small.Find(id), table.Find(id)) << "id " << id;
        if (RValue* home = small.HomeCell(ObjectMemberMap::HashOf(id))) {
            EXPECT_EQ(home, table.Find(id)) << id;
        }
    }
}

TEST(SmallMemberMap, ListsFindsAndRemovesAsTheTableDoes) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const int32_t s = kScriptIds;
    const std::vector<Case> cases = {
        {"empty", {}},
        {"one", {{true, s}}},
        {"three in reverse order", {{true, s + 2}, {true, s + 1}, {true, s}}},
        // Ids eight apart share a home in the eight-entry table.
        {"three sharing a home", {{true, s + 16}, {true, s}, {true, s + 8}}},
        {"wrapping past the end", {{true, s + 7}, {true, s + 15}, {true, s + 23}, {true, s + 6}}},
        {"built-in and script ids", {{true, 3}, {true, s + 3}, {true, 11}, {true, s + 11}, {true, 0}}},
        {"replace keeps the place", {{true, s + 5}, {true, s + 1}, {true, s + 5}, {true, s + 9}}},
        {"delete the first and re-add it", {{true, s}, {true, s + 8}, {true, s + 1}, {false, s}, {true, s}}},
        {"delete before two sharing a home", {{true, s + 1}, {true, s}, {true, s + 8}, {false, s + 1}, {true, s + 16}}},
        {"delete the middle then grow", {{true, s + 4}, {true, s + 12}, {true, s + 20}, {false, s + 12},
                                         {true, s + 3}, {true, s + 12}, {true, s + 28}}},
        {"delete everything and start again", {{true, s}, {true, s + 1}, {false, s + 1}, {false, s}, {false, s},
                                               {true, s + 1}, {true, s}}},
        {"an id too large for the small form", {{true, s}, {true, (1 << 21) + 5}, {true, s + 1}, {false, s}}},
        {"past the first table", {{true, s},     {true, s + 1}, {true, s + 2}, {true, s + 3}, {true, s + 4},
                                  {true, s + 5}, {true, s + 6}, {false, s + 2}, {true, s + 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectMemberMap small;
        ObjectMemberMap table(ObjectMemberMap::kFirstTableCapacity);
        std::vector<RValue> cells(c.steps.size());
        std::vector<int32_t> ids;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            ids.push_back(step.id);
            if (step.insert) {
                small.Insert(step.id, &cells[i]);
                table.Insert(step.id, &cells[i]);
            } else {
                EXPECT_EQ(small.Remove(step.id), table.Remove(step.id)) << "step " << i;
            }
            ExpectSameAnswers(small, table, ids);
        }
        uint32_t visited = 0;
        small.ForEachCell([&](RValue* cell) {
            ++visited;
            EXPECT_NE(cell, nullptr);
        });
        EXPECT_EQ(visited, table.Count());
    }
}

std::string MemberName(int i) { return "structMember" + std::to_string(i); }

// The names as variable_struct_get_names lists them.
std::vector<std::string> ListedNames(const ObjectMemberMap* map) {
    std::vector<std::string> names;
    for (uint32_t i = 0; map != nullptr && i < map->Capacity(); ++i) {
        const ObjectMemberMap::Entry e = map->EntryAt(i);
        if (e.hash == 0) continue;
        const char* name = Variable_GetName(-1, e.key);
        names.emplace_back(name != nullptr ? name : "(no name)");
    }
    return names;
}

// What a script's delete does.
void DeleteMember(ZZObjectBase* object, const std::string& name) {
    RValue* cell = object->members->Remove(Variable_FindSlotId(name.c_str()));
    ASSERT_NE(cell, nullptr) << name;
    RValue_Free(cell);
    RValueCell_Free(cell, nullptr);
}

TEST_P(GCModeTest, StructsOfAnyMemberCountKeepTheirMembersThroughCollections) {
    for (int count : {0, 1, 3, 4, 9, 40}) {
        SCOPED_TRACE("members: " + std::to_string(count));
        ZZObjectBase* object = NewStruct();
        Root(object);
        // The map made with the table from the start, given the same ids:
        // the order members were listed in before small maps.
        ObjectMemberMap reference(ObjectMemberMap::kFirstTableCapacity);
        std::vector<RValue> referenceCells(count);
        // The observer of the struct each member holds (every third member).
        std::vector<CWeakRef*> children(count, nullptr);
        std::vector<CWeakRef*> deletedChildren;
        auto add = [&](int i) {
            const std::string name = MemberName(i);
            if (i % 3 == 0) {
                ZZObjectBase* child = NewStruct();
                child->AddReal("index", i);
                children[i] = Watch(child);
                Link(object, name.c_str(), child);
            } else {
                object->AddReal(name.c_str(), i * 10);
            }
            reference.Insert(Variable_FindSlotId(name.c_str()), &referenceCells[i]);
        };
        auto expectMembers = [&](const std::vector<int>& present) {
            EXPECT_EQ(ListedNames(object->members), ListedNames(count > 0 ? &reference : nullptr));
            EXPECT_EQ(object->members != nullptr ? object->members->Count() : 0u, present.size());
            for (int i : present) {
                const RValue* cell = object->FindMember(MemberName(i).c_str());
                ASSERT_NE(cell, nullptr) << MemberName(i);
                if (i % 3 == 0) {
                    ASSERT_EQ(RValue_Kind(cell), KIND_OBJECT) << MemberName(i);
                    EXPECT_EQ(cell->obj->FindMember("index")->real, i);
                } else {
                    EXPECT_EQ(cell->real, i * 10) << MemberName(i);
                }
            }
        };
        // Added in an order unlike the ids' own.
        std::vector<int> present;
        for (int i = count - 1; i >= 0; i -= 2) present.push_back(i);
        for (int i = count % 2 == 0 ? 0 : 1; i < count; i += 2) present.push_back(i);
        for (int i : present) add(i);
        expectMembers(present);

        // The first and the last added go, then come back at the end.
        std::vector<int> kept = present;
        if (count >= 3) {
            for (int i : {present.front(), present.back()}) {
                if (children[i] != nullptr) deletedChildren.push_back(children[i]);
                DeleteMember(object, MemberName(i));
                reference.Remove(Variable_FindSlotId(MemberName(i).c_str()));
            }
            kept = std::vector<int>(present.begin() + 1, present.end() - 1);
            expectMembers(kept);
            add(present.back());
            add(present.front());
        }
        expectMembers(present);

        CollectFully(0);
        expectMembers(present);
        for (CWeakRef* child : children) EXPECT_TRUE(child == nullptr || Alive(child));
        for (CWeakRef* child : deletedChildren) EXPECT_FALSE(Alive(child));

        Unroot(object);
        CollectFully(0);
        for (CWeakRef* child : children) EXPECT_TRUE(child == nullptr || !Alive(child));
        UnrootAll();
        CollectFully(0);
    }
}

}  // namespace
