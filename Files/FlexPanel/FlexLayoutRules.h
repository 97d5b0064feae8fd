#pragma once
// The rules the layout passes share: axes and edges, how style lengths
// resolve against their containing sizes, min and max clamping, and the
// entry points of the passes that call one another (the flex algorithm and
// the layout of absolute children). Internal to the layout engine.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Files/FlexPanel/FlexLayout.h"

namespace flexlayout {

// How an available size binds: not at all, exactly, or as an upper bound.
enum Mode : uint8_t { MODE_MAX_CONTENT, MODE_EXACT, MODE_FIT };

struct Pass {
    uint32_t generation;
};

inline bool IsRow(uint8_t axis) { return axis == FLEX_ROW || axis == FLEX_ROW_REVERSE; }
inline bool IsReverse(uint8_t axis) { return axis == FLEX_ROW_REVERSE || axis == FLEX_COLUMN_REVERSE; }
inline int Dim(uint8_t axis) { return IsRow(axis) ? 0 : 1; }

inline int StartEdge(uint8_t axis) {
    switch (axis) {
        case FLEX_ROW: return FLEX_LEFT;
        case FLEX_ROW_REVERSE: return FLEX_RIGHT;
        case FLEX_COLUMN_REVERSE: return FLEX_BOTTOM;
        default: return FLEX_TOP;
    }
}
inline int EndEdge(uint8_t axis) {
    switch (axis) {
        case FLEX_ROW: return FLEX_RIGHT;
        case FLEX_ROW_REVERSE: return FLEX_LEFT;
        case FLEX_COLUMN_REVERSE: return FLEX_TOP;
        default: return FLEX_BOTTOM;
    }
}

inline uint8_t ResolveAxis(uint8_t flexDirection, uint8_t direction) {
    if (direction == FLEX_DIR_RTL) {
        if (flexDirection == FLEX_ROW) return FLEX_ROW_REVERSE;
        if (flexDirection == FLEX_ROW_REVERSE) return FLEX_ROW;
    }
    return flexDirection;
}
inline uint8_t CrossAxis(uint8_t mainAxis, uint8_t direction) {
    return IsRow(mainAxis) ? static_cast<uint8_t>(FLEX_COLUMN) : ResolveAxis(FLEX_ROW, direction);
}

inline uint8_t ResolveDirection(const FlexNode* node, uint8_t ownerDirection) {
    if (node->style.direction != FLEX_DIR_INHERIT) return node->style.direction;
    return ownerDirection != FLEX_DIR_INHERIT ? ownerDirection : static_cast<uint8_t>(FLEX_DIR_LTR);
}

inline bool Defined(float v) { return !std::isnan(v); }

inline float Resolve(const FlexLength& length, float ownerSize) {
    if (length.unit == FLEX_UNIT_POINT) return length.value;
    if (length.unit == FLEX_UNIT_PERCENT) return length.value * ownerSize * 0.01f;
    return NAN;
}

// The style length that applies to a physical edge: start and end (by the
// direction) before left and right, then the axis pair, then all edges.
inline const FlexLength& EdgeOf(const FlexLength* edges, int edge, uint8_t direction) {
    const bool rtl = direction == FLEX_DIR_RTL;
    switch (edge) {
        case FLEX_LEFT:
            if (!rtl && edges[FLEX_EDGE_START].IsDefined()) return edges[FLEX_EDGE_START];
            if (rtl && edges[FLEX_EDGE_END].IsDefined()) return edges[FLEX_EDGE_END];
            if (edges[FLEX_EDGE_LEFT].IsDefined()) return edges[FLEX_EDGE_LEFT];
            if (edges[FLEX_EDGE_HORIZONTAL].IsDefined()) return edges[FLEX_EDGE_HORIZONTAL];
            return edges[FLEX_EDGE_ALL];
        case FLEX_RIGHT:
            if (!rtl && edges[FLEX_EDGE_END].IsDefined()) return edges[FLEX_EDGE_END];
            if (rtl && edges[FLEX_EDGE_START].IsDefined()) return edges[FLEX_EDGE_START];
            if (edges[FLEX_EDGE_RIGHT].IsDefined()) return edges[FLEX_EDGE_RIGHT];
            if (edges[FLEX_EDGE_HORIZONTAL].IsDefined()) return edges[FLEX_EDGE_HORIZONTAL];
            return edges[FLEX_EDGE_ALL];
        case FLEX_TOP:
            if (edges[FLEX_EDGE_TOP].IsDefined()) return edges[FLEX_EDGE_TOP];
            if (edges[FLEX_EDGE_VERTICAL].IsDefined()) return edges[FLEX_EDGE_VERTICAL];
            return edges[FLEX_EDGE_ALL];
        default:
            if (edges[FLEX_EDGE_BOTTOM].IsDefined()) return edges[FLEX_EDGE_BOTTOM];
            if (edges[FLEX_EDGE_VERTICAL].IsDefined()) return edges[FLEX_EDGE_VERTICAL];
            return edges[FLEX_EDGE_ALL];
    }
}

inline float OrZero(float v) { return Defined(v) ? v : 0.0f; }

// Margins and paddings in percent are of the containing width, on every edge.
inline float Margin(const FlexNode* node, int edge, uint8_t direction, float ownerWidth) {
    return OrZero(Resolve(EdgeOf(node->style.margin, edge, direction), ownerWidth));
}
inline float Padding(const FlexNode* node, int edge, uint8_t direction, float ownerWidth) {
    return std::max(OrZero(Resolve(EdgeOf(node->style.padding, edge, direction), ownerWidth)), 0.0f);
}
inline float Border(const FlexNode* node, int edge, uint8_t direction) {
    return std::max(OrZero(Resolve(EdgeOf(node->style.border, edge, direction), 0)), 0.0f);
}
inline float MarginForAxis(const FlexNode* node, uint8_t axis, uint8_t direction, float ownerWidth) {
    return IsRow(axis) ? Margin(node, FLEX_LEFT, direction, ownerWidth) + Margin(node, FLEX_RIGHT, direction, ownerWidth)
                       : Margin(node, FLEX_TOP, direction, ownerWidth) + Margin(node, FLEX_BOTTOM, direction, ownerWidth);
}
inline float PaddingBorderForAxis(const FlexNode* node, uint8_t axis, uint8_t direction, float ownerWidth) {
    const int a = IsRow(axis) ? FLEX_LEFT : FLEX_TOP;
    const int b = IsRow(axis) ? FLEX_RIGHT : FLEX_BOTTOM;
    return Padding(node, a, direction, ownerWidth) + Padding(node, b, direction, ownerWidth) + Border(node, a, direction) +
           Border(node, b, direction);
}
inline float Gap(const FlexNode* node, uint8_t axis) {
    const FlexLength& own = node->style.gap[IsRow(axis) ? FLEX_GUTTER_COLUMN : FLEX_GUTTER_ROW];
    const FlexLength& gap = own.IsDefined() ? own : node->style.gap[FLEX_GUTTER_ALL];
    return std::max(OrZero(Resolve(gap, 0)), 0.0f);
}

inline const FlexLength& Position(const FlexNode* node, int edge, uint8_t direction) {
    return EdgeOf(node->style.position, edge, direction);
}
inline bool PositionDefined(const FlexNode* node, int edge, uint8_t direction) {
    return Position(node, edge, direction).IsDefined();
}
inline float PositionValue(const FlexNode* node, int edge, uint8_t direction, float axisSize) {
    return OrZero(Resolve(Position(node, edge, direction), axisSize));
}

// The relative offset along an axis: the start inset, else minus the end
// inset; static boxes take none.
inline float RelativePosition(const FlexNode* node, bool row, uint8_t direction, float axisSize) {
    if (node->style.positionType == FLEX_POSITION_STATIC) return 0;
    const int start = row ? (direction == FLEX_DIR_RTL ? FLEX_RIGHT : FLEX_LEFT) : FLEX_TOP;
    const int end = row ? (direction == FLEX_DIR_RTL ? FLEX_LEFT : FLEX_RIGHT) : FLEX_BOTTOM;
    if (PositionDefined(node, start, direction)) return PositionValue(node, start, direction, axisSize);
    return -PositionValue(node, end, direction, axisSize);
}

// The size the style asks for; equal min and max count as a fixed size.
inline const FlexLength& ResolvedSize(const FlexNode* node, int dim) {
    const FlexLength& mn = node->style.minSize[dim];
    const FlexLength& mx = node->style.maxSize[dim];
    if (mx.IsDefined() && mx.unit == mn.unit && std::fabs(mx.value - mn.value) < 0.0001f) return mx;
    return node->style.size[dim];
}

inline bool DefinesSize(const FlexNode* node, uint8_t axis, float ownerSize) {
    const FlexLength& size = ResolvedSize(node, Dim(axis));
    if (size.unit == FLEX_UNIT_POINT) return size.value >= 0;
    if (size.unit == FLEX_UNIT_PERCENT) return size.value >= 0 && Defined(ownerSize);
    return false;
}

inline float BoundWithinMinMax(const FlexNode* node, uint8_t axis, float value, float axisSize) {
    const int dim = Dim(axis);
    const float mn = Resolve(node->style.minSize[dim], axisSize);
    const float mx = Resolve(node->style.maxSize[dim], axisSize);
    if (Defined(mx) && mx >= 0 && value > mx) value = mx;
    if (Defined(mn) && mn >= 0 && value < mn) value = mn;
    return value;
}

inline float Bound(const FlexNode* node, uint8_t axis, uint8_t direction, float value, float axisSize, float widthSize) {
    return std::max(BoundWithinMinMax(node, axis, value, axisSize), PaddingBorderForAxis(node, axis, direction, widthSize));
}

// A size that an upper bound of the style caps: exact and fitted sizes are
// clamped to it, an unbounded one becomes fitted to it.
inline void ConstrainMax(const FlexNode* node, uint8_t axis, uint8_t direction, float ownerAxisSize, float ownerWidth, Mode* mode,
                  float* size) {
    const float max = Resolve(node->style.maxSize[Dim(axis)], ownerAxisSize) + MarginForAxis(node, axis, direction, ownerWidth);
    switch (*mode) {
        case MODE_EXACT:
        case MODE_FIT:
            if (Defined(max) && !(Defined(*size) && *size <= max)) {
                if (Defined(*size) || *mode == MODE_FIT) *size = Defined(*size) ? std::min(max, *size) : max;
            }
            break;
        case MODE_MAX_CONTENT:
            if (Defined(max)) {
                *mode = MODE_FIT;
                *size = max;
            }
            break;
    }
}

inline float AvailableInner(const FlexNode* node, int dim, float available, float paddingBorder, float ownerSize) {
    float inner = available - paddingBorder;
    if (Defined(inner)) {
        const float mn = Resolve(node->style.minSize[dim], ownerSize);
        const float mx = Resolve(node->style.maxSize[dim], ownerSize);
        const float minInner = Defined(mn) ? mn - paddingBorder : 0.0f;
        const float maxInner = Defined(mx) ? mx - paddingBorder : FLT_MAX;
        inner = std::min(std::max(inner, minInner), maxInner);
    }
    return inner;
}

inline uint8_t ChildAlign(const FlexNode* node, const FlexNode* child) {
    uint8_t align = child->style.alignSelf == FLEX_ALIGN_AUTO ? node->style.alignItems : child->style.alignSelf;
    // Baselines line up across a row only: in a column they are the start.
    const bool column = node->style.flexDirection == FLEX_COLUMN || node->style.flexDirection == FLEX_COLUMN_REVERSE;
    if (align == FLEX_ALIGN_BASELINE && column) align = FLEX_ALIGN_FLEX_START;
    return align;
}

inline bool InFlow(const FlexNode* child);

// A row whose items (some of them) sit on a common baseline.
inline bool IsBaselineLayout(const FlexNode* node) {
    if (node->style.flexDirection == FLEX_COLUMN || node->style.flexDirection == FLEX_COLUMN_REVERSE) return false;
    if (node->style.alignItems == FLEX_ALIGN_BASELINE) return true;
    for (const FlexNode* child : node->children) {
        if (InFlow(child) && child->style.alignSelf == FLEX_ALIGN_BASELINE) return true;
    }
    return false;
}

// A box's baseline from its top edge: with no text of its own, the baseline
// of its first item on its first line (the first baseline-aligned one if
// any), else its bottom.
inline float Baseline(const FlexNode* node) {
    const FlexNode* from = nullptr;
    for (const FlexNode* child : node->children) {
        if (!InFlow(child)) continue;
        if (child->lineIndex > 0) break;
        if (ChildAlign(node, child) == FLEX_ALIGN_BASELINE) {
            from = child;
            break;
        }
        if (from == nullptr) from = child;
    }
    if (from == nullptr) return node->measured[1];
    return Baseline(from) + from->layout.position[FLEX_TOP];
}

inline bool InFlow(const FlexNode* child) {
    return child->style.display != FLEX_DISPLAY_NONE && child->style.positionType != FLEX_POSITION_ABSOLUTE;
}

inline bool IsFlexible(const FlexNode* child) {
    return child->style.positionType != FLEX_POSITION_ABSOLUTE &&
           (FlexLayout_ResolveFlexGrow(child) != 0 || FlexLayout_ResolveFlexShrink(child) != 0);
}

inline FlexLength FlexBasisOf(const FlexNode* node) {
    const FlexLength& basis = node->style.flexBasis;
    if (basis.unit != FLEX_UNIT_AUTO && basis.unit != FLEX_UNIT_UNDEFINED) return basis;
    if (Defined(node->style.flex) && node->style.flex > 0) return FlexLength{0, FLEX_UNIT_POINT};
    return FlexLength_Auto();
}

inline void ZeroOut(FlexNode* node) {
    std::vector<FlexNode*> stack{node};
    while (!stack.empty()) {
        FlexNode* n = stack.back();
        stack.pop_back();
        n->layout = FlexComputed{};
        n->layout.width = 0;
        n->layout.height = 0;
        n->measured[0] = n->measured[1] = 0;
        for (FlexNode* c : n->children) stack.push_back(c);
    }
}

inline float OuterSize(const FlexNode* child, uint8_t axis, uint8_t direction, float ownerWidth) {
    return child->measured[Dim(axis)] + MarginForAxis(child, axis, direction, ownerWidth);
}

// Places a child from its start edges: its margin plus its relative offset.
// A root's offsets are read left to right whatever its direction.
inline void SetInitialPosition(FlexNode* child, uint8_t direction, float width, float height, float ownerWidth) {
    const uint8_t offsetDirection = child->owner != nullptr ? direction : static_cast<uint8_t>(FLEX_DIR_LTR);
    const float relRow = RelativePosition(child, true, offsetDirection, width);
    const float relCol = RelativePosition(child, false, offsetDirection, height);
    for (int edge = 0; edge < 4; ++edge) {
        const bool row = edge == FLEX_LEFT || edge == FLEX_RIGHT;
        child->layout.position[edge] = Margin(child, edge, direction, ownerWidth) + (row ? relRow : relCol);
    }
}

// Lays a node out for available outer sizes and their modes (cached within
// one pass); performLayout also places its children.
bool LayoutNode(FlexNode* node, float availW, float availH, uint8_t ownerDirection, Mode wMode, Mode hMode, float ownerW,
                float ownerH, bool performLayout, const Pass& pass);
// Lays out the absolute children of `current` against `containing` (the
// same node, or a non-static ancestor reached through static ones), then
// makes their positions relative to `current`, which lies at (offsetLeft,
// offsetTop) within the containing node.
void LayoutAbsoluteDescendants(FlexNode* containing, FlexNode* current, uint8_t currentDirection, float offsetLeft,
                               float offsetTop, const Pass& pass);

}  // namespace flexlayout
