// Script values to JSON text and back: number forms, special strings, the
// order in which replacers and revivers see values, and parse errors.
#include <json-c/json.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "CoreLibBSupport.h"
#include "Files/Code/Code_Method.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/NativeClass.h"
#include "Files/Code/RValueArray.h"
#include "Files/Function/JSON_Settings.h"
#include "Files/Instance/ObjectMemberMap.h"
#include "Files/Code/StructInit.h"
#include "tests/support/LoweredStringLimit.h"

using namespace coreb_test;

namespace {

// Every test starts with no member names, as a game's load starts its own:
// a struct's members come out in its member map's order, which follows the
// names' ids, and the names an earlier test gave ids first changed them.
// The shared prototypes are made again with the names, as after a game's
// end: kept, they would hold their members under ids the table forgot.
class Json : public CoreLibTest {
protected:
    void SetUp() override {
        CoreLibTest::SetUp();
        Variable_InitTables(0, 0);
        JS_ResetObjectPrototype();
        JS_ResetInstancePrototype();
        Struct_ResetPrototype();
        NativeClass_ResetPrototypes();
    }
};

std::string Stringify(RValue value, bool pretty = false) {
    RValue args[2] = {value, Boolean(pretty)};
    Value result;
    Call("json_stringify", &result.v, 2, args);
    return result.Text();
}

// The keys a converter was called with, in order; it gives back its value.
std::vector<std::string> g_keys;
void RecordKey(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    g_keys.push_back(argc > 0 && RValue_IsString(&args[0]) ? SharedString_Text(args[0].str) : "?");
    if (argc > 1) RValue_CopyInto(&result, &args[1]);
}

RValue RecorderMethod() {
    if (Builtin_FindId("test_record_key") < 0) Builtin_Register("test_record_key", RecordKey, 2);
    RValue method;
    RValue_InitUndefined(&method);
    EXPECT_TRUE(Method_FromFunctionId(&method, Builtin_FindId("test_record_key")));
    return method;
}

}  // namespace

TEST_F(Json, NumbersAndSpecialValuesAreWrittenInTheirFixedForms) {
    struct Case {
        RValue value;
        const char* text;
    } cases[] = {
        {Real(1), "1.0"},
        {Real(0.1), "0.10000000000000001"},
        {Real(1e20), "1e+20"},
        {Int32(1), "1"},
        {Int64(2147483647), "2147483647.0"},
        {Int64(-2147483648LL), "-2147483648.0"},
        {Int64(-1), "-1"},
        {Int64((1LL << 53) + 1), "\"@i64@20000000000001$i64$\""},
        {Int64(-2), "-2"},
        {Real(std::numeric_limits<double>::quiet_NaN()), "\"@@nan$$\""},
        {Real(-std::numeric_limits<double>::infinity()), "\"@@-infinity$$\""},
        {Boolean(true), "true"},
        {Undefined(), "null"},
        {Ref(REFKIND_DS_MAP, 3), "\"@ref ds_map(3)\""},
        {Ref(REFKIND_BUFFER, 0), "\"@ref buffer(0)\""},
    };
    for (Case& c : cases) EXPECT_EQ(Stringify(c.value), c.text) << RValue_KindName(&c.value);
    Value slash;
    slash.v = Str("a/b");
    EXPECT_EQ(Stringify(slash.v), "\"a\\/b\"");
}

TEST_F(Json, PrettyFormIndentsByTwoSpacesWithoutABlankAfterTheColon) {
    Value object;
    JS_NewObject(&object.v);
    object.v.obj->AddReal("a", 1);
    EXPECT_EQ(Stringify(object.v, true), "{\n  \"a\":1.0\n}");
    EXPECT_EQ(Stringify(object.v, false), "{\"a\":1.0}");
}

