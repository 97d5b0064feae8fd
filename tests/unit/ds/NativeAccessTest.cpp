// Maps and lists filled by index, as native extensions and the networking
// events do: adds that keep an existing key, nested marks set through the
// built-ins, clearing, and indices that name nothing.
#include "DsTestSupport.h"
#include "Files/Support/Support_DSNative.h"

namespace {
class NativeAccessTest : public DsTest {
protected:
    // Frees the argument strings before the base class empties the tables.
    void TearDown() override {
        for (RValue& text : m_texts) RValue_Free(&text);
        DsTest::TearDown();
    }
    // A string argument, freed when the test ends.
    RValue Str(const char* text) {
        m_texts.push_back(::Str(text));
        // The returned value shares its string with the stored one, so a test must not free it.
        return m_texts.back();
    }

private:
    std::vector<RValue> m_texts;
};

TEST_F(NativeAccessTest, MapsFilledByIndex) {
    const RValue map = CallDs("ds_map_create", {});
    const int32_t m = RValue_RefIndexOf(&map);
    EXPECT_TRUE(DS_MapAddReal(m, "n", 2.5));
    // The key exists, so the add is refused and 2.5 stays, as the lookup below confirms.
    EXPECT_FALSE(DS_MapAddReal(m, "n", 9));
    EXPECT_TRUE(DS_MapAddString(m, "s", "text"));
    EXPECT_TRUE(DS_MapAddInt64(m, "big", 1LL << 40));
    const RValue value = Str("copied");
    DS_MapAddRValue(m, "v", &value);
    DS_MapAddRValue(m, "v", &value);
    EXPECT_EQ(CallReal("ds_map_find_value", {map, Str("n")}), 2.5);
    EXPECT_EQ(CallText("ds_map_find_value", {map, Str("s")}), "text");
    EXPECT_EQ(Show(CallDs("ds_map_find_value", {map, Str("big")})), "l1099511627776");
    EXPECT_EQ(CallText("ds_map_find_value", {map, Str("v")}), "copied");
    // The keys are n, s, big and v; the repeated adds of n and v made no entries.
    EXPECT_EQ(CallReal("ds_map_size", {map}), 4);
    // Indices that name no map make the adds return false without an error, as the last line of
    // the test checks.
    EXPECT_FALSE(DS_MapAddReal(m + 7, "x", 1));
    EXPECT_FALSE(DS_MapAddString(-1, "x", "y"));

    const int32_t list = DS_ListCreateIndex();
    ASSERT_GE(list, 0);
    DS_ListAddInt64(list, 5);
    DS_MapAddListByIndex(m, "list", list);
    // Adding the list by index also set its mark, which is what the built-in reports.
    EXPECT_EQ(Show(CallDs("ds_map_is_list", {map, Str("list")})), "true");
    DS_MapClearByIndex(m);
    EXPECT_EQ(CallReal("ds_map_size", {map}), 0);
    EXPECT_FALSE(errors.Reported());
}

TEST_F(NativeAccessTest, ListsHoldNestedMaps) {
    const RValue list = CallDs("ds_list_create", {});
    const RValue map = CallDs("ds_map_create", {});
    const int32_t l = RValue_RefIndexOf(&list);
    DS_ListAddInt64(l, 3);
    DS_ListAddMapByIndex(l, RValue_RefIndexOf(&map));
    // The map is the second of two entries, so its position is 1.
    const double last = CallReal("ds_list_size", {list}) - 1;
    EXPECT_EQ(last, 1);
    EXPECT_EQ(Show(CallDs("ds_list_is_map", {list, Real(last)})), "true");
    EXPECT_EQ(Show(CallDs("ds_list_find_value", {list, Real(0)})), "l3");
    DS_ListClearByIndex(l);
    EXPECT_EQ(CallReal("ds_list_size", {list}), 0);
    // Unlike the map adds above, a list index that names nothing is reported as an error.
    DS_ListAddMapByIndex(l + 9, 0);
    EXPECT_EQ(errors.Take(), "Data structure with index does not exist.");
}

}  // namespace
