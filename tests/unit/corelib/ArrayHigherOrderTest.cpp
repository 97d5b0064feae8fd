// Tests, visits, folds, filters, maps, de-duplication, reversal and the set
// operations over arrays.
#include "CoreLibCallbacks.h"

namespace {
class ArrayHigherOrderTest : public CoreLibTest {
protected:
    void SetUp() override {
        CoreLibTest::SetUp();
        // The tests refer to their callbacks by name, so these are registered after the base
        // set-up and before each test body runs.
        TestCallbacks_Register();
    }
};

Val List(std::initializer_list<Val> values) {
    // Elements of an initializer list are const, so they are copied into a vector whose items can
    // be passed by plain address.
    std::vector<Val> items(values);
    Val list;
    RValue_NewArray(&list.v);
    // The array carries the current owner token before its first item is written, whichever token
    // is in force at that moment.
    list.v.arr->owner = CurrentArrayOwner;
    for (size_t i = 0; i < items.size(); ++i) Array_SetElement(&list.v, &items[i].v, nullptr, int32_t(i));
    return list;
}

Val Nums(std::initializer_list<double> values) {
    Val list = List({});
    int32_t i = 0;
    for (double d : values) {
        // The item dies at the end of each pass, so the array has to hold its own copy of the
        // value.
        Val item = R(d);
        Array_SetElement(&list.v, &item.v, nullptr, i++);
    }
    return list;
}

struct Case {
    const char* name;
    std::vector<Val> args;
    const char* result;  // text form of the result
};

// The optional last two numbers are an offset and a count. A negative offset counts from the end,
// and a negative count walks backwards. For array_map over 1, 2, 3 with -1 and -2, the walk starts
// at the 3, goes on to the 2 and gives [ 30,20 ]. array_reverse with 3 and -2 walks 4 then 3, and
// turning that round gives [ 3,4 ].
TEST_F(ArrayHigherOrderTest, Results) {
    Val even = Callback("test_is_even");
    Val tens = Callback("test_times_ten");
    Val sum = Callback("test_sum");
    // With its third argument true, array_contains_ext is expected to compare the number of array
    // items that occur in the second list with that list's length. For 1, 1 against 1, 2 both
    // items occur, 2 equals 2, and the result is 1. For 1, 2, 2 three items occur, 3 differs from
    // 2, and the result is 0.
    const Case cases[] = {
        {"array_contains", {Nums({1, 2, 3}), R(2.000001)}, "1"},
        {"array_contains", {Nums({1, 2, 3}), S("2")}, "1"},
        {"array_contains", {Nums({1, 2, 3}), R(2), R(2)}, "0"},
        {"array_contains_ext", {Nums({1, 1}), Nums({1, 2}), B(true)}, "1"},
        {"array_contains_ext", {Nums({1, 2, 2}), Nums({1, 2}), B(true)}, "0"},
        {"array_contains_ext", {Nums({5}), Nums({})}, "1"},
        {"array_contains_ext", {Nums({5, 2}), Nums({1, 2})}, "1"},
        {"array_contains_ext", {Nums({}), Nums({1}), B(true)}, "0"},
        {"array_any", {Nums({1, 3, 4}), even}, "1"},
        {"array_any", {Nums({}), even}, "0"},
        {"array_all", {Nums({2, 4}), even}, "1"},
        {"array_all", {Nums({}), even}, "1"},
        {"array_reduce", {Nums({}), sum, R(10)}, "10"},
        {"array_reduce", {Nums({5}), sum}, "5"},
        {"array_reduce", {Nums({1, 2, 3}), sum}, "6"},
        {"array_filter", {Nums({1, 2, 3, 4}), even}, "[ 2,4 ]"},
        {"array_filter", {Nums({1, 2, 3, 4}), even, R(3), R(-4)}, "[ 4,2 ]"},
        {"array_map", {Nums({1, 2, 3}), tens}, "[ 10,20,30 ]"},
        {"array_map", {Nums({1, 2, 3}), tens, R(-1), R(-2)}, "[ 30,20 ]"},
        {"array_map", {Nums({1, 2}), Callback("test_exclaimed")}, R"([ "1!","2!" ])"},
        {"array_copy_while", {Nums({2, 4, 5, 6}), even}, "[ 2,4 ]"},
        {"array_unique", {List({R(1), R(1.0), B(true), S("1"), Val::Undef()})}, R"([ 1,"1",undefined ])"},
        {"array_unique", {List({Val::Int32(1), Val::Undef(), R(0)})}, "[ 1,0 ]"},
        {"array_reverse", {Nums({1, 2, 3, 4}), R(3), R(-2)}, "[ 3,4 ]"},
        {"array_reverse", {Nums({1, 2, 3, 4}), R(1), R(2)}, "[ 3,2 ]"},
        {"array_concat", {Nums({1}), Nums({}), Nums({2, 3})}, "[ 1,2,3 ]"},
        {"array_union", {Nums({1, 2}), Nums({2, 3}), Nums({3, 4})}, "[ 1,2,3,4 ]"},
        {"array_intersection", {Nums({1, 2, 2, 3}), Nums({2, 3, 4}), Nums({3, 2})}, "[ 2,3 ]"},
        {"array_intersection", {Nums({1, 2}), Nums({3})}, "[  ]"},
    };
    // Built-in names repeat in the table, so the first argument is printed to tell rows apart.
    // Each row therefore needs at least one argument.
    for (const Case& c : cases) EXPECT_EQ(CallBuiltin(c.name, c.args).Text(), c.result) << c.name << " " << c.args[0].Text();
    EXPECT_FALSE(reports.Reported());
}

TEST_F(ArrayHigherOrderTest, InPlaceVariants) {
    // The result is the number of items kept or visited, and the array keeps its length. Filtering
    // 1, 2, 3, 4 for even numbers writes 2 and 4 at the front and leaves the old 3, 4 behind them.
    // Walking backwards also writes backwards: from 2, 1, 4, 3 the 4 goes to index 3 and the 2 to
    // index 2, which gives [ 2,1,2,4 ].
    struct {
        const char* name;
        Val array;
        std::vector<Val> more;
        const char* result;
        const char* after;
    } cases[] = {
        {"array_filter_ext", Nums({1, 2, 3, 4}), {Callback("test_is_even")}, "2", "[ 2,4,3,4 ]"},
        {"array_filter_ext", Nums({2, 1, 4, 3}), {Callback("test_is_even"), R(-1), R(-4)}, "2", "[ 2,1,2,4 ]"},
        {"array_map_ext", Nums({1, 2, 3}), {Callback("test_times_ten"), R(1)}, "2", "[ 1,20,30 ]"},
        {"array_unique_ext", Nums({3, 3, 1, 1}), {}, "2", "[ 3,1,1,1 ]"},
        {"array_reverse_ext", Nums({1, 2, 3, 4, 5}), {R(1), R(3)}, "3", "[ 1,4,3,2,5 ]"},
        {"array_reverse_ext", Nums({1, 2, 3, 4, 5}), {R(3), R(-3)}, "3", "[ 1,4,3,2,5 ]"},
    };
    for (auto& c : cases) {
        // This second handle refers to the same array, so the edit can be read back from the case
        // after the call.
        std::vector<Val> args{c.array};
        for (Val& v : c.more) args.push_back(v);
        EXPECT_EQ(CallBuiltin(c.name, args).Text(), c.result) << c.name;
        EXPECT_EQ(c.array.Text(), c.after) << c.name;
    }
}

TEST_F(ArrayHigherOrderTest, CallbacksSeeCopiesAndIndicesInWalkOrder) {
    // The callbacks append to one global log, which has to be emptied before each call that is
    // checked.
    g_calls.clear();
    CallBuiltin("array_reduce", {Nums({1, 2, 3}), Callback("test_sum"), R(0), R(2), R(-3)});
    // Each entry is the running total, the item and its index. The walk starts at index 2 and goes
    // down: 0 + 3 = 3, then 3 + 2 = 5, and then the item 1 at index 0.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"0,3,2", "3,2,1", "5,1,0"}));
    // array_any and array_all stop at the deciding item.
    g_calls.clear();
    CallBuiltin("array_any", {Nums({1, 2, 3, 4}), Callback("test_is_even")});
    EXPECT_EQ(g_calls, (std::vector<std::string>{"1,0", "2,1"}));
    g_calls.clear();
    CallBuiltin("array_all", {Nums({2, 3, 4}), Callback("test_is_even")});
    EXPECT_EQ(g_calls, (std::vector<std::string>{"2,0", "3,1"}));
    g_calls.clear();
    // Offset 1 skips the 7, so only the 8 is visited, and it is logged with its index in the whole
    // array, not in the range.
    EXPECT_EQ(CallBuiltin("array_foreach", {Nums({7, 8}), Callback("test_never"), R(1)}).Kind(), KIND_UNDEFINED);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"8,1"}));
}