TEST_F(Json, ParsedStringsBecomeTheirSpecialValuesUnlessKept) {
    struct Case {
        const char* text;
        uint32_t kind;
        double number;  // NaN: expect NaN
    } cases[] = {
        {"\"@@nan$$\"", KIND_NUMBER, std::numeric_limits<double>::quiet_NaN()},
        {"\"@@infinity$$\"", KIND_NUMBER, std::numeric_limits<double>::infinity()},
        {"\"@i64@ff$i64$\"", KIND_INT64, 255},
        {"\"@i64@1\"", KIND_STRING, 0},
        {"\"@i64@fffffffffffffffe$i64$\"", KIND_INT64, -2},
        {"3000000000", KIND_NUMBER, 3000000000.0},
        {"true", KIND_BOOL, 1},
        {"null", KIND_UNDEFINED, 0},
        {"\"@ref nothing(1)\"", KIND_UNDEFINED, 0},
    };
    for (const Case& c : cases) {
        Value text;
        text.v = Str(c.text);
        Value result;
        Call("json_parse", &result.v, 1, &text.v);
        EXPECT_EQ(TakeError(), "") << c.text;
        EXPECT_EQ(RValue_Kind(&result.v), c.kind) << c.text;
        if (c.kind == KIND_INT64) {
            EXPECT_EQ(result.v.v64, static_cast<int64_t>(c.number)) << c.text;
        } else if (c.kind == KIND_NUMBER && std::isnan(c.number)) {
            EXPECT_TRUE(std::isnan(result.v.real)) << c.text;
        } else if (c.kind != KIND_STRING && c.kind != KIND_UNDEFINED) {
            EXPECT_EQ(result.v.real, c.number) << c.text;
        }
    }
    Value text;
    text.v = Str("\"@@nan$$\"");
    RValue args[3] = {text.v, Undefined(), Boolean(true)};
    Value kept;
    Call("json_parse", &kept.v, 3, args);
    EXPECT_EQ(kept.Text(), "@@nan$$");
}

