// The flexpanel built-ins as a script calls them: the tree builder's reading
// rules, its failures, the description of a tree, the node operations'
// edge cases, handles of deleted nodes, and bad input. The default tree of
// the overlay's flex panel window is laid out against the outside oracle.
#include <gtest/gtest.h>
#include <json-c/json.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/SharedString.h"
#include "Files/FlexPanel/FlexPanel.h"
#include "Files/Instance/ZZObjectBase.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/support/LoadedGameTest.h"
#include "tests/support/ValueMakers.h"
#include "tests/unit/flexpanel/CorpusTree.h"

namespace {

// Calls the flexpanel built-ins by name, as a script would, and compares their results, error
// texts and the state of the nodes with fixed expectations. Each test starts from a small loaded
// game, builds nodes from JSON text or with setters, and reads the outcome back through getters,
// struct members or the engine node itself. Call gives its arguments up to be freed, so a handle
// that is needed again goes in as a Copy. It also clears the shown error, so LastErrorMessage
// speaks for the latest call and has to be read before the next one. The member readers return
// pointers or plain values out of a struct that must still be alive.
class FlexPanelBuiltins : public LoadedGameTest {
protected:
    FlexPanelBuiltins() : LoadedGameTest({.showErrors = true}) {}
    // A fatal assertion in SetUp keeps gtest from running the test body, so no test calls a
    // built-in without a loaded game; the load's output becomes the failure message.
    void SetUp() override { ASSERT_TRUE(Load(std::string("[object obj_none]\n"))) << output; }

