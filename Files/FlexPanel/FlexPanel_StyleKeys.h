#pragma once
// The style keys of flex panel structs, interned once to variable slot ids so
// that a struct's members are matched by id, and the name tables of the
// enumerated styles.
#include <cstdint>

enum FlexPanelKey : int {
    FPK_ALIGN_CONTENT, FPK_ALIGN_ITEMS, FPK_ALIGN_SELF, FPK_ASPECT_RATIO, FPK_DISPLAY, FPK_FLEX, FPK_FLEX_GROW,
    FPK_FLEX_BASIS, FPK_FLEX_SHRINK, FPK_FLEX_DIRECTION, FPK_FLEX_WRAP, FPK_GAP_COLUMN, FPK_GAP_ROW, FPK_ROW_GAP, FPK_GAP,
    FPK_JUSTIFY_CONTENT, FPK_DIRECTION, FPK_MARGIN_LEFT, FPK_MARGIN_RIGHT, FPK_MARGIN_TOP, FPK_MARGIN_BOTTOM,
    FPK_MARGIN_START, FPK_MARGIN_END, FPK_MARGIN_HORIZONTAL, FPK_MARGIN_VERTICAL, FPK_MARGIN, FPK_MARGIN_INLINE,
    FPK_PADDING_LEFT, FPK_PADDING_RIGHT, FPK_PADDING_TOP, FPK_PADDING_BOTTOM, FPK_PADDING_START, FPK_PADDING_END,
    FPK_PADDING_HORIZONTAL, FPK_PADDING_VERTICAL, FPK_PADDING, FPK_BORDER_LEFT, FPK_BORDER_RIGHT, FPK_BORDER_TOP,
    FPK_BORDER_BOTTOM, FPK_BORDER_START, FPK_BORDER_END, FPK_BORDER_HORIZONTAL, FPK_BORDER_VERTICAL, FPK_BORDER,
    FPK_BORDER_WIDTH, FPK_LEFT, FPK_RIGHT, FPK_TOP, FPK_BOTTOM, FPK_START, FPK_END, FPK_HORIZONTAL, FPK_VERTICAL,
    FPK_POSITION, FPK_POSITION_TYPE, FPK_MIN_WIDTH, FPK_MAX_WIDTH, FPK_MIN_HEIGHT, FPK_MAX_HEIGHT, FPK_WIDTH, FPK_HEIGHT,
    FPK_NODES, FPK_NAME, FPK_DATA, FPK_HAD_OVERFLOW, FPK_VALUE, FPK_UNIT, FPK_COUNT
};

// The key's text.
const char* FlexPanelKey_Name(int key);
// The key a member's slot id names, or FPK_COUNT for none.
int FlexPanelKey_OfSlot(int32_t slotId);
// The key's slot id; -1 until the keys are interned.
int32_t FlexPanelKey_Slot(int key);

struct FlexPanelName {
    const char* name;
    int value;
};
struct FlexPanelNameTable {
    const FlexPanelName* entries;
    int count;
};
extern const FlexPanelNameTable kFlexPanelAlignNames, kFlexPanelWrapNames, kFlexPanelDisplayNames,
    kFlexPanelFlexDirectionNames, kFlexPanelJustifyNames, kFlexPanelDirectionNames, kFlexPanelPositionTypeNames;
// The value of the first entry of that name, or -1.
int FlexPanelNames_Value(const FlexPanelNameTable& table, const char* name);
// The name of the first entry of that value, or "" when none has it.
const char* FlexPanelNames_Name(const FlexPanelNameTable& table, int value);
