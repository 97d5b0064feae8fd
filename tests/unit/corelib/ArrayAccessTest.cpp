// Single-item reads and writes of one- and two-dimensional arrays, with
// reference arguments and each built-in's own messages.
#include "CoreLibCalls.h"

namespace {
using ArrayAccessTest = CoreLibTest;

// Builds an array from plain numbers, one slot at a time from index 0 upward, so each write lands
// just past the current end and no filler items appear. An empty list still gives an array with a
// record, only with no items in it, unlike the record-less array value that the refused-call test
// builds by hand.
Val Nums(std::initializer_list<double> values) {
    std::vector<Val> items;
    for (double d : values) items.push_back(R(d));
    Val list;
    RValue_NewArray(&list.v);
    for (size_t i = 0; i < items.size(); ++i) Array_SetElement(&list.v, &items[i].v, nullptr, int32_t(i));
    return list;
}

// A reference to a variable, as compiled code passes one.
Val RefTo(Val& variable) {
    // The result only points at the variable's own value, so the variable has to stay alive for as
    // long as the reference is used.
    Val r;
    RValue_InitPtr(&r.v, &variable.v);
    return r;
}

TEST_F(ArrayAccessTest, ReadsAndWrites) {
    Val list = Nums({});
    // The argument list holds a second handle on the same array, which is why the write shows in
    // the local variable. Writing index 5 of an empty array grows it to six items, with 0 in the
    // five slots before it.
    CallBuiltin("array_set", {list, R(5), R(7)});
    EXPECT_EQ(list.Text(), "[ 0,0,0,0,0,7 ]");
    EXPECT_EQ(CallBuiltin("array_get", {list, R(5)}).Text(), "7");
    // The pre form gives back the value just written, the post form the value that stood there
    // before. That is why both calls give "a" although the second one stores "b".
    EXPECT_EQ(CallBuiltin("array_set_pre", {list, R(1), S("a")}).Text(), "a");
    EXPECT_EQ(CallBuiltin("array_set_post", {list, R(1), S("b")}).Text(), "a");
    EXPECT_EQ(list.Text(), R"([ 0,"b",0,0,0,7 ])");
    Val variable = Nums({1, 2});
    CallBuiltin("array_set", {RefTo(variable), R(0), R(9)});
    EXPECT_EQ(CallBuiltin("array_get", {RefTo(variable), R(0)}).Text(), "9");
    EXPECT_FALSE(reports.Reported());
}

TEST_F(ArrayAccessTest, GetAsReferenceMakesTheItemAnArray) {
    Val list = Nums({3});
    // The third argument asks for a reference to the slot instead of its value. The slot held the
    // number 3, and it is turned into an empty array so that the reference has an array to lead
    // to.
    Val reference = CallBuiltin("array_get", {list, R(0), B(true)});
    ASSERT_EQ(reference.Kind(), KIND_PTR);
    // The pointer must be the address of the list's own slot. A pointer to a copy would show the
    // same text but lose later writes.
    EXPECT_EQ(static_cast<RValue*>(reference.v.ptr), &list.v.arr->items[0]);
    EXPECT_EQ(list.Text(), "[ [  ] ]");
}

TEST_F(ArrayAccessTest, TwoDimensionalForms) {
    Val grid = Nums({});
    // Row 2 of an empty grid does not exist yet. The outer array grows to three items, row 2
    // becomes an array, and its column 0 is filled with 0. Rows 0 and 1 stay plain zeros.
    CallBuiltin("array_set_2D", {grid, R(2), R(1), S("v")});
    EXPECT_EQ(grid.Text(), R"([ 0,0,[ 0,"v" ] ])");
    EXPECT_EQ(CallBuiltin("array_get_2D", {grid, R(2), R(1)}).Text(), "v");
    // Row 0 is still the number 0 here, so the write first has to replace it with an array.
    EXPECT_EQ(CallBuiltin("array_set_2D_pre", {grid, R(0), R(0), R(4)}).Text(), "4");
    EXPECT_EQ(CallBuiltin("array_set_2D_post", {grid, R(0), R(0), R(5)}).Text(), "4");
    EXPECT_EQ(grid.Text(), R"([ [ 5 ],0,[ 0,"v" ] ])");
    EXPECT_FALSE(reports.Reported());
    // A column past the end is reported after the write has been made.
    CallBuiltin("array_set_2D_post", {grid, R(0), R(2), R(6)});
    // The range in the message is the length of row 0 before the write, when it was [ 5 ]. Growing
    // a row with plain array_set_2D further up reported nothing.
    EXPECT_EQ(reports.Take(), "array_set_2d_post :: variable Index [2] out of range [1]");
    EXPECT_EQ(grid.Text(), R"([ [ 5,0,6 ],0,[ 0,"v" ] ])");
}

TEST_F(ArrayAccessTest, RefusedCallsReportTheirMessages) {
    // The rows below share this list, and each range of [2] in their messages relies on its length
    // staying 2. A refused write, such as array_set_post at index 5, must therefore not grow it.
    Val list = Nums({1, 2});
    Val row = Nums({1});
    Val number = R(7);
    Val empty;
    // This value has the array kind but no record behind it. The built-ins differ on it: some
    // answer with their argument-count message, while array_set_2D stays silent.
    RValue_InitArray(&empty.v, nullptr);
    // Which check comes first differs between built-ins, and the rows pin that order. With the
    // single argument 1, array_set_2D complains about the count but array_set_2D_pre about the
    // kind. The spelling of the name inside a message is fixed too: array_get_2D uses a capital D
    // for count and kind, and a small one for ranges.
    struct {
        const char* name;
        std::vector<Val> args;
        const char* message;
    } const cases[] = {
        {"array_get", {R(7), R(0)}, "array_get :: argument 0 is not an array 0(00000000)"},
        {"array_get", {S("x"), R(0)}, "array_get :: argument 0 is not an array 1(00000001)"},
        {"array_get", {empty, R(0)}, "array_get :: takes 2 arguments"},
        {"array_get", {list, R(-1)}, "array_get :: Index [-1] out of range [2]"},
        {"array_get", {list, R(2)}, "array_get :: Index [2] out of range [2]"},
        // 2^31 converts to the most negative index, which names no element either.
        {"array_get", {list, R(2147483648.0)}, "array_get :: Index [-2147483648] out of range [2]"},
        {"array_set", {list, R(2147483648.0), R(0)}, "array_set :: variable Index [-2147483648] out of range [2]"},
        {"array_set", {list, R(67108864), R(0)}, "array_set :: variable Index [67108864] out of range [2]"},
        {"array_set_post", {list, R(-2147483648.0), R(0)}, "array_set_post :: variable Index [-2147483648] out of range [2]"},
        {"array_get_2D", {list, R(2147483648.0), R(0)}, "array_get_2d :: variable Index [-2147483648] out of range [2]"},
        {"array_get_2D", {Val::Array({&row}), R(0), R(2147483648.0)},
         "array_get_2d :: variable Index [-2147483648] out of range [1]"},
        {"array_set_2D", {list, R(2147483648.0), R(0), R(0)}, "array_set_2d :: variable Index [-2147483648] out of range [2]"},
        {"array_set", {list, R(0)}, "array_set :: takes 3 arguments"},
        {"array_set", {R(1), R(0), R(0)}, "array_set :: argument 0 is not an array"},
        {"array_set", {list, R(-1), R(0)}, "array_set :: variable Index [-1] out of range [2]"},
        {"array_set_pre", {R(1), R(0)}, "array_set_pre :: argument 0 is not an array"},
        {"array_set_pre", {list, R(0)}, "array_set_pre :: takes 3 arguments"},
        {"array_set_post", {list, R(5), R(0)}, "array_set_post :: variable Index [5] out of range [2]"},
        {"array_set_post", {R(1), R(0), R(0)}, "trying to index a variable which is not an array"},
        {"array_get_2D", {list, R(0)}, "array_get_2D :: takes 3 arguments"},
        {"array_get_2D", {R(1), R(0)}, "array_get_2D :: argument 0 is not an array"},
        {"array_get_2D", {list, R(0), R(0)}, "array_get_2D :: first referenced entry is not an array"},
        {"array_get_2D", {list, R(4), R(0)}, "array_get_2d :: variable Index [4] out of range [2]"},
        {"array_get_2D", {Val::Array({&row}), R(0), R(3)}, "array_get_2d :: variable Index [3] out of range [1]"},
        {"array_set_2D", {R(1)}, "array_set_2d :: takes 4 arguments"},
        {"array_set_2D", {number, R(0), R(0), R(0)}, "array_set_2d :: argument 0 is not an array"},
        {"array_set_2D", {list, R(-1), R(0), R(0)}, "array_set_2d :: variable Index [-1] out of range [2]"},
        {"array_set_2D_pre", {R(1)}, "array_set_2d_pre :: argument 0 is not an array"},
        {"array_set_2D_pre", {list}, "array_set_2d_pre :: takes 4 arguments"},
        {"array_set_2D_pre", {empty, R(0), R(0), R(0)}, "array_set_2d_pre :: takes 4 arguments"},
        {"array_set_2D_post", {list, R(0), R(-2), R(0)}, "array_set_2d_post :: variable Index [-2] out of range [0]"},
    };
    for (const auto& c : cases) {
        CallBuiltin(c.name, c.args);
        // Taking the message also clears it, so each row is judged on its own report and the
        // silent case after the loop starts with none pending.
        EXPECT_EQ(reports.Take(), c.message) << c.name;
    }
    // array_set_2D on an array value without a record does nothing, silently.
    CallBuiltin("array_set_2D", {empty, R(0), R(0), R(0)});
    EXPECT_FALSE(reports.Reported());
}

TEST_F(ArrayAccessTest, OwnerTokenIsSetForGood) {
    CallBuiltin("@@array_set_owner@@", {Val::Int64(0x1234)});
    // The token is read after the built-in has returned, so it has to live in the global and not
    // just for the length of the call.
    EXPECT_EQ(CurrentArrayOwner, 0x1234);
}
}  // namespace