    // The arguments are taken by value and released with the call (freeArgs), so the caller must
    // not count on a value it passed directly. The result belongs to the caller: read what is
    // needed from it first, then free it.
    static RValue Call(const char* name, std::vector<RValue> args) {
        return CallBuiltinNamed(name, std::move(args), {.clearShownError = true, .freeArgs = true});
    }
    static double Num(const char* name, std::vector<RValue> args) {
        RValue r = Call(name, std::move(args));
        // Booleans are read through the same real field as numbers. Anything else, such as
        // undefined, becomes -999, which no test expects, so a getter that returns the wrong kind
        // fails its comparison.
        const double v = RValue_IsNumber(&r) || RValue_Kind(&r) == KIND_BOOL ? r.real : -999;
        RValue_Free(&r);
        return v;
    }
    // A node built from JSON text (undefined: a default node).
    static RValue Create(const char* json = nullptr) {
        // A null pointer becomes a call with no argument at all, so Str is not handed null.
        if (json == nullptr) return Call("flexpanel_create_node", {});
        return Call("flexpanel_create_node", {Str(json)});
    }
    // Goes through the runtime's own copy routine instead of a plain struct assignment, so that
    // the copy can be freed by Call while the source stays usable.
    static RValue Copy(const RValue& v) {
        RValue c;
        RValue_CopyInto(&c, &v);
        return c;
    }
    // Points into the struct rather than copying, so the result must be used before the struct is
    // freed. Null means that the value is no struct or has no such member, which is how the tests
    // check that a member was left out.
    static const RValue* Member(const RValue& s, const char* name) {
        return RValue_IsObject(&s) && s.obj != nullptr ? s.obj->FindMember(name) : nullptr;
    }
    static double NumberMember(const RValue& s, const char* name) {
        const RValue* m = Member(s, name);
        // A missing member and one of the wrong kind both give -999. NaN is a number and passes
        // through unchanged, so callers that compare for equality have to deal with it.
        return m != nullptr && (RValue_IsNumber(m) || RValue_Kind(m) == KIND_BOOL) ? m->real : -999;
    }
    static std::string TextMember(const RValue& s, const char* name) {
        const RValue* m = Member(s, name);
        return m != nullptr && RValue_IsString(m) ? SharedString_Text(m->str) : "<none>";
    }
    // {value, unit} of a length getter; NaN values read as -1.
    static std::pair<double, double> LengthOf(const char* getter, const RValue& node, int edge = -1) {
        std::vector<RValue> args{Copy(node)};
        // Getters for a single length, such as width, take only the node; a negative edge leaves
        // the second argument out. Edge 0 is a real edge, so the test is for 0 and above.
        if (edge >= 0) args.push_back(Real(edge));
        RValue s = Call(getter, args);
        const double value = NumberMember(s, "value");
        // NaN is not equal to itself, so a pair holding it could never match an expectation. With
        // -1 in its place the unit tells the cases apart: {-1, 3} is auto, {-1, 0} is undefined,
        // and a true length of -1 point would be {-1, 1}.
        const std::pair<double, double> out{std::isnan(value) ? -1 : value, NumberMember(s, "unit")};
        RValue_Free(&s);
        return out;
    }
    static bool IsUndefined(const RValue& v) { return RValue_Kind(&v) == KIND_UNDEFINED; }
};

// Each text builds one node; the getter then reads {value, unit} (auto and
// undefined lengths carry NaN, shown as -1).
TEST_F(FlexPanelBuiltins, LengthMembersAreReadAsTheBuilderReadsThem) {
    struct Case {
        const char* json;
        const char* getter;
        // The slot the getter reads: 0 is left, 4 start, 7 vertical, 8 all edges, and -1 marks a
        // getter without edges. "margin" and "marginLeft" land in separate slots, so both key
        // orders give 10 at edge 8 and 5 at edge 0.
        int edge;
        // Value and unit, where unit 0 is undefined, 1 points, 2 percent and 3 auto. "50%" gives
        // {50, 2}, while "50" and the number 50 both give {50, 1}.
        std::pair<double, double> expected;
    } cases[] = {
        {R"({"margin":10,"marginLeft":5})", "flexpanel_node_style_get_margin", 8, {10, 1}},
        {R"({"margin":10,"marginLeft":5})", "flexpanel_node_style_get_margin", 0, {5, 1}},
        {R"({"marginLeft":5,"margin":10})", "flexpanel_node_style_get_margin", 0, {5, 1}},
        {R"({"marginLeft":5,"margin":10})", "flexpanel_node_style_get_margin", 8, {10, 1}},
        {R"({"width":"auto"})", "flexpanel_node_style_get_width", -1, {-1, 3}},
        {R"({"width":"automatic"})", "flexpanel_node_style_get_width", -1, {-1, 3}},  // four letters decide
        {R"({"width":"50%"})", "flexpanel_node_style_get_width", -1, {50, 2}},
        {R"({"width":"50"})", "flexpanel_node_style_get_width", -1, {50, 1}},
        {R"({"width":50})", "flexpanel_node_style_get_width", -1, {50, 1}},
        {R"({"height":"12px"})", "flexpanel_node_style_get_height", -1, {12, 1}},
        {R"({"height":"px"})", "flexpanel_node_style_get_height", -1, {0, 1}},
        {R"({"minWidth":"auto"})", "flexpanel_node_style_get_min_width", -1, {0, 1}},  // no auto for min sizes
        {R"({"flexBasis":"auto"})", "flexpanel_node_style_get_flex_basis", -1, {-1, 3}},
        {R"({"flexBasis":"25%"})", "flexpanel_node_style_get_flex_basis", -1, {25, 2}},
        {R"({"paddingVertical":"7.5%"})", "flexpanel_node_style_get_padding", 7, {7.5, 2}},
        {R"({"marginInline":3})", "flexpanel_node_style_get_margin", 2, {3, 1}},
        {R"({"start":"-4"})", "flexpanel_node_style_get_position", 4, {-4, 1}},
        {R"({})", "flexpanel_node_style_get_width", -1, {-1, 3}},
        {R"({})", "flexpanel_node_style_get_max_height", -1, {-1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.json) + " " + c.getter);
        // Every case gets a fresh node, so no length set by an earlier row can show up in a later
        // one.
        RValue node = Create(c.json);
        EXPECT_EQ(LengthOf(c.getter, node, c.edge), c.expected);
        EXPECT_EQ(LastErrorMessage(), "");
    }
}

// Enumerated members are looked up by name; no match leaves the style.
TEST_F(FlexPanelBuiltins, NamedMembersChangeOnlyWhatTheirTablesName) {
    struct Case {
        const char* setter;  // set first to a value other than the default (or null)
        int before;
        const char* json;
        const char* getter;
        // The enumeration's number as the getter reports it. With a preset of 1, flexWrap
        // "initial" gives 0, so that name is known and resets the style; alignItems "baseline"
        // stays at the preset 1 only because "baseline" is not in the table at all, as "initial"
        // there gives 4.
        double expected;
    } cases[] = {
        {"flexpanel_node_style_set_flex_wrap", 1, R"({"flexWrap":"initial"})", "flexpanel_node_style_get_flex_wrap", 0},
        {"flexpanel_node_style_set_align_items", 1, R"({"alignItems":"initial"})", "flexpanel_node_style_get_align_items", 4},
        {"flexpanel_node_style_set_align_items", 1, R"({"alignItems":"baseline"})", "flexpanel_node_style_get_align_items", 1},
        {nullptr, 0, R"({"position":"absolute"})", "flexpanel_node_style_get_position_type", 2},
        {nullptr, 0, R"({"positionType":"static"})", "flexpanel_node_style_get_position_type", 0},
        {nullptr, 0, R"({"position":5})", "flexpanel_node_style_get_position_type", 1},
        {nullptr, 0, R"({"flexDirection":2})", "flexpanel_node_style_get_flex_direction", 0},
        {nullptr, 0, R"({"flexDirection":"Row"})", "flexpanel_node_style_get_flex_direction", 0},
        {nullptr, 0, R"({"flexDirection":"row-reverse"})", "flexpanel_node_style_get_flex_direction", 3},
        {nullptr, 0, R"({"justifyContent":"space-evenly"})", "flexpanel_node_style_get_justify_content", 5},
        {nullptr, 0, R"({"alignContent":"space-evenly"})", "flexpanel_node_style_get_align_content", 8},
        {nullptr, 0, R"({"direction":"rtl"})", "flexpanel_node_style_get_direction", 2},
        {nullptr, 0, R"({"display":"none"})", "flexpanel_node_style_get_display", 1},
        {nullptr, 0, R"({"flex":"2"})", "flexpanel_node_style_get_flex", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        RValue node = Create();
        // The preset separates a name that writes the default from a name that is ignored. On a
        // new node both would read the same.
        if (c.setter != nullptr) Call(c.setter, {Copy(node), Real(c.before)});
        // The engine node is needed because the text must be applied to a node that already
        // carries the preset; flexpanel_create_node would start from a new one.
        FlexNode* n = FlexPanel_NodeAt(RValue_RefIndexOf(&node));
        ASSERT_NE(n, nullptr);
        RValue text = Str(c.json);
        FlexPanel_BuildFromValue(n, &text);
        // This value went to the builder directly and not through Call, so nothing else in the
        // test releases it.
        RValue_Free(&text);
        EXPECT_EQ(Num(c.getter, {Copy(node)}), c.expected);
    }
}

// Building reports a problem and carries on, so a script gets a usable handle whatever the text
// was. The first case hides its bad key two levels down, which shows that a failure in a nested
// node reaches the same report.
TEST_F(FlexPanelBuiltins, BuildFailuresAreReportedAndTheHandleStillReturned) {
    struct Case {
        const char* json;
        // The full message expected after the create call. For parse errors the tail is asked from
        // json-c itself, so the comparison follows the wording of the library the test is linked
        // with.
        std::string error;
    } cases[] = {
        {R"({"nodes":[{"nodes":[{"bogus":1,"width":5}]}],"width":3})", "unknown flexpanel style key bogus"},
        {R"({"hadOverflow":true})", "unknown flexpanel style key hadOverflow"},
        {R"({"value":1})", "unknown flexpanel style key value"},
        {R"({"unit":1})", "unknown flexpanel style key unit"},
        {R"({"data":5,"width":7})", "flexpanel data must be a struct"},
        {R"([1,2,3])", ""},
        {R"(42)", ""},
        {R"({"width":)", std::string("json parsing error - ") + json_tokener_error_desc(json_tokener_error_parse_eof)},
        {"", std::string("json parsing error - ") + json_tokener_error_desc(json_tokener_error_parse_eof)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        RValue node = Create(c.json);
        EXPECT_EQ(RValue_RefKindOf(&node), REFKIND_FLEXPANEL);
        EXPECT_EQ(LastErrorMessage(), c.error);
    }
    // The members after a failure are still applied, in the failing child too.
    RValue node = Create(R"({"data":5,"width":7,"nodes":[{"bogus":1,"width":5}]})");
    EXPECT_EQ(LengthOf("flexpanel_node_style_get_width", node).first, 7);
    RValue child = Call("flexpanel_node_get_child", {Copy(node), Real(0)});
    EXPECT_EQ(LengthOf("flexpanel_node_style_get_width", child).first, 5);
    // Deeper than json-c's limit of 128 levels.
    std::string deep;
    // Each round opens two levels, an object and an array, so 129 rounds reach 258 levels. The
    // brackets need no closing: the parser gives up at its depth limit before it gets to the end
    // of the text, so the depth error is reported and not the end-of-text one.
    for (int i = 0; i < 129; ++i) deep += "{\"nodes\":[";
    Create(deep.c_str());
    EXPECT_EQ(LastErrorMessage(), std::string("json parsing error - ") + json_tokener_error_desc(json_tokener_error_depth));
}

// The description leaves out any style equal to its default, even one that was set explicitly, and
// the struct it yields can be fed back to flexpanel_create_node. The second half does this to show
// what survives the round trip.
TEST_F(FlexPanelBuiltins, DescribingWritesOnlyWhatDiffersFromTheDefaults) {
    RValue node = Create(R"({"name":"top","width":"auto","height":"12.5%","minWidth":"50%","alignSelf":"center",
        "flexGrow":2,"borderTop":3,"nodes":[{"width":10}]})");
    Call("flexpanel_node_style_set_align_items", {Copy(node), Real(5)});  // baseline has no name
    // The arguments after the node are edge 8 (all edges), value 9 and unit 1 (points).
    Call("flexpanel_node_style_set_position", {Copy(node), Real(8), Real(9), Real(1)});
    RValue s = Call("flexpanel_node_get_struct", {Copy(node)});
    EXPECT_EQ(TextMember(s, "name"), "top");
    // The text did set width, but to "auto", which is the default, so nothing is written.
    EXPECT_EQ(Member(s, "width"), nullptr);
    // A fractional percentage is written with two decimals, while the whole number below stays
    // "50%".
    EXPECT_EQ(TextMember(s, "height"), "12.50%");
    EXPECT_EQ(TextMember(s, "minWidth"), "50%");
    EXPECT_EQ(TextMember(s, "alignSelf"), "center");
    EXPECT_EQ(TextMember(s, "alignItems"), "");
    EXPECT_EQ(NumberMember(s, "flexGrow"), 2);
    EXPECT_EQ(NumberMember(s, "borderTop"), 3);
    EXPECT_EQ(NumberMember(s, "position"), 9);
    for (const char* absent : {"flexShrink", "alignContent", "display", "flexDirection", "positionType", "margin", "data"}) {
        EXPECT_EQ(Member(s, absent), nullptr) << absent;
    }
    const RValue* nodes = Member(s, "nodes");
    ASSERT_NE(nodes, nullptr);
    // Fatal, as is the null check before it, because the lines below go straight through the array
    // pointer.
    ASSERT_TRUE(RValue_IsArray(nodes));
    EXPECT_EQ(nodes->arr->Length(), 1);
    EXPECT_EQ(NumberMember(*nodes->arr->ElementAt(0), "width"), 10);
    EXPECT_EQ(Member(*nodes->arr->ElementAt(0), "nodes"), nullptr);

    // Built back: the all-edges position written as "position" names no
    // position type, so it is lost; the auto width is the default again.
    RValue rebuilt = Call("flexpanel_create_node", {Copy(s)});
    // Every member written for this node is a key that the builder also reads; an unknown one
    // would have been reported here.
    EXPECT_EQ(LastErrorMessage(), "");
    EXPECT_EQ(LengthOf("flexpanel_node_style_get_position", rebuilt, 8), (std::pair<double, double>{-1, 0}));
    EXPECT_EQ(Num("flexpanel_node_style_get_position_type", {Copy(rebuilt)}), 1);
    EXPECT_EQ(LengthOf("flexpanel_node_style_get_width", rebuilt), (std::pair<double, double>{-1, 3}));
    // The text "12.50%" is read back as 12.5 with unit 2, so the percentage survives the round
    // trip.
    EXPECT_EQ(LengthOf("flexpanel_node_style_get_height", rebuilt), (std::pair<double, double>{12.5, 2}));
    RValue_Free(&s);

    // All children removed: no "nodes" member.
    Call("flexpanel_node_remove_all_children", {Copy(node)});
    RValue empty = Call("flexpanel_node_get_struct", {Copy(node)});
    EXPECT_EQ(Member(empty, "nodes"), nullptr);
    RValue_Free(&empty);
}

// flexpanel_node_get_child takes either a name, searched through the whole subtree from the node
// itself, or a number, which is an index among the direct children only.
TEST_F(FlexPanelBuiltins, SearchesStartAtTheNodeItself) {
    RValue root = Create(R"({"name":"root","nodes":[{"name":"a","nodes":[{"name":"deep"}]},{}]})");
    RValue self = Call("flexpanel_node_get_child", {Copy(root), Str("root")});
    EXPECT_EQ(RValue_RefIndexOf(&self), RValue_RefIndexOf(&root));
    RValue deep = Call("flexpanel_node_get_child", {Copy(root), Str("deep")});
    // Building hands out ids in pre-order: with r for the root, "a" is r + 1, "deep" r + 2 and the
    // unnamed second child r + 3. The id checks in this test rest on that order.
    EXPECT_EQ(RValue_RefIndexOf(&deep), RValue_RefIndexOf(&root) + 2);
    RValue deepByHash = Call("flexpanel_node_get_child_hash",
                             {Copy(root), Real(Num("variable_get_hash", {Str("deep")}))});
    // The hash that variable_get_hash gives for a name finds the same node as the name itself.
    EXPECT_EQ(RValue_RefIndexOf(&deepByHash), RValue_RefIndexOf(&deep));
    // Hash 0: the first unnamed node in pre-order, here the second child.
    RValue unnamed = Call("flexpanel_node_get_child_hash", {Copy(root), Real(0)});
    EXPECT_EQ(RValue_RefIndexOf(&unnamed), RValue_RefIndexOf(&root) + 3);
    RValue plain = Create();
    RValue itself = Call("flexpanel_node_get_child_hash", {Copy(plain), Real(0)});
    EXPECT_EQ(RValue_RefIndexOf(&itself), RValue_RefIndexOf(&plain));
    EXPECT_TRUE(IsUndefined(Call("flexpanel_node_get_child", {Copy(root), Str("nobody")})));
    // The root has two children, so 0 and 1 are valid indices. Both -1 and 2 give undefined; a
    // negative index does not count from the end.
    EXPECT_TRUE(IsUndefined(Call("flexpanel_node_get_child", {Copy(root), Real(-1)})));
    EXPECT_TRUE(IsUndefined(Call("flexpanel_node_get_child", {Copy(root), Real(2)})));
    EXPECT_TRUE(IsUndefined(Call("flexpanel_node_get_parent", {Copy(root)})));
}

// How a setter treats a unit depends on the property. For width and flex basis unit 0 turns the
// length into auto, and so does the unknown unit 7 for width. For min width, units 0 and 3 leave
// the old value in place.
TEST_F(FlexPanelBuiltins, SizeSettersByUnit) {
    // This one node runs through all the cases, so their order matters: the two min width rows
    // that expect {30, 1} see the 30 from this text, and must come before the row that sets 5
    // percent.
    RValue node = Create(R"({"width":40,"minWidth":30})");
    struct Case {
        const char* setter;
        double value, unit;
        const char* getter;
        std::pair<double, double> expected;
    } cases[] = {
        {"flexpanel_node_style_set_width", 20, 0, "flexpanel_node_style_get_width", {-1, 3}},
        {"flexpanel_node_style_set_width", 20, 2, "flexpanel_node_style_get_width", {20, 2}},
        {"flexpanel_node_style_set_width", 21, 7, "flexpanel_node_style_get_width", {-1, 3}},
        {"flexpanel_node_style_set_min_width", 5, 0, "flexpanel_node_style_get_min_width", {30, 1}},
        {"flexpanel_node_style_set_min_width", 5, 3, "flexpanel_node_style_get_min_width", {30, 1}},
        {"flexpanel_node_style_set_min_width", 5, 2, "flexpanel_node_style_get_min_width", {5, 2}},
        {"flexpanel_node_style_set_max_height", 6, 1, "flexpanel_node_style_get_max_height", {6, 1}},
        {"flexpanel_node_style_set_flex_basis", 6, 0, "flexpanel_node_style_get_flex_basis", {-1, 3}},
        {"flexpanel_node_style_set_flex_basis", 6, 1, "flexpanel_node_style_get_flex_basis", {6, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setter) + " unit " + std::to_string(c.unit));
        Call(c.setter, {Copy(node), Real(c.value), Real(c.unit)});
        EXPECT_EQ(LengthOf(c.getter, node), c.expected);
    }
    // Numbers outside an enumeration and edges outside the nine change nothing.
    Call("flexpanel_node_style_set_flex_direction", {Copy(node), Real(9)});
    Call("flexpanel_node_style_set_align_self", {Copy(node), Real(-1)});
    Call("flexpanel_node_style_set_margin", {Copy(node), Real(12), Real(3)});
    Call("flexpanel_node_style_set_gap", {Copy(node), Real(5), Real(3)});
    EXPECT_EQ(Num("flexpanel_node_style_get_flex_direction", {Copy(node)}), 0);
    EXPECT_EQ(Num("flexpanel_node_style_get_align_self", {Copy(node)}), 0);
    // An edge outside the range reads as the number NaN, not as undefined. Num would turn
    // undefined into -999, and isnan would then fail.
    EXPECT_TRUE(std::isnan(Num("flexpanel_node_style_get_border", {Copy(node), Real(20)})));
    EXPECT_TRUE(std::isnan(Num("flexpanel_node_style_get_gap", {Copy(node), Real(5)})));
    EXPECT_EQ(LastErrorMessage(), "");
}

TEST_F(FlexPanelBuiltins, LayoutPositionsRelativeToParentOrRoot) {
    RValue root = Create(R"({"padding":10,"nodes":[{"margin":5,"padding":3,"nodes":[{"width":20,"height":10}]}]})");
    // Width 200, height 100 and direction 1, left to right. The layout has to be calculated before
    // any position is read.
    Call("flexpanel_calculate_layout", {Copy(root), Real(200), Real(100), Real(1)});
    RValue mid = Call("flexpanel_node_get_child", {Copy(root), Real(0)});
    RValue leaf = Call("flexpanel_node_get_child", {Copy(mid), Real(0)});
    RValue plain = Call("flexpanel_node_layout_get_position", {Copy(leaf)});
    // True and undefined as second argument both mean the same as leaving it out: the position
    // relative to the parent.
    for (RValue second : {Boolean(true), Undefined()}) {
        RValue same = Call("flexpanel_node_layout_get_position", {Copy(leaf), second});
        for (const char* m : {"left", "top", "width", "height", "right", "bottom", "paddingLeft", "marginTop", "direction"}) {
            EXPECT_EQ(NumberMember(same, m), NumberMember(plain, m)) << m;
        }
        RValue_Free(&same);
    }
    // Relative to its parent the leaf is moved only by the parent's own padding of 3.
    EXPECT_EQ(NumberMember(plain, "left"), 3);
    EXPECT_EQ(NumberMember(plain, "top"), 3);
    RValue fromRoot = Call("flexpanel_node_layout_get_position", {Copy(leaf), Boolean(false)});
    // From the root the offsets add up: root padding 10, middle margin 5, middle padding 3, so 18.
    EXPECT_EQ(NumberMember(fromRoot, "left"), 10 + 5 + 3);
    EXPECT_EQ(NumberMember(fromRoot, "top"), 10 + 5 + 3);
    RValue midBox = Call("flexpanel_node_layout_get_position", {Copy(mid)});
    // The middle node fills the root's width less the root's padding and its own margin on both
    // sides: 200 - 20 - 10 = 170.
    EXPECT_EQ(NumberMember(midBox, "width"), 200 - 20 - 10);
    EXPECT_EQ(NumberMember(midBox, "paddingRight"), 3);
    EXPECT_EQ(NumberMember(midBox, "marginBottom"), 5);
    EXPECT_EQ(NumberMember(midBox, "direction"), 1);
    // Undefined sizes lay out unbounded: the root fits its content.
    Call("flexpanel_calculate_layout", {Copy(root), Undefined(), Undefined(), Real(1)});
    RValue rootBox = Call("flexpanel_node_layout_get_position", {Copy(root)});
    // Built from the inside out: leaf 20, middle padding 2 x 3, middle margin 2 x 5, root padding
    // 2 x 10, together 56. The height adds the same 36 to the leaf's 10 and gives 46. Nothing of
    // the 200 x 100 layout before it remains.
    EXPECT_EQ(NumberMember(rootBox, "width"), 20 + 6 + 10 + 20);
    EXPECT_EQ(NumberMember(rootBox, "height"), 10 + 6 + 10 + 20);
    for (RValue* v : {&plain, &fromRoot, &midBox, &rootBox}) RValue_Free(v);
}

TEST_F(FlexPanelBuiltins, NodeLifetimes) {
    // A delete without the flag leaves the children live roots.
    RValue parent = Create(R"({"nodes":[{},{}]})");
    RValue first = Call("flexpanel_node_get_child", {Copy(parent), Real(0)});
    Call("flexpanel_delete_node", {Copy(parent)});
    EXPECT_TRUE(IsUndefined(Call("flexpanel_node_get_parent", {Copy(first)})));
    EXPECT_EQ(Num("flexpanel_node_get_num_children", {Copy(first)}), 0);
    EXPECT_EQ(LastErrorMessage(), "");
    Call("flexpanel_delete_node", {Copy(parent)});
    EXPECT_EQ(LastErrorMessage(), "Flexpanel node has already been deleted");

    // A recursive delete makes every freed descendant's handle invalid.
    RValue tree = Create(R"({"nodes":[{"nodes":[{}]}]})");
    // The tree is a chain of three nodes, so its ids run from base to base + 2.
    const int32_t base = RValue_RefIndexOf(&tree);
    Call("flexpanel_delete_node", {Copy(tree), Boolean(true)});
    for (int32_t id = base; id < base + 3; ++id) {
        // The reference getter's report comes first.
        Call("flexpanel_node_get_num_children", {Ref(REFKIND_FLEXPANEL, id)});
        // Searching from position 0 makes this a check of the beginning only; what follows the
        // prefix in the message is left open.
        EXPECT_EQ(LastErrorMessage().rfind("flexpanel_node_get_num_children argument 1 invalid reference to (flexpanel)", 0), 0u)
            << LastErrorMessage();
        // Deleting reports a dead handle with its own message and without the invalid reference
        // text that the getter above gives.
        Call("flexpanel_delete_node", {Ref(REFKIND_FLEXPANEL, id)});
        EXPECT_EQ(LastErrorMessage(), "Flexpanel node has already been deleted") << id;
    }
    // Ids are never reused.
    RValue next = Create();
    // The three ids of the deleted tree stay retired, so the next node gets base + 3 and an old
    // handle cannot come to mean a new node.
    EXPECT_EQ(RValue_RefIndexOf(&next), base + 3);
    // Plain numbers are ids too.
    EXPECT_EQ(Num("flexpanel_node_get_num_children", {Real(RValue_RefIndexOf(&next))}), 0);
}

TEST_F(FlexPanelBuiltins, InsertRefusals) {
    // A chain of a, b and c; "loose" below starts without a parent.
    RValue a = Create(R"({"nodes":[{"nodes":[{}]}]})");
    RValue b = Call("flexpanel_node_get_child", {Copy(a), Real(0)});
    RValue c = Call("flexpanel_node_get_child", {Copy(b), Real(0)});
    RValue loose = Create();
    struct Case {
        RValue parent, child;
        // An index equal to the number of children appends. With one child in a, index 1 is
        // accepted, while 2 and -1 are refused and the message gives both the index and the count.
        int index;
        std::string error;
    } cases[] = {
        {a, c, 0, "cannot insert child that is already added to another flexpanel node"},
        {a, loose, 2, "cannot insert child at index 2, only 1 children in this node"},
        {a, loose, -1, "cannot insert child at index -1, only 1 children in this node"},
        {c, a, 0, "cannot insert a flexpanel node under itself or one of its descendants"},
        {loose, loose, 0, "cannot insert a flexpanel node under itself or one of its descendants"},
        {a, loose, 1, ""},
        {c, loose, 0, "cannot insert child that is already added to another flexpanel node"},
    };
    // The cases run in order on the same nodes. The successful insert of "loose" must follow the
    // rows that need it without a parent, and come before the last row, which expects it to be
    // taken.
    for (const Case& k : cases) {
        Call("flexpanel_node_insert_child", {k.parent, k.child, Real(k.index)});
        EXPECT_EQ(LastErrorMessage(), k.error);
    }
    // The children are b and the one accepted insert; the refused calls left no child behind.
    EXPECT_EQ(Num("flexpanel_node_get_num_children", {Copy(a)}), 2);
    Call("flexpanel_node_remove_child", {Copy(c), Copy(loose)});  // not its child: nothing
    EXPECT_EQ(Num("flexpanel_node_get_num_children", {Copy(a)}), 2);
    Call("flexpanel_node_remove_child", {Copy(a), Copy(loose)});
    EXPECT_EQ(Num("flexpanel_node_get_num_children", {Copy(a)}), 1);
}

// A node that was never given data still answers with a struct, and repeated reads return that
// same struct. The object pointers are compared because identity matters here, not equal contents.
TEST_F(FlexPanelBuiltins, NamesAndData) {
    RValue node = Create();
    EXPECT_TRUE(IsUndefined(Call("flexpanel_node_get_name", {Copy(node)})));
    Call("flexpanel_node_set_name", {Copy(node), Str("panel")});
    RValue name = Call("flexpanel_node_get_name", {Copy(node)});
    EXPECT_STREQ(SharedString_Text(name.str), "panel");
    RValue_Free(&name);
    RValue data = Call("flexpanel_node_get_data", {Copy(node)});
    ASSERT_TRUE(RValue_IsObject(&data));
    RValue again = Call("flexpanel_node_get_data", {Copy(node)});
    EXPECT_EQ(again.obj, data.obj);
    Call("flexpanel_node_set_data", {Copy(node), Real(5)});
    RValue kept = Call("flexpanel_node_get_data", {Copy(node)});
    // A value that is no struct is not taken as data; the struct from before stays attached.
    EXPECT_EQ(kept.obj, data.obj);
    EXPECT_EQ(LastErrorMessage(), "");
    // One struct as the data of two nodes stays attached to the second when
    // the first is deleted.
    RValue other = Create();
    Call("flexpanel_node_set_data", {Copy(other), Copy(data)});
    Call("flexpanel_delete_node", {Copy(node)});
    RValue shared = Call("flexpanel_node_get_data", {Copy(other)});
    EXPECT_EQ(shared.obj, data.obj);
    RValue s = Call("flexpanel_node_get_struct", {Copy(other)});
    // The description refers to the data struct itself and not to a copy of it.
    EXPECT_EQ(Member(s, "data")->obj, data.obj);
    RValue_Free(&s);
}

TEST_F(FlexPanelBuiltins, BadInputFinishes) {
    // 10,000 children from JSON, about 10 MB of text, laid out once.
    std::string many = "{\"flexDirection\":\"row\",\"flexWrap\":\"wrap\",\"nodes\":[";
    // The comma goes before every element but the first, which keeps the list valid JSON.
    for (int i = 0; i < 10000; ++i) many += std::string(i ? "," : "") + "{\"width\":10,\"height\":10}";
    many += "]}";
    RValue wide = Create(many.c_str());
    Call("flexpanel_calculate_layout", {Copy(wide), Real(1000), Undefined(), Real(1)});
    RValue box = Call("flexpanel_node_layout_get_position", {Copy(wide)});
    // Children of width 10 in a row of 1000 make 100 per line, and 10,000 of them make 100 lines
    // of height 10. The undefined height leaves the root free to grow to 1000.
    EXPECT_EQ(NumberMember(box, "height"), 1000);
    RValue_Free(&box);
    // 10 << 20 is 10,485,760 characters, all in a single name.
    std::string big = "{\"name\":\"" + std::string(10 << 20, 'x') + "\"}";
    Create(big.c_str());
    EXPECT_EQ(LastErrorMessage(), "");
    // Strings where numbers go: a length text without a number is 0 points,
    // a number member that does not convert is reported.
    RValue odd = Create(R"({"width":"wide","flexGrow":"lots"})");
    // Only the presence of a message is checked, not its wording. The check has to stand before
    // LengthOf, whose own call clears the error.
    EXPECT_NE(LastErrorMessage(), "");
    EXPECT_EQ(LengthOf("flexpanel_node_style_get_width", odd), (std::pair<double, double>{0, 1}));
    // NaN, infinite and negative sizes; unknown directions.
    for (double size : {double(NAN), double(INFINITY), -double(INFINITY), -100.0, 1e300}) {
        // The loop checks no values; its point is that every call returns. 1e300 is an ordinary
        // double but lies beyond the range of a float, and 7 is no known direction.
        Call("flexpanel_calculate_layout", {Copy(wide), Real(size), Real(size), Real(7)});
        Call("flexpanel_node_style_set_width", {Copy(odd), Real(size), Real(1)});
        Call("flexpanel_node_style_set_flex_grow", {Copy(odd), Real(size)});
        Call("flexpanel_calculate_layout", {Copy(odd), Real(size), Real(50), Real(2)});
    }
    // A tree deeper than the layout allows is refused with a message.
    RValue top = Create();
    RValue tip = Copy(top);
    // Each new node goes under the previous one, so the chain ends at 5001 levels counting the
    // top, beyond the 4096 that the message below names.
    for (int i = 0; i < 5000; ++i) {
        RValue next = Create();
        Call("flexpanel_node_insert_child", {Copy(tip), Copy(next), Real(0)});
        tip = next;
    }
    Call("flexpanel_calculate_layout", {Copy(top), Real(10), Real(10), Real(1)});
    EXPECT_EQ(LastErrorMessage(), "flexpanel tree is deeper than 4096 levels and cannot be laid out");
    // The depth limit holds for the layout only: the same chain is deleted recursively without an
    // error.
    Call("flexpanel_delete_node", {Copy(top), Boolean(true)});
    EXPECT_EQ(LastErrorMessage(), "");
}

// The overlay's default tree, laid out at 1920 x 1080 as its window does,
// gives the oracle's boxes for the same tree.
TEST_F(FlexPanelBuiltins, DefaultOverlayTreeMatchesTheOracle) {
    const char* text =
        "{\r\n  \"width\" : 250,\r\n  \"height\" : 475,\r\n  \"padding\" : 10,\r\n  \"nodes\" : [\r\n    {\r\n"
        "      \"flex\":1,\r\n      \"rowGap\" : 10,\r\n      \"nodes\" : [\r\n        { \"height\": 60 },\r\n"
        "        { \"flex\": 1, \"marginInline\" : 10 },\r\n        { \"flex\": 2, \"marginInline\" : 10 },\r\n"
        "        {\r\n          \"position\": \"absolute\",\r\n          \"width\": \"100%\",\r\n"
        "          \"bottom\": 0,\r\n          \"height\": 64,\r\n          \"flexDirection\": \"row\",\r\n"
        "          \"alignItems\": \"center\",\r\n          \"justifyContent\": \"space-around\",\r\n"
        "          \"nodes\" : [\r\n            { \"width\": 40, \"height\" : 40 },\r\n"
        "            { \"width\": 40, \"height\" : 40 },\r\n            { \"width\": 40, \"height\" : 40 },\r\n"
        "            { \"width\": 40, \"height\" : 40 }\r\n          ]\r\n        }\r\n      ]\r\n    }\r\n  ]\r\n}\r\n";
    // Pins the exact text, line ends included, so that an accidental edit shows at once. It stands
    // before the skip, so it is checked without the oracle too.
    ASSERT_EQ(std::strlen(text), 744u);
    if (!Corpus_OracleInstalled()) GTEST_SKIP() << "yoga-layout 3.2.1 is not installed: run scripts/install-deps.sh";
    RValue root = Create(text);
    EXPECT_EQ(LastErrorMessage(), "");
    Call("flexpanel_calculate_layout", {Copy(root), Real(1920), Real(1080), Real(1)});
    // The oracle reads its own copy of the tree from the corpus file, so that file and the text
    // above have to change together, as do its size and the 1920 x 1080 used here.
    EXPECT_EQ(Corpus_Describe(FlexPanel_NodeAt(RValue_RefIndexOf(&root))),
              Corpus_Oracle({std::string(QX_SOURCE_DIR) + "/tests/flexpanel/corpus/default-tree.json"}));
}

}  // namespace
