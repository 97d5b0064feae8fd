// A struct made from a released one (the pool gives it back) holds only what
// its own making stored: struct literals after literals of more, fewer or the
// same members, a table-sized literal after small ones and the other way
// round, names that repeat within a literal, and an object made for a
// constructor, which holds nothing until the constructor stores.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Files/Instance/ObjectMemberMap.h"
#include "Files/Instance/ObjectPools.h"
#include "Files/Instance/ZZObjectBase.h"
#include "ObjModelTestSupport.h"

using namespace objmodel_test;

namespace {

using Pairs = std::vector<std::pair<std::string, double>>;

// The struct literal of the pairs, as compiled code calls for it.
void MakeLiteral(RValue* out, const Pairs& pairs) {
    std::vector<RValue> args(pairs.size() * 2);
    for (size_t i = 0; i < pairs.size(); ++i) {
        RValue_InitString(&args[2 * i], pairs[i].first.c_str());
        args[2 * i].flags = 0;
        RValue_InitReal(&args[2 * i + 1], pairs[i].second);
    }
    Call("@@NewObject@@", out, static_cast<int>(args.size()), args.data());
    for (RValue& arg : args) RValue_Free(&arg);
}

Pairs Numbered(const char* prefix, int count) {
    Pairs pairs;
    for (int i = 0; i < count; ++i) pairs.emplace_back(prefix + std::to_string(i), 10.0 * i + 1);
    return pairs;
}

uint32_t MemberCount(ZZObjectBase* object) { return object->members ? object->members->Count() : 0; }

TEST(ReusedStructs, ALiteralHoldsOnlyItsOwnMembers) {
    const struct {
        const char* what;
        Pairs before;
        Pairs after;
        // What the later literal holds: a name given twice keeps its last value.
        Pairs expected;
    } cases[] = {
        {"three after ten", Numbered("m", 10), Numbered("n", 3), Numbered("n", 3)},
        {"ten after three", Numbered("m", 3), Numbered("n", 10), Numbered("n", 10)},
        {"one after one of the same name", {{"v", 5}}, {{"v", 6}}, {{"v", 6}}},
        {"five after twenty", Numbered("m", 20), Numbered("m", 5), Numbered("m", 5)},
        {"a name given twice among five",
         Numbered("m", 1),
         {{"a", 1}, {"b", 2}, {"c", 3}, {"a", 4}, {"d", 5}},
         {{"a", 4}, {"b", 2}, {"c", 3}, {"d", 5}}},
        {"a name given twice among two", Numbered("m", 8), {{"a", 1}, {"a", 2}}, {{"a", 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RValue first;
        RValue_InitUndefined(&first);
        MakeLiteral(&first, c.before);
        ASSERT_TRUE(RValue_IsObject(&first));
        ZZObjectBase* released = first.obj;
        ZZObjectBase::Release(released);
        ASSERT_EQ(ObjectPools_Head(OBJKIND_STRUCT), released);

        Value second;
        MakeLiteral(&second.v, c.after);
        ASSERT_TRUE(RValue_IsObject(&second.v));
        ZZObjectBase* made = second.v.obj;
        EXPECT_EQ(made, released) << "the pooled struct is made again";
        EXPECT_EQ(MemberCount(made), c.expected.size());
        for (const auto& [name, value] : c.expected) {
            RValue member = Member(made, name.c_str());
            EXPECT_TRUE(RValue_IsNumber(&member) && member.real == value) << name;
            EXPECT_EQ(member.flags, RVFLAG_MEMBER_DEFAULT) << name;
        }
        for (const auto& [name, value] : c.before) {
            bool own = false;
            for (const auto& kept : c.expected) own = own || kept.first == name;
            if (!own) {
                EXPECT_FALSE(made->HasMember(name.c_str())) << name << " of the earlier life";
            }
        }
    }
}

TEST(ReusedStructs, AnObjectMadeForAConstructorHoldsNothing) {
    for (int before : {0, 2, 9}) {
        SCOPED_TRACE(before);
        RValue first;
        RValue_InitUndefined(&first);
        MakeLiteral(&first, Numbered("m", before));
        ZZObjectBase* released = first.obj;
        ZZObjectBase::Release(released);

        Value made;
        JS_NewObjectForMembers(&made.v, 0);
        ASSERT_TRUE(RValue_IsObject(&made.v));
        EXPECT_EQ(made.v.obj, released);
        EXPECT_EQ(MemberCount(made.v.obj), 0u);
        EXPECT_EQ(made.v.obj->prototype, JS_GetObjectPrototype());
        for (int i = 0; i < before; ++i) EXPECT_FALSE(made.v.obj->HasMember(("m" + std::to_string(i)).c_str()));
        // A store after the making adds to an empty struct.
        made.v.obj->AddReal("late", 3);
        EXPECT_EQ(MemberCount(made.v.obj), 1u);
        EXPECT_EQ(Member(made.v.obj, "late").real, 3);
    }
}

}  // namespace
