// Absolute children: sized from their own size, their insets or their
// content, and placed by their insets within the containing block (the
// padding box of the nearest non-static ancestor) or, without insets, where
// their parent's justification and alignment would put a lone item.
#include "Files/FlexPanel/FlexLayoutRules.h"

namespace flexlayout {

namespace {

// Writes one coordinate of child, its distance from the start edge of axis. It has to run after
// child is laid out, because the measured size is subtracted whenever the box is centred or
// reckoned from the far side. An inset at the inline start wins over one at the inline end, since
// it is tested first; without either, isMain chooses between the parent's justification and the
// child's alignment.
void PlaceAbsoluteOnAxis(FlexNode* containing, FlexNode* parent, FlexNode* child, uint8_t direction, uint8_t axis, bool isMain,
                         float blockWidth, float blockHeight) {
    const float blockSize = IsRow(axis) ? blockWidth : blockHeight;
    const int dim = Dim(axis);
    const bool row = IsRow(axis);
    // Insets follow the text direction while stored positions follow the axis, so the two start
    // edges can differ: on a row-reverse axis with left-to-right text the inline start is left and
    // the flex start is right.
    const int inlineStart = row ? (direction == FLEX_DIR_RTL ? FLEX_RIGHT : FLEX_LEFT) : FLEX_TOP;
    const int inlineEnd = row ? (direction == FLEX_DIR_RTL ? FLEX_LEFT : FLEX_RIGHT) : FLEX_BOTTOM;
    const int flexStart = StartEdge(axis);
    // Mirrors the distance when the edges differ. In a containing block 200 wide, a child 50 wide
    // lying 10 from the left is 200 - 50 - 10 = 140 from the right.
    auto toFlexStart = [&](float fromInlineStart) {
        if (inlineStart == flexStart) return fromInlineStart;
        return containing->measured[dim] - child->measured[dim] - fromInlineStart;
    };
    if (PositionDefined(child, inlineStart, direction)) {
        // The inset counts from inside the border, and the margin lies between inset and box:
        // inset 10, border 2 and margin 3 put the box 15 from the outer edge.
        const float pos = PositionValue(child, inlineStart, direction, blockSize) + containing->layout.border[inlineStart] +
                          Margin(child, inlineStart, direction, blockWidth);
        child->layout.position[flexStart] = toFlexStart(pos);
        return;
    }
    if (PositionDefined(child, inlineEnd, direction)) {
        // The same sum taken from the far side, still expressed from the inline start: block 200,
        // child 50, border 2, margin 3 and inset 10 give 135.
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
        // A lone item has no neighbours to be spaced from, so space-around and space-evenly come
        // down to the centre, while space-between stays at the start.
        switch (parent->style.justifyContent) {
            case FLEX_JUSTIFY_FLEX_END: where = AT_END; break;
            case FLEX_JUSTIFY_CENTER:
            case FLEX_JUSTIFY_SPACE_AROUND:
            case FLEX_JUSTIFY_SPACE_EVENLY: where = AT_CENTER; break;
            default: break;
        }
    } else {
        const uint8_t align = ChildAlign(parent, child);
        // Wrap-reverse swaps the two ends of the cross axis, so stretch and the other values that
        // are neither flex-end nor center go to the end here.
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
            // Centres the outer box, then steps over the leading margin. With a parent of 100,
            // padding of 10 on both sides, a child of 20 and a leading margin of 4: (80 - 24) / 2
            // + 10 + 4 = 42.
            const float outer = child->measured[dim] + MarginForAxis(child, axis, direction, blockWidth);
            child->layout.position[flexStart] = (content - outer) / 2 + startPB + Margin(child, flexStart, direction, blockWidth);
            break;
        }
    }
}

// Settles width and height from the style, then from opposite insets, then from the aspect ratio,
// and measures the content only for what is still open. One full layout at exact sizes follows,
// then placement on both axes. The sizes carried here include margins, because LayoutNode takes
// outer sizes.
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
        // Two opposite insets fix the outer size: 200 wide with borders of 1 and insets of 10 and
        // 20 leaves 168. No margin is added, since it lies within that span.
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
    // With just one size known the ratio, width over height, gives the other. It applies to the
    // box without margins: outer height 60, vertical margins 10, ratio 2 and horizontal margins 4
    // give 4 + 50 * 2 = 104.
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
        // Under a column parent an open width is fitted to the containing block rather than left
        // unbounded, provided the block has any width to offer.
        if (!isMainRow && !Defined(childWidth) && Defined(blockWidth) && blockWidth > 0) {
            childWidth = blockWidth;
            wMode = MODE_FIT;
        }
        LayoutNode(child, childWidth, childHeight, direction, wMode, hMode, blockWidth, blockHeight, false, pass);
        // Measured sizes leave the margins out, so they are put back before the exact layout below
        // reads these as outer sizes.
        childWidth = child->measured[0] + marginRow;
        childHeight = child->measured[1] + marginCol;
    }
    LayoutNode(child, childWidth, childHeight, direction, MODE_EXACT, MODE_EXACT, blockWidth, blockHeight, true, pass);
    PlaceAbsoluteOnAxis(containing, parent, child, direction, mainAxis, true, blockWidth, blockHeight);
    PlaceAbsoluteOnAxis(containing, parent, child, direction, crossAxis, false, blockWidth, blockHeight);
}

// One inset on the axis is enough to tell that PlaceAbsoluteOnAxis worked in the containing block;
// without any, the position is already relative to the parent.
bool InsetsDefined(const FlexNode* child, bool row, uint8_t direction) {
    if (row) return PositionDefined(child, FLEX_LEFT, direction) || PositionDefined(child, FLEX_RIGHT, direction);
    return PositionDefined(child, FLEX_TOP, direction) || PositionDefined(child, FLEX_BOTTOM, direction);
}

}  // namespace

// Walks down from containing through static children only, since a child of another kind is the
// containing block of its own absolute descendants. The offsets add up the positions of the static
// nodes passed on the way, so these must already be placed.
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
            // Placement wrote only the start edge, which is right or bottom on a reversed axis. In
            // a parent of 100, a child of 30 with right 10 gets left 60.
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

}  // namespace flexlayout
