// The flex panel built-ins that set and read one style each. Enumerations
// are the engine's numbers, passed through; a number outside an
// enumeration changes nothing, and reading an edge or gutter outside its
// range gives NaN.
#include <cmath>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/RValue.h"
#include "Files/Code/StructInit.h"
#include "Files/FlexPanel/FlexLayout.h"
#include "Files/FlexPanel/FlexPanel.h"
#include "Files/FlexPanel/FlexPanel_StyleBuiltins.h"
#include "Files/Instance/ZZObjectBase.h"

namespace {

// Each setter's or getter's field, named once.
using StyleEnumField = uint8_t FlexStyle::*;
using StyleFloatField = float FlexStyle::*;

// The field is a template argument, so each style gets a plain function of its own that fits the
// built-in table. The count goes along because the field is a bare uint8_t that carries no limit:
// a count of 4 for flexDirection admits 0 to 3, so setting 4 leaves the old direction in place.
template <StyleEnumField field, int count>
void SetStyleEnum(RValue&, CInstance*, CInstance*, int, RValue* args) {
    FlexNode* node = FlexPanel_GetNode(args, 0);
    // A first argument that yields no node ends the call before the other arguments are read. The
    // setters and getters below keep the same order.
    if (node == nullptr) return;
    FlexLayout_SetEnum(&(node->style.*field), Arg_GetInt32(args, 1), count);
}

// The stored byte is widened to a real. Without a node, result stays exactly as the caller passed
// it in.
template <StyleEnumField field>
void GetStyleEnum(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    if (FlexNode* node = FlexPanel_GetNode(args, 0)) RValue_InitReal(&result, node->style.*field);
}

// The number is stored without a range test: a negative value goes in as given, and NaN puts the
// field back into the state that GetStyleFloat treats as unset.
template <StyleFloatField field>
void SetStyleFloat(RValue&, CInstance*, CInstance*, int, RValue* args) {
    FlexNode* node = FlexPanel_GetNode(args, 0);
    if (node == nullptr) return;
    node->style.*field = Arg_GetFloat(args, 1);
}

// flexGrow and flexShrink read 0 while unset; flex and aspectRatio NaN.
template <StyleFloatField field, bool zeroWhenUnset>
void GetStyleFloat(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    FlexNode* node = FlexPanel_GetNode(args, 0);
    if (node == nullptr) return;
    const float v = node->style.*field;
    // The replacement happens on reading and leaves NaN in the field. An unset flexGrow gives 0
    // here, while an unset flex passes its NaN on. The 0.0 makes the whole conditional a double,
    // so v is widened too.
    RValue_InitReal(&result, zeroWhenUnset && std::isnan(v) ? 0.0 : v);
}

// Builds the value and unit struct that the length getters return. A length that is not defined
// reports NaN as its value, whatever number it holds, but still reports its unit, so the unit is
// what tells such lengths apart.
void StyleLengthResult(RValue& result, const FlexLength& length) {
    ZZObjectBase* s = Struct_NewPlain(&result);
    // The root holds the new struct while its members are added, so that a collection in between
    // cannot take it.
    GCTempRoot keep(s);
    s->AddReal("value", length.IsDefined() ? length.value : NAN);
    s->AddReal("unit", length.unit);
}

void F_SetFlexBasis(RValue&, CInstance*, CInstance*, int, RValue* args) {
    FlexNode* node = FlexPanel_GetNode(args, 0);
    if (node == nullptr) return;
    // The unit is read ahead of the value because it decides whether the value matters: for auto,
    // argument 1 is not converted at all. A unit that matches none of the three tests leaves the
    // old basis in place.
    const int32_t unit = Arg_GetInt32(args, 2);
    if (unit == FLEX_UNIT_POINT) node->style.flexBasis = FlexLength_Points(Arg_GetFloat(args, 1));
    if (unit == FLEX_UNIT_PERCENT) node->style.flexBasis = FlexLength_Percent(Arg_GetFloat(args, 1));
    if (unit == FLEX_UNIT_AUTO) node->style.flexBasis = FlexLength_Auto();
}

// There is no unit argument, so the gap is handed on as a plain float. The gutter number is not
// tested here but left to FlexLayout_SetGap.
void F_SetGap(RValue&, CInstance*, CInstance*, int, RValue* args) {
    FlexNode* node = FlexPanel_GetNode(args, 0);
    if (node == nullptr) return;
    const int32_t gutter = Arg_GetInt32(args, 1);
    FlexLayout_SetGap(node, gutter, Arg_GetFloat(args, 2));
}

// The arguments are node, edge, value and unit, so the unit sits at index 3 although it is read
// before the value. Unlike the flex basis, a position has no branch for auto: that unit changes
// nothing, as does any other besides points and percent.
void F_SetPosition(RValue&, CInstance*, CInstance*, int, RValue* args) {
    FlexNode* node = FlexPanel_GetNode(args, 0);
    if (node == nullptr) return;
    const int32_t edge = Arg_GetInt32(args, 1);
    const int32_t unit = Arg_GetInt32(args, 3);
    if (unit == FLEX_UNIT_POINT) FlexLayout_SetEdge(node->style.position, edge, FlexLength_Points(Arg_GetFloat(args, 2)));
    if (unit == FLEX_UNIT_PERCENT) FlexLayout_SetEdge(node->style.position, edge, FlexLength_Percent(Arg_GetFloat(args, 2)));
}

// Margins, paddings and borders: an edge and a number of points.
template <FlexLength (FlexStyle::*edges)[FLEX_EDGE_COUNT]>
void SetStyleEdgePoints(RValue&, CInstance*, CInstance*, int, RValue* args) {
    FlexNode* node = FlexPanel_GetNode(args, 0);
    if (node == nullptr) return;
    const int32_t edge = Arg_GetInt32(args, 1);
    // The template argument picks one of the style's edge arrays, and the chosen array is passed
    // whole with the edge number, which is not tested here. Percent cannot be set this way, since
    // the length is built as points.
    FlexLayout_SetEdge(node->style.*edges, edge, FlexLength_Points(Arg_GetFloat(args, 2)));
}

template <FlexLength (FlexStyle::*edges)[FLEX_EDGE_COUNT]>
void GetStyleEdgeLength(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    FlexNode* node = FlexPanel_GetNode(args, 0);
    if (node == nullptr) return;
    const int32_t edge = Arg_GetInt32(args, 1);
    // The range test must come before the indexing, as the edge is a raw script number. An edge
    // outside the range reports a default FlexLength, which has to count as undefined for the
    // value to come out as NaN.
    StyleLengthResult(result, edge >= 0 && edge < FLEX_EDGE_COUNT ? (node->style.*edges)[edge] : FlexLength{});
}

// Returns a bare number where margin and padding return a struct, because the border setter above
// takes points and there is no unit to tell.
void F_GetBorder(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    FlexNode* node = FlexPanel_GetNode(args, 0);
    if (node == nullptr) return;
    const int32_t edge = Arg_GetInt32(args, 1);
    // The order of the tests matters: the range checks stop the evaluation before border is
    // indexed with a bad edge. An edge in range whose length is undefined ends up as NaN as well.
    const bool known = edge >= 0 && edge < FLEX_EDGE_COUNT && node->style.border[edge].IsDefined();
    RValue_InitReal(&result, known ? node->style.border[edge].value : NAN);
}

void F_GetGap(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    FlexNode* node = FlexPanel_GetNode(args, 0);
    if (node == nullptr) return;
    const int32_t gutter = Arg_GetInt32(args, 1);
    // Same order as in F_GetBorder, against the number of gutters: the array is read once the
    // index is known to fit.
    const bool known = gutter >= 0 && gutter < FLEX_GUTTER_COUNT && node->style.gap[gutter].IsDefined();
    RValue_InitReal(&result, known ? node->style.gap[gutter].value : NAN);
}

void F_GetFlexBasis(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    if (FlexNode* node = FlexPanel_GetNode(args, 0)) StyleLengthResult(result, node->style.flexBasis);
}

// Min and max sizes take points or percent; any other unit changes nothing.
// Plain sizes take percent or points, and any other unit makes them auto.
enum StyleSizeKind { STYLE_MIN_SIZE, STYLE_MAX_SIZE, STYLE_SIZE };
// One body serves six setters. The table uses dim 0 for widths and dim 1 for heights, and every
// size array in the style is indexed that way.
template <StyleSizeKind kind, int dim>
void SetStyleSize(RValue&, CInstance*, CInstance*, int, RValue* args) {
    FlexNode* node = FlexPanel_GetNode(args, 0);
    if (node == nullptr) return;
    const auto value = static_cast<float>(Arg_GetReal(args, 1));
    const int32_t unit = Arg_GetInt32(args, 2);
    // The kind is fixed at compile time, so each instance always writes the same member.
    FlexLength* target = kind == STYLE_MIN_SIZE ? &node->style.minSize[dim] : kind == STYLE_MAX_SIZE ? &node->style.maxSize[dim]
                                                                                         : &node->style.size[dim];
    // With 50 and the auto unit, set_width stores auto and drops the 50, while set_min_width keeps
    // its old limit, because the last branch is open to plain sizes alone.
    if (unit == FLEX_UNIT_POINT) {
        *target = FlexLength_Points(value);
    } else if (unit == FLEX_UNIT_PERCENT) {
        *target = FlexLength_Percent(value);
    } else if (kind == STYLE_SIZE) {
        *target = FlexLength_Auto();
    }
}

template <StyleSizeKind kind, int dim>
void GetStyleSize(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    FlexNode* node = FlexPanel_GetNode(args, 0);
    if (node == nullptr) return;
    const FlexStyle& s = node->style;
    // Reads back the same member that SetStyleSize writes for this kind and dim, so the two
    // selections must stay in step.
    StyleLengthResult(result, kind == STYLE_MIN_SIZE ? s.minSize[dim] : kind == STYLE_MAX_SIZE ? s.maxSize[dim] : s.size[dim]);
}

// The handlers don't look at their argument count, so the last number of an entry must be one more
// than the highest index its handler reads: F_SetPosition reads args[3] and is listed with 4. The
// counts given to SetStyleEnum must likewise cover the values in the name tables of
// FlexPanel_StyleKeys.cpp: align names run from 0 to 8, hence 9.
constexpr BuiltinTableEntry kFlexPanelStyleBuiltins[] = {
    {"flexpanel_node_style_set_align_content", SetStyleEnum<&FlexStyle::alignContent, 9>, 2},
    {"flexpanel_node_style_set_align_items", SetStyleEnum<&FlexStyle::alignItems, 9>, 2},
    {"flexpanel_node_style_set_align_self", SetStyleEnum<&FlexStyle::alignSelf, 9>, 2},
    {"flexpanel_node_style_set_aspect_ratio", SetStyleFloat<&FlexStyle::aspectRatio>, 2},
    {"flexpanel_node_style_set_display", SetStyleEnum<&FlexStyle::display, 2>, 2},
    {"flexpanel_node_style_set_flex", SetStyleFloat<&FlexStyle::flex>, 2},
    {"flexpanel_node_style_set_flex_grow", SetStyleFloat<&FlexStyle::flexGrow>, 2},
    {"flexpanel_node_style_set_flex_shrink", SetStyleFloat<&FlexStyle::flexShrink>, 2},
    {"flexpanel_node_style_set_flex_basis", F_SetFlexBasis, 3},
    {"flexpanel_node_style_set_flex_direction", SetStyleEnum<&FlexStyle::flexDirection, 4>, 2},
    {"flexpanel_node_style_set_flex_wrap", SetStyleEnum<&FlexStyle::flexWrap, 3>, 2},
    {"flexpanel_node_style_set_gap", F_SetGap, 3},
    {"flexpanel_node_style_set_position", F_SetPosition, 4},
    {"flexpanel_node_style_set_justify_content", SetStyleEnum<&FlexStyle::justifyContent, 6>, 2},
    {"flexpanel_node_style_set_direction", SetStyleEnum<&FlexStyle::direction, 3>, 2},
    {"flexpanel_node_style_set_margin", SetStyleEdgePoints<&FlexStyle::margin>, 3},
    {"flexpanel_node_style_set_padding", SetStyleEdgePoints<&FlexStyle::padding>, 3},
    {"flexpanel_node_style_set_border", SetStyleEdgePoints<&FlexStyle::border>, 3},
    {"flexpanel_node_style_set_position_type", SetStyleEnum<&FlexStyle::positionType, 3>, 2},
    {"flexpanel_node_style_set_min_width", SetStyleSize<STYLE_MIN_SIZE, 0>, 3},
    {"flexpanel_node_style_set_max_width", SetStyleSize<STYLE_MAX_SIZE, 0>, 3},
    {"flexpanel_node_style_set_min_height", SetStyleSize<STYLE_MIN_SIZE, 1>, 3},
    {"flexpanel_node_style_set_max_height", SetStyleSize<STYLE_MAX_SIZE, 1>, 3},
    {"flexpanel_node_style_set_width", SetStyleSize<STYLE_SIZE, 0>, 3},
    {"flexpanel_node_style_set_height", SetStyleSize<STYLE_SIZE, 1>, 3},
    {"flexpanel_node_style_get_align_content", GetStyleEnum<&FlexStyle::alignContent>, 1},
    {"flexpanel_node_style_get_align_items", GetStyleEnum<&FlexStyle::alignItems>, 1},
    {"flexpanel_node_style_get_align_self", GetStyleEnum<&FlexStyle::alignSelf>, 1},
    {"flexpanel_node_style_get_direction", GetStyleEnum<&FlexStyle::direction>, 1},
    {"flexpanel_node_style_get_display", GetStyleEnum<&FlexStyle::display>, 1},
    {"flexpanel_node_style_get_flex_direction", GetStyleEnum<&FlexStyle::flexDirection>, 1},
    {"flexpanel_node_style_get_flex_wrap", GetStyleEnum<&FlexStyle::flexWrap>, 1},
    {"flexpanel_node_style_get_justify_content", GetStyleEnum<&FlexStyle::justifyContent>, 1},
    {"flexpanel_node_style_get_position_type", GetStyleEnum<&FlexStyle::positionType>, 1},
    {"flexpanel_node_style_get_aspect_ratio", GetStyleFloat<&FlexStyle::aspectRatio, false>, 1},
    {"flexpanel_node_style_get_flex", GetStyleFloat<&FlexStyle::flex, false>, 1},
    {"flexpanel_node_style_get_flex_grow", GetStyleFloat<&FlexStyle::flexGrow, true>, 1},
    {"flexpanel_node_style_get_flex_shrink", GetStyleFloat<&FlexStyle::flexShrink, true>, 1},
    {"flexpanel_node_style_get_gap", F_GetGap, 2},
    {"flexpanel_node_style_get_border", F_GetBorder, 2},
    {"flexpanel_node_style_get_flex_basis", F_GetFlexBasis, 1},
    {"flexpanel_node_style_get_margin", GetStyleEdgeLength<&FlexStyle::margin>, 2},
    {"flexpanel_node_style_get_padding", GetStyleEdgeLength<&FlexStyle::padding>, 2},
    {"flexpanel_node_style_get_position", GetStyleEdgeLength<&FlexStyle::position>, 2},
    {"flexpanel_node_style_get_min_width", GetStyleSize<STYLE_MIN_SIZE, 0>, 1},
    {"flexpanel_node_style_get_max_width", GetStyleSize<STYLE_MAX_SIZE, 0>, 1},
    {"flexpanel_node_style_get_min_height", GetStyleSize<STYLE_MIN_SIZE, 1>, 1},
    {"flexpanel_node_style_get_max_height", GetStyleSize<STYLE_MAX_SIZE, 1>, 1},
    {"flexpanel_node_style_get_width", GetStyleSize<STYLE_SIZE, 0>, 1},
    {"flexpanel_node_style_get_height", GetStyleSize<STYLE_SIZE, 1>, 1},
};

}  // namespace

void FlexPanel_RegisterStyleBuiltins() { Builtin_RegisterTable(kFlexPanelStyleBuiltins); }