// array_foreach only visits: what its callback returns is never read, so a
// callback that returns a word visits every item and reports nothing.
TEST_F(ArrayHigherOrderTest, ForeachLeavesWhatItsCallbackReturnsUnread) {
    g_calls.clear();
    EXPECT_EQ(CallBuiltin("array_foreach", {Nums({7, 8}), Callback("test_visited")}).Kind(), KIND_UNDEFINED);
    // This callback logs the item alone, without an index.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"7", "8"}));
    EXPECT_FALSE(reports.Reported()) << reports.Take();
}

TEST_F(ArrayHigherOrderTest, RefusedCallsReportAndKeepTheirPresetResult) {
    // What a refused call returns depends on how far it got. array_concat with one argument gives
    // undefined, but with a wrong second argument it gives an empty array, because the result was
    // already preset by then. array_all presets true, so even a refusal gives 1.
    struct {
        const char* name;
        std::vector<Val> args;
        const char* message;
        const char* result;
    } const cases[] = {
        {"array_reduce", {Nums({}), Callback("test_sum")},
         "array_reduce :: called with both empty array and no initial value", "undefined"},
        {"array_intersection", {Nums({1}), R(5)}, "array_intersection :: argument 1 is not an array", "[  ]"},
        {"array_union", {Nums({1})}, "array_union :: needs at least 2 arguments to operate on", "undefined"},
        {"array_concat", {Nums({1})}, "array_concat :: needs at least 2 arguments to operate on", "undefined"},
        {"array_intersection", {}, "array_intersection :: needs at least 2 arguments to operate on", "undefined"},
        {"array_concat", {Nums({1}), S("x")}, "array_concat :: argument 1 is not an array", "[  ]"},
        {"array_map", {Nums({1})}, "array_map : requires at least 2 arguments", "[  ]"},
        {"array_filter", {Nums({1}), R(-5)}, "array_filter :: argument 1 is neither a method or a function", "[  ]"},
        {"array_all", {R(1), Callback("test_is_even")}, "array_all :: argument 0 is not an array", "1"},
        {"array_contains_ext", {Nums({1}), R(1)}, "array_contains_ext :: argument 1 is not an array", "0"},
        {"array_map_ext", {R(1), Callback("test_is_even")}, "array_map_ext :: argument 0 is not an array", "0"},
    };
    for (const auto& c : cases) {
        Val result = CallBuiltin(c.name, c.args);
        // Only the name is printed on failure, since one row has no arguments at all.
        EXPECT_EQ(reports.Take(), c.message) << c.name;
        EXPECT_EQ(result.Text(), c.result) << c.name;
    }
}
}  // namespace
