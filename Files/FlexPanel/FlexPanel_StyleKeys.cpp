/*
 * Translates between the texts of flex panel structs and the numbers the code works with. Style
 * keys are turned into variable slot ids by one pass that has to run before any slot lookup; from
 * then on a struct member is matched by comparing integers. The key enumeration, the key texts and
 * the slot array share one index, so a key added to one must be added at the same place in the
 * others. Enumerated style values take a separate path through small constant tables, searched
 * from the front in both directions.
 */
#include "Files/FlexPanel/FlexPanel_StyleKeys.h"

#include <cstring>

#include "Files/Code/Code_Variable.h"
#include "Files/FlexPanel/FlexPanel.h"

namespace {

constexpr const char* kFlexPanelKeyNames[FPK_COUNT] = {
    "alignContent", "alignItems", "alignSelf", "aspectRatio", "display", "flex", "flexGrow", "flexBasis", "flexShrink",
    "flexDirection", "flexWrap", "gapColumn", "gapRow", "rowGap", "gap", "justifyContent", "direction", "marginLeft",
    "marginRight", "marginTop", "marginBottom", "marginStart", "marginEnd", "marginHorizontal", "marginVertical",
    "margin", "marginInline", "paddingLeft", "paddingRight", "paddingTop", "paddingBottom", "paddingStart", "paddingEnd",
    "paddingHorizontal", "paddingVertical", "padding", "borderLeft", "borderRight", "borderTop", "borderBottom",
    "borderStart", "borderEnd", "borderHorizontal", "borderVertical", "border", "borderWidth", "left", "right", "top",
    "bottom", "start", "end", "horizontal", "vertical", "position", "positionType", "minWidth", "maxWidth", "minHeight",
    "maxHeight", "width", "height", "nodes", "name", "data", "hadOverflow", "value", "unit"};

// Each entry is written out as -1 because a shorter list would fill the rest with 0, which would
// no longer read as not interned.
int32_t g_flexPanelKeySlots[FPK_COUNT] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// Two names share the value 4. Since searches stop at the first match, "initial" reads in as 4 but
// 4 is written back as "stretch", so the order of entries matters. The value 5 has no name here
// and comes back as "".
constexpr FlexPanelName kAlignNameEntries[] = {{"auto", 0},          {"stretch", 4},       {"center", 2},
                                    {"flex-start", 1},    {"flex-end", 3},      {"space-between", 6},
                                    {"space-around", 7},  {"space-evenly", 8},  {"initial", 4}};
// Here "initial" stands before "no-wrap", so 0 is written back as "initial".
constexpr FlexPanelName kWrapNameEntries[] = {{"initial", 0}, {"no-wrap", 0}, {"wrap", 1}, {"wrap-reverse", 2}};
constexpr FlexPanelName kDisplayNameEntries[] = {{"flex", 0}, {"none", 1}};
constexpr FlexPanelName kFlexDirectionNameEntries[] = {{"row", 2}, {"row-reverse", 3}, {"column", 0}, {"column-reverse", 1}};
constexpr FlexPanelName kJustifyNameEntries[] = {{"flex-start", 0},   {"flex-end", 2},     {"center", 1},
                                      {"space-between", 3}, {"space-around", 4}, {"space-evenly", 5}};
constexpr FlexPanelName kDirectionNameEntries[] = {{"ltr", 1}, {"rtl", 2}, {"inherit", 0}};
constexpr FlexPanelName kPositionTypeNameEntries[] = {{"static", 0}, {"relative", 1}, {"absolute", 2}};

// The array length is deduced, so a table's count follows its entries without being kept by hand.
// The table points into the array, which must therefore have static lifetime.
template <int N>
constexpr FlexPanelNameTable NameTableOf(const FlexPanelName (&entries)[N]) {
    return FlexPanelNameTable{entries, N};
}

}  // namespace

// These constants are visible to other sources because the header declares them extern; a const at
// namespace scope would otherwise be local to this source.
const FlexPanelNameTable kFlexPanelAlignNames = NameTableOf(kAlignNameEntries);
const FlexPanelNameTable kFlexPanelWrapNames = NameTableOf(kWrapNameEntries);
const FlexPanelNameTable kFlexPanelDisplayNames = NameTableOf(kDisplayNameEntries);
const FlexPanelNameTable kFlexPanelFlexDirectionNames = NameTableOf(kFlexDirectionNameEntries);
const FlexPanelNameTable kFlexPanelJustifyNames = NameTableOf(kJustifyNameEntries);
const FlexPanelNameTable kFlexPanelDirectionNames = NameTableOf(kDirectionNameEntries);
const FlexPanelNameTable kFlexPanelPositionTypeNames = NameTableOf(kPositionTypeNameEntries);

void FlexPanel_InitStyleKeys() {
    // One slot stands for the whole set, since the loop fills them together. This makes repeated
    // calls cheap, and F_CreateNode calls it for each node.
    if (g_flexPanelKeySlots[FPK_NODES] != -1) return;
    for (int key = 0; key < FPK_COUNT; ++key) g_flexPanelKeySlots[key] = Variable_FindOrAddSlotId(kFlexPanelKeyNames[key]);
}

const char* FlexPanelKey_Name(int key) { return kFlexPanelKeyNames[key]; }

int32_t FlexPanelKey_Slot(int key) { return g_flexPanelKeySlots[key]; }

// A linear search over the slots. It needs the keys interned first: until then each slot is -1.
int FlexPanelKey_OfSlot(int32_t slotId) {
    for (int key = 0; key < FPK_COUNT; ++key) {
        if (g_flexPanelKeySlots[key] == slotId) return key;
    }
    return FPK_COUNT;
}

int FlexPanelNames_Value(const FlexPanelNameTable& table, const char* name) {
    for (int i = 0; i < table.count; ++i) {
        // The comparison is exact, so case and hyphens count, and name must not be null.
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