TEST_F(Json, ObjectsBecomeStructsAndArraysArrays) {
    Value text;
    text.v = Str("{\"a\":true,\"list\":[1,\"two\",{\"n\":null}],\"a\":false}");
    Value result;
    Call("json_parse", &result.v, 1, &text.v);
    ASSERT_TRUE(RValue_IsObject(&result.v));
    EXPECT_STREQ(result.v.obj->className, "___struct___");
    RValue* a = result.v.obj->FindMember("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->kind, KIND_BOOL);
    EXPECT_EQ(a->real, 0.0);  // the last value of a repeated name
    RValue* list = result.v.obj->FindMember("list");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(RValue_IsArray(list));
    EXPECT_EQ(list->arr->Length(), 3);
    // And back: the members in the order of the text.
    EXPECT_EQ(Stringify(result.v), "{\"a\":false,\"list\":[1.0,\"two\",{\"n\":null}]}");
}

// Keys that change, swap, nest and first appear at places where other keys
// stood before: each member is found under its own name with its own value.
TEST_F(Json, EveryParsedMemberIsStoredUnderItsOwnName) {
    struct Member {
        const char* name;
        double value;
    };
    struct Case {
        const char* text;
        std::vector<Member> members;
    } cases[] = {
        {"{\"a\":1,\"b\":2}", {{"a", 1}, {"b", 2}}},
        {"{\"b\":3,\"a\":4}", {{"a", 4}, {"b", 3}}},
        {"{\"a\":5,\"c\":{\"b\":6},\"b\":7}", {{"a", 5}, {"b", 7}}},
        {"{\"c\":{\"a\":8},\"a\":9}", {{"a", 9}}},
        {"{\"json_key_seen_first_here\":10,\"a\":11,\"b\":12}",
         {{"json_key_seen_first_here", 10}, {"a", 11}, {"b", 12}}},
        {"{\"b\":13,\"json_key_seen_first_here\":14}", {{"b", 13}, {"json_key_seen_first_here", 14}}},
        {"{\"A\":15,\"a\":16}", {{"A", 15}, {"a", 16}}},
    };
    std::string all = "[";
    for (const Case& c : cases) all += std::string(all.size() > 1 ? "," : "") + c.text;
    all += "]";
    Value text;
    text.v = Str(all.c_str());
    Value parsed;
    Call("json_parse", &parsed.v, 1, &text.v);
    ASSERT_TRUE(RValue_IsArray(&parsed.v));
    // The same objects one at a time, and all of them in one document.
    for (size_t i = 0; i < std::size(cases); ++i) {
        Value one;
        one.v = Str(cases[i].text);
        Value alone;
        Call("json_parse", &alone.v, 1, &one.v);
        const RValue* inArray = parsed.v.arr->ElementAt(static_cast<int32_t>(i));
        for (const RValue* object : {static_cast<const RValue*>(&alone.v), inArray}) {
            ASSERT_TRUE(RValue_IsObject(object)) << cases[i].text;
            size_t expected = cases[i].members.size() + (std::string(cases[i].text).find("\"c\"") != std::string::npos);
            EXPECT_EQ(object->obj->members->Count(), expected) << cases[i].text;
            for (const Member& m : cases[i].members) {
                RValue* member = object->obj->FindMember(m.name);
                ASSERT_NE(member, nullptr) << cases[i].text << " " << m.name;
                EXPECT_EQ(member->real, m.value) << cases[i].text << " " << m.name;
            }
        }
    }
}

TEST_F(Json, ParseErrorsAndWrongArguments) {
    struct Case {
        RValue argument;
        const char* message;
    } cases[] = {
        {Str(""), "JSON parse error : unexpected end of data"},
        {Str("[1,"), "JSON parse error : unexpected end of data"},
        {Str("{\"a\" 1}"), "JSON parse error : object property name separator ':' expected"},
        {Real(5), "json_parse : expects a string argument"},
    };
    for (Case& c : cases) {
        Value result;
        RValue args[2] = {c.argument, RecorderMethod()};
        Call("json_parse", &result.v, 2, args);
        EXPECT_EQ(TakeError(), c.message);
        EXPECT_TRUE(RValue_IsUndefined(&result.v));
        // The reviver setting ends with the call, also on an error.
        EXPECT_EQ(g_JsonSettings.reviver, nullptr);
        RValue_Free(&c.argument);
    }
    Value result;
    Call("json_stringify", &result.v, 0, nullptr);
    EXPECT_EQ(TakeError(), "json_stringify expects a parameter");
}

// A text past the longest string is reported with its length and not made
// (before, the writer's refusal came back as an empty string); one that
// reaches the limit exactly is made.
TEST_F(Json, TextsPastTheStringLimitAreReported) {
    LoweredStringLimit limit(9);
    struct {
        const char* text;
        const char* made;  // null: refused
    } const cases[] = {{"abcdefg", "\"abcdefg\""}, {"abcdefgh", nullptr}};
    for (const auto& c : cases) {
        Value text, result;
        text.v = Str(c.text);
        Call("json_stringify", &result.v, 1, &text.v);
        if (c.made != nullptr) {
            EXPECT_EQ(TakeError(), "");
            ASSERT_TRUE(RValue_IsString(&result.v)) << c.text;
            EXPECT_STREQ(SharedString_Text(result.v.str), c.made);
            continue;
        }
        EXPECT_EQ(TakeError(), "json_stringify :: the result would be 10 bytes long, more than a string can hold");
        EXPECT_TRUE(RValue_IsUndefined(&result.v)) << c.text;
    }
}

// Texts that stop short or go wrong part way leave nothing behind for the
// text parsed after them, which is read from its own start.
TEST_F(Json, EachTextIsParsedAfreshAfterOneThatFailed) {
    struct Case {
        const char* text;
        const char* error;    // "" when it parses
        const char* written;  // the parsed value written back
    } cases[] = {
        {"[1,", "JSON parse error : unexpected end of data", nullptr},
        {"[2]", "", "[2.0]"},
        {"{\"a\":", "JSON parse error : unexpected end of data", nullptr},
        {"{\"b\":3}", "", "{\"b\":3.0}"},
        {"[[[{\"c\":[", "JSON parse error : unexpected end of data", nullptr},
        {"\"unterminated", "JSON parse error : unexpected end of data", nullptr},
        {"\"text\"", "", "\"text\""},
        {"[1 2]", "JSON parse error : array value separator ',' expected", nullptr},
        {"4", "", "4.0"},
        {"{\"d\":[true,null]}", "", "{\"d\":[true,null]}"},
    };
    for (const Case& c : cases) {
        Value text;
        text.v = Str(c.text);
        Value result;
        Call("json_parse", &result.v, 1, &text.v);
        EXPECT_EQ(TakeError(), c.error) << c.text;
        if (c.written != nullptr) EXPECT_EQ(Stringify(result.v), c.written) << c.text;
        else EXPECT_TRUE(RValue_IsUndefined(&result.v)) << c.text;
    }
}

namespace {
// A reviver that parses the strings it is given that open an array or an
// object as JSON text of their own.
void ParseStrings(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc < 2) return;
    const char* text = RValue_IsString(&args[1]) ? SharedString_Text(args[1].str) : "";
    if (text[0] == '[' || text[0] == '{') Call("json_parse", &result, 1, &args[1]);
    else RValue_CopyInto(&result, &args[1]);
}
}  // namespace

