// The script table: lookups by name and id, empty slots, and
// calling by function id or by a kept script value from native code.
#include <vector>

#include "Files/Code/Builtin.h"
#include "Files/Code/Code_Method.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/SharedString.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/Variable_Global.h"
#include "VMTestEnv.h"

namespace {

using Scripts = VMTest;

// Slots: 0 twice (a plain name), 1 empty, 2 twice again, 3 qxn_Script_foo,
// 4 bar (plain), 5 keep (takes one argument and returns 7).
const char* const kTable = R"(
[code body_a]
    push.i.e 1
    conv.i.v
    ret.v

[code body_b]
    push.i.e 2
    conv.i.v
    ret.v

[code body_keep args=1]
    push.i.e 7
    conv.i.v
    ret.v

[code qxn_Script_foo]
    push.i.e 3
    conv.i.v
    ret.v

[scripts]
twice = body_a
none
twice = body_b
qxn_Script_foo = qxn_Script_foo
bar = body_a
keep = body_keep

[init]
    push.i.e 0
    popz.i
)";

TEST_F(Scripts, TheHigherIndexWinsForTheSameName) {
    ASSERT_TRUE(Load(kTable));
    EXPECT_EQ(Script_Count(), 6);
    EXPECT_EQ(Script_FindIndex("twice"), 2);
    EXPECT_EQ(Script_FindIdByName("twice"), 100002);
    RValue result = Run("twice");
    EXPECT_EQ(result.real, 2.0);
}

TEST_F(Scripts, NamesWithAndWithoutThePrefix) {
    ASSERT_TRUE(Load(kTable));
    EXPECT_EQ(Script_FindIdByName("foo"), 100003);
    EXPECT_EQ(Script_FindIdByName("qxn_Script_foo"), 100003);
    EXPECT_EQ(Script_FindIdByName("bar"), 100004);
    EXPECT_EQ(Script_FindIndex("foo"), -1);
    EXPECT_EQ(Script_FindIdByName("missing"), -1);
    EXPECT_STREQ(Script_GetDisplayName(100003), "foo");
    EXPECT_STREQ(Script_GetDisplayName(3), "foo");
    EXPECT_STREQ(Script_GetDisplayName(100004), "bar");
    EXPECT_STREQ(Script_GetDisplayName(100001), "<undefined>");
    EXPECT_STREQ(Script_GetDisplayName(100006), "<undefined>");
}

TEST_F(Scripts, AnEmptySlotIsSkippedButListed) {
    ASSERT_TRUE(Load(kTable));
    EXPECT_EQ(Script_Get(1), nullptr);
    EXPECT_FALSE(Script_IsValid(100001));
    EXPECT_TRUE(Script_IsValid(100002));
    EXPECT_FALSE(Script_IsValid(100006));
    std::vector<int32_t> ids;
    Script_ListIds(ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{100000, 100001, 100002, 100003, 100004, 100005}));
    EXPECT_FALSE(Script_Exists(100001));
    EXPECT_EQ(Script_NameOf(100001), nullptr);
}

TEST_F(Scripts, TheCodeIndexLookupFindsTheFirstScript) {
    ASSERT_TRUE(Load(kTable));
    // body_a is code 0, used by slots 0 and 4.
    EXPECT_EQ(Script_FindByCodeIndex(0), Script_Get(0));
    EXPECT_EQ(Script_FindByCodeIndex(1), Script_Get(2));
    EXPECT_EQ(Script_FindByCodeIndex(99), nullptr);
    EXPECT_EQ(Script_FindByCodeIndex(99), nullptr);   // the cached miss
}

TEST_F(Scripts, RunByIdFailsForNothingAndConsumesArguments) {
    ASSERT_TRUE(Load(kTable));
    auto* global = reinterpret_cast<CInstance*>(GlobalObject);
    RValue result;
    RValue_InitReal(&result, -1);
    EXPECT_FALSE(Script_Run(99999, global, global, 0, &result, nullptr));
    EXPECT_FALSE(Script_Run(100006, global, global, 0, &result, nullptr));
    EXPECT_FALSE(Script_Run(100001, global, global, 0, &result, nullptr));
    EXPECT_EQ(result.real, -1.0);

    RValue args[1];
    RValue_InitString(&args[0], "consumed");
    EXPECT_TRUE(Script_Run(100005, global, global, 1, &result, args));
    EXPECT_EQ(result.real, 7.0);
    EXPECT_EQ(RValue_Kind(&args[0]), KIND_UNDEFINED);
}

