// Variable names and ids, the built-in variable table, the global store.
#include <string>

#include "Files/Code/Code_Method.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/StructInit.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Global.h"
#include "VMTestEnv.h"

namespace {

using Variables = VMTest;

TEST_F(Variables, NamesResolveOnceAndBuiltInsKeepTheirIndex) {
    ASSERT_TRUE(Load(R"(
[variables]
x
shared
other
shared
[init]
    push.i.e 0
    popz.i
)"));
    // x is a built-in instance variable; a name in two records gets one id.
    EXPECT_EQ(Variable_BuiltIn_Find("x"), 0);
    EXPECT_EQ(Variable_BuiltIn_Find("argument0"), g_BuiltinInstanceVariableCount + 2);
    int32_t shared = Variable_FindSlotId("shared");
    EXPECT_EQ(shared, 100000);
    EXPECT_EQ(Variable_FindSlotId("other"), 100001);
    EXPECT_EQ(Variable_FindSlotId("x"), -1);
    EXPECT_EQ(Variable_FindOrAddSlotId("x"), 0);
    int32_t added = Variable_FindOrAddSlotId("made_at_run_time");
    EXPECT_EQ(added, 100000 + Variable_NameCount() - 1);
    EXPECT_EQ(Variable_FindOrAddSlotId("made_at_run_time"), added);
    EXPECT_STREQ(Variable_GetName(-5, shared), "shared");
    EXPECT_STREQ(Variable_GetName(-5, 42), Variable_BuiltIn_GetName(42));
    EXPECT_STREQ(Variable_GetName(-5, 99999), "<unknown built-in variable>");
    EXPECT_STREQ(Variable_GetName(-5, 100000 + Variable_NameCount()), "<unknown variable>");
}

TEST_F(Variables, TheNameTableGrowsWhenRunTimeNamesArrive) {
    Variable_InitTables(0, 8);
    for (int i = 0; i < 8; ++i) Variable_FindOrAddSlotId(("name" + std::to_string(i)).c_str());
    EXPECT_EQ(Variable_FindOrAddSlotId("ninth"), 100008);
    EXPECT_STREQ(Variable_GetName(-1, 100008), "ninth");
    EXPECT_STREQ(Variable_GetName(-1, 100003), "name3");
}

TEST_F(Variables, DefinedFlagsStartCleanAndGrowInSteps) {
    Variable_Global_Init();
    EXPECT_EQ(Variable_Global_DefinedSize(), 10000);
    EXPECT_FALSE(Variable_Global_IsDefined(100000 + 10000));
    EXPECT_FALSE(Variable_Global_IsDefined(5));
    Variable_Global_MarkDefined(112500);
    EXPECT_EQ(Variable_Global_DefinedSize(), 13000);
    EXPECT_TRUE(Variable_Global_IsDefined(112500));
    EXPECT_FALSE(Variable_Global_IsDefined(112499));
}

TEST_F(Variables, AGlobalWrittenFirstGetsAllAttributesAndKeepsChangedOnes) {
    ASSERT_TRUE(Load(R"(
[init]
    push.i.e 0
    popz.i
)"));
    int32_t id = Variable_FindOrAddSlotId("g");
    RValue value;
    RValue_InitReal(&value, 1);
    Variable_Global_Set(id, NO_INDEX, &value);
    RValue* cell = ZZObjectBase::FindOwnSlot(GlobalObject, id);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->flags, 7u);
    cell->flags = 5;
    RValue_InitReal(&value, 2);
    Variable_Global_Set(id, NO_INDEX, &value);
    EXPECT_EQ(cell->flags, 5u);
    EXPECT_EQ(cell->real, 2.0);
    // An undefined global named like a function reads as that function.
    int32_t scriptName = Variable_FindOrAddSlotId("show_debug_message");
    RValue out;
    RValue_InitUnset(&out);
    EXPECT_TRUE(Variable_Global_Get(scriptName, NO_INDEX, &out, false, false));
    EXPECT_EQ(out.kind, static_cast<uint32_t>(KIND_OBJECT));
}

TEST_F(Variables, BuiltInIdsOnStructsAreMembers) {
    ASSERT_TRUE(Load(""));
    RValue object;
    RValue_NewStruct(&object);
    RValue value, out;
    RValue_InitReal(&value, 3);
    EXPECT_TRUE(Variable_Write(object.obj, 0, NO_INDEX, &value));
    RValue_InitUnset(&out);
    EXPECT_TRUE(Variable_Read(object.obj, 0, NO_INDEX, &out, false, false));
    EXPECT_EQ(out.real, 3.0);
    // A member found nowhere reads unset and fails, silently.
    RValue_InitUnset(&out);
    EXPECT_FALSE(Variable_Read(object.obj, 100123, NO_INDEX, &out, false, false));
    EXPECT_EQ(out.kind, static_cast<uint32_t>(KIND_UNSET));
    // A member the prototype has is read from there.
    RValue proto;
    RValue_NewStruct(&proto);
    RValue_InitReal(&value, 9);
    Variable_Write(proto.obj, 100124, NO_INDEX, &value);
    object.obj->prototype = proto.obj;
    RValue_InitUnset(&out);
    EXPECT_TRUE(Variable_Read(object.obj, 100124, NO_INDEX, &out, false, false));
    EXPECT_EQ(out.real, 9.0);
}

TEST_F(Variables, RegistrationStopsAtTheTableSize) {
    int32_t before = g_BuiltinVariableCount;
    auto getter = [](CInstance*, int32_t, RValue* out) {
        RValue_InitReal(out, 1);
        return true;
    };
    for (int32_t i = before; i < BUILTIN_VARIABLE_MAX + 2; ++i) Variable_BuiltIn_Register("filler", getter, nullptr);
    EXPECT_EQ(g_BuiltinVariableCount, BUILTIN_VARIABLE_MAX);
    EXPECT_FALSE(g_BuiltinVariables[BUILTIN_VARIABLE_MAX - 1].canSet);
    // Start-up registers the real table again.
    Variable_BuiltIn_Init();
    EXPECT_EQ(g_BuiltinVariableCount, before);
}

// The prototypes every game shares (the root one, the structs', the
// methods', the instances') are made on first use and file their toString
// under an id of the game's names. A second game numbers its own names from
// 100000 again: what it reads off its structs and methods must be filed
// under its own ids, never under the first game's.
TEST_F(Variables, ASecondGameReadsItsOwnIdsOffTheSharedPrototypes) {
    const struct {
        const char* what;
        ZZObjectBase* (*make)();
    } cases[] = {
        {"a plain object", [] {
             RValue value;
             JS_NewObject(&value);
             return value.obj;
         }},
        {"a struct", [] {
             RValue value;
             return Struct_NewPlain(&value);
         }},
        {"the methods' prototype", [] { return Method_GetPrototype(); }},
        {"the instances' prototype", [] { return JS_GetInstancePrototype(); }},
    };
    // The first game has one name, 100000; the loader's own names and then
    // toString come after it, below the second game's toString.
    ASSERT_TRUE(Load("[variables]\nfirst\n[init]\n    push.i.e 0\n    popz.i\n"));
    for (const auto& c : cases) c.make();
    ASSERT_GT(Variable_FindSlotId("toString"), 100000);
    ASSERT_LT(Variable_FindSlotId("toString"), 100009);
    // The second game's names take 100000 to 100008; toString is 100009.
    std::string names;
    for (int i = 0; i < 9; ++i) names += "b" + std::to_string(i) + "\n";
    ASSERT_TRUE(Load("[variables]\n" + names + "toString\n[init]\n    push.i.e 0\n    popz.i\n"));
    ASSERT_EQ(Variable_FindSlotId("b1"), 100001);
    ASSERT_EQ(Variable_FindSlotId("toString"), 100009);
    for (const auto& c : cases) {
        ZZObjectBase* object = c.make();
        GCTempRoot root(object);
        RValue out;
        for (int32_t id = 100000; id < 100009; ++id) {
            RValue_InitUnset(&out);
            EXPECT_FALSE(Variable_Read(object, id, NO_INDEX, &out, false, false)) << c.what << ", id " << id;
            EXPECT_EQ(out.kind, static_cast<uint32_t>(KIND_UNSET)) << c.what << ", id " << id;
        }
        RValue_InitUnset(&out);
        EXPECT_TRUE(Variable_Read(object, 100009, NO_INDEX, &out, false, false)) << c.what;
        EXPECT_EQ(out.kind, static_cast<uint32_t>(KIND_OBJECT)) << c.what;
    }
}

} // namespace
