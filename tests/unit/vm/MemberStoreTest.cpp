// Stores into members of the struct on the stack and of a constructor's
// self, members the struct lacks included: they join in the order first
// stored, as a member map filled by Insert lists them, while the map is
// small and after it becomes a table; a "Property" the prototype holds for
// the name takes the store instead.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Code_Variable.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/PropertyObject.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/SharedString.h"
#include "Files/Instance/ObjectMemberMap.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Variable/Variable_Global.h"
#include "VMTestEnv.h"

namespace {

using MemberStores = VMTest;

struct Listed {
    int32_t key;
    RValue* cell;
};

std::vector<Listed> ListMembers(const ObjectMemberMap& map) {
    std::vector<Listed> listed;
    for (uint32_t i = 0; i < map.Capacity(); ++i) {
        ObjectMemberMap::Entry entry = map.EntryAt(i);
        if (entry.hash != 0) listed.push_back({entry.key, entry.value});
    }
    return listed;
}

// A script that makes a struct, stores value k (a string when asked) into
// names[k] for each k and returns the struct. The stores are made on the
// struct on the stack, or by a constructor into self.
std::string FillScript(const std::vector<const char*>& names, bool strings, bool constructor) {
    std::string stores;
    for (size_t k = 0; k < names.size(); ++k) {
        if (strings) {
            stores += "    push.s \"" + std::to_string(k) + "\"\n    conv.s.v\n";
        } else {
            stores += "    push.i.e " + std::to_string(k) + "\n    conv.i.v\n";
        }
        if (!constructor) stores += "    push.l.v local.o\n";
        stores += "    pop.v.v " + std::string(constructor ? "self." : "stacktop.") + names[k] + "\n";
    }
    if (constructor) {
        // Code index 1, its script slot marked as a constructor's.
        return "[script fill]\n    push.i fn:qxn_Script_Fill\n    conv.i.v\n    call.i @@NewQXNObject@@ 1\n"
               "    ret.v\n\n[code qxn_Script_Fill]\n" + stores +
               "    exit.i\n\n[scripts]\nqxn_Script_Fill = -2147483647\n";
    }
    return "[script fill locals=1]\n    call.i @@NewObject@@ 0\n    pop.v.v local.o\n" + stores +
           "    push.l.v local.o\n    ret.v\n";
}

TEST_F(MemberStores, MembersJoinInTheOrderFirstStoredAndHoldTheLastValue) {
    struct Case {
        std::vector<const char*> names;
        bool strings;
        bool constructor;
    };
    const Case cases[] = {
        {{"a"}, false, false},
        {{"a", "b", "c"}, false, false},
        {{"c", "b", "a", "d"}, false, false},  // the fourth turns the small map into a table
        {{"a", "b", "a", "c", "b", "d", "e", "f", "g", "h", "i", "a"}, false, false},
        {{"p", "q", "p", "r", "s"}, true, false},
        {{"c", "b", "a", "d"}, false, true},
        {{"a", "b", "a", "c", "b", "d", "e", "f", "g", "h", "i", "a"}, false, true},
        {{"p", "q", "p", "r", "s"}, true, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Load(FillScript(c.names, c.strings, c.constructor).c_str())) << output;
        RValue made = Run("fill");
        ASSERT_TRUE(RValue_IsObject(&made) && made.obj != nullptr && made.obj->members != nullptr) << output;
        // The same stores into a map of its own, by Insert, with the value
        // index each member should hold last.
        ObjectMemberMap expected;
        std::vector<RValue> lastIndex(c.names.size());
        for (size_t k = 0; k < c.names.size(); ++k) {
            int32_t id = Variable_FindSlotId(c.names[k]);
            ASSERT_GE(id, 0) << c.names[k];
            RValue* slot = expected.Find(id);
            if (slot == nullptr) {
                slot = &lastIndex[k];
                expected.Insert(id, slot);
            }
            RValue_InitReal(slot, static_cast<double>(k));
        }
        std::vector<Listed> want = ListMembers(expected);
        std::vector<Listed> got = ListMembers(*made.obj->members);
        ASSERT_EQ(got.size(), want.size()) << c.names.size() << " stores, constructor " << c.constructor;
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i].key, want[i].key) << "member " << i;
            const std::string text = std::to_string(static_cast<int>(want[i].cell->real));
            if (c.strings) {
                ASSERT_EQ(RValue_Kind(got[i].cell), static_cast<uint32_t>(KIND_STRING)) << "member " << i;
                EXPECT_EQ(std::string(SharedString_Text(got[i].cell->str)), text) << "member " << i;
            } else {
                EXPECT_EQ(got[i].cell->kind, static_cast<uint32_t>(KIND_NUMBER)) << "member " << i;
                EXPECT_EQ(got[i].cell->real, want[i].cell->real) << "member " << i;
            }
        }
    }
}

double g_setterValue = 0;
int g_setterCalls = 0;
void RecordSet(CInstance*, CInstance*, RValue*, int argc, RValue** args) {
    ++g_setterCalls;
    if (argc > 0 && args[0] != nullptr) g_setterValue = args[0]->real;
}

constexpr const char* kStoreIntoTarget = R"(
[script store_x]
    push.i.e 7
    conv.i.v
    push.v global.target
    pop.v.v stacktop.x
    push.i.e 0
    conv.i.v
    ret.v
)";

TEST_F(MemberStores, WhatThePrototypeHoldsForAMissingMemberDecidesWhereTheStoreGoes) {
    struct Case {
        const char* what;
        bool property;  // the prototype's x: a "Property" with a setter, else the number 1
    };
    const Case cases[] = {{"a property", true}, {"a plain value", false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Load(kStoreIntoTarget)) << output;
        const int32_t x = Variable_FindOrAddSlotId("x");
        RValue prototype, target;
        JS_NewObject(&prototype);
        JS_NewObject(&target);
        RValue* inherited = prototype.obj->FindOrAddOwnSlot(x);
        ASSERT_NE(inherited, nullptr);
        if (c.property)
            Property_CreateValue(inherited, nullptr, nullptr, RecordSet);
        else
            RValue_InitReal(inherited, 1);
        target.obj->prototype = prototype.obj;
        Variable_Global_Set(Variable_FindOrAddSlotId("target"), NO_INDEX, &target);
        g_setterCalls = 0;
        g_setterValue = 0;
        Run("store_x");
        RValue* own = ZZObjectBase::FindOwnSlot(target.obj, x);
        if (c.property) {
            EXPECT_EQ(g_setterCalls, 1) << c.what;
            EXPECT_EQ(g_setterValue, 7.0) << c.what;
            EXPECT_EQ(own, nullptr) << c.what;
        } else {
            EXPECT_EQ(g_setterCalls, 0) << c.what;
            ASSERT_NE(own, nullptr) << c.what;
            EXPECT_EQ(own->real, 7.0) << c.what;
            EXPECT_EQ(inherited->real, 1.0) << c.what;
        }
    }
}

}  // namespace
