// A struct's members as JSON, and script values as JSON values.
#include <gtest/gtest.h>
#include <json-c/json.h>

#include <cmath>
#include <limits>
#include <string>

#include "Files/Code/Code_Variable.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/JSStructToJson.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/VM_Opcodes.h"
#include "Files/Function/JSON_FromRValue.h"
#include "Files/Instance/ObjectMemberMap.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "ObjModelTestSupport.h"

using namespace objmodel_test;

namespace {
// Member id that the first test stores under and expects to find left out of the JSON. The
// placeholder test counts down from it to get 99990 and 99991, two ids it expects to have no
// built-in name.
constexpr int32_t STATIC_INIT_SLOT = 99999;

// The plain JSON text of a tree (released), "null" for none.
std::string TextOf(json_object* tree) {
    // The text belongs to the tree, so it is copied into a std::string before the put below can
    // free it. The plain form adds no spaces, which lets the tests compare whole strings.
    std::string text = tree ? json_object_to_json_string_ext(tree, JSON_C_TO_STRING_PLAIN) : "null";
    json_object_put(tree);
    return text;
}

// json-c stores a JSON null as a null pointer, so only the return value of the lookup tells an
// absent member ("<absent>") from a null one ("null"). The member found is borrowed: the caller
// still owns the tree and releases it.
std::string MemberText(json_object* object, const char* name) {
    json_object* member = nullptr;
    if (!json_object_object_get_ex(object, name, &member)) return "<absent>";
    return member ? json_object_to_json_string_ext(member, JSON_C_TO_STRING_PLAIN) : "null";
}
}  // namespace

// Four members go into the object and two into its prototype, yet two come out: the own "shared"
// and the inherited one. The method, the member at STATIC_INIT_SLOT and the deleted member are
// skipped.
TEST(StructToJson, OwnMembersHideInheritedOnesAndSkippedMembersAreLeftOut) {
    Value proto;
    JS_NewObject(&proto);
    proto.v.obj->AddReal("shared", 1);
    proto.v.obj->AddString("inherited", "from prototype");
    Value object;
    JS_NewObject(&object);
    ZZObjectBase* o = object.v.obj;
    o->prototype = proto.v.obj;
    // The prototype holds 1 under this name, so "2.0" below proves that the own value wins. Reals
    // are written with a decimal part even when they are whole.
    o->AddReal("shared", 2);
    o->AddObject("method", JS_CreateNativeFunction(JS_Object_ToString, 0, false));
    o->AddRealAt(STATIC_INIT_SLOT, 1);
    o->AddReal("deleted", 3);
    RValue answer;
    JS_Object_Delete(o, &answer, "deleted", false);
    // Checks that the delete reported success, since the absence of "deleted" from the tree is
    // meant to come from it.
    ASSERT_EQ(answer.real, 1);

    json_object* tree = Struct_ToJson(o);
    // TextOf releases what it is given, so the failure message passes it an extra reference;
    // otherwise the tree would be gone before the checks below.
    EXPECT_EQ(json_object_object_length(tree), 2) << TextOf(json_object_get(tree));
    EXPECT_EQ(MemberText(tree, "shared"), "2.0");
    EXPECT_EQ(MemberText(tree, "inherited"), "\"from prototype\"");
    EXPECT_EQ(MemberText(tree, "method"), "<absent>");
    EXPECT_EQ(MemberText(tree, "deleted"), "<absent>");
    json_object_put(tree);
}

// Every id the name table does not know reads as the same placeholder name:
// such members are written once, under that name.
TEST(StructToJson, MembersOfUnknownIdsShareOnePlaceholderName) {
    Value object;
    JS_NewObject(&object);
    ZZObjectBase* o = object.v.obj;
    // Two ids of each sort, so that a placeholder could appear twice if the writer did not merge
    // them. The values 1 and 2 show which sort each placeholder came from.
    const int32_t unknownSlots[] = {vm::VARIABLE_ID_BASE + 5000000, vm::VARIABLE_ID_BASE + 5000001};
    const int32_t unknownBuiltIns[] = {STATIC_INIT_SLOT - 9, STATIC_INIT_SLOT - 8};
    for (int32_t id : unknownSlots) o->AddRealAt(id, 1);
    for (int32_t id : unknownBuiltIns) o->AddRealAt(id, 2);
    o->AddReal("known", 3);
    const std::string text = TextOf(Struct_ToJson(o));
    for (const char* name : {"\"<unknown variable>\":1.0", "\"<unknown built-in variable>\":2.0", "\"known\":3.0"}) {
        // The second search starts one character past the first hit and must fail, which makes it
        // exactly one occurrence. If the first finds nothing, at + 1 wraps to 0 and the second
        // search finds nothing either, so only the first check fails.
        const size_t at = text.find(name);
        EXPECT_NE(at, std::string::npos) << name << " in " << text;
        EXPECT_EQ(text.find(name, at + 1), std::string::npos) << name << " twice in " << text;
    }
}