// A kept script value (a camera or layer script) is a method, or names a
// script by index (below 100000) or by function id; -1 and other kinds run
// nothing. A named script runs only when there is a self to run it as, but
// it counts as named all the same.
TEST_F(Scripts, AKeptScriptValueRunsByIndexIdOrMethod) {
    ASSERT_TRUE(Load(kTable));
    auto* global = reinterpret_cast<CInstance*>(GlobalObject);
    RValue method;
    ASSERT_TRUE(Method_FromFunctionId(&method, 100003));
    struct Case {
        const char* what;
        RValue value;
        bool named;
        double result;  // -1: nothing ran
    };
    RValue index, id, int32, int64, scriptRef, emptySlot, spriteRef, none, text, undefined;
    RValue_InitReal(&index, 2);
    RValue_InitReal(&id, 100004);
    RValue_InitInt32(&int32, 3);
    RValue_InitInt64(&int64, 100002);
    RValue_InitRef(&scriptRef, REFKIND_SCRIPT, 2);
    RValue_InitBool(&emptySlot, true);
    RValue_InitRef(&spriteRef, REFKIND_SPRITE, 2);
    RValue_InitReal(&none, -1);
    RValue_InitString(&text, "twice");
    RValue_InitUndefined(&undefined);
    const Case cases[] = {
        {"script index", index, true, 2},       {"function id", id, true, 1},
        {"int32 index", int32, true, 3},        {"int64 function id", int64, true, 2},
        {"script reference", scriptRef, true, 2}, {"method", method, true, 3},
        {"bool, the empty slot 1", emptySlot, true, -1}, {"sprite reference", spriteRef, false, -1},
        {"-1", none, false, -1},                {"string", text, false, -1},
        {"undefined", undefined, false, -1},
    };
    for (const Case& c : cases) {
        RValue result;
        RValue_InitReal(&result, -1);
        EXPECT_EQ(Script_RunValue(c.value, global, global, 0, nullptr, &result), c.named) << c.what;
        EXPECT_EQ(result.real, c.result) << c.what;
    }

    RValue result;
    RValue_InitReal(&result, -1);
    EXPECT_TRUE(Script_RunValue(index, nullptr, nullptr, 0, nullptr, &result));
    EXPECT_EQ(result.real, -1.0) << "a script with no self does not run";
    RValue_Free(&text);
}

void Nothing(RValue&, CInstance*, CInstance*, int, RValue*) {}

TEST_F(Scripts, AScriptHidesABuiltinOfItsName) {
    builtins = {{"before", Nothing}, {"twice", Nothing}, {"keep", Nothing}, {"builtin_only", Nothing}};
    ASSERT_TRUE(Load(kTable));
    struct Case {
        const char* name;
        int32_t id;
    };
    const Case cases[] = {
        {"twice", 100002}, {"keep", 100005}, {"builtin_only", 3}, {"before", 0}, {"none", -1}, {"foo", -1},
    };
    for (const Case& c : cases) {
        int32_t id = 77;
        EXPECT_EQ(Code_FindFunctionId(c.name, &id), c.id >= 0) << c.name;
        EXPECT_EQ(id, c.id) << c.name;
    }
    EXPECT_EQ(Builtin_FindId("twice"), 1);  // the built-in itself is still there
}

TEST_F(Scripts, AnotherGameFindsItsOwnNames) {
    ASSERT_TRUE(Load(kTable));
    EXPECT_EQ(Script_FindIndex("keep"), 5);
    ASSERT_TRUE(Load(R"(
[code body_x]
    push.i.e 4
    conv.i.v
    ret.v

[scripts]
keep = body_x
x = body_x
qxn_Script_x = body_x

[init]
    push.i.e 0
    popz.i
)"));
    EXPECT_EQ(Script_FindIndex("keep"), 0);
    EXPECT_EQ(Script_FindIndex("twice"), -1);
    // The plain name lies below the prefixed one: the higher index wins.
    EXPECT_EQ(Script_FindIdByName("x"), 100002);
    int32_t id = -1;
    EXPECT_TRUE(Code_FindFunctionId("keep", &id));
    EXPECT_EQ(id, 100000);
}

} // namespace
