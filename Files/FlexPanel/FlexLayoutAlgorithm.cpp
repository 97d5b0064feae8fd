// The flexible-box algorithm: flex bases, lines, growing and shrinking with
// min and max clamping, main-axis justification, cross-axis alignment and
// stretching, align-content over wrapped lines, absolute children against
// their containing block, then rounding to whole pixels.
//
// Positions are kept per physical edge while a node is laid out: along each
// axis the box is placed from that axis's start edge (the right edge for
// row-reverse, the bottom for column-reverse) and the opposite edge is
// derived once the container's size is known. Sizes are outer sizes (with
// margins) when handed to a child's layout and border-box sizes once
// measured. A node laid out several times in one pass with the same inputs
// reuses the first result, which keeps nested measuring linear in the tree.
#include <pthread.h>

#include <algorithm>
#include <cfloat>

#include "Files/FlexPanel/FlexLayout.h"

namespace {

// How an available size binds: not at all, exactly, or as an upper bound.
enum Mode : uint8_t { MODE_MAX_CONTENT, MODE_EXACT, MODE_FIT };

struct Pass {
    uint32_t generation;
};
uint32_t g_generation = 0;

bool IsRow(uint8_t axis) { return axis == FLEX_ROW || axis == FLEX_ROW_REVERSE; }
bool IsReverse(uint8_t axis) { return axis == FLEX_ROW_REVERSE || axis == FLEX_COLUMN_REVERSE; }
int Dim(uint8_t axis) { return IsRow(axis) ? 0 : 1; }

int StartEdge(uint8_t axis) {
    switch (axis) {
        case FLEX_ROW: return FLEX_LEFT;
        case FLEX_ROW_REVERSE: return FLEX_RIGHT;
        case FLEX_COLUMN_REVERSE: return FLEX_BOTTOM;
        default: return FLEX_TOP;
    }
}
int EndEdge(uint8_t axis) {
    switch (axis) {
        case FLEX_ROW: return FLEX_RIGHT;
        case FLEX_ROW_REVERSE: return FLEX_LEFT;
        case FLEX_COLUMN_REVERSE: return FLEX_TOP;
        default: return FLEX_BOTTOM;
    }
}

uint8_t ResolveAxis(uint8_t flexDirection, uint8_t direction) {
    if (direction == FLEX_DIR_RTL) {
        if (flexDirection == FLEX_ROW) return FLEX_ROW_REVERSE;
        if (flexDirection == FLEX_ROW_REVERSE) return FLEX_ROW;
    }
    return flexDirection;
}
uint8_t CrossAxis(uint8_t mainAxis, uint8_t direction) {
    return IsRow(mainAxis) ? static_cast<uint8_t>(FLEX_COLUMN) : ResolveAxis(FLEX_ROW, direction);
}

uint8_t ResolveDirection(const FlexNode* node, uint8_t ownerDirection) {
    if (node->style.direction != FLEX_DIR_INHERIT) return node->style.direction;
    return ownerDirection != FLEX_DIR_INHERIT ? ownerDirection : static_cast<uint8_t>(FLEX_DIR_LTR);
}

bool Defined(float v) { return !std::isnan(v); }

float Resolve(const FlexLength& length, float ownerSize) {
    if (length.unit == FLEX_UNIT_POINT) return length.value;
    if (length.unit == FLEX_UNIT_PERCENT) return length.value * ownerSize * 0.01f;
    return NAN;
}

// The style length that applies to a physical edge: start and end (by the
// direction) before left and right, then the axis pair, then all edges.
const FlexLength& EdgeOf(const FlexLength* edges, int edge, uint8_t direction) {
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

float OrZero(float v) { return Defined(v) ? v : 0.0f; }

// Margins and paddings in percent are of the containing width, on every edge.
float Margin(const FlexNode* node, int edge, uint8_t direction, float ownerWidth) {
    return OrZero(Resolve(EdgeOf(node->style.margin, edge, direction), ownerWidth));
}
float Padding(const FlexNode* node, int edge, uint8_t direction, float ownerWidth) {
    return std::max(OrZero(Resolve(EdgeOf(node->style.padding, edge, direction), ownerWidth)), 0.0f);
}
float Border(const FlexNode* node, int edge, uint8_t direction) {
    return std::max(OrZero(Resolve(EdgeOf(node->style.border, edge, direction), 0)), 0.0f);
}
float MarginForAxis(const FlexNode* node, uint8_t axis, uint8_t direction, float ownerWidth) {
    return IsRow(axis) ? Margin(node, FLEX_LEFT, direction, ownerWidth) + Margin(node, FLEX_RIGHT, direction, ownerWidth)
                       : Margin(node, FLEX_TOP, direction, ownerWidth) + Margin(node, FLEX_BOTTOM, direction, ownerWidth);
}
float PaddingBorderForAxis(const FlexNode* node, uint8_t axis, uint8_t direction, float ownerWidth) {
    const int a = IsRow(axis) ? FLEX_LEFT : FLEX_TOP;
    const int b = IsRow(axis) ? FLEX_RIGHT : FLEX_BOTTOM;
    return Padding(node, a, direction, ownerWidth) + Padding(node, b, direction, ownerWidth) + Border(node, a, direction) +
           Border(node, b, direction);
}
float Gap(const FlexNode* node, uint8_t axis) {
    const FlexLength& own = node->style.gap[IsRow(axis) ? FLEX_GUTTER_COLUMN : FLEX_GUTTER_ROW];
    const FlexLength& gap = own.IsDefined() ? own : node->style.gap[FLEX_GUTTER_ALL];
    return std::max(OrZero(Resolve(gap, 0)), 0.0f);
}

const FlexLength& Position(const FlexNode* node, int edge, uint8_t direction) {
    return EdgeOf(node->style.position, edge, direction);
}
bool PositionDefined(const FlexNode* node, int edge, uint8_t direction) {
    return Position(node, edge, direction).IsDefined();
}
float PositionValue(const FlexNode* node, int edge, uint8_t direction, float axisSize) {
    return OrZero(Resolve(Position(node, edge, direction), axisSize));
}

// The relative offset along an axis: the start inset, else minus the end
// inset; static boxes take none.
float RelativePosition(const FlexNode* node, bool row, uint8_t direction, float axisSize) {
    if (node->style.positionType == FLEX_POSITION_STATIC) return 0;
    const int start = row ? (direction == FLEX_DIR_RTL ? FLEX_RIGHT : FLEX_LEFT) : FLEX_TOP;
    const int end = row ? (direction == FLEX_DIR_RTL ? FLEX_LEFT : FLEX_RIGHT) : FLEX_BOTTOM;
    if (PositionDefined(node, start, direction)) return PositionValue(node, start, direction, axisSize);
    return -PositionValue(node, end, direction, axisSize);
}

// The size the style asks for; equal min and max count as a fixed size.
const FlexLength& ResolvedSize(const FlexNode* node, int dim) {
    const FlexLength& mn = node->style.minSize[dim];
    const FlexLength& mx = node->style.maxSize[dim];
    if (mx.IsDefined() && mx.unit == mn.unit && std::fabs(mx.value - mn.value) < 0.0001f) return mx;
    return node->style.size[dim];
}

bool DefinesSize(const FlexNode* node, uint8_t axis, float ownerSize) {
    const FlexLength& size = ResolvedSize(node, Dim(axis));
    if (size.unit == FLEX_UNIT_POINT) return size.value >= 0;
    if (size.unit == FLEX_UNIT_PERCENT) return size.value >= 0 && Defined(ownerSize);
    return false;
}

float BoundWithinMinMax(const FlexNode* node, uint8_t axis, float value, float axisSize) {
    const int dim = Dim(axis);
    const float mn = Resolve(node->style.minSize[dim], axisSize);
    const float mx = Resolve(node->style.maxSize[dim], axisSize);
    if (Defined(mx) && mx >= 0 && value > mx) value = mx;
    if (Defined(mn) && mn >= 0 && value < mn) value = mn;
    return value;
}

float Bound(const FlexNode* node, uint8_t axis, uint8_t direction, float value, float axisSize, float widthSize) {
    return std::max(BoundWithinMinMax(node, axis, value, axisSize), PaddingBorderForAxis(node, axis, direction, widthSize));
}

// A size that an upper bound of the style caps: exact and fitted sizes are
// clamped to it, an unbounded one becomes fitted to it.
void ConstrainMax(const FlexNode* node, uint8_t axis, uint8_t direction, float ownerAxisSize, float ownerWidth, Mode* mode,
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

float AvailableInner(const FlexNode* node, int dim, float available, float paddingBorder, float ownerSize) {
    float inner = available - paddingBorder;
    if (Defined(inner)) {
        const float mn = Resolve(node->style.minSize[dim], ownerSize);
        const float mx = Resolve(node->style.maxSize[dim], ownerSize);
        const float minInner = Defined(mn) ? mn - paddingBorder : 0.0f;
        const float maxInner = Defined(mx) ? mx - paddingBorder : FLT_MAX;
        inner = std::max(std::min(inner, maxInner), minInner);
    }
    return inner;
}

uint8_t ChildAlign(const FlexNode* node, const FlexNode* child) {
    uint8_t align = child->style.alignSelf == FLEX_ALIGN_AUTO ? node->style.alignItems : child->style.alignSelf;
    // Baselines come from measured text, which these nodes never have: a
    // baseline-aligned box sits at the start of its line.
    if (align == FLEX_ALIGN_BASELINE) align = FLEX_ALIGN_FLEX_START;
    return align;
}

bool InFlow(const FlexNode* child) {
    return child->style.display != FLEX_DISPLAY_NONE && child->style.positionType != FLEX_POSITION_ABSOLUTE;
}

bool IsFlexible(const FlexNode* child) {
    return child->style.positionType != FLEX_POSITION_ABSOLUTE &&
           (FlexLayout_ResolveFlexGrow(child) != 0 || FlexLayout_ResolveFlexShrink(child) != 0);
}

FlexLength FlexBasisOf(const FlexNode* node) {
    const FlexLength& basis = node->style.flexBasis;
    if (basis.unit != FLEX_UNIT_AUTO && basis.unit != FLEX_UNIT_UNDEFINED) return basis;
    if (Defined(node->style.flex) && node->style.flex > 0) return FlexLength{0, FLEX_UNIT_POINT};
    return FlexLength_Auto();
}

void ZeroOut(FlexNode* node) {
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

bool LayoutNode(FlexNode* node, float availW, float availH, uint8_t ownerDirection, Mode wMode, Mode hMode, float ownerW,
                float ownerH, bool performLayout, const Pass& pass);

float OuterSize(const FlexNode* child, uint8_t axis, uint8_t direction, float ownerWidth) {
    return child->measured[Dim(axis)] + MarginForAxis(child, axis, direction, ownerWidth);
}

// Places a child from its start edges: its margin plus its relative offset.
void SetInitialPosition(FlexNode* child, uint8_t direction, float width, float height, float ownerWidth) {
    const float relRow = RelativePosition(child, true, direction, width);
    const float relCol = RelativePosition(child, false, direction, height);
    for (int edge = 0; edge < 4; ++edge) {
        const bool row = edge == FLEX_LEFT || edge == FLEX_RIGHT;
        child->layout.position[edge] = Margin(child, edge, direction, ownerWidth) + (row ? relRow : relCol);
    }
}

void ComputeFlexBasis(FlexNode* node, FlexNode* child, float width, Mode wMode, float height, Mode hMode, float ownerW,
                      float ownerH, uint8_t direction, const Pass& pass) {
    const uint8_t mainAxis = ResolveAxis(node->style.flexDirection, direction);
    const bool isMainRow = IsRow(mainAxis);
    const float mainOwnerSize = isMainRow ? ownerW : ownerH;
    const float basis = Resolve(FlexBasisOf(child), mainOwnerSize);
    const bool rowDefined = DefinesSize(child, FLEX_ROW, ownerW);
    const bool colDefined = DefinesSize(child, FLEX_COLUMN, ownerH);
    const uint8_t childDirection = ResolveDirection(child, direction);

    if (Defined(basis) && Defined(isMainRow ? width : height)) {
        child->computedFlexBasis = std::max(basis, PaddingBorderForAxis(child, mainAxis, childDirection, ownerW));
    } else if (isMainRow && rowDefined) {
        child->computedFlexBasis = std::max(Resolve(ResolvedSize(child, 0), ownerW), PaddingBorderForAxis(child, FLEX_ROW, childDirection, ownerW));
    } else if (!isMainRow && colDefined) {
        child->computedFlexBasis =
            std::max(Resolve(ResolvedSize(child, 1), ownerH), PaddingBorderForAxis(child, FLEX_COLUMN, childDirection, ownerW));
    } else {
        float childWidth = NAN, childHeight = NAN;
        Mode childWMode = MODE_MAX_CONTENT, childHMode = MODE_MAX_CONTENT;
        const float marginRow = MarginForAxis(child, FLEX_ROW, direction, ownerW);
        const float marginCol = MarginForAxis(child, FLEX_COLUMN, direction, ownerW);
        if (rowDefined) {
            childWidth = Resolve(ResolvedSize(child, 0), ownerW) + marginRow;
            childWMode = MODE_EXACT;
        }
        if (colDefined) {
            childHeight = Resolve(ResolvedSize(child, 1), ownerH) + marginCol;
            childHMode = MODE_EXACT;
        }
        if (!Defined(childWidth) && Defined(width)) {
            childWidth = width;
            childWMode = MODE_FIT;
        }
        if (!Defined(childHeight) && Defined(height)) {
            childHeight = height;
            childHMode = MODE_FIT;
        }
        const float ratio = child->style.aspectRatio;
        if (Defined(ratio)) {
            if (!isMainRow && childWMode == MODE_EXACT) {
                childHeight = marginCol + (childWidth - marginRow) / ratio;
                childHMode = MODE_EXACT;
            } else if (isMainRow && childHMode == MODE_EXACT) {
                childWidth = marginRow + (childHeight - marginCol) * ratio;
                childWMode = MODE_EXACT;
            }
        }
        // A stretched child takes the container's cross size even while it
        // is only being measured.
        const bool stretch = ChildAlign(node, child) == FLEX_ALIGN_STRETCH;
        if (!isMainRow && !rowDefined && Defined(width) && wMode == MODE_EXACT && stretch && childWMode != MODE_EXACT) {
            childWidth = width;
            childWMode = MODE_EXACT;
            if (Defined(ratio)) {
                childHeight = (childWidth - marginRow) / ratio;
                childHMode = MODE_EXACT;
            }
        }
        if (isMainRow && !colDefined && Defined(height) && hMode == MODE_EXACT && stretch && childHMode != MODE_EXACT) {
            childHeight = height;
            childHMode = MODE_EXACT;
            if (Defined(ratio)) {
                childWidth = (childHeight - marginCol) * ratio;
                childWMode = MODE_EXACT;
            }
        }
        ConstrainMax(child, FLEX_ROW, direction, ownerW, ownerW, &childWMode, &childWidth);
        ConstrainMax(child, FLEX_COLUMN, direction, ownerH, ownerW, &childHMode, &childHeight);
        LayoutNode(child, childWidth, childHeight, direction, childWMode, childHMode, ownerW, ownerH, false, pass);
        child->computedFlexBasis =
            std::max(child->measured[Dim(mainAxis)], PaddingBorderForAxis(child, mainAxis, childDirection, ownerW));
    }
}

struct Line {
    size_t start = 0, end = 0;  // child indices [start, end)
    std::vector<FlexNode*> items;
    float sizeConsumed = 0;
    float totalGrow = 0;
    float totalShrinkScaled = 0;
    float remainingFreeSpace = 0;
    float mainDim = 0;
    float crossDim = 0;
};

void CollectLine(FlexNode* node, size_t start, uint8_t mainAxis, uint8_t direction, float mainOwnerSize, float innerMain,
                 float innerWidth, bool wrap, uint32_t lineIndex, Line* line) {
    line->start = start;
    const float gap = Gap(node, mainAxis);
    size_t i = start;
    for (; i < node->children.size(); ++i) {
        FlexNode* child = node->children[i];
        if (!InFlow(child)) continue;
        const bool first = line->items.empty();
        const float leadingGap = first ? 0.0f : gap;
        child->lineIndex = lineIndex;
        const float margin = MarginForAxis(child, mainAxis, direction, innerWidth);
        const float basis = BoundWithinMinMax(child, mainAxis, child->computedFlexBasis, mainOwnerSize);
        if (line->sizeConsumed + basis + margin + leadingGap > innerMain && wrap && !first) break;
        line->sizeConsumed += basis + margin + leadingGap;
        if (IsFlexible(child)) {
            line->totalGrow += FlexLayout_ResolveFlexGrow(child);
            line->totalShrinkScaled += -FlexLayout_ResolveFlexShrink(child) * child->computedFlexBasis;
        }
        line->items.push_back(child);
    }
    line->end = i;
    if (line->totalGrow > 0 && line->totalGrow < 1) line->totalGrow = 1;
    if (line->totalShrinkScaled > 0 && line->totalShrinkScaled < 1) line->totalShrinkScaled = 1;
}

// Grows or shrinks the line's items to fill its free space: a first pass
// freezes the items their min or max clamps, a second sizes every item from
// what is left, and lays it out at that main size.
void ResolveFlexibleLengths(FlexNode* node, Line& line, uint8_t mainAxis, uint8_t crossAxis, uint8_t direction,
                            float mainOwnerSize, float innerMain, float innerCross, float innerWidth, float innerHeight,
                            bool mainAxisOverflows, Mode crossMode, bool performLayout, const Pass& pass) {
    const bool isMainRow = IsRow(mainAxis);
    const bool wrap = node->style.flexWrap != FLEX_NO_WRAP;
    const float originalFreeSpace = line.remainingFreeSpace;

    float delta = 0;
    for (FlexNode* child : line.items) {
        const float basis = BoundWithinMinMax(child, mainAxis, child->computedFlexBasis, mainOwnerSize);
        if (line.remainingFreeSpace < 0) {
            const float factor = -FlexLayout_ResolveFlexShrink(child) * child->computedFlexBasis;
            if (Defined(factor) && factor != 0) {
                const float base = basis + line.remainingFreeSpace / line.totalShrinkScaled * factor;
                const float bound = Bound(child, mainAxis, direction, base, innerMain, innerWidth);
                if (Defined(base) && Defined(bound) && base != bound) {
                    delta += bound - basis;
                    line.totalShrinkScaled -= factor;
                }
            }
        } else if (Defined(line.remainingFreeSpace) && line.remainingFreeSpace > 0) {
            const float grow = FlexLayout_ResolveFlexGrow(child);
            if (Defined(grow) && grow != 0) {
                const float base = basis + line.remainingFreeSpace / line.totalGrow * grow;
                const float bound = Bound(child, mainAxis, direction, base, innerMain, innerWidth);
                if (Defined(base) && Defined(bound) && base != bound) {
                    delta += bound - basis;
                    line.totalGrow -= grow;
                }
            }
        }
    }
    line.remainingFreeSpace -= delta;

    float distributed = 0;
    for (FlexNode* child : line.items) {
        const float basis = BoundWithinMinMax(child, mainAxis, child->computedFlexBasis, mainOwnerSize);
        float mainSize = basis;
        if (line.remainingFreeSpace < 0) {
            const float factor = -FlexLayout_ResolveFlexShrink(child) * child->computedFlexBasis;
            if (factor != 0) {
                const float size = line.totalShrinkScaled == 0 ? basis + factor
                                                               : basis + line.remainingFreeSpace / line.totalShrinkScaled * factor;
                mainSize = Bound(child, mainAxis, direction, size, innerMain, innerWidth);
            }
        } else if (Defined(line.remainingFreeSpace) && line.remainingFreeSpace > 0) {
            const float grow = FlexLayout_ResolveFlexGrow(child);
            if (Defined(grow) && grow != 0) {
                mainSize = Bound(child, mainAxis, direction, basis + line.remainingFreeSpace / line.totalGrow * grow, innerMain,
                                 innerWidth);
            }
        }
        distributed += mainSize - basis;

        const float marginMain = MarginForAxis(child, mainAxis, direction, innerWidth);
        const float marginCross = MarginForAxis(child, crossAxis, direction, innerWidth);
        float childCross;
        Mode childCrossMode;
        const float childMain = mainSize + marginMain;
        const Mode childMainMode = MODE_EXACT;
        const float ratio = child->style.aspectRatio;
        const bool crossDefined = DefinesSize(child, crossAxis, innerCross);
        if (Defined(ratio)) {
            childCross = isMainRow ? (childMain - marginMain) / ratio : (childMain - marginMain) * ratio;
            childCrossMode = MODE_EXACT;
            childCross += marginCross;
        } else if (Defined(innerCross) && !crossDefined && crossMode == MODE_EXACT && !(wrap && mainAxisOverflows) &&
                   ChildAlign(node, child) == FLEX_ALIGN_STRETCH) {
            childCross = innerCross;
            childCrossMode = MODE_EXACT;
        } else if (!crossDefined) {
            childCross = innerCross;
            childCrossMode = Defined(childCross) ? MODE_FIT : MODE_MAX_CONTENT;
        } else {
            const FlexLength& size = ResolvedSize(child, Dim(crossAxis));
            childCross = Resolve(size, innerCross) + marginCross;
            const bool loosePercent = size.unit == FLEX_UNIT_PERCENT && crossMode != MODE_EXACT;
            childCrossMode = !Defined(childCross) || loosePercent ? MODE_MAX_CONTENT : MODE_EXACT;
        }
        float childWidth = isMainRow ? childMain : childCross;
        float childHeight = isMainRow ? childCross : childMain;
        Mode wMode = isMainRow ? childMainMode : childCrossMode;
        Mode hMode = isMainRow ? childCrossMode : childMainMode;
        ConstrainMax(child, FLEX_ROW, direction, innerWidth, innerWidth, &wMode, &childWidth);
        ConstrainMax(child, FLEX_COLUMN, direction, innerHeight, innerWidth, &hMode, &childHeight);
        const bool needsStretch = !crossDefined && ChildAlign(node, child) == FLEX_ALIGN_STRETCH;
        LayoutNode(child, childWidth, childHeight, direction, wMode, hMode, innerWidth, innerHeight,
                   performLayout && !needsStretch, pass);
        if (child->layout.hadOverflow) node->layout.hadOverflow = true;
    }
    line.remainingFreeSpace = originalFreeSpace - distributed;
}

void JustifyLine(FlexNode* node, Line& line, uint8_t mainAxis, uint8_t crossAxis, uint8_t direction, float mainOwnerSize,
                 Mode mainMode, Mode crossMode, float innerMain, float innerCross, float innerWidth, bool performLayout) {
    const int start = StartEdge(mainAxis);
    const float leading = node->layout.padding[start] + node->layout.border[start];
    const float trailing = node->layout.padding[EndEdge(mainAxis)] + node->layout.border[EndEdge(mainAxis)];
    const float gap = Gap(node, mainAxis);

    if (mainMode == MODE_FIT && line.remainingFreeSpace > 0) {
        const FlexLength& min = node->style.minSize[Dim(mainAxis)];
        const float resolvedMin = Resolve(min, mainOwnerSize);
        if (Defined(resolvedMin) && resolvedMin >= 0) {
            const float minInner = resolvedMin - leading - trailing;
            const float occupied = innerMain - line.remainingFreeSpace;
            line.remainingFreeSpace = std::max(0.0f, minInner - occupied);
        } else {
            line.remainingFreeSpace = 0;
        }
    }

    const size_t count = line.items.size();
    float leadingMain = 0;
    float between = gap;
    const float free = line.remainingFreeSpace;
    switch (node->style.justifyContent) {
        case FLEX_JUSTIFY_CENTER: leadingMain = free / 2; break;
        case FLEX_JUSTIFY_FLEX_END: leadingMain = free; break;
        case FLEX_JUSTIFY_SPACE_BETWEEN:
            if (count > 1) between += std::max(free, 0.0f) / static_cast<float>(count - 1);
            break;
        case FLEX_JUSTIFY_SPACE_EVENLY:
            leadingMain = free / static_cast<float>(count + 1);
            between += leadingMain;
            break;
        case FLEX_JUSTIFY_SPACE_AROUND:
            leadingMain = 0.5f * free / static_cast<float>(count);
            between += leadingMain * 2;
            break;
        default: break;
    }

    line.mainDim = leading + leadingMain;
    line.crossDim = 0;
    for (size_t i = 0; i < count; ++i) {
        FlexNode* child = line.items[i];
        if (performLayout) child->layout.position[start] += line.mainDim;
        const float gapAfter = i + 1 < count ? between : between - gap;
        if (!performLayout && crossMode == MODE_EXACT) {
            line.mainDim += gapAfter + MarginForAxis(child, mainAxis, direction, innerWidth) + child->computedFlexBasis;
            line.crossDim = innerCross;
        } else {
            line.mainDim += gapAfter + OuterSize(child, mainAxis, direction, innerWidth);
            line.crossDim = std::max(line.crossDim, OuterSize(child, crossAxis, direction, innerWidth));
        }
    }
    line.mainDim += trailing;
}

void LayoutAbsoluteDescendants(FlexNode* containing, FlexNode* current, uint8_t currentDirection, float offsetLeft,
                               float offsetTop, const Pass& pass);

void LayoutImpl(FlexNode* node, float availW, float availH, uint8_t ownerDirection, Mode wMode, Mode hMode, float ownerW,
                float ownerH, bool performLayout, const Pass& pass) {
    const uint8_t direction = ResolveDirection(node, ownerDirection);
    FlexComputed& layout = node->layout;
    layout.direction = direction;
    for (int edge = 0; edge < 4; ++edge) {
        layout.margin[edge] = Margin(node, edge, direction, ownerW);
        layout.padding[edge] = Padding(node, edge, direction, ownerW);
        layout.border[edge] = Border(node, edge, direction);
    }
    const float marginRow = layout.margin[FLEX_LEFT] + layout.margin[FLEX_RIGHT];
    const float marginCol = layout.margin[FLEX_TOP] + layout.margin[FLEX_BOTTOM];
    const float pbRow = layout.padding[FLEX_LEFT] + layout.padding[FLEX_RIGHT] + layout.border[FLEX_LEFT] + layout.border[FLEX_RIGHT];
    const float pbCol = layout.padding[FLEX_TOP] + layout.padding[FLEX_BOTTOM] + layout.border[FLEX_TOP] + layout.border[FLEX_BOTTOM];

    if (node->children.empty()) {
        const float width = wMode == MODE_EXACT ? availW - marginRow : pbRow;
        const float height = hMode == MODE_EXACT ? availH - marginCol : pbCol;
        node->measured[0] = Bound(node, FLEX_ROW, direction, width, ownerW, ownerW);
        node->measured[1] = Bound(node, FLEX_COLUMN, direction, height, ownerH, ownerW);
        return;
    }
    if (!performLayout) {
        const bool fixedW = wMode == MODE_EXACT || (wMode == MODE_FIT && Defined(availW) && availW <= 0);
        const bool fixedH = hMode == MODE_EXACT || (hMode == MODE_FIT && Defined(availH) && availH <= 0);
        if (fixedW && fixedH) {
            const float w = !Defined(availW) || (wMode == MODE_FIT && availW < 0) ? 0.0f : availW - marginRow;
            const float h = !Defined(availH) || (hMode == MODE_FIT && availH < 0) ? 0.0f : availH - marginCol;
            node->measured[0] = Bound(node, FLEX_ROW, direction, w, ownerW, ownerW);
            node->measured[1] = Bound(node, FLEX_COLUMN, direction, h, ownerH, ownerW);
            return;
        }
    }
    layout.hadOverflow = false;

    const uint8_t mainAxis = ResolveAxis(node->style.flexDirection, direction);
    const uint8_t crossAxis = CrossAxis(mainAxis, direction);
    const bool isMainRow = IsRow(mainAxis);
    const bool wrap = node->style.flexWrap != FLEX_NO_WRAP;
    const float mainOwnerSize = isMainRow ? ownerW : ownerH;
    const float crossOwnerSize = isMainRow ? ownerH : ownerW;
    const float pbMain = isMainRow ? pbRow : pbCol;
    const float pbCross = isMainRow ? pbCol : pbRow;
    const float leadingPBCross = layout.padding[StartEdge(crossAxis)] + layout.border[StartEdge(crossAxis)];
    Mode mainMode = isMainRow ? wMode : hMode;
    const Mode crossMode = isMainRow ? hMode : wMode;
    const float innerWidth = AvailableInner(node, 0, availW - marginRow, pbRow, ownerW);
    const float innerHeight = AvailableInner(node, 1, availH - marginCol, pbCol, ownerH);
    const float innerMain = isMainRow ? innerWidth : innerHeight;
    const float innerCross = isMainRow ? innerHeight : innerWidth;

    // Flex bases. A lone child that can both grow and shrink in a container
    // of exact size takes a basis of 0: it ends up filling the space anyway.
    FlexNode* singleFlexChild = nullptr;
    if (mainMode == MODE_EXACT) {
        for (FlexNode* child : node->children) {
            if (!IsFlexible(child)) continue;
            if (singleFlexChild != nullptr || FlexLayout_ResolveFlexGrow(child) == 0 || FlexLayout_ResolveFlexShrink(child) == 0) {
                singleFlexChild = nullptr;
                break;
            }
            singleFlexChild = child;
        }
    }
    float totalMainDim = 0;
    size_t inFlowCount = 0;
    for (FlexNode* child : node->children) {
        if (child->style.display == FLEX_DISPLAY_NONE) {
            ZeroOut(child);
            continue;
        }
        if (performLayout) {
            SetInitialPosition(child, ResolveDirection(child, direction), innerWidth, innerHeight, innerWidth);
        }
        if (child->style.positionType == FLEX_POSITION_ABSOLUTE) continue;
        ++inFlowCount;
        if (child == singleFlexChild) {
            child->computedFlexBasis = 0;
        } else {
            ComputeFlexBasis(node, child, innerWidth, wMode, innerHeight, hMode, innerWidth, innerHeight, direction, pass);
        }
        totalMainDim += child->computedFlexBasis + MarginForAxis(child, mainAxis, direction, innerWidth);
    }
    if (inFlowCount > 1) totalMainDim += Gap(node, mainAxis) * static_cast<float>(inFlowCount - 1);
    const bool mainAxisOverflows = mainMode != MODE_MAX_CONTENT && totalMainDim > innerMain;
    if (wrap && mainAxisOverflows && mainMode == MODE_FIT) mainMode = MODE_EXACT;

    std::vector<Line> lines;
    float totalLineCross = 0;
    float maxLineMain = 0;
    const float crossGap = Gap(node, crossAxis);
    size_t startIndex = 0;
    while (startIndex < node->children.size()) {
        lines.emplace_back();
        Line& line = lines.back();
        CollectLine(node, startIndex, mainAxis, direction, mainOwnerSize, innerMain, innerWidth, wrap,
                    static_cast<uint32_t>(lines.size() - 1), &line);
        if (line.end == startIndex) break;
        startIndex = line.end;
        if (line.items.empty()) {
            lines.pop_back();
            continue;
        }

        float availableMain = innerMain;
        bool sizedByContent = false;
        if (mainMode != MODE_EXACT) {
            const float minInnerW = Resolve(node->style.minSize[0], ownerW) - pbRow;
            const float maxInnerW = Resolve(node->style.maxSize[0], ownerW) - pbRow;
            const float minInnerH = Resolve(node->style.minSize[1], ownerH) - pbCol;
            const float maxInnerH = Resolve(node->style.maxSize[1], ownerH) - pbCol;
            const float minInner = isMainRow ? minInnerW : minInnerH;
            const float maxInner = isMainRow ? maxInnerW : maxInnerH;
            if (Defined(minInner) && line.sizeConsumed < minInner) {
                availableMain = minInner;
            } else if (Defined(maxInner) && line.sizeConsumed > maxInner) {
                availableMain = maxInner;
            } else {
                sizedByContent = true;
            }
        }
        line.remainingFreeSpace = 0;
        if (!sizedByContent && Defined(availableMain)) {
            line.remainingFreeSpace = availableMain - line.sizeConsumed;
        } else if (line.sizeConsumed < 0) {
            line.remainingFreeSpace = -line.sizeConsumed;
        }
        const bool skipFlex = !performLayout && crossMode == MODE_EXACT;
        if (!skipFlex) {
            ResolveFlexibleLengths(node, line, mainAxis, crossAxis, direction, mainOwnerSize, availableMain, innerCross,
                                   innerWidth, innerHeight, mainAxisOverflows, crossMode, performLayout, pass);
        }
        if (line.remainingFreeSpace < 0) layout.hadOverflow = true;
        JustifyLine(node, line, mainAxis, crossAxis, direction, mainOwnerSize, mainMode, crossMode, availableMain, innerCross,
                    innerWidth, performLayout);

        float containerCross = innerCross;
        if (crossMode == MODE_MAX_CONTENT || crossMode == MODE_FIT) {
            containerCross = Bound(node, crossAxis, direction, line.crossDim + pbCross, crossOwnerSize, ownerW) - pbCross;
        }
        if (!wrap && crossMode == MODE_EXACT) line.crossDim = innerCross;
        if (!wrap) line.crossDim = Bound(node, crossAxis, direction, line.crossDim + pbCross, crossOwnerSize, ownerW) - pbCross;

        if (performLayout) {
            const int crossStart = StartEdge(crossAxis);
            for (FlexNode* child : line.items) {
                float leadCross = leadingPBCross;
                const uint8_t align = ChildAlign(node, child);
                if (align == FLEX_ALIGN_STRETCH) {
                    if (!DefinesSize(child, crossAxis, innerCross)) {
                        float childMain = child->measured[Dim(mainAxis)];
                        const float ratio = child->style.aspectRatio;
                        float childCross =
                            Defined(ratio) ? MarginForAxis(child, crossAxis, direction, innerWidth) +
                                                 (isMainRow ? childMain / ratio : childMain * ratio)
                                           : line.crossDim;
                        childMain += MarginForAxis(child, mainAxis, direction, innerWidth);
                        Mode mainChildMode = MODE_EXACT, crossChildMode = MODE_EXACT;
                        ConstrainMax(child, mainAxis, direction, innerMain, innerWidth, &mainChildMode, &childMain);
                        ConstrainMax(child, crossAxis, direction, innerCross, innerWidth, &crossChildMode, &childCross);
                        const float childWidth = isMainRow ? childMain : childCross;
                        const float childHeight = isMainRow ? childCross : childMain;
                        const bool crossDoesNotGrow = node->style.alignContent != FLEX_ALIGN_STRETCH && wrap;
                        const Mode cwMode = !Defined(childWidth) || (!isMainRow && crossDoesNotGrow) ? MODE_MAX_CONTENT : MODE_EXACT;
                        const Mode chMode = !Defined(childHeight) || (isMainRow && crossDoesNotGrow) ? MODE_MAX_CONTENT : MODE_EXACT;
                        LayoutNode(child, childWidth, childHeight, direction, cwMode, chMode, innerWidth, innerHeight, true, pass);
                    }
                } else {
                    const float remaining = containerCross - OuterSize(child, crossAxis, direction, innerWidth);
                    if (align == FLEX_ALIGN_CENTER) {
                        leadCross += remaining / 2;
                    } else if (align == FLEX_ALIGN_FLEX_END) {
                        leadCross += remaining;
                    }
                }
                child->layout.position[crossStart] += totalLineCross + leadCross;
            }
        }
        totalLineCross += line.crossDim + (lines.size() > 1 ? crossGap : 0.0f);
        maxLineMain = std::max(maxLineMain, line.mainDim);
    }

    // Wrapped lines share the cross axis by align-content.
    if (performLayout && wrap && !lines.empty()) {
        float crossLead = 0;
        float currentLead = leadingPBCross;
        const float lineCount = static_cast<float>(lines.size());
        if (Defined(innerCross)) {
            const float remaining = innerCross - totalLineCross;
            switch (node->style.alignContent) {
                case FLEX_ALIGN_FLEX_END: currentLead += remaining; break;
                case FLEX_ALIGN_CENTER: currentLead += remaining / 2; break;
                case FLEX_ALIGN_STRETCH:
                    if (innerCross > totalLineCross) crossLead = remaining / lineCount;
                    break;
                case FLEX_ALIGN_SPACE_AROUND:
                    if (innerCross > totalLineCross) {
                        currentLead += remaining / (2 * lineCount);
                        if (lines.size() > 1) crossLead = remaining / lineCount;
                    } else {
                        currentLead += remaining / 2;
                    }
                    break;
                case FLEX_ALIGN_SPACE_EVENLY:
                    if (innerCross > totalLineCross) {
                        currentLead += remaining / (lineCount + 1);
                        if (lines.size() > 1) crossLead = remaining / (lineCount + 1);
                    } else {
                        currentLead += remaining / 2;
                    }
                    break;
                case FLEX_ALIGN_SPACE_BETWEEN:
                    if (innerCross > totalLineCross && lines.size() > 1) crossLead = remaining / (lineCount - 1);
                    break;
                default: break;
            }
        }
        const int crossStart = StartEdge(crossAxis);
        for (size_t i = 0; i < lines.size(); ++i) {
            Line& line = lines[i];
            float lineHeight = 0;
            for (FlexNode* child : line.items) {
                const float size = child->measured[Dim(crossAxis)];
                if (Defined(size) && size >= 0) lineHeight = std::max(lineHeight, size + MarginForAxis(child, crossAxis, direction, innerWidth));
            }
            if (i != 0) currentLead += crossGap;
            lineHeight += crossLead;
            for (FlexNode* child : line.items) {
                const float childCross = child->measured[Dim(crossAxis)];
                switch (ChildAlign(node, child)) {
                    case FLEX_ALIGN_FLEX_END:
                        child->layout.position[crossStart] =
                            currentLead + lineHeight - Margin(child, EndEdge(crossAxis), direction, innerWidth) - childCross;
                        break;
                    case FLEX_ALIGN_CENTER: child->layout.position[crossStart] = currentLead + (lineHeight - childCross) / 2; break;
                    case FLEX_ALIGN_STRETCH: {
                        child->layout.position[crossStart] = currentLead + Margin(child, crossStart, direction, innerWidth);
                        if (!DefinesSize(child, crossAxis, innerCross)) {
                            const float childWidth =
                                isMainRow ? child->measured[0] + MarginForAxis(child, FLEX_ROW, direction, innerWidth) : lineHeight;
                            const float childHeight =
                                !isMainRow ? child->measured[1] + MarginForAxis(child, FLEX_COLUMN, direction, innerWidth) : lineHeight;
                            if (!(std::fabs(childWidth - child->measured[0]) < 0.0001f &&
                                  std::fabs(childHeight - child->measured[1]) < 0.0001f)) {
                                LayoutNode(child, childWidth, childHeight, direction, MODE_EXACT, MODE_EXACT, innerWidth, innerHeight,
                                           true, pass);
                            }
                        }
                        break;
                    }
                    default:
                        child->layout.position[crossStart] = currentLead + Margin(child, crossStart, direction, innerWidth);
                        break;
                }
            }
            currentLead += lineHeight;
        }
    }

    // The node's own size: as asked, else from its lines.
    node->measured[0] = Bound(node, FLEX_ROW, direction, availW - marginRow, ownerW, ownerW);
    node->measured[1] = Bound(node, FLEX_COLUMN, direction, availH - marginCol, ownerH, ownerW);
    const int mainDim = Dim(mainAxis), crossDim = Dim(crossAxis);
    if (mainMode == MODE_MAX_CONTENT) {
        node->measured[mainDim] = Bound(node, mainAxis, direction, maxLineMain, mainOwnerSize, ownerW);
    } else if (mainMode == MODE_FIT) {
        node->measured[mainDim] =
            std::max(std::min(innerMain + pbMain, BoundWithinMinMax(node, mainAxis, maxLineMain, mainOwnerSize)), pbMain);
    }
    if (crossMode == MODE_MAX_CONTENT) {
        node->measured[crossDim] = Bound(node, crossAxis, direction, totalLineCross + pbCross, crossOwnerSize, ownerW);
    } else if (crossMode == MODE_FIT) {
        node->measured[crossDim] = std::max(
            std::min(innerCross + pbCross, BoundWithinMinMax(node, crossAxis, totalLineCross + pbCross, crossOwnerSize)), pbCross);
    }

    if (!performLayout) return;
    if (node->style.flexWrap == FLEX_WRAP_REVERSE) {
        const int crossStart = StartEdge(crossAxis);
        for (FlexNode* child : node->children) {
            if (!InFlow(child)) continue;
            child->layout.position[crossStart] = node->measured[crossDim] - child->layout.position[crossStart] - child->measured[crossDim];
        }
    }
    for (FlexNode* child : node->children) {
        if (!InFlow(child)) continue;
        if (IsReverse(mainAxis)) {
            child->layout.position[EndEdge(mainAxis)] =
                node->measured[mainDim] - child->measured[mainDim] - child->layout.position[StartEdge(mainAxis)];
        }
        if (IsReverse(crossAxis)) {
            child->layout.position[EndEdge(crossAxis)] =
                node->measured[crossDim] - child->measured[crossDim] - child->layout.position[StartEdge(crossAxis)];
        }
    }
    // A node that is not static is the containing block of its absolute
    // children and of those beneath static descendants; the root always is.
    if (node->style.positionType != FLEX_POSITION_STATIC || node->owner == nullptr) {
        LayoutAbsoluteDescendants(node, node, direction, 0, 0, pass);
    }
}

void PlaceAbsoluteOnAxis(FlexNode* containing, FlexNode* parent, FlexNode* child, uint8_t direction, uint8_t axis, bool isMain,
                         float blockWidth, float blockHeight) {
    const float blockSize = IsRow(axis) ? blockWidth : blockHeight;
    const int dim = Dim(axis);
    const bool row = IsRow(axis);
    const int inlineStart = row ? (direction == FLEX_DIR_RTL ? FLEX_RIGHT : FLEX_LEFT) : FLEX_TOP;
    const int inlineEnd = row ? (direction == FLEX_DIR_RTL ? FLEX_LEFT : FLEX_RIGHT) : FLEX_BOTTOM;
    const int flexStart = StartEdge(axis);
    auto toFlexStart = [&](float fromInlineStart) {
        if (inlineStart == flexStart) return fromInlineStart;
        return containing->measured[dim] - child->measured[dim] - fromInlineStart;
    };
    if (PositionDefined(child, inlineStart, direction)) {
        const float pos = PositionValue(child, inlineStart, direction, blockSize) + containing->layout.border[inlineStart] +
                          Margin(child, inlineStart, direction, blockWidth);
        child->layout.position[flexStart] = toFlexStart(pos);
        return;
    }
    if (PositionDefined(child, inlineEnd, direction)) {
        const float pos = containing->measured[dim] - child->measured[dim] - containing->layout.border[inlineEnd] -
                          Margin(child, inlineEnd, direction, blockWidth) - PositionValue(child, inlineEnd, direction, blockSize);
        child->layout.position[flexStart] = toFlexStart(pos);
        return;
    }
    // No inset: where the parent's justification or alignment would put a
    // lone item, within the parent's content box.
    const int flexEnd = EndEdge(axis);
    const float startPB = parent->layout.border[flexStart] + parent->layout.padding[flexStart];
    const float endPB = parent->layout.border[flexEnd] + parent->layout.padding[flexEnd];
    enum { AT_START, AT_END, AT_CENTER } where = AT_START;
    if (isMain) {
        switch (parent->style.justifyContent) {
            case FLEX_JUSTIFY_FLEX_END: where = AT_END; break;
            case FLEX_JUSTIFY_CENTER:
            case FLEX_JUSTIFY_SPACE_AROUND:
            case FLEX_JUSTIFY_SPACE_EVENLY: where = AT_CENTER; break;
            default: break;
        }
    } else {
        const uint8_t align = ChildAlign(parent, child);
        if (parent->style.flexWrap == FLEX_WRAP_REVERSE) {
            where = align == FLEX_ALIGN_FLEX_END ? AT_START : align == FLEX_ALIGN_CENTER ? AT_CENTER : AT_END;
        } else {
            where = align == FLEX_ALIGN_FLEX_END ? AT_END : align == FLEX_ALIGN_CENTER ? AT_CENTER : AT_START;
        }
    }
    switch (where) {
        case AT_START: child->layout.position[flexStart] = Margin(child, flexStart, direction, blockWidth) + startPB; break;
        case AT_END:
            child->layout.position[flexStart] =
                parent->measured[dim] - child->measured[dim] - (endPB + Margin(child, flexEnd, direction, blockWidth));
            break;
        case AT_CENTER: {
            const float content = parent->measured[dim] - startPB - endPB;
            const float outer = child->measured[dim] + MarginForAxis(child, axis, direction, blockWidth);
            child->layout.position[flexStart] = (content - outer) / 2 + startPB + Margin(child, flexStart, direction, blockWidth);
            break;
        }
    }
}

void LayoutAbsoluteChild(FlexNode* containing, FlexNode* parent, FlexNode* child, uint8_t direction, float blockWidth,
                         float blockHeight, const Pass& pass) {
    const uint8_t mainAxis = ResolveAxis(parent->style.flexDirection, direction);
    const uint8_t crossAxis = CrossAxis(mainAxis, direction);
    const bool isMainRow = IsRow(mainAxis);
    const uint8_t childDirection = ResolveDirection(child, direction);
    float childWidth = NAN, childHeight = NAN;
    const float marginRow = MarginForAxis(child, FLEX_ROW, childDirection, blockWidth);
    const float marginCol = MarginForAxis(child, FLEX_COLUMN, childDirection, blockWidth);
    if (DefinesSize(child, FLEX_ROW, blockWidth)) {
        childWidth = Resolve(ResolvedSize(child, 0), blockWidth) + marginRow;
    } else if (PositionDefined(child, FLEX_LEFT, childDirection) && PositionDefined(child, FLEX_RIGHT, childDirection)) {
        childWidth = containing->measured[0] - (containing->layout.border[FLEX_LEFT] + containing->layout.border[FLEX_RIGHT]) -
                     (PositionValue(child, FLEX_LEFT, childDirection, blockWidth) +
                      PositionValue(child, FLEX_RIGHT, childDirection, blockWidth));
        childWidth = Bound(child, FLEX_ROW, childDirection, childWidth, blockWidth, blockWidth);
    }
    if (DefinesSize(child, FLEX_COLUMN, blockHeight)) {
        childHeight = Resolve(ResolvedSize(child, 1), blockHeight) + marginCol;
    } else if (PositionDefined(child, FLEX_TOP, childDirection) && PositionDefined(child, FLEX_BOTTOM, childDirection)) {
        childHeight = containing->measured[1] - (containing->layout.border[FLEX_TOP] + containing->layout.border[FLEX_BOTTOM]) -
                      (PositionValue(child, FLEX_TOP, childDirection, blockHeight) +
                       PositionValue(child, FLEX_BOTTOM, childDirection, blockHeight));
        childHeight = Bound(child, FLEX_COLUMN, childDirection, childHeight, blockHeight, blockWidth);
    }
    const float ratio = child->style.aspectRatio;
    if (Defined(childWidth) != Defined(childHeight) && Defined(ratio)) {
        if (!Defined(childWidth)) {
            childWidth = marginRow + (childHeight - marginCol) * ratio;
        } else {
            childHeight = marginCol + (childWidth - marginRow) / ratio;
        }
    }
    if (!Defined(childWidth) || !Defined(childHeight)) {
        Mode wMode = Defined(childWidth) ? MODE_EXACT : MODE_MAX_CONTENT;
        const Mode hMode = Defined(childHeight) ? MODE_EXACT : MODE_MAX_CONTENT;
        if (!isMainRow && !Defined(childWidth) && Defined(blockWidth) && blockWidth > 0) {
            childWidth = blockWidth;
            wMode = MODE_FIT;
        }
        LayoutNode(child, childWidth, childHeight, direction, wMode, hMode, childWidth, childHeight, false, pass);
        childWidth = child->measured[0] + marginRow;
        childHeight = child->measured[1] + marginCol;
    }
    LayoutNode(child, childWidth, childHeight, direction, MODE_EXACT, MODE_EXACT, blockWidth, blockHeight, true, pass);
    PlaceAbsoluteOnAxis(containing, parent, child, direction, mainAxis, true, blockWidth, blockHeight);
    PlaceAbsoluteOnAxis(containing, parent, child, direction, crossAxis, false, blockWidth, blockHeight);
}

bool InsetsDefined(const FlexNode* child, bool row, uint8_t direction) {
    if (row) return PositionDefined(child, FLEX_LEFT, direction) || PositionDefined(child, FLEX_RIGHT, direction);
    return PositionDefined(child, FLEX_TOP, direction) || PositionDefined(child, FLEX_BOTTOM, direction);
}

// Lays out the absolute children of `current` against `containing` (the
// same node, or a non-static ancestor reached through static ones), then
// makes their positions relative to `current`, which lies at (offsetLeft,
// offsetTop) within the containing node.
void LayoutAbsoluteDescendants(FlexNode* containing, FlexNode* current, uint8_t currentDirection, float offsetLeft,
                               float offsetTop, const Pass& pass) {
    const uint8_t mainAxis = ResolveAxis(current->style.flexDirection, currentDirection);
    const uint8_t crossAxis = CrossAxis(mainAxis, currentDirection);
    for (FlexNode* child : current->children) {
        if (child->style.display == FLEX_DISPLAY_NONE) continue;
        if (child->style.positionType == FLEX_POSITION_ABSOLUTE) {
            const float blockWidth =
                containing->measured[0] - containing->layout.border[FLEX_LEFT] - containing->layout.border[FLEX_RIGHT];
            const float blockHeight =
                containing->measured[1] - containing->layout.border[FLEX_TOP] - containing->layout.border[FLEX_BOTTOM];
            LayoutAbsoluteChild(containing, current, child, currentDirection, blockWidth, blockHeight, pass);
            // Positions from insets were measured in the containing block:
            // bring them into the parent, then derive the trailing edges of
            // reversed axes there.
            if (containing != current) {
                if (InsetsDefined(child, true, currentDirection)) child->layout.position[FLEX_LEFT] -= offsetLeft;
                if (InsetsDefined(child, false, currentDirection)) child->layout.position[FLEX_TOP] -= offsetTop;
            }
            for (uint8_t axis : {mainAxis, crossAxis}) {
                if (!IsReverse(axis)) continue;
                const int dim = Dim(axis);
                child->layout.position[EndEdge(axis)] =
                    current->measured[dim] - child->measured[dim] - child->layout.position[StartEdge(axis)];
            }
        } else if (child->style.positionType == FLEX_POSITION_STATIC) {
            LayoutAbsoluteDescendants(containing, child, ResolveDirection(child, currentDirection),
                                      offsetLeft + child->layout.position[FLEX_LEFT], offsetTop + child->layout.position[FLEX_TOP],
                                      pass);
        }
    }
}

bool SameKey(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool LayoutNode(FlexNode* node, float availW, float availH, uint8_t ownerDirection, Mode wMode, Mode hMode, float ownerW,
                float ownerH, bool performLayout, const Pass& pass) {
    if (node->generation != pass.generation) {
        node->generation = pass.generation;
        node->cacheCount = 0;
        node->nextCacheSlot = 0;
        node->laidOut = false;
    }
    auto matches = [&](const FlexCacheEntry& e) {
        return e.widthMode == wMode && e.heightMode == hMode && SameKey(e.availableWidth, availW) && SameKey(e.availableHeight, availH);
    };
    if (performLayout) {
        if (node->laidOut && matches(node->lastLayout)) {
            node->measured[0] = node->lastLayout.measuredWidth;
            node->measured[1] = node->lastLayout.measuredHeight;
            return true;
        }
    } else {
        for (int i = 0; i < node->cacheCount; ++i) {
            if (matches(node->cache[i])) {
                node->measured[0] = node->cache[i].measuredWidth;
                node->measured[1] = node->cache[i].measuredHeight;
                return true;
            }
        }
    }
    LayoutImpl(node, availW, availH, ownerDirection, wMode, hMode, ownerW, ownerH, performLayout, pass);
    const FlexCacheEntry entry{availW, availH, wMode, hMode, node->measured[0], node->measured[1]};
    if (performLayout) {
        node->lastLayout = entry;
        node->laidOut = true;
        node->layout.width = node->measured[0];
        node->layout.height = node->measured[1];
    } else {
        node->cache[node->nextCacheSlot] = entry;
        node->nextCacheSlot = static_cast<uint8_t>((node->nextCacheSlot + 1) % 8);
        if (node->cacheCount < 8) ++node->cacheCount;
    }
    return false;
}

bool InexactEquals(double a, double b) { return std::fabs(a - b) < 0.0001; }

double RoundToPixel(double value) {
    double fraction = std::fmod(value, 1.0);
    if (fraction < 0) fraction += 1.0;
    if (InexactEquals(fraction, 0)) return value - fraction;
    if (InexactEquals(fraction, 1.0)) return value - fraction + 1.0;
    return value - fraction + (fraction > 0.5 || InexactEquals(fraction, 0.5) ? 1.0 : 0.0);
}

// Rounds every box so that edges fall on whole pixels of the root: widths
// are the differences of the rounded absolute edges, so neighbours never
// overlap or part by a rounding error.
void RoundTree(FlexNode* root) {
    struct Item {
        FlexNode* node;
        double left, top;
    };
    std::vector<Item> stack{{root, 0, 0}};
    while (!stack.empty()) {
        Item item = stack.back();
        stack.pop_back();
        FlexComputed& layout = item.node->layout;
        const double left = layout.position[FLEX_LEFT];
        const double top = layout.position[FLEX_TOP];
        const double absLeft = item.left + left;
        const double absTop = item.top + top;
        const double absRight = absLeft + layout.width;
        const double absBottom = absTop + layout.height;
        layout.position[FLEX_LEFT] = static_cast<float>(RoundToPixel(left));
        layout.position[FLEX_TOP] = static_cast<float>(RoundToPixel(top));
        layout.width = static_cast<float>(RoundToPixel(absRight) - RoundToPixel(absLeft));
        layout.height = static_cast<float>(RoundToPixel(absBottom) - RoundToPixel(absTop));
        for (FlexNode* child : item.node->children) stack.push_back({child, absLeft, absTop});
    }
}

}  // namespace

namespace {

struct CalculateJob {
    FlexNode* root;
    float width, height;
    uint8_t direction;
};

void CalculateOnThisStack(const CalculateJob& job) {
    FlexNode* root = job.root;
    const float width = job.width, height = job.height;
    const Pass pass{++g_generation};
    const uint8_t dir = job.direction <= FLEX_DIR_RTL ? job.direction : static_cast<uint8_t>(FLEX_DIR_LTR);
    const uint8_t rootDirection = ResolveDirection(root, dir);
    float w = NAN, h = NAN;
    Mode wMode = MODE_MAX_CONTENT, hMode = MODE_MAX_CONTENT;
    if (DefinesSize(root, FLEX_ROW, width)) {
        w = Resolve(ResolvedSize(root, 0), width) + MarginForAxis(root, FLEX_ROW, rootDirection, width);
        wMode = MODE_EXACT;
    } else if (Defined(Resolve(root->style.maxSize[0], width))) {
        w = Resolve(root->style.maxSize[0], width);
        wMode = MODE_FIT;
    } else {
        w = width;
        wMode = Defined(w) ? MODE_EXACT : MODE_MAX_CONTENT;
    }
    if (DefinesSize(root, FLEX_COLUMN, height)) {
        h = Resolve(ResolvedSize(root, 1), height) + MarginForAxis(root, FLEX_COLUMN, rootDirection, width);
        hMode = MODE_EXACT;
    } else if (Defined(Resolve(root->style.maxSize[1], height))) {
        h = Resolve(root->style.maxSize[1], height);
        hMode = MODE_FIT;
    } else {
        h = height;
        hMode = Defined(h) ? MODE_EXACT : MODE_MAX_CONTENT;
    }
    LayoutNode(root, w, h, dir, wMode, hMode, width, height, true, pass);
    // The root's own box starts at its margins and offsets.
    SetInitialPosition(root, root->layout.direction, width, height, width);
    RoundTree(root);
}

void* CalculateThread(void* job) {
    CalculateOnThisStack(*static_cast<CalculateJob*>(job));
    return nullptr;
}

// Levels laid out on the caller's stack; deeper trees get a thread whose
// stack is sized to the depth (each level nests a few frames).
constexpr int kCallerStackLevels = 64;
constexpr size_t kStackPerLevel = 48 * 1024;

}  // namespace

bool FlexLayout_Calculate(FlexNode* root, float width, float height, uint8_t direction) {
    const int depth = FlexLayout_TreeDepth(root, kFlexMaxLayoutDepth);
    if (depth > kFlexMaxLayoutDepth) return false;
    CalculateJob job{root, width, height, direction};
    if (depth <= kCallerStackLevels) {
        CalculateOnThisStack(job);
        return true;
    }
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, (1 << 20) + static_cast<size_t>(depth) * kStackPerLevel);
    pthread_t thread;
    const bool started = pthread_create(&thread, &attr, CalculateThread, &job) == 0;
    pthread_attr_destroy(&attr);
    if (!started) return false;
    pthread_join(thread, nullptr);
    return true;
}