// Maps of every size, in both forms, with members left out (unset) and
// members deleted: each member is written once, in the order of the map.
TEST(StructToJson, EveryMemberOfMapsOfEverySizeIsWrittenInMapOrder) {
    for (int count : {0, 1, 2, 3, 4, 5, 8, 13, 40}) {
        Value object;
        JS_NewObject(&object);
        ZZObjectBase* o = object.v.obj;
        RValue unset;
        RValue_InitUnset(&unset);
        for (int i = 0; i < count; ++i) {
            const std::string name = "member_" + std::to_string(i);
            // Indexes 3, 8, 13 and so on hold an unset value: they are in the map but must not be
            // written.
            if (i % 5 == 3) o->AddValue(name.c_str(), &unset);
            else o->AddReal(name.c_str(), i);
        }
        // Deletes indexes 1, 8, 15 and so on. With 13 members, 3 and 8 are unset and 1 and 8
        // deleted, so ten remain to be written.
        for (int i = 1; i < count; i += 7) {
            RValue answer;
            JS_Object_Delete(o, &answer, ("member_" + std::to_string(i)).c_str(), false);
        }
        std::string expected = "{";
        // Read after the adds and deletes, so the walk sees the map in its final order. The map
        // may be null for an object without members, and the expected text is then "{}".
        ObjectMemberMap* map = o->members;
        for (uint32_t i = 0; map != nullptr && i < map->Capacity(); ++i) {
            const ObjectMemberMap::Entry entry = map->EntryAt(i);
            // The walk covers the whole capacity, so it also meets free entries, which have hash
            // 0. That test comes first, so the value of a free entry is not looked at.
            if (entry.hash == 0 || RValue_IsUnset(entry.value)) continue;
            // The text starts as "{", so a length above 1 means a member was already written and a
            // comma is due. Index 4 gives "member_4":4.0.
            expected += std::string(expected.size() > 1 ? "," : "") + "\"" + Variable_GetName(-1, entry.key) +
                        "\":" + std::to_string(static_cast<int>(entry.value->real)) + ".0";
        }
        expected += "}";
        EXPECT_EQ(TextOf(Struct_ToJson(o)), expected) << count << " members";
    }
}

// At the end of a game the built-in variables are freed; a name of one must
// not outlive it, or a member of that name made afterwards would take the
// freed variable's id and be written under a placeholder.
TEST(StructToJson, MembersNamedLikeFreedBuiltInVariablesKeepTheirNames) {
    // Init runs first so that the free has names to remove.
    Variable_BuiltIn_Init();
    Variable_BuiltIn_Free();
    for (const char* name : {"x", "room", "argument0"}) EXPECT_EQ(Variable_BuiltIn_Find(name), -1) << name;
    Value object;
    JS_NewObject(&object);
    object.v.obj->AddReal("x", 1);
    object.v.obj->AddReal("room", 2);
    json_object* tree = Struct_ToJson(object.v.obj);
    EXPECT_EQ(MemberText(tree, "x"), "1.0") << TextOf(json_object_get(tree));
    EXPECT_EQ(MemberText(tree, "room"), "2.0");
    json_object_put(tree);
}

// A null struct pointer gives an empty object, while a script value of object kind with a null
// pointer gives null, as the table in EveryKind shows.
TEST(StructToJson, NullObjectGivesAnEmptyObject) { EXPECT_EQ(TextOf(Struct_ToJson(nullptr)), "{}"); }

// Converting the struct reaches it again through "self" while it is still being converted. That
// inner visit gives null instead of recursing without end.
TEST(StructToJson, StructThatContainsItselfWritesNullForTheCycle) {
    Value object;
    JS_NewObject(&object);
    ZZObjectBase* o = object.v.obj;
    o->AddObject("self", o);
    o->AddReal("n", 1);
    json_object* tree = JSON_FromRValue(nullptr, &object.v);
    EXPECT_EQ(MemberText(tree, "self"), "null");
    json_object_put(tree);
    // The guard is left empty: the same struct converts again.
    json_object* again = JSON_FromRValue(nullptr, &object.v);
    EXPECT_EQ(MemberText(again, "n"), "1.0");
    json_object_put(again);
}