// The reviver runs while the outer text's value is being built: a text it
// parses in turn does not disturb the outer one.
TEST_F(Json, ReviverMayParseTextsOfItsOwn) {
    if (Builtin_FindId("test_parse_strings") < 0) Builtin_Register("test_parse_strings", ParseStrings, 2);
    RValue reviver;
    RValue_InitUndefined(&reviver);
    ASSERT_TRUE(Method_FromFunctionId(&reviver, Builtin_FindId("test_parse_strings")));
    Value text;
    text.v = Str("{\"first\":\"[1,{\\\"x\\\":2}]\",\"n\":3,\"last\":\"{\\\"y\\\":[4]}\"}");
    RValue args[2] = {text.v, reviver};
    Value result;
    Call("json_parse", &result.v, 2, args);
    EXPECT_EQ(TakeError(), "");
    // A struct's members are written in the order of its member table, which
    // depends on what ran before in the process: the result must equal the
    // same tree given as one text.
    Value nested;
    nested.v = Str("{\"first\":[1,{\"x\":2}],\"n\":3,\"last\":{\"y\":[4]}}");
    Value direct;
    Call("json_parse", &direct.v, 1, &nested.v);
    EXPECT_EQ(Stringify(result.v), Stringify(direct.v));
    EXPECT_NE(Stringify(result.v).find("\"first\":[1.0,{\"x\":2.0}]"), std::string::npos);
    EXPECT_NE(Stringify(result.v).find("\"last\":{\"y\":[4.0]}"), std::string::npos);
    // Array elements the reviver turns into containers, beside ones it keeps.
    Value list;
    list.v = Str("[\"[5]\",6,\"{\\\"z\\\":7}\",\"plain\",true,null]");
    args[0] = list.v;
    Value elements;
    Call("json_parse", &elements.v, 2, args);
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(Stringify(elements.v), "[[5.0],6.0,{\"z\":7.0},\"plain\",true,null]");
}

TEST_F(Json, NestingIsLimitedTo128Levels) {
    for (int depth : {127, 128, 129}) {
        std::string text = std::string(depth, '[') + std::string(depth, ']');
        Value argument;
        argument.v = Str(text.c_str());
        Value result;
        Call("json_parse", &result.v, 1, &argument.v);
        std::string error = TakeError();
        if (depth <= 128) EXPECT_EQ(error, "") << depth;
        else EXPECT_EQ(error, "JSON parse error : nesting too deep") << depth;
    }
}

TEST_F(Json, RevivorSeesChildrenFirstAndArrayElementsLastToFirst) {
    g_keys.clear();
    Value text;
    text.v = Str("[10,20,30]");
    RValue args[2] = {text.v, RecorderMethod()};
    Value result;
    Call("json_parse", &result.v, 2, args);
    EXPECT_EQ(g_keys, (std::vector<std::string>{"2", "1", "0", ""}));
    ASSERT_TRUE(RValue_IsArray(&result.v));
    EXPECT_EQ(result.v.arr->Length(), 3);
}

TEST_F(Json, ReplacerSeesTheRootFirstThenEachMemberBeforeItsChildren) {
    Value inner;
    RValue_NewArray(&inner.v);
    RValue one = Real(1);
    Array_WriteSlot(&inner.v, &one, nullptr, 0);
    Value object;
    JS_NewObject(&object.v);
    object.v.obj->AddValue("list", &inner.v);
    g_keys.clear();
    RValue args[3] = {object.v, Boolean(false), RecorderMethod()};
    Value result;
    Call("json_stringify", &result.v, 3, args);
    EXPECT_EQ(result.Text(), "{\"list\":[1.0]}");
    EXPECT_EQ(g_keys, (std::vector<std::string>{"", "list", "0"}));
    EXPECT_EQ(g_JsonSettings.replacer, nullptr);
}

TEST_F(Json, ContainersThatContainThemselvesWriteNullWhereTheyRecur) {
    Value array;
    RValue_NewArray(&array.v);
    Array_WriteSlot(&array.v, &array.v, nullptr, 0);
    Array_WriteSlot(&array.v, &array.v, nullptr, 1);
    EXPECT_EQ(Stringify(array.v), "[null,null]");
    // The array is not left in the guard.
    EXPECT_EQ(Stringify(array.v), "[null,null]");
    RValue empty = Undefined();
    Array_WriteSlot(&array.v, &empty, nullptr, 0);
    Array_WriteSlot(&array.v, &empty, nullptr, 1);
}

TEST_F(Json, ValuesNestedDeeperThanTheWriterGoesEndInNull) {
    // Each array holds the next one, far deeper than the writer goes.
    Value root;
    RValue_NewArray(&root.v);
    RValue current = root.v;
    for (int level = 0; level < 20000; ++level) {
        Value next;
        RValue_NewArray(&next.v);
        Array_WriteSlot(&current, &next.v, nullptr, 0);
        current = *Array_ElementPtr(&current, 0);
    }
    std::string text = Stringify(root.v);
    EXPECT_EQ(text.substr(0, 3), "[[[");
    EXPECT_NE(text.find("[null]"), std::string::npos);
    EXPECT_EQ(text.size(), 1024 * 2 + 4);
}
