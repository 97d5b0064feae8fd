// ds maps to JSON text and back: nested objects and arrays as marked nested
// maps and lists, the "default" wrapper of json_decode, the order in which
// nested containers take their slots, and what json_encode writes for marks
// that name nothing or the map being written.
#include <json-c/json.h>

#include <cmath>
#include <string>

#include "CoreLibBSupport.h"
#include "Files/Code/RefKind.h"
#include "Files/Function/JSON_DSMap.h"
#include "Files/Support/Support_DSTables.h"
#include "Platform/MemoryManager.h"

using namespace coreb_test;

namespace {

class JsonMap : public CoreLibTest {
protected:
    void SetUp() override {
        CoreLibTest::SetUp();
        DS_FreeAll();  // every test allocates its containers from slot 0
    }
    void TearDown() override {
        DS_FreeAll();
        CoreLibTest::TearDown();
    }
};

int32_t Decode(RValue argument) {
    Value result;
    Call("json_decode", &result.v, 1, &argument);
    RValue_Free(&argument);
    EXPECT_EQ(result.v.kind, KIND_REF);
    EXPECT_EQ(RValue_RefKindOf(&result.v), REFKIND_DS_MAP);
    return RValue_RefIndexOf(&result.v);
}

std::string Encode(RValue map, bool pretty = false) {
    RValue args[2] = {map, Boolean(pretty)};
    Value result;
    Call("json_encode", &result.v, 2, args);
    return result.Text();
}

const RValue* Member(int32_t map, const char* name) {
    RValue key = Str(name);
    const DsMapNode* node = g_DsMaps.items[map]->Find(&key);
    RValue_Free(&key);
    return node ? &node->value : nullptr;
}

RValue Marked(double index, uint32_t mark) {
    RValue v = Real(index);
    v.kind |= mark;
    return v;
}

int32_t NewMap() {
    const int32_t index = DS_MapAllocIndex();
    g_DsMaps.items[index] = new CDS_Map();
    return index;
}

void Put(int32_t map, RValue key, RValue value) {
    g_DsMaps.items[map]->Add(&key, &value);
    RValue_Free(&key);
    RValue_Free(&value);
}

}  // namespace

TEST_F(JsonMap, DecodeNestsMapsAndListsAsMarkedValues) {
    // A nested map takes its slot once it is filled, a list before it is
    // filled: {"y"} is map 0, the array list 0, [2] list 1, the outer map 1.
    const int32_t outer =
        Decode(Str("{\"arr\":[1,{\"y\":true},[2]],\"t\":true,\"n\":3000000000,\"z\":null,"
                   "\"s\":\"@@nan$$\",\"k\":\"@@nan$$x\",\"f\":0.5}"));
    EXPECT_EQ(outer, 1);
    ASSERT_NE(g_DsMaps.Get(0), nullptr);
    ASSERT_NE(g_DsLists.Get(1), nullptr);

    const RValue* arr = Member(outer, "arr");
    ASSERT_NE(arr, nullptr);
    EXPECT_EQ(arr->kind, KIND_NUMBER | DS_MARK_LIST);
    EXPECT_EQ(arr->real, 0.0);
    const CDS_List* list = g_DsLists.Get(0);
    ASSERT_EQ(list->count, 3);
    EXPECT_EQ(list->items[0].kind, KIND_NUMBER);
    EXPECT_EQ(list->items[0].real, 1.0);
    EXPECT_EQ(list->items[1].kind, KIND_NUMBER | DS_MARK_MAP);
    EXPECT_EQ(list->items[1].real, 0.0);
    EXPECT_EQ(list->items[2].kind, KIND_NUMBER | DS_MARK_LIST);
    EXPECT_EQ(list->items[2].real, 1.0);

    struct Scalar {
        const char* name;
        uint32_t kind;
        double number;  // NaN: expect NaN
    } scalars[] = {
        {"t", KIND_NUMBER, 1.0},  // booleans are stored as reals
        {"n", KIND_NUMBER, 2147483647.0},  // integers through the 32-bit reading
        {"z", KIND_UNDEFINED, 0},
        {"s", KIND_NUMBER, NAN},
        {"k", KIND_STRING, 0},
        {"f", KIND_NUMBER, 0.5},
    };
    for (const Scalar& s : scalars) {
        const RValue* v = Member(outer, s.name);
        ASSERT_NE(v, nullptr) << s.name;
        EXPECT_EQ(v->kind, s.kind) << s.name;
        if (s.kind != KIND_NUMBER) continue;
        if (std::isnan(s.number)) EXPECT_TRUE(std::isnan(v->real)) << s.name;
        else EXPECT_EQ(v->real, s.number) << s.name;
    }

    // Written back through the marks.
    const std::string text = Encode(Ref(REFKIND_DS_MAP, outer));
    for (const char* part : {"\"arr\":[1.0,{\"y\":1.0},[2.0]]", "\"z\":null", "\"s\":\"@@nan$$\"",
                             "\"n\":2147483647.0", "\"k\":\"@@nan$$x\""})
        EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;

    // Destroying the outer map destroys everything it nests.
    DS_DestroyMapAt(outer);
    EXPECT_EQ(g_DsMaps.Get(0), nullptr);
    EXPECT_EQ(g_DsLists.Get(0), nullptr);
    EXPECT_EQ(g_DsLists.Get(1), nullptr);
}

