#include "Files/FlexPanel/FlexPanel_StyleKeys.h"

#include <cstring>

#include "Files/Code/Code_Variable.h"
#include "Files/FlexPanel/FlexPanel.h"

namespace {

constexpr const char* kKeyNames[FPK_COUNT] = {
    "alignContent", "alignItems", "alignSelf", "aspectRatio", "display", "flex", "flexGrow", "flexBasis", "flexShrink",
    "flexDirection", "flexWrap", "gapColumn", "gapRow", "rowGap", "gap", "justifyContent", "direction", "marginLeft",
    "marginRight", "marginTop", "marginBottom", "marginStart", "marginEnd", "marginHorizontal", "marginVertical",
    "margin", "marginInline", "paddingLeft", "paddingRight", "paddingTop", "paddingBottom", "paddingStart", "paddingEnd",
    "paddingHorizontal", "paddingVertical", "padding", "borderLeft", "borderRight", "borderTop", "borderBottom",
    "borderStart", "borderEnd", "borderHorizontal", "borderVertical", "border", "borderWidth", "left", "right", "top",
    "bottom", "start", "end", "horizontal", "vertical", "position", "positionType", "minWidth", "maxWidth", "minHeight",
    "maxHeight", "width", "height", "nodes", "name", "data", "hadOverflow", "value", "unit"};

int32_t g_keySlots[FPK_COUNT] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

constexpr FlexPanelName kAlign[] = {{"auto", 0},          {"stretch", 4},       {"center", 2},
                                    {"flex-start", 1},    {"flex-end", 3},      {"space-between", 6},
                                    {"space-around", 7},  {"space-evenly", 8},  {"initial", 4}};
constexpr FlexPanelName kWrap[] = {{"initial", 0}, {"no-wrap", 0}, {"wrap", 1}, {"wrap-reverse", 2}};
constexpr FlexPanelName kDisplay[] = {{"flex", 0}, {"none", 1}};
constexpr FlexPanelName kFlexDirection[] = {{"row", 2}, {"row-reverse", 3}, {"column", 0}, {"column-reverse", 1}};
constexpr FlexPanelName kJustify[] = {{"flex-start", 0},   {"flex-end", 2},     {"center", 1},
                                      {"space-between", 3}, {"space-around", 4}, {"space-evenly", 5}};
constexpr FlexPanelName kDirection[] = {{"ltr", 1}, {"rtl", 2}, {"inherit", 0}};
constexpr FlexPanelName kPositionType[] = {{"static", 0}, {"relative", 1}, {"absolute", 2}};

template <int N>
constexpr FlexPanelNameTable TableOf(const FlexPanelName (&entries)[N]) {
    return FlexPanelNameTable{entries, N};
}

}  // namespace

const FlexPanelNameTable kFlexPanelAlignNames = TableOf(kAlign);
const FlexPanelNameTable kFlexPanelWrapNames = TableOf(kWrap);
const FlexPanelNameTable kFlexPanelDisplayNames = TableOf(kDisplay);
const FlexPanelNameTable kFlexPanelFlexDirectionNames = TableOf(kFlexDirection);
const FlexPanelNameTable kFlexPanelJustifyNames = TableOf(kJustify);
const FlexPanelNameTable kFlexPanelDirectionNames = TableOf(kDirection);
const FlexPanelNameTable kFlexPanelPositionTypeNames = TableOf(kPositionType);

void FlexPanel_InitStyleKeys() {
    if (g_keySlots[FPK_NODES] != -1) return;
    for (int key = 0; key < FPK_COUNT; ++key) g_keySlots[key] = Variable_FindOrAddSlotId(kKeyNames[key]);
}

const char* FlexPanelKey_Name(int key) { return kKeyNames[key]; }

int32_t FlexPanelKey_Slot(int key) { return g_keySlots[key]; }

int FlexPanelKey_OfSlot(int32_t slotId) {
    for (int key = 0; key < FPK_COUNT; ++key) {
        if (g_keySlots[key] == slotId) return key;
    }
    return FPK_COUNT;
}

int FlexPanelNames_Value(const FlexPanelNameTable& table, const char* name) {
    for (int i = 0; i < table.count; ++i) {
        if (std::strcmp(table.entries[i].name, name) == 0) return table.entries[i].value;
    }
    return -1;
}

const char* FlexPanelNames_Name(const FlexPanelNameTable& table, int value) {
    for (int i = 0; i < table.count; ++i) {
        if (table.entries[i].value == value) return table.entries[i].name;
    }
    return "";
}
