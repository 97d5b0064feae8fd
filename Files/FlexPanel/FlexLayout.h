#pragma once
// A flexible-box layout engine: a tree of nodes, each with a style (axes,
// alignment, sizes, edges, gaps) and, after FlexLayout_Calculate, a computed
// box relative to its parent. It knows nothing of the runner: the flex panel
// layer above attaches its own record to each node through `context`.
//
// Enumerations are plain numbers, the ones scripts pass and read back:
// edges 0 left .. 3 bottom, 4 start, 5 end, 6 horizontal, 7 vertical, 8 all;
// gutters 0 column, 1 row, 2 all; units 0 undefined, 1 point, 2 percent,
// 3 auto; align 0 auto, 1 flex-start, 2 center, 3 flex-end, 4 stretch,
// 5 baseline, 6 space-between, 7 space-around, 8 space-evenly; justify
// 0 flex-start, 1 center, 2 flex-end, 3 space-between, 4 space-around,
// 5 space-evenly; flex direction 0 column, 1 column-reverse, 2 row,
// 3 row-reverse; wrap 0 no-wrap, 1 wrap, 2 wrap-reverse; display 0 flex,
// 1 none; direction 0 inherit, 1 ltr, 2 rtl; position type 0 static,
// 1 relative, 2 absolute. A setter given a number outside its enumeration
// leaves the style as it was, so the algorithm only ever sees known values.
//
// Invariants: a node has at most one owner and appears once in its owner's
// child list; FlexLayout_InsertChild refuses anything that would break that
// or close a cycle. Computed boxes are whole pixels (rounded from the root
// down, as positions relative to the root), except right and bottom, which
// are the unrounded distances of the box's trailing edges.
#include <cmath>
#include <cstdint>
#include <vector>

enum FlexUnit : uint8_t { FLEX_UNIT_UNDEFINED = 0, FLEX_UNIT_POINT = 1, FLEX_UNIT_PERCENT = 2, FLEX_UNIT_AUTO = 3 };

// A length as the style holds it; undefined and auto carry a NaN value.
struct FlexLength {
    float value = NAN;
    uint8_t unit = FLEX_UNIT_UNDEFINED;
    bool IsDefined() const { return unit != FLEX_UNIT_UNDEFINED; }
};
// A point length, undefined when the number is NaN.
FlexLength FlexLength_Points(float value);
FlexLength FlexLength_Percent(float value);
FlexLength FlexLength_Auto();

enum FlexEdge : int { FLEX_EDGE_LEFT, FLEX_EDGE_TOP, FLEX_EDGE_RIGHT, FLEX_EDGE_BOTTOM, FLEX_EDGE_START,
                      FLEX_EDGE_END, FLEX_EDGE_HORIZONTAL, FLEX_EDGE_VERTICAL, FLEX_EDGE_ALL, FLEX_EDGE_COUNT };
enum FlexGutter : int { FLEX_GUTTER_COLUMN, FLEX_GUTTER_ROW, FLEX_GUTTER_ALL, FLEX_GUTTER_COUNT };
enum FlexAlign : uint8_t { FLEX_ALIGN_AUTO, FLEX_ALIGN_FLEX_START, FLEX_ALIGN_CENTER, FLEX_ALIGN_FLEX_END, FLEX_ALIGN_STRETCH,
                           FLEX_ALIGN_BASELINE, FLEX_ALIGN_SPACE_BETWEEN, FLEX_ALIGN_SPACE_AROUND, FLEX_ALIGN_SPACE_EVENLY };
enum FlexJustify : uint8_t { FLEX_JUSTIFY_FLEX_START, FLEX_JUSTIFY_CENTER, FLEX_JUSTIFY_FLEX_END, FLEX_JUSTIFY_SPACE_BETWEEN,
                             FLEX_JUSTIFY_SPACE_AROUND, FLEX_JUSTIFY_SPACE_EVENLY };
enum FlexDirection : uint8_t { FLEX_COLUMN, FLEX_COLUMN_REVERSE, FLEX_ROW, FLEX_ROW_REVERSE };
enum FlexWrap : uint8_t { FLEX_NO_WRAP, FLEX_WRAP, FLEX_WRAP_REVERSE };
enum FlexDisplay : uint8_t { FLEX_DISPLAY_FLEX, FLEX_DISPLAY_NONE };
enum FlexTextDirection : uint8_t { FLEX_DIR_INHERIT, FLEX_DIR_LTR, FLEX_DIR_RTL };
enum FlexPositionType : uint8_t { FLEX_POSITION_STATIC, FLEX_POSITION_RELATIVE, FLEX_POSITION_ABSOLUTE };

// Physical edges of computed boxes.
enum FlexPhysicalEdge : int { FLEX_LEFT, FLEX_TOP, FLEX_RIGHT, FLEX_BOTTOM };