TEST_F(JsonMap, DecodeWrapsAnythingButAnObjectUnderDefault) {
    struct Case {
        RValue argument;
        uint32_t kind;
        double number;
        const char* text;
    } cases[] = {
        {Str("not json"), KIND_STRING, 0, "not json"},
        {Str("null"), KIND_STRING, 0, "null"},
        {Str(""), KIND_STRING, 0, ""},
        {Str("\"@@infinity$$\""), KIND_NUMBER, INFINITY, nullptr},
        {Str("true"), KIND_NUMBER, 1.0, nullptr},
        {Str("2.5"), KIND_NUMBER, 2.5, nullptr},
        {Real(5), KIND_NUMBER, 5.0, nullptr},
    };
    for (Case& c : cases) {
        const int32_t map = Decode(c.argument);
        ASSERT_NE(g_DsMaps.Get(map), nullptr);
        EXPECT_EQ(g_DsMaps.items[map]->Size(), 1);
        const RValue* v = Member(map, "default");
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->kind, c.kind);
        if (c.text) EXPECT_STREQ(SharedString_Text(v->str), c.text);
        else EXPECT_EQ(v->real, c.number);
        DS_DestroyMapAt(map);
    }

    const int32_t map = Decode(Str("[1,2]"));
    const RValue* list = Member(map, "default");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->kind, KIND_NUMBER | DS_MARK_LIST);
    ASSERT_NE(g_DsLists.Get(int32_t(list->real)), nullptr);
    EXPECT_EQ(g_DsLists.Get(int32_t(list->real))->count, 2);
    EXPECT_EQ(Encode(Ref(REFKIND_DS_MAP, map)), "{\"default\":[1.0,2.0]}");
}

TEST_F(JsonMap, EncodeWritesMarksThatNameNothingOrRecurAsNull) {
    // The map holds itself (as a marked handle): written once more inside,
    // and as null inside that.
    const int32_t self = NewMap();
    ASSERT_EQ(self, 0);
    RValue handle = Ref(REFKIND_DS_MAP, self);
    handle.kind |= DS_MARK_MAP;
    Put(self, Str("self"), handle);
    EXPECT_EQ(Encode(Real(self)), "{\"self\":{\"self\":null}}");

    struct Case {
        RValue value;
        const char* text;
    } cases[] = {
        {Marked(99, DS_MARK_LIST), "{\"v\":null}"},
        {Marked(-1, DS_MARK_MAP), "{\"v\":null}"},
        {Marked(self, DS_MARK_LIST), "{\"v\":null}"},  // a map index marked as a list
        {Real(self), "{\"v\":0.0}"},                    // an index without a mark is a number
    };
    for (Case& c : cases) {
        const int32_t map = NewMap();
        Put(map, Str("v"), c.value);
        EXPECT_EQ(Encode(Real(map)), c.text);
        DS_DestroyMapAt(map);
    }

    EXPECT_EQ(Encode(Real(-1)), "");
    EXPECT_EQ(Encode(Real(40)), "");
    const int32_t gone = NewMap();
    DS_DestroyMapAt(gone);
    EXPECT_EQ(Encode(Real(gone)), "");
    EXPECT_EQ(TakeError(), "");
}

TEST_F(JsonMap, KeysThatAreNotStringsAreNamedByTheirTextForm) {
    const int32_t map = NewMap();
    Put(map, Real(2.5), Str("half"));
    EXPECT_EQ(Encode(Real(map)), "{\"2.50\":\"half\"}");
    EXPECT_EQ(Encode(Real(map), true), "{\n  \"2.50\":\"half\"\n}");

    // The number 1 and the string "1" are two keys but one member name: the
    // later value takes the earlier place.
    const int32_t both = NewMap();
    Put(both, Real(1), Str("number"));
    Put(both, Str("1"), Str("string"));
    Put(both, Str("a"), Real(0));
    std::string later;
    for (const DsMapNode* n = g_DsMaps.items[both]->FindFirst(); n; n = g_DsMaps.items[both]->Next(n))
        if (n->key.kind == KIND_NUMBER || std::string(SharedString_Text(n->key.str)) == "1")
            later = n->key.kind == KIND_NUMBER ? "number" : "string";
    const std::string text = Encode(Real(both));
    EXPECT_NE(text.find("\"1\":\"" + later + "\""), std::string::npos) << text;
    EXPECT_EQ(text.find("\"1\"", text.find("\"1\"") + 1), std::string::npos) << text;
}

TEST_F(JsonMap, NativeTextEntryPoints) {
    const int32_t map = DS_MapFromJSONText("{\"a\":[1,2],\"b\":{}}");
    ASSERT_GE(map, 0);
    char* text = nullptr;
    DS_MapToJSONText(map, &text);
    ASSERT_NE(text, nullptr);
    const std::string spaced = text;
    EXPECT_NE(spaced.find("\"a\": [ 1.0, 2.0 ]"), std::string::npos) << spaced;
    EXPECT_EQ(spaced.front(), '{');
    EXPECT_EQ(spaced.substr(0, 2), "{ ");
    EXPECT_EQ(spaced.substr(spaced.size() - 2), " }");

    // A dead index leaves the slot's text alone.
    DS_MapToJSONText(40, &text);
    EXPECT_EQ(std::string(text), spaced);
    MemoryManager::Free(text);

    int32_t highest = 0, count = 0;
    const int32_t live = DS_MapCountLive(&highest, &count);
    for (const char* notAnObject : {"[1]", "5", "\"s\"", "{", "null", ""})
        EXPECT_EQ(DS_MapFromJSONText(notAnObject), -1) << notAnObject;
    EXPECT_EQ(DS_MapFromJSONText(nullptr), -1);
    EXPECT_EQ(DS_MapCountLive(&highest, &count), live);
}
