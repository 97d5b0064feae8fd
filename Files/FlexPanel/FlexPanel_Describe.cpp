// Describing a node tree as a struct: only what differs from the defaults,
// enumerations by name, lengths as points or percent texts.
#include <cmath>
#include <cstdio>

#include "Files/Code/GCHooks.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/StructInit.h"
#include "Files/FlexPanel/FlexLayout.h"
#include "Files/FlexPanel/FlexPanel.h"
#include "Files/FlexPanel/FlexPanel_StyleKeys.h"
#include "Files/Instance/ZZObjectBase.h"

namespace {

void WriteStyleName(ZZObjectBase* s, const char* key, const FlexPanelNameTable& table, int value) {
    s->AddString(key, FlexPanelNames_Name(table, value));
}

void WriteDefinedPoints(ZZObjectBase* s, const char* key, const FlexLength& length) {
    if (length.unit == FLEX_UNIT_POINT && !std::isnan(length.value)) s->AddReal(key, length.value);
}

// The edge families' keys in the order they are written.
constexpr int kDescribeEdgeOrder[9] = {FLEX_EDGE_LEFT,  FLEX_EDGE_RIGHT,      FLEX_EDGE_BOTTOM,   FLEX_EDGE_TOP, FLEX_EDGE_START,
                                FLEX_EDGE_END,   FLEX_EDGE_HORIZONTAL, FLEX_EDGE_VERTICAL, FLEX_EDGE_ALL};
constexpr const char* kDescribeMarginKeys[9] = {"marginLeft",       "marginRight",    "marginBottom", "marginTop", "marginStart",
                                        "marginEnd",        "marginHorizontal", "marginVertical", "margin"};
constexpr const char* kDescribePaddingKeys[9] = {"paddingLeft", "paddingRight", "paddingBottom", "paddingTop", "paddingStart",
                                         "paddingEnd",  "paddingHorizontal", "paddingVertical", "padding"};
constexpr const char* kDescribePositionKeys[9] = {"left", "right", "bottom", "top", "start", "end", "horizontal", "vertical", "position"};
constexpr const char* kDescribeBorderKeys[9] = {"borderLeft", "borderRight",      "borderBottom",   "borderTop", "borderStart",
                                        "borderEnd",  "borderHorizontal", "borderVertical", "border"};

}  // namespace

void FlexPanel_WriteLength(ZZObjectBase* target, const char* key, const FlexLength& length) {
    if (std::isnan(length.value)) return;
    if (length.unit == FLEX_UNIT_PERCENT) {
        char text[64];
        const double v = length.value;
        if (v == std::floor(v) && std::fabs(v) < 1e15) {
            std::snprintf(text, sizeof text, "%.0f%%", v);
        } else {
            std::snprintf(text, sizeof text, "%.2f%%", v);
        }
        target->AddString(key, text);
        return;
    }
    target->AddReal(key, length.value);
}

void FlexPanel_NodeToStruct(FlexNode* node, RValue* out) {
    FlexPanel_InitStyleKeys();
    ZZObjectBase* s = Struct_NewPlain(out);
    GCTempRoot keep(s);
    const FlexPanelNodeContext* context = FlexPanel_Context(node);
    if (context->name != nullptr) s->AddString("name", context->name);
    if (context->data != nullptr) s->AddObject("data", context->data);

    const FlexStyle& st = node->style;
    if (st.alignContent != FLEX_ALIGN_FLEX_START) WriteStyleName(s, "alignContent", kFlexPanelAlignNames, st.alignContent);
    if (st.alignItems != FLEX_ALIGN_STRETCH) WriteStyleName(s, "alignItems", kFlexPanelAlignNames, st.alignItems);
    if (st.alignSelf != FLEX_ALIGN_AUTO) WriteStyleName(s, "alignSelf", kFlexPanelAlignNames, st.alignSelf);
    if (!std::isnan(st.aspectRatio)) s->AddReal("aspectRatio", st.aspectRatio);
    if (st.display != FLEX_DISPLAY_FLEX) WriteStyleName(s, "display", kFlexPanelDisplayNames, st.display);
    if (!std::isnan(st.flex)) s->AddReal("flex", st.flex);
    const float grow = std::isnan(st.flexGrow) ? 0.0f : st.flexGrow;
    const float shrink = std::isnan(st.flexShrink) ? 0.0f : st.flexShrink;
    if (grow != 0) s->AddReal("flexGrow", grow);
    if (shrink != 0) s->AddReal("flexShrink", shrink);
    FlexPanel_WriteLength(s, "flexBasis", st.flexBasis);
    if (st.flexDirection != FLEX_COLUMN) WriteStyleName(s, "flexDirection", kFlexPanelFlexDirectionNames, st.flexDirection);
    if (st.flexWrap != FLEX_NO_WRAP) WriteStyleName(s, "flexWrap", kFlexPanelWrapNames, st.flexWrap);
    WriteDefinedPoints(s, "gapColumn", st.gap[FLEX_GUTTER_COLUMN]);
    WriteDefinedPoints(s, "gapRow", st.gap[FLEX_GUTTER_ROW]);
    WriteDefinedPoints(s, "gap", st.gap[FLEX_GUTTER_ALL]);
    if (st.justifyContent != FLEX_JUSTIFY_FLEX_START) {
        WriteStyleName(s, "justifyContent", kFlexPanelJustifyNames, st.justifyContent);
    }
    if (st.direction != FLEX_DIR_INHERIT) WriteStyleName(s, "direction", kFlexPanelDirectionNames, st.direction);
    for (int i = 0; i < 9; ++i) FlexPanel_WriteLength(s, kDescribeMarginKeys[i], st.margin[kDescribeEdgeOrder[i]]);
    for (int i = 0; i < 9; ++i) FlexPanel_WriteLength(s, kDescribePaddingKeys[i], st.padding[kDescribeEdgeOrder[i]]);
    for (int i = 0; i < 9; ++i) FlexPanel_WriteLength(s, kDescribePositionKeys[i], st.position[kDescribeEdgeOrder[i]]);
    for (int i = 0; i < 9; ++i) WriteDefinedPoints(s, kDescribeBorderKeys[i], st.border[kDescribeEdgeOrder[i]]);
    if (st.positionType != FLEX_POSITION_RELATIVE) {
        WriteStyleName(s, "positionType", kFlexPanelPositionTypeNames, st.positionType);
    }
    FlexPanel_WriteLength(s, "minWidth", st.minSize[0]);
    FlexPanel_WriteLength(s, "maxWidth", st.maxSize[0]);
    FlexPanel_WriteLength(s, "minHeight", st.minSize[1]);
    FlexPanel_WriteLength(s, "maxHeight", st.maxSize[1]);
    FlexPanel_WriteLength(s, "width", st.size[0]);
    FlexPanel_WriteLength(s, "height", st.size[1]);

    if (node->children.empty()) return;
    RValue nodes;
    RValue_NewArray(&nodes);
    for (size_t i = 0; i < node->children.size(); ++i) {
        RValue child;
        FlexPanel_NodeToStruct(node->children[i], &child);
        Array_WriteSlot(&nodes, &child, nullptr, static_cast<int32_t>(i));
        RValue_Free(&child);
    }
    s->AddValue("nodes", &nodes);
    RValue_Free(&nodes);
}
