// Building node trees from structs and JSON text: each member is matched by
// its slot id against the style keys and read in its key's value form.
#include <json-c/json.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/OwnedValue.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/FlexPanel/FlexLayout.h"
#include "Files/FlexPanel/FlexPanel.h"
#include "Files/FlexPanel/FlexPanel_StyleKeys.h"
#include "Files/Function/JSON_ToRValue.h"
#include "Files/Instance/ObjectMemberMap.h"
#include "Files/Instance/ZZObjectBase.h"

namespace {

// Kept past the frame's scratch area, so that a reader a frame later (the
// overlay's status line) never sees freed text.
std::string g_flexPanelLastError;

float MemberNumber(RValue* v) {
    if (RValue_IsNumber(v)) return static_cast<float>(v->real);
    return static_cast<float>(RValue_ToReal(v));
}

// A text is read as strtod reads it: a number followed by '%' is a
// percentage, anything else after it is ignored (so "12px" is 12 points),
// and a text with no leading number is 0 points.
FlexLength MemberLength(RValue* v, bool allowAuto) {
    if (!RValue_IsString(v)) return FlexLength_Points(MemberNumber(v));
    const char* text = SharedString_Text(v->str);
    if (text == nullptr) text = "";
    if (allowAuto && std::strncmp(text, "auto", 4) == 0) return FlexLength_Auto();
    char* end = nullptr;
    const float value = static_cast<float>(std::strtod(text, &end));
    return *end == '%' ? FlexLength_Percent(value) : FlexLength_Points(value);
}

void SetNamedStyle(uint8_t* field, const FlexPanelNameTable& table, RValue* v) {
    const int value = FlexPanelNames_Value(table, Arg_GetString(v, 0));
    if (value >= 0) *field = static_cast<uint8_t>(value);
}

void ReportUnknownStyleKey(int32_t slotId) {
    g_flexPanelLastError = std::string("unknown flexpanel style key ") + Variable_GetName(-1, slotId);
    if (g_RunnerConsole != nullptr) g_RunnerConsole->Output("%s\n", g_flexPanelLastError.c_str());
}

// The edge a key of an edge family names: left, top, right, bottom, start,
// end, horizontal, vertical, all, in the order the keys are listed.
constexpr int kEdgeOfKeyFamily[9] = {FLEX_EDGE_LEFT,  FLEX_EDGE_RIGHT,      FLEX_EDGE_TOP,      FLEX_EDGE_BOTTOM, FLEX_EDGE_START,
                                  FLEX_EDGE_END,   FLEX_EDGE_HORIZONTAL, FLEX_EDGE_VERTICAL, FLEX_EDGE_ALL};

bool BuildChildNodes(FlexNode* node, RValue* nodes) {
    if (!RValue_IsArray(nodes) || nodes->arr == nullptr) return true;
    FlexLayout_RemoveAllChildren(node);
    bool ok = true;
    for (int32_t i = 0, inserted = 0; i < nodes->arr->Length(); ++i) {
        FlexNode* child = FlexPanel_CreateNode();
        if (child == nullptr) continue;
        FlexLayout_InsertChild(node, child, inserted++);
        if (!FlexPanel_BuildFromStruct(child, nodes->arr->ElementAt(i))) ok = false;
    }
    return ok;
}

// Applies one member; false for an unknown key.
bool ApplyStyleMember(FlexNode* node, int key, RValue* v) {
    FlexStyle& s = node->style;
    if (key >= FPK_MARGIN_LEFT && key <= FPK_MARGIN) {
        s.margin[kEdgeOfKeyFamily[key - FPK_MARGIN_LEFT]] = MemberLength(v, false);
        return true;
    }
    if (key >= FPK_PADDING_LEFT && key <= FPK_PADDING) {
        s.padding[kEdgeOfKeyFamily[key - FPK_PADDING_LEFT]] = MemberLength(v, false);
        return true;
    }
    if (key >= FPK_BORDER_LEFT && key <= FPK_BORDER) {
        s.border[kEdgeOfKeyFamily[key - FPK_BORDER_LEFT]] = FlexLength_Points(MemberNumber(v));
        return true;
    }
    if (key >= FPK_LEFT && key <= FPK_VERTICAL) {
        s.position[kEdgeOfKeyFamily[key - FPK_LEFT]] = MemberLength(v, false);
        return true;
    }
    switch (key) {
        case FPK_ALIGN_CONTENT: SetNamedStyle(&s.alignContent, kFlexPanelAlignNames, v); return true;
        case FPK_ALIGN_ITEMS: SetNamedStyle(&s.alignItems, kFlexPanelAlignNames, v); return true;
        case FPK_ALIGN_SELF: SetNamedStyle(&s.alignSelf, kFlexPanelAlignNames, v); return true;
        case FPK_ASPECT_RATIO: s.aspectRatio = MemberNumber(v); return true;
        case FPK_DISPLAY: SetNamedStyle(&s.display, kFlexPanelDisplayNames, v); return true;
        case FPK_FLEX: s.flex = MemberNumber(v); return true;
        case FPK_FLEX_GROW: s.flexGrow = MemberNumber(v); return true;
        case FPK_FLEX_SHRINK: s.flexShrink = MemberNumber(v); return true;
        case FPK_FLEX_BASIS: s.flexBasis = MemberLength(v, true); return true;
        case FPK_FLEX_DIRECTION: SetNamedStyle(&s.flexDirection, kFlexPanelFlexDirectionNames, v); return true;
        case FPK_FLEX_WRAP: SetNamedStyle(&s.flexWrap, kFlexPanelWrapNames, v); return true;
        case FPK_GAP_COLUMN: FlexLayout_SetGap(node, FLEX_GUTTER_COLUMN, MemberNumber(v)); return true;
        case FPK_GAP_ROW:
        case FPK_ROW_GAP: FlexLayout_SetGap(node, FLEX_GUTTER_ROW, MemberNumber(v)); return true;
        case FPK_GAP: FlexLayout_SetGap(node, FLEX_GUTTER_ALL, MemberNumber(v)); return true;
        case FPK_JUSTIFY_CONTENT: SetNamedStyle(&s.justifyContent, kFlexPanelJustifyNames, v); return true;
        case FPK_DIRECTION: SetNamedStyle(&s.direction, kFlexPanelDirectionNames, v); return true;
        case FPK_MARGIN_INLINE: {
            const FlexLength length = MemberLength(v, false);
            s.margin[FLEX_EDGE_LEFT] = length;
            s.margin[FLEX_EDGE_RIGHT] = length;
            return true;
        }
        case FPK_BORDER_WIDTH: s.border[FLEX_EDGE_ALL] = FlexLength_Points(MemberNumber(v)); return true;
        case FPK_POSITION:
        case FPK_POSITION_TYPE: SetNamedStyle(&s.positionType, kFlexPanelPositionTypeNames, v); return true;
        case FPK_MIN_WIDTH: s.minSize[0] = MemberLength(v, false); return true;
        case FPK_MAX_WIDTH: s.maxSize[0] = MemberLength(v, false); return true;
        case FPK_MIN_HEIGHT: s.minSize[1] = MemberLength(v, false); return true;
        case FPK_MAX_HEIGHT: s.maxSize[1] = MemberLength(v, false); return true;
        case FPK_WIDTH: s.size[0] = MemberLength(v, true); return true;
        case FPK_HEIGHT: s.size[1] = MemberLength(v, true); return true;
        case FPK_NAME: FlexPanel_SetName(node, Arg_GetString(v, 0)); return true;
        case FPK_DATA:
            if (RValue_IsObject(v) && v->obj != nullptr) {
                FlexPanel_SetData(node, v->obj);
            } else {
                RuntimeError_Report("flexpanel data must be a struct");
            }
            return true;
        default: return false;
    }
}

}  // namespace