TEST(JsonFromValue, EveryKind) {
    struct Case {
        const char* what;
        RValue value;
        const char* json;
    };
    auto real = [](double d) { RValue v; RValue_InitReal(&v, d); return v; };
    auto int64 = [](int64_t i) { RValue v; v.v64 = i; v.flags = 0; v.kind = KIND_INT64; return v; };
    // Packs the kind code into the high 32 bits and the index into the low 32. The index passes
    // through uint32_t so that a negative one could not spread its sign bits over the code.
    auto ref = [](uint32_t code, int32_t index) {
        RValue v;
        v.v64 = static_cast<int64_t>((static_cast<uint64_t>(code) << 32) | static_cast<uint32_t>(index));
        v.flags = 0;
        v.kind = KIND_REF;
        return v;
    };
    RValue int32;
    int32.v32 = -7;
    int32.flags = 0;
    int32.kind = KIND_INT32;
    RValue yes;
    RValue_InitBool(&yes, true);
    RValue undefined;
    RValue_InitUndefined(&undefined);
    RValue null;
    RValue_InitNull(&null);
    RValue nullObject;
    nullObject.obj = nullptr;
    nullObject.flags = 0;
    nullObject.kind = KIND_OBJECT;
    RValue nullPointer;
    nullPointer.ptr = nullptr;
    nullPointer.flags = 0;
    nullPointer.kind = KIND_PTR;
    RValue marked = real(3);
    // Sets the top bit of the kind on a real 3; the value must then convert to null, not to 3.0.
    marked.kind |= 0x80000000u;
    // The int64 rows sit on the edges between forms: 2147483646 is written as an integer,
    // 2147483647 already as a double. 2^53 + 1 has no exact double, so it becomes text with its
    // hex digits, and a negative one shows its two's complement bits.
    const Case cases[] = {
        {"real", real(1.5), "1.5"},
        {"NaN", real(std::numeric_limits<double>::quiet_NaN()), "\"@@nan$$\""},
        {"infinity", real(INFINITY), "\"@@infinity$$\""},
        {"minus infinity", real(-INFINITY), "\"@@-infinity$$\""},
        {"int32", int32, "-7"},
        {"int64 in the integer range", int64(2147483646), "2147483646"},
        {"int64 at the end of the 32-bit range", int64(2147483647), "2147483647.0"},
        {"int64 a double holds", int64(int64_t(1) << 53), "9007199254740992.0"},
        {"int64 a double cannot hold", int64((int64_t(1) << 53) + 1), "\"@i64@20000000000001$i64$\""},
        {"negative int64", int64(-(int64_t(1) << 53) - 1), "\"@i64@ffdfffffffffffff$i64$\""},
        {"bool", yes, "true"},
        {"undefined", undefined, "null"},
        {"null", null, "null"},
        {"null object", nullObject, "null"},
        {"null pointer", nullPointer, "null"},
        {"ds map ref", ref(REFKIND_DS_MAP, 3), "\"@ref ds_map(3)\""},
        {"buffer ref", ref(REFKIND_BUFFER, 12), "\"@ref buffer(12)\""},
        {"marked as a nested map", marked, "null"},
    };
    for (const Case& c : cases) EXPECT_EQ(TextOf(JSON_FromRValue(nullptr, &c.value)), c.json) << c.what;
}

TEST(JsonFromValue, ArraysAndStrings) {
    Value array;
    RValue_InitArray(&array.v, Array_Create());
    Value text("quote \" and text");
    Value empty("");
    Array_WriteSlot(&array.v, &text.v, nullptr, 0);
    Array_WriteSlot(&array.v, &empty.v, nullptr, 1);
    Value inner;
    JS_NewObject(&inner);
    inner.v.obj->AddReal("x", 1);
    Array_WriteSlot(&array.v, &inner.v, nullptr, 2);
    EXPECT_EQ(TextOf(JSON_FromRValue(nullptr, &array.v)), "[\"quote \\\" and text\",\"\",{\"x\":1.0}]");
    // An array held inside itself becomes null where it recurs.
    Array_WriteSlot(&array.v, &array.v, nullptr, 0);
    EXPECT_EQ(TextOf(JSON_FromRValue(nullptr, &array.v)), "[null,\"\",{\"x\":1.0}]");
    // Takes the array back out of itself, so that no cycle is left when the test ends.
    Array_WriteSlot(&array.v, &empty.v, nullptr, 0);
}
