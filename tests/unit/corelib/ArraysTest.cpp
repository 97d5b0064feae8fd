// Measuring, building, reshaping, searching, sorting and shuffling arrays.
#include <cmath>

#include "CoreLibCallbacks.h"
#include "Files/Code/VM_Compare.h"
#include "Files/Support/Support_Random.h"

namespace {
class ArraysTest : public CoreLibTest {
protected:
    void SetUp() override {
        CoreLibTest::SetUp();
        // Registration follows the base set-up, so sorting, searching and building tests can name
        // their callbacks straight away.
        TestCallbacks_Register();
    }
};

// An array of numbers.
Val Nums(std::initializer_list<double> values) {
    std::vector<Val> items;
    for (double d : values) items.push_back(R(d));
    Val list;
    RValue_NewArray(&list.v);
    // The owner token in force is stamped on the array before any item goes in.
    list.v.arr->owner = CurrentArrayOwner;
    for (size_t i = 0; i < items.size(); ++i) Array_SetElement(&list.v, &items[i].v, nullptr, int32_t(i));
    return list;
}

Val Strs(std::initializer_list<const char*> texts) {
    // Starting from the empty number list gives the strings an array with the same owner stamp.
    Val list = Nums({});
    int32_t i = 0;
    for (const char* t : texts) {
        Val item = S(t);
        Array_SetElement(&list.v, &item.v, nullptr, i++);
    }
    return list;
}

// The array is kept apart from the other arguments so that its contents can be read again once the
// built-in has edited it.
struct EditCase {
    const char* name;
    Val array;
    std::vector<Val> more;  // the arguments after the array
    const char* after;      // the array's text afterwards
};

TEST_F(ArraysTest, InPlaceEdits) {
    // Ranges are cut to the items that exist. Deleting from offset 1 with count -5 in 10, 20, 30
    // removes indices 1 and 0 and leaves [ 30 ], while offset 3 with count -1 touches only the
    // missing index 3. Inserting at -1 goes before the last item, at -9 it is held at the front,
    // and at 5 in a one-item array it pads with zeros. In the sorts, 1.000001 counts as equal to
    // 1, so the two keep their order in both directions. Strings that share eight characters must
    // still be told apart by the ninth.
    EditCase cases[] = {
        {"array_delete", Nums({10, 20, 30}), {R(1), R(-5)}, "[ 30 ]"},
        {"array_delete", Nums({10, 20, 30}), {R(3), R(-1)}, "[ 10,20,30 ]"},
        {"array_delete", Nums({10, 20, 30}), {R(-1), R(1)}, "[ 10,20 ]"},
        {"array_delete", Nums({10, 20, 30}), {R(0), R(99)}, "[  ]"},
        {"array_insert", Nums({1, 2, 3}), {R(-1), S("x")}, R"([ 1,2,"x",3 ])"},
        {"array_insert", Nums({1}), {R(5), S("x")}, R"([ 1,0,0,0,0,"x" ])"},
        {"array_insert", Nums({1, 2}), {R(0), R(8), R(9)}, "[ 8,9,1,2 ]"},
        {"array_insert", Nums({1, 2}), {R(-9), R(7)}, "[ 7,1,2 ]"},
        {"array_push", Nums({1}), {R(2), S("y")}, R"([ 1,2,"y" ])"},
        {"array_resize", Nums({1, 2, 3}), {R(1)}, "[ 1 ]"},
        {"array_resize", Nums({1}), {R(3)}, "[ 1,0,0 ]"},
        {"array_resize", Nums({1}), {R(-3)}, "[  ]"},
        {"array_sort", Nums({3, 1, 2}), {B(true)}, "[ 1,2,3 ]"},
        {"array_sort", Nums({3, 1, 2}), {B(false)}, "[ 3,2,1 ]"},
        {"array_sort", Nums({3, 1, 2}), {Callback("test_descending")}, "[ 3,2,1 ]"},
        {"array_sort", Nums({3, 1, 2}), {Callback("test_always_nearly_one")}, "[ 3,1,2 ]"},
        {"array_sort", Nums({3, 1, 2}), {S("not callable")}, "[ 3,1,2 ]"},
        {"array_sort", Nums({2, 1.000001, 1, -INFINITY}), {B(true)}, "[ -inf,1.00,1,2 ]"},
        {"array_sort", Nums({2, 1.000001, 1, -INFINITY}), {B(false)}, "[ 2,1.00,1,-inf ]"},
        {"array_sort", Strs({"b", "", "ab", "a"}), {B(true)}, R"([ "","a","ab","b" ])"},
        {"array_sort", Strs({"b", "", "ab", "a"}), {B(false)}, R"([ "b","ab","a","" ])"},
        {"array_sort", Strs({"abcdefghB", "abcdefgh", "é", "abcdefghA", "abc", "abcdefgi", "z"}), {B(true)},
         R"([ "abc","abcdefgh","abcdefghA","abcdefghB","abcdefgi","z","é" ])"},
        {"array_shuffle_ext", Nums({1, 2, 3}), {R(1), R(1)}, "[ 1,2,3 ]"},
    };
    for (EditCase& c : cases) {
        // The copied handle leads to the same array, so the edit is visible in the case itself.
        std::vector<Val> args{c.array};
        for (Val& v : c.more) args.push_back(v);
        Val result = CallBuiltin(c.name, args);
        // The number of extra arguments helps to find the row, since several rows share a name.
        EXPECT_EQ(c.array.Text(), c.after) << c.name << " " << testing::PrintToString(c.more.size());
        // Any message is dropped here so that it cannot carry over into the next row; this table
        // checks contents only.
        reports.Take();
    }
}

TEST_F(ArraysTest, CopyResolvesRangesAndOverlaps) {
    // A forward copy runs from the highest index down, which shows when source and target are one
    // array. Copying three items from offset 1 to index 0 in 1, 2, 3, 4 puts 4 in index 2, then
    // copies that 4 to index 1 and on to index 0, giving [ 4,4,4,4 ]. Shifting the other way, from
    // 0 to 1, keeps the values intact. The target grows when needed, with zeros in any gap.
    struct {
        Val dest;
        bool same;
        Val src;
        double destIndex, offset, count;
        const char* after;
    } cases[] = {
        {Nums({9, 9, 9, 9, 9}), false, Nums({0, 1, 2, 3, 4}), 0, 4, -5, "[ 4,3,2,1,0 ]"},
        {Nums({1, 2, 3, 4}), true, Val(), 1, 0, 3, "[ 1,1,2,3 ]"},
        {Nums({1, 2, 3, 4}), true, Val(), 0, 1, 3, "[ 4,4,4,4 ]"},
        {Nums({1}), false, Nums({5, 6}), 3, 0, 2, "[ 1,0,0,5,6 ]"},
        {Nums({1, 2, 3}), false, Nums({7}), -1, 0, 1, "[ 1,2,7 ]"},
        {Nums({1, 2}), true, Val(), 1, 0, 2, "[ 1,1,2 ]"},
    };
    for (auto& c : cases) {
        // For an overlapping copy the source is a second handle on the target, not an equal array,
        // or the overlap would be lost.
        Val source = c.same ? c.dest : c.src;
        CallBuiltin("array_copy", {c.dest, R(c.destIndex), source, R(c.offset), R(c.count)});
        EXPECT_EQ(c.dest.Text(), c.after);
    }
    EXPECT_FALSE(reports.Reported());
}

TEST_F(ArraysTest, MeasuresAndEnds) {
    Val inner = Nums({1, 2, 3});
    Val two = Nums({0});
    // The array is now [ 0, [ 1,2,3 ] ]: row 1 is an array of three, while row 0 is a number and
    // so has length 0.
    Array_SetElement(&two.v, &inner.v, nullptr, 1);
    // Odd input gives a neutral answer here and no report: a number has length 0, and a negative
    // size creates an empty array. Searching 5, 6, 5 for 5 with offset -1 and count -3 starts at
    // the end, so it finds index 2 before index 0.
    struct {
        const char* name;
        std::vector<Val> args;
        const char* expected;
    } const cases[] = {
        {"array_length", {Nums({1, 2})}, "2"},
        {"array_length", {R(4)}, "0"},
        {"array_length_1d", {Nums({})}, "0"},
        {"array_length_2d", {two, R(1)}, "3"},
        {"array_length_2d", {two, R(0)}, "0"},
        {"array_length_2d", {two, R(-1)}, "0"},
        {"array_length_2d", {two, R(9)}, "0"},
        {"array_height_2d", {two}, "2"},
        {"array_height_2d", {two, R(1)}, "0"},
        {"array_first", {Nums({4, 5})}, "4"},
        {"array_last", {Nums({4, 5})}, "5"},
        {"array_first", {Nums({})}, "undefined"},
        {"array_create", {R(3)}, "[ 0,0,0 ]"},
        {"array_create", {R(0), S("x")}, "[  ]"},
        {"array_create", {R(-2)}, "[  ]"},
        {"array_create", {}, "[  ]"},
        {"array_create", {R(2), S("x")}, R"([ "x","x" ])"},
        {"array_get_index", {Nums({5, 6, 5}), R(5), R(-1), R(-3)}, "2"},
        {"array_get_index", {Nums({5, 6}), R(6.000001)}, "1"},
        {"array_get_index", {Nums({5, 6}), R(7)}, "-1"},
    };
    for (const auto& c : cases) EXPECT_EQ(CallBuiltin(c.name, c.args).Text(), c.expected) << c.name;
    EXPECT_FALSE(reports.Reported());
}

TEST_F(ArraysTest, PopAndShiftGiveTheRemovedItem) {
    Val list = Nums({1, 2, 3});
    EXPECT_EQ(CallBuiltin("array_pop", {list}).Text(), "3");
    EXPECT_EQ(CallBuiltin("array_shift", {list}).Text(), "1");
    EXPECT_EQ(list.Text(), "[ 2 ]");
    // This takes the last item, so the pop and shift that follow meet an empty array and must give
    // undefined.
    CallBuiltin("array_pop", {list});
    EXPECT_EQ(CallBuiltin("array_pop", {list}).Kind(), KIND_UNDEFINED);
    EXPECT_EQ(CallBuiltin("array_shift", {list}).Kind(), KIND_UNDEFINED);
}

// Appending leaves spare room behind the items: whatever shrinks an array
// (pop, delete, resize) and grows it again must show new items as 0, never
// the values that stood there before, and strings taken out are let go of.
TEST_F(ArraysTest, RegrowingAfterShrinkingShowsZeros) {
    Val list = Nums({});
    // Items are appended one by one, so that the array grows in steps instead of being made at its
    // final size.
    for (int32_t i = 0; i < 10; ++i) {
        Val item = S("s");
        Array_SetElement(&list.v, &item.v, nullptr, i);
    }
    CallBuiltin("array_pop", {list});
    // Nine strings are left after the pop. Removing five from index 2 on leaves four.
    CallBuiltin("array_delete", {list, R(2), R(5)});
    EXPECT_EQ(list.Text(), R"([ "s","s","s","s" ])");
    Val last = R(7);
    // Index 6 is two past the end of a four-item array, so slots 4 and 5 come back into use. They
    // held strings earlier and must now read 0.
    Array_SetElement(&list.v, &last.v, nullptr, 6);
    EXPECT_EQ(list.Text(), R"([ "s","s","s","s",0,0,7 ])");
    CallBuiltin("array_resize", {list, R(2)});
    CallBuiltin("array_push", {list, R(1)});
    // The push made the third item, so the resize brings back slots 3 and 4, both used before.
    CallBuiltin("array_resize", {list, R(5)});
    EXPECT_EQ(list.Text(), R"([ "s","s",1,0,0 ])");
    Val far = R(9);
    // This jump goes far beyond any earlier length, so the new slots lie partly in storage the
    // array has not used before.
    Array_SetElement(&list.v, &far.v, nullptr, 40);
    EXPECT_EQ(CallBuiltin("array_length", {list}).Text(), "41");
    // Index 39 is the slot just before the written one, at the far end of the filled gap.
    EXPECT_EQ(CallBuiltin("array_get", {list, R(39)}).Text(), "0");
}

TEST_F(ArraysTest, DeepEquality) {
    Val inner = Nums({2, 3});
    // This is a separate array with the same contents, so the nested case passes only if rows are
    // compared item by item and not by identity.
    Val innerCopy = Nums({2, 3});
    Val one = R(1);
    // Numbers are compared with a small tolerance: 1 and 1.000001 are equal, 1 and 1.1 are not.
    // NaN differs even from NaN, so two arrays that hold it are unequal.
    struct {
        Val a, b;
        bool expected;
    } const cases[] = {
        {Val::Array({&one, &inner}), Val::Array({&one, &innerCopy}), true},
        {Nums({1}), Nums({1, 1}), false},
        {Nums({}), Nums({}), true},
        {Nums({1}), Nums({1.000001}), true},
        {Nums({1}), Nums({1.1}), false},
        {Nums({NAN}), Nums({NAN}), false},
    };
    for (const auto& c : cases) {
        Val result = CallBuiltin("array_equals", {c.a, c.b});
        // The kind is checked as well, because a plain number 1 or 0 would pass the value check.
        EXPECT_EQ(result.Kind(), KIND_BOOL);
        EXPECT_EQ(result.Number() != 0, c.expected) << c.a.Text() << " " << c.b.Text();
    }
    // Arrays that hold themselves, or each other, compare without end.
    Val a = Nums({1, 0}), b = Nums({1, 0});
    // From here on each array contains itself, so a comparison that simply followed the items
    // would never come to an end.
    Array_SetElement(&a.v, &a.v, nullptr, 1);
    Array_SetElement(&b.v, &b.v, nullptr, 1);
    EXPECT_EQ(CallBuiltin("array_equals", {a, b}).Number(), 1.0);
    // The self-references are released by hand to break the cycles before both variables go out of
    // scope.
    RValue_Free(&a.v.arr->items[1]);
    RValue_Free(&b.v.arr->items[1]);
}

TEST_F(ArraysTest, ShufflesKeepTheItemsAndDrawFromTheGenerator) {
    Random_SetSeed(3);
    Val list = Nums({1, 2, 3, 4, 5, 6});
    CallBuiltin("array_shuffle_ext", {list});
    // Sorting undoes the unknown order, so the check shows that no item was lost or doubled
    // without depending on the shuffle itself.
    CallBuiltin("array_sort", {list, B(true)});
    EXPECT_EQ(list.Text(), "[ 1,2,3,4,5,6 ]");

    // These ranges hold at most one item, so the outcome does not depend on the generator. Offset
    // 0 with count -1 covers index 0 alone, and offset 3 in a three-item array covers nothing.
    struct {
        std::vector<Val> args;
        const char* expected;
    } const fixed[] = {
        {{Nums({1, 2, 3}), R(0), R(-1)}, "[ 1 ]"},
        {{Nums({1, 2, 3}), R(3)}, "[  ]"},
        {{Nums({})}, "[  ]"},
    };
    for (const auto& c : fixed) EXPECT_EQ(CallBuiltin("array_shuffle", c.args).Text(), c.expected);

    // 8 * m exchanges of positions drawn i then j.
    Random_SetSeed(21);
    // The expected order is worked out on positions 0 to 2 and turned into the items 10 to 12 by
    // adding 10.
    std::vector<int> expected{0, 1, 2};
    // Three items in the range make 8 * 3 = 24 exchanges.
    for (int swap = 0; swap < 24; ++swap) {
        // Declarators in one declaration are evaluated from left to right, so i is drawn before j.
        // Swapping the draws would give another permutation. Both may be equal, which leaves the
        // items as they are but still uses up two draws.
        uint32_t i = Random_Int(3), j = Random_Int(3);
        std::swap(expected[i], expected[j]);
    }
    // The same seed again makes the built-in draw the very sequence that the loop above used.
    Random_SetSeed(21);
    // The range covers the first three of four items, so 13 must not appear in the result.
    Val shuffled = CallBuiltin("array_shuffle", {Nums({10, 11, 12, 13}), R(0), R(3)});
    std::string text = "[ " + std::to_string(10 + expected[0]) + "," + std::to_string(10 + expected[1]) + "," +
                       std::to_string(10 + expected[2]) + " ]";
    EXPECT_EQ(shuffled.Text(), text);
}

TEST_F(ArraysTest, CallbacksWalkInRangeOrder) {
    Val five = Nums({0, 1, 2, 3, 4});
    // Log entries are item and index, which are equal in this array. Offset 5 with count -2 covers
    // indices 5 and 4, and as 5 does not exist only 4 is visited. Offset -2 without a count runs
    // from index 3 to the end.
    struct {
        std::vector<double> range;
        std::vector<std::string> calls;
    } const cases[] = {
        {{2, -3}, {"2,2", "1,1", "0,0"}},
        {{5, -2}, {"4,4"}},
        {{-2}, {"3,3", "4,4"}},
    };
    Val never = Callback("test_never");
    for (const auto& c : cases) {
        g_calls.clear();
        std::vector<Val> args{five, never};
        for (double d : c.range) args.push_back(R(d));
        // The callback accepts no item, so the whole range is walked and the log shows its full
        // order.
        EXPECT_EQ(CallBuiltin("array_find_index", args).Number(), -1.0);
        EXPECT_EQ(g_calls, c.calls) << testing::PrintToString(c.range);
    }
    // Both 4 and 6 are even; the search stops at the first, which is index 2.
    EXPECT_EQ(CallBuiltin("array_find_index", {Nums({1, 3, 4, 6}), Callback("test_is_even")}).Number(), 2.0);

    g_calls.clear();
    // The callback is given each index and its result becomes the item: 0, 1 and 2 turn into 0, 1
    // and 4.
    Val made = CallBuiltin("array_create_ext", {R(3), Callback("test_square")});
    EXPECT_EQ(made.Text(), "[ 0,1,4 ]");
    EXPECT_EQ(g_calls, (std::vector<std::string>{"0", "1", "2"}));
    g_calls.clear();
    EXPECT_EQ(CallBuiltin("array_create_ext", {R(0), Callback("test_square")}).Text(), "[  ]");
    EXPECT_TRUE(g_calls.empty());
    // A valid count does not help when the callback is refused: the result is an empty array, not
    // two zeros.
    EXPECT_EQ(CallBuiltin("array_create_ext", {R(2), R(-77)}).Text(), "[  ]");
    EXPECT_EQ(reports.Take(), "array_create_ext :: argument 1 is neither a method or a function");
}

// Numeric strings meet numbers through the value comparison's conversion.
TEST_F(ArraysTest, SortComparesAsTheValueComparison) {
    Val list = Val::Array({});
    Val items[] = {S("10"), R(2), S("1"), R(1.000001)};
    for (int i = 0; i < 4; ++i) Array_SetElement(&list.v, &items[i].v, nullptr, i);
    CallBuiltin("array_sort", {list, B(true)});
    // As text "10" would come before "2", but here it is compared as the number 10 and goes last.
    // "1" and 1.000001 count as equal, so they keep their original order, in the descending sort
    // below as well.
    EXPECT_EQ(list.Text(), R"([ "1",1.00,2,"10" ])");
    CallBuiltin("array_sort", {list, B(false)});
    EXPECT_EQ(list.Text(), R"([ "10",2,"1",1.00 ])");
}

TEST_F(ArraysTest, RefusedArgumentsReportTheirMessages) {
    Val frozen = Nums({1});
    // The flag is set directly on the record after filling, so the array already holds its item
    // when it becomes immutable.
    frozen.v.arr->flags |= RVARRAY_IMMUTABLE;
    // Sizes are worked out beyond 32 bits: inserting one item at 2147483647 needs 2147483648
    // items, and the message shows that number instead of a wrapped negative one.
    struct {
        const char* name;
        std::vector<Val> args;
        const char* message;
    } const cases[] = {
        {"array_equals", {Nums({})}, "array_equals :: takes 2 arguments"},
        {"array_equals", {Nums({}), R(1)}, "array_equals :: argument 1 is not an array"},
        {"array_copy", {Nums({}), R(0), Nums({})}, "array_copy :: takes 5 arguments"},
        {"array_insert", {Nums({}), R(0)}, "array_insert :: takes at least 3 arguments."},
        {"array_delete", {Nums({}), R(0)}, "array_delete :: takes 3 arguments."},
        {"array_push", {frozen, R(2)}, "array_push :: argument 0 cannot be an immutable array"},
        {"array_sort", {frozen, B(true)}, "array_sort :: argument 0 cannot be an immutable array"},
        {"array_pop", {R(3)}, "array_pop :: argument 0 is not an array"},
        {"array_first", {}, "array_first :: argument 0 is not an array"},
        {"array_create", {R(1e9)}, "array_create :: cannot make an array of 1000000000 items"},
        {"array_resize", {Nums({}), R(1e9)}, "array_resize :: cannot make an array of 1000000000 items"},
        {"array_insert", {Nums({}), R(2147483647), R(1)}, "array_insert :: cannot make an array of 2147483648 items"},
        {"array_copy", {Nums({}), R(2147483647), Nums({1}), R(0), R(1)},
         "array_copy :: cannot make an array of 2147483648 items"},
    };
    for (const auto& c : cases) {
        CallBuiltin(c.name, c.args);
        EXPECT_EQ(reports.Take(), c.message) << c.name;
    }
    // The refused push and sort must have left the immutable array as it was.
    EXPECT_EQ(frozen.Text(), "[ 1 ]");
    // A refused search gives the same -1 as one that finds nothing, so only the report tells them
    // apart. It is taken afterwards so that it does not stay pending.
    EXPECT_EQ(CallBuiltin("array_get_index", {R(1), R(1)}).Number(), -1.0);
    reports.Take();
}
}  // namespace