const char* FlexPanel_LastError() { return g_flexPanelLastError.c_str(); }

bool FlexPanel_BuildFromStruct(FlexNode* node, RValue* value) {
    FlexPanel_InitStyleKeys();
    if (!RValue_IsObject(value) || value->obj == nullptr || value->obj->members == nullptr) return true;
    ZZObjectBase* object = value->obj;
    GCTempRoot keep(object);
    bool ok = true;
    // The map is read again after each member: building a child may run
    // code (a conversion's error) but never adds members here.
    for (uint32_t i = 0; object->members != nullptr && i < object->members->Capacity(); ++i) {
        const ObjectMemberMap::Entry entry = object->members->EntryAt(i);
        if (entry.hash == 0 || entry.value == nullptr) continue;
        const int key = FlexPanelKey_OfSlot(entry.key);
        if (key == FPK_NODES) {
            if (!BuildChildNodes(node, entry.value)) ok = false;
        } else if (key == FPK_COUNT || !ApplyStyleMember(node, key, entry.value)) {
            ReportUnknownStyleKey(entry.key);
            ok = false;
        }
    }
    return ok;
}

void FlexPanel_BuildFromValue(FlexNode* node, RValue* value) {
    FlexPanel_InitStyleKeys();
    OwnedValue parsed;
    RValue* source = value;
    if (!RValue_IsObject(value)) {
        int error = json_tokener_success;
        json_object* tree = JSON_ParseText(Arg_GetString(value, 0), &error);
        if (error != json_tokener_success) {
            RuntimeError_Report("json parsing error - %s", json_tokener_error_desc(static_cast<json_tokener_error>(error)));
            return;
        }
        JSON_ToRValue(&parsed.v, "", tree);
        json_object_put(tree);
        source = &parsed.v;
    }
    if (!FlexPanel_BuildFromStruct(node, source)) RuntimeError_Report("%s", FlexPanel_LastError());
}