struct FlexStyle {
    uint8_t direction = FLEX_DIR_INHERIT;
    uint8_t flexDirection = FLEX_COLUMN;
    uint8_t justifyContent = FLEX_JUSTIFY_FLEX_START;
    uint8_t alignContent = FLEX_ALIGN_FLEX_START;
    uint8_t alignItems = FLEX_ALIGN_STRETCH;
    uint8_t alignSelf = FLEX_ALIGN_AUTO;
    uint8_t positionType = FLEX_POSITION_RELATIVE;
    uint8_t flexWrap = FLEX_NO_WRAP;
    uint8_t display = FLEX_DISPLAY_FLEX;
    float flex = NAN;
    float flexGrow = NAN;
    float flexShrink = NAN;
    float aspectRatio = NAN;
    FlexLength flexBasis = FlexLength_Auto();
    FlexLength margin[FLEX_EDGE_COUNT];
    FlexLength padding[FLEX_EDGE_COUNT];
    FlexLength position[FLEX_EDGE_COUNT];
    FlexLength border[FLEX_EDGE_COUNT];  // points only
    FlexLength gap[FLEX_GUTTER_COUNT];   // points only
    FlexLength size[2] = {FlexLength_Auto(), FlexLength_Auto()};  // width, height
    FlexLength minSize[2];
    FlexLength maxSize[2];
};

// What one layout pass leaves behind; the flex panel layer reads it.
struct FlexComputed {
    float position[4] = {0, 0, 0, 0};  // indexed by FlexPhysicalEdge
    float width = NAN;
    float height = NAN;
    float margin[4] = {0, 0, 0, 0};
    float padding[4] = {0, 0, 0, 0};
    float border[4] = {0, 0, 0, 0};
    uint8_t direction = FLEX_DIR_INHERIT;
    bool hadOverflow = false;
};

// One cached outcome of laying a node out for given available sizes.
struct FlexCacheEntry {
    float availableWidth, availableHeight;
    uint8_t widthMode, heightMode;
    float measuredWidth, measuredHeight;
};

struct FlexNode {
    FlexStyle style;
    FlexComputed layout;
    void* context = nullptr;
    FlexNode* owner = nullptr;
    std::vector<FlexNode*> children;

    // Working state of the pass in progress (FlexLayoutAlgorithm.cpp).
    float measured[2] = {NAN, NAN};
    float computedFlexBasis = NAN;
    uint32_t lineIndex = 0;
    uint32_t generation = 0;  // the pass the cache entries belong to
    uint8_t cacheCount = 0;
    uint8_t nextCacheSlot = 0;
    bool laidOut = false;  // a full layout was done this pass for `lastLayout`
    FlexCacheEntry lastLayout{};
    FlexCacheEntry cache[8]{};
};

// Tree operations. New nodes have the default style and no owner.
FlexNode* FlexLayout_NewNode();
// Frees the node alone: it leaves its owner's child list and its children
// become roots.
void FlexLayout_FreeNode(FlexNode* node);
// Frees the node and its whole subtree, calling `visit` (when given) for
// every node just before it is freed, the node itself last.
void FlexLayout_FreeRecursive(FlexNode* node, void (*visit)(FlexNode* node, void* user), void* user);

enum FlexInsertResult { FLEX_INSERT_OK, FLEX_INSERT_HAS_OWNER, FLEX_INSERT_BAD_INDEX, FLEX_INSERT_CYCLE };
// Inserts child at index (0 .. child count; equal to the count appends).
FlexInsertResult FlexLayout_InsertChild(FlexNode* parent, FlexNode* child, int64_t index);
// Detaches child when it is one of parent's children; false otherwise.
bool FlexLayout_RemoveChild(FlexNode* parent, FlexNode* child);
void FlexLayout_RemoveAllChildren(FlexNode* parent);
// The largest depth a tree may be laid out to: the algorithm recurses once per
// level, and deeper trees are refused rather than overflowing the stack.
constexpr int kFlexMaxLayoutDepth = 4096;
// The number of levels below and including node (1 for a leaf), counted
// without recursion; stops counting past limit.
int FlexLayout_TreeDepth(const FlexNode* node, int limit);

// Style setters with the engine's checks: enumerations out of range are
// ignored; NaN point lengths become undefined.
bool FlexLayout_SetEnum(uint8_t* field, int64_t value, int64_t count);
void FlexLayout_SetEdge(FlexLength* edges, int64_t edge, FlexLength value);
void FlexLayout_SetGap(FlexNode* node, int64_t gutter, float value);
// The effective flex factors and basis (the `flex` shorthand applied).
float FlexLayout_ResolveFlexGrow(const FlexNode* node);
float FlexLayout_ResolveFlexShrink(const FlexNode* node);

// Lays out the tree under root for an available width and height (NaN for
// unbounded) and a direction, then rounds every box to whole pixels. A tree
// deeper than kFlexMaxLayoutDepth is left as it was and gives false (as does
// a deep tree when no thread with a stack for its depth can be started).
bool FlexLayout_Calculate(FlexNode* root, float width, float height, uint8_t direction);
