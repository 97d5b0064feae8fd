// The flexible-box algorithm: flex bases, lines, growing and shrinking with
// min and max clamping, main-axis justification, cross-axis alignment and
// stretching, and align-content over wrapped lines; absolute children are
// laid out by FlexLayoutAbsolute.cpp once their container's size is known.
//
// Positions are kept per physical edge while a node is laid out: along each
// axis the box is placed from that axis's start edge (the right edge for
// row-reverse, the bottom for column-reverse) and the opposite edge is
// derived once the container's size is known. Sizes are outer sizes (with
// margins) when handed to a child's layout and border-box sizes once
// measured. A node laid out several times in one pass with the same inputs
// reuses the first result, which keeps nested measuring linear in the tree.
#include <algorithm>
#include <cfloat>

#include <vector>

#include "Files/FlexPanel/FlexLayoutRules.h"

namespace flexlayout {

namespace {

// Sets the child's computedFlexBasis, a main size without margins and never below its padding and
// border. The sources are tried in order: the style's basis, when it resolves and the container's
// main size is known; the child's own size on the main axis; and last a measuring LayoutNode call,
// which places nothing but does overwrite the child's measured sizes.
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
        // A basis of the style is taken once a pass: a basis measured while
        // the container's main size was still open stands.
        if (std::isnan(child->computedFlexBasis)) {
            // The floor keeps padding and border from being squeezed: a basis of 10 with padding
            // of 8 on both sides becomes 16.
            child->computedFlexBasis = std::max(basis, PaddingBorderForAxis(child, mainAxis, childDirection, ownerW));
        }
    } else if (isMainRow && rowDefined) {
        child->computedFlexBasis = std::max(Resolve(ResolvedSize(child, 0), ownerW), PaddingBorderForAxis(child, FLEX_ROW, childDirection, ownerW));
    } else if (!isMainRow && colDefined) {
        child->computedFlexBasis =
            std::max(Resolve(ResolvedSize(child, 1), ownerH), PaddingBorderForAxis(child, FLEX_COLUMN, childDirection, ownerW));
    } else {
        float childWidth = NAN, childHeight = NAN;
        // Both axes start out unbounded. The steps below tighten them in turn, and a later step
        // replaces an earlier one, so their order decides which rule wins.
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
        // A known container width becomes an upper limit instead of a demand, so the child may
        // come out narrower. The height is treated alike just below.
        if (!Defined(childWidth) && Defined(width)) {
            childWidth = width;
            childWMode = MODE_FIT;
        }
        if (!Defined(childHeight) && Defined(height)) {
            childHeight = height;
            childHMode = MODE_FIT;
        }
        const float ratio = child->style.aspectRatio;
        // An exact cross size fixes the main size through the ratio: in a column, a width of 100
        // without margins and a ratio of 2 make the height 50, and the measuring call then gets
        // two exact sizes.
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
        // Applies only while the child's width is still open and the container's is exact.
        // Measuring at the stretched width matters because wrapped content changes its height with
        // its width, and that height is the basis sought here.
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
        // Mode and size go in by pointer because a maximum may change both. This comes after the
        // stretching above so that a stretched size is held to the maximum too.
        ConstrainMax(child, FLEX_ROW, direction, ownerW, ownerW, &childWMode, &childWidth);
        ConstrainMax(child, FLEX_COLUMN, direction, ownerH, ownerW, &childHMode, &childHeight);
        LayoutNode(child, childWidth, childHeight, direction, childWMode, childHMode, ownerW, ownerH, false, pass);
        // The measured size is a border box, which is what the basis has to be: CollectLine and
        // LayoutImpl add the margin themselves.
        child->computedFlexBasis =
            std::max(child->measured[Dim(mainAxis)], PaddingBorderForAxis(child, mainAxis, childDirection, ownerW));
    }
}

// One row or column of items. CollectLine fills in the range, the items and the factor sums,
// ResolveFlexibleLengths uses up the free space, and JustifyLine leaves the final extents. A
// negative remainingFreeSpace means that the items overflow. mainDim ends up including the
// container's padding and border, while crossDim leaves them out.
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

// Gathers items from start until the next one would not fit. With room for 100, a gap of 10 and
// three items of 40, the sums run 40, 90, 140, so the third begins the next line. An undefined
// innerMain makes the comparison false, so an unbounded container never wraps.
void CollectLine(FlexNode* node, size_t start, uint8_t mainAxis, uint8_t direction, float mainOwnerSize, float innerMain,
                 float innerWidth, bool wrap, uint32_t lineIndex, Line* line) {
    line->start = start;
    const float gap = Gap(node, mainAxis);
    size_t i = start;
    for (; i < node->children.size(); ++i) {
        FlexNode* child = node->children[i];
        // Children out of flow take no room, yet they count towards the range, so the next line
        // starts after them.
        if (!InFlow(child)) continue;
        const bool first = line->items.empty();
        const float leadingGap = first ? 0.0f : gap;
        // Written before the test for room: an item turned away here gets the right index when the
        // next line collects it.
        child->lineIndex = lineIndex;
        const float margin = MarginForAxis(child, mainAxis, direction, innerWidth);
        const float basis = BoundWithinMinMax(child, mainAxis, child->computedFlexBasis, mainOwnerSize);
        // The first item is taken however large it is. Without that exception an item wider than
        // the container would leave the line empty and the caller could not advance.
        if (line->sizeConsumed + basis + margin + leadingGap > innerMain && wrap && !first) break;
        line->sizeConsumed += basis + margin + leadingGap;
        if (IsFlexible(child)) {
            line->totalGrow += FlexLayout_ResolveFlexGrow(child);
            // Shrinking is weighted by the unclamped basis and kept negative: shrink 1 with a
            // basis of 200 contributes -200. Larger items therefore give up more.
            line->totalShrinkScaled += -FlexLayout_ResolveFlexShrink(child) * child->computedFlexBasis;
        }
        line->items.push_back(child);
    }
    line->end = i;
    // A sum below 1 counts as 1, so fractional factors hand out just that fraction: a single item
    // with grow 0.5 and 100 free takes 50.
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
    // Kept aside because the first pass lowers remainingFreeSpace; what remains for justification
    // is reckoned from the original amount at the end.
    const float originalFreeSpace = line.remainingFreeSpace;

    float delta = 0;
    for (FlexNode* child : line.items) {
        const float basis = BoundWithinMinMax(child, mainAxis, child->computedFlexBasis, mainOwnerSize);
        if (line.remainingFreeSpace < 0) {
            const float factor = -FlexLayout_ResolveFlexShrink(child) * child->computedFlexBasis;
            if (Defined(factor) && factor != 0) {
                // Negative space over a negative sum is positive, and the negative factor turns it
                // into a reduction. For bases of 200 and 100 with shrink 1 and -100 free: -100 /
                // -300 * -200 takes about 66.7 off the first.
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
                // A clamped item leaves the sharing: its change goes into delta and its factor out
                // of the total. Take 100 free and two items of basis 0 and grow 1, the first with
                // a maximum of 20: delta is 20 and the total 1, so the second pass offers the
                // other item 80.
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
                // When the first pass has taken all factors out of the total, dividing would be by
                // zero. Basis plus factor stands in, for shrink 1 and basis 100 giving 0, and
                // Bound then brings that up to the item's minimum.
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
        // Counts what items really took after clamping, which can be less than they were offered.
        distributed += mainSize - basis;

        const float marginMain = MarginForAxis(child, mainAxis, direction, innerWidth);
        const float marginCross = MarginForAxis(child, crossAxis, direction, innerWidth);
        float childCross;
        Mode childCrossMode;
        const float childMain = mainSize + marginMain;
        const Mode childMainMode = MODE_EXACT;
        const float ratio = child->style.aspectRatio;
        const bool crossDefined = DefinesSize(child, crossAxis, innerCross);
        // The ratio comes first, so it outranks a cross size set in the style. The division works
        // on the size without margins, and the cross margins are added afterwards.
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
            // A percentage of a cross size that is itself still open has nothing firm to refer to,
            // so the item is measured by its content.
            const bool loosePercent = size.unit == FLEX_UNIT_PERCENT && crossMode != MODE_EXACT;
            childCrossMode = !Defined(childCross) || loosePercent ? MODE_MAX_CONTENT : MODE_EXACT;
        }
        float childWidth = isMainRow ? childMain : childCross;
        float childHeight = isMainRow ? childCross : childMain;
        Mode wMode = isMainRow ? childMainMode : childCrossMode;
        Mode hMode = isMainRow ? childCrossMode : childMainMode;
        // Percent maxima are of the line's room along the main axis.
        ConstrainMax(child, FLEX_ROW, direction, isMainRow ? innerMain : innerCross, innerWidth, &wMode, &childWidth);
        ConstrainMax(child, FLEX_COLUMN, direction, isMainRow ? innerCross : innerMain, innerWidth, &hMode, &childHeight);
        // An item due to be stretched is only measured here; LayoutImpl gives it its full layout
        // once the line's cross size is known. Laying it out fully at this point would be work
        // soon replaced.
        const bool needsStretch = !crossDefined && ChildAlign(node, child) == FLEX_ALIGN_STRETCH;
        LayoutNode(child, childWidth, childHeight, direction, wMode, hMode, innerWidth, innerHeight,
                   performLayout && !needsStretch, pass);
        if (child->layout.hadOverflow) node->layout.hadOverflow = true;
    }
    // Space that items could not take stays for JustifyLine: with 100 free and one growing item
    // capped after 20, 80 is left over.
    line.remainingFreeSpace = originalFreeSpace - distributed;
}

// Turns leftover space into a leading offset and a distance between items, moves the items along
// the main axis when performLayout is set, and records the line's extents. It reads the children's
// measured sizes, so ResolveFlexibleLengths must have run, except in the measuring case handled in
// the loop.
void JustifyLine(FlexNode* node, Line& line, uint8_t mainAxis, uint8_t crossAxis, uint8_t direction, float mainOwnerSize,
                 Mode mainMode, Mode crossMode, float innerMain, float innerCross, float innerWidth, bool performLayout) {
    const int start = StartEdge(mainAxis);
    const float leading = node->layout.padding[start] + node->layout.border[start];
    const float trailing = node->layout.padding[EndEdge(mainAxis)] + node->layout.border[EndEdge(mainAxis)];
    const float gap = Gap(node, mainAxis);

    // A fitted container shrinks to its content, so its spare room is dropped except for what its
    // minimum size demands. With a minimum of 200, padding and border of 20, and items occupying
    // 100, 180 - 100 = 80 remains to justify.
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
        // Center and flex-end accept negative space: overflowing items then stick out on both
        // sides or before the start.
        case FLEX_JUSTIFY_CENTER: leadingMain = free / 2; break;
        case FLEX_JUSTIFY_FLEX_END: leadingMain = free; break;
        case FLEX_JUSTIFY_SPACE_BETWEEN:
            // Spreads over the distances between items: 60 free among three items adds 30 to both
            // gaps. The count test avoids dividing by zero for a lone item, which stays at the
            // start.
            if (count > 1) between += std::max(free, 0.0f) / static_cast<float>(count - 1);
            break;
        // Spacing out falls back to the start when the items overflow.
        case FLEX_JUSTIFY_SPACE_EVENLY:
            if (free <= 0) break;
            // One share more than there are items: 80 free and three items make four spaces of 20.
            leadingMain = free / static_cast<float>(count + 1);
            between += leadingMain;
            break;
        case FLEX_JUSTIFY_SPACE_AROUND:
            if (free <= 0) break;
            // Half a share leads and a whole one separates: with 80 free and two items, 20 comes
            // first and 40 lies between them.
            leadingMain = 0.5f * free / static_cast<float>(count);
            between += leadingMain * 2;
            break;
        default: break;
    }

    line.mainDim = leading + leadingMain;
    line.crossDim = 0;
    const bool baselineLayout = IsBaselineLayout(node);
    float maxAscent = 0, maxDescent = 0;
    for (size_t i = 0; i < count; ++i) {
        FlexNode* child = line.items[i];
        // Added, not assigned, because SetInitialPosition has already put the child's own offset
        // there during the same layout. mainDim serves as the running cursor.
        if (performLayout) child->layout.position[start] += line.mainDim;
        const float gapAfter = i + 1 < count ? between : between - gap;
        // This is the case in which LayoutImpl skipped ResolveFlexibleLengths, so measured sizes
        // may date from another call. The flex bases are used instead, and the cross size is
        // already given. The condition has to match skipFlex there.
        if (!performLayout && crossMode == MODE_EXACT) {
            line.mainDim += gapAfter + MarginForAxis(child, mainAxis, direction, innerWidth) + child->computedFlexBasis;
            line.crossDim = innerCross;
        } else {
            line.mainDim += gapAfter + OuterSize(child, mainAxis, direction, innerWidth);
            if (baselineLayout) {
                // Ascent is the part above the shared baseline, top margin included, and descent
                // the part below. Items of height 30 with baseline 20 and height 50 with baseline
                // 10 need 20 + 40 = 60, more than either alone.
                const float ascent = Baseline(child) + Margin(child, FLEX_TOP, direction, innerWidth);
                const float descent = child->measured[1] + MarginForAxis(child, FLEX_COLUMN, direction, innerWidth) - ascent;
                maxAscent = std::max(maxAscent, ascent);
                maxDescent = std::max(maxDescent, descent);
            } else {
                line.crossDim = std::max(line.crossDim, OuterSize(child, crossAxis, direction, innerWidth));
            }
        }
    }
    if (baselineLayout) line.crossDim = maxAscent + maxDescent;
    line.mainDim += trailing;
}

// Sizes a node and, when performLayout is set, places its children. In order: edges, shortcuts,
// flex bases, then per line the flexing, justifying and cross alignment; after that align-content,
// the node's own size, reversed edges and absolute descendants. Later steps read measured sizes
// and positions left by earlier ones, so the order matters. LayoutNode is the way in, as it keeps
// the cache.
void LayoutImpl(FlexNode* node, float availW, float availH, uint8_t ownerDirection, Mode wMode, Mode hMode, float ownerW,
                float ownerH, bool performLayout, const Pass& pass) {
    const uint8_t direction = ResolveDirection(node, ownerDirection);
    FlexComputed& layout = node->layout;
    layout.direction = direction;
    // Margins and padding are resolved against the owner's width on all four edges, the vertical
    // ones included. They are stored before the early returns because both the leaf and the
    // shortcut branch use the sums.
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
        // A leaf has no content to measure, so an axis that is not exact comes down to its padding
        // and border, subject to minimum and maximum.
        const float width = wMode == MODE_EXACT ? availW - marginRow : pbRow;
        const float height = hMode == MODE_EXACT ? availH - marginCol : pbCol;
        node->measured[0] = Bound(node, FLEX_ROW, direction, width, ownerW, ownerW);
        node->measured[1] = Bound(node, FLEX_COLUMN, direction, height, ownerH, ownerW);
        return;
    }
    if (!performLayout) {
        // Measured without looking inside: both sizes exact, or no room at
        // all along either axis.
        const bool noRoomW = wMode == MODE_FIT && Defined(availW) && availW <= 0;
        const bool noRoomH = hMode == MODE_FIT && Defined(availH) && availH <= 0;
        if (noRoomW || noRoomH || (wMode == MODE_EXACT && hMode == MODE_EXACT)) {
            // An undefined or negative room counts as 0, so no NaN reaches the measured size from
            // here.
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
    // Percentages of the children refer to these inner sizes, which become the owner sizes in the
    // calls below. Margins are removed first because availW and availH are outer sizes.
    const float innerWidth = AvailableInner(node, 0, availW - marginRow, pbRow, ownerW);
    const float innerHeight = AvailableInner(node, 1, availH - marginCol, pbCol, ownerH);
    // Narrowed line by line when the main size is not exact (below).
    float innerMain = isMainRow ? innerWidth : innerHeight;
    const float innerCross = isMainRow ? innerHeight : innerWidth;

    // Flex bases. A lone child that can both grow and shrink in a container
    // of exact size takes a basis of 0: it ends up filling the space anyway.
    FlexNode* singleFlexChild = nullptr;
    if (mainMode == MODE_EXACT) {
        for (FlexNode* child : node->children) {
            if (!IsFlexible(child)) continue;
            // A second flexible child, or one that cannot both grow and shrink, rules the shortcut
            // out. Resetting the pointer before leaving forgets a candidate found earlier.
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
            // Comes before the lines are built, since alignment and justification add to these
            // positions. Absolute children get theirs too, ahead of being skipped for the flex
            // bases.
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
    // False when innerMain is undefined, as a comparison with NaN is. This sum uses the unclamped
    // bases, whereas CollectLine breaks lines by the clamped ones.
    const bool mainAxisOverflows = mainMode != MODE_MAX_CONTENT && totalMainDim > innerMain;
    // Once the items do not fit on one line, the container takes all the room it was offered.
    // Being exact also lets JustifyLine keep the free space of shorter lines, which it would drop
    // for a fitted container.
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
        // Stops the loop if no child was consumed, since it would otherwise repeat with the same
        // start index.
        if (line.end == startIndex) break;
        startIndex = line.end;
        // Only out-of-flow children were left, so the line is removed; kept, it would count in
        // align-content and add a gap.
        if (line.items.empty()) {
            lines.pop_back();
            continue;
        }

        bool sizedByContent = false;
        if (mainMode != MODE_EXACT) {
            const float minInnerW = Resolve(node->style.minSize[0], ownerW) - pbRow;
            const float maxInnerW = Resolve(node->style.maxSize[0], ownerW) - pbRow;
            const float minInnerH = Resolve(node->style.minSize[1], ownerH) - pbCol;
            const float maxInnerH = Resolve(node->style.maxSize[1], ownerH) - pbCol;
            const float minInner = isMainRow ? minInnerW : minInnerH;
            const float maxInner = isMainRow ? maxInnerW : maxInnerH;
            // The minimum gives a short line more room to grow into, and the maximum makes a long
            // one shrink. With a minimum inner size of 200 and items taking 150, 50 becomes free
            // space.
            if (Defined(minInner) && line.sizeConsumed < minInner) {
                innerMain = minInner;
            } else if (Defined(maxInner) && line.sizeConsumed > maxInner) {
                innerMain = maxInner;
            } else {
                // Sized by its content: without items that grow, or when
                // the node itself does not grow, what the items take is all
                // the room it needs.
                if (line.totalGrow == 0 || FlexLayout_ResolveFlexGrow(node) == 0) innerMain = line.sizeConsumed;
                sizedByContent = true;
            }
        }
        line.remainingFreeSpace = 0;
        if (!sizedByContent && Defined(innerMain)) {
            line.remainingFreeSpace = innerMain - line.sizeConsumed;
        } else if (line.sizeConsumed < 0) {
            // Negative margins can make the sum fall below zero; a sum of -20 yields 20 of free
            // space, which brings the content back to nothing.
            line.remainingFreeSpace = -line.sizeConsumed;
        }
        // With the cross size exact and only a measurement wanted, just the main size is in
        // question, and JustifyLine can add that up from the bases. This spares a layout call for
        // the line's items.
        const bool skipFlex = !performLayout && crossMode == MODE_EXACT;
        if (!skipFlex) {
            ResolveFlexibleLengths(node, line, mainAxis, crossAxis, direction, mainOwnerSize, innerMain, innerCross,
                                   innerWidth, innerHeight, mainAxisOverflows, crossMode, performLayout, pass);
        }
        if (line.remainingFreeSpace < 0) layout.hadOverflow = true;
        JustifyLine(node, line, mainAxis, crossAxis, direction, mainOwnerSize, mainMode, crossMode, innerMain, innerCross,
                    innerWidth, performLayout);

        float containerCross = innerCross;
        if (crossMode == MODE_MAX_CONTENT || crossMode == MODE_FIT) {
            // Bound works on border-box sizes, so padding and border are added before clamping and
            // removed after it. This is the extent in which items are centred or pushed to the end
            // below.
            containerCross = Bound(node, crossAxis, direction, line.crossDim + pbCross, crossOwnerSize, ownerW) - pbCross;
        }
        if (!wrap && crossMode == MODE_EXACT) line.crossDim = innerCross;
        // A single line is as thick as its container, so the container's limits apply to it:
        // content of 30 with padding and border of 10 and a minimum of 60 gives a line of 50.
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
                        // The stretched size is the line's, unless a ratio ties it to the main
                        // size already resolved.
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
                        // Lines that will not be stretched leave the cross size to the content for
                        // now; the align-content step lays the item out again at the final line
                        // height.
                        const bool crossDoesNotGrow = node->style.alignContent != FLEX_ALIGN_STRETCH && wrap;
                        const Mode cwMode = !Defined(childWidth) || (!isMainRow && crossDoesNotGrow) ? MODE_MAX_CONTENT : MODE_EXACT;
                        const Mode chMode = !Defined(childHeight) || (isMainRow && crossDoesNotGrow) ? MODE_MAX_CONTENT : MODE_EXACT;
                        // This is the full layout that ResolveFlexibleLengths left out for
                        // stretched items, so their children get placed here.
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
                // Final only for an unwrapped node without baseline alignment. Otherwise the
                // align-content step assigns the cross positions anew, which is why the gap
                // between lines does not enter here.
                child->layout.position[crossStart] += totalLineCross + leadCross;
            }
        }
        // The gap is counted from the second line on, so n lines contribute n - 1 gaps.
        totalLineCross += line.crossDim + (lines.size() > 1 ? crossGap : 0.0f);
        maxLineMain = std::max(maxLineMain, line.mainDim);
    }

    // Wrapped lines share the cross axis by align-content; items on a
    // baseline are placed here too, once every line's items are sized.
    if (performLayout && (wrap || IsBaselineLayout(node)) && !lines.empty()) {
        float crossLead = 0;
        float currentLead = leadingPBCross;
        const float lineCount = static_cast<float>(lines.size());
        if (Defined(innerCross)) {
            const float remaining = innerCross - totalLineCross;
            switch (node->style.alignContent) {
                // The remainder may be negative, in which case overflowing lines begin before the
                // start edge; center divides such an overflow between both sides.
                case FLEX_ALIGN_FLEX_END: currentLead += remaining; break;
                case FLEX_ALIGN_CENTER: currentLead += remaining / 2; break;
                case FLEX_ALIGN_STRETCH:
                    // The extra goes into the height of the lines themselves: 100 left over and
                    // two lines make both 50 taller.
                    if (innerCross > totalLineCross) crossLead = remaining / lineCount;
                    break;
                // As for justification, overflowing lines start at the start.
                case FLEX_ALIGN_SPACE_AROUND:
                    if (innerCross > totalLineCross) {
                        // Half a share leads: 80 left over and two lines give 20 before the first
                        // and a share of 40 for both.
                        currentLead += remaining / (2 * lineCount);
                        if (lines.size() > 1) crossLead = remaining / lineCount;
                    }
                    break;
                case FLEX_ALIGN_SPACE_EVENLY:
                    if (innerCross > totalLineCross) {
                        currentLead += remaining / (lineCount + 1);
                        if (lines.size() > 1) crossLead = remaining / (lineCount + 1);
                    }
                    break;
                case FLEX_ALIGN_SPACE_BETWEEN:
                    // Three lines with 60 left over get 30 apiece between them. The test for more
                    // than one line also keeps the divisor above zero.
                    if (innerCross > totalLineCross && lines.size() > 1) crossLead = remaining / (lineCount - 1);
                    break;
                default: break;
            }
        }
        const int crossStart = StartEdge(crossAxis);
        for (size_t i = 0; i < lines.size(); ++i) {
            Line& line = lines[i];
            // The height is worked out again from the measured sizes, because stretched items may
            // have been laid out anew since JustifyLine set crossDim.
            float lineHeight = 0, maxAscent = 0, maxDescent = 0;
            for (FlexNode* child : line.items) {
                const float size = child->measured[Dim(crossAxis)];
                if (Defined(size) && size >= 0) lineHeight = std::max(lineHeight, size + MarginForAxis(child, crossAxis, direction, innerWidth));
                if (ChildAlign(node, child) == FLEX_ALIGN_BASELINE) {
                    const float ascent = Baseline(child) + Margin(child, FLEX_TOP, direction, innerWidth);
                    const float descent = child->measured[1] + MarginForAxis(child, FLEX_COLUMN, direction, innerWidth) - ascent;
                    maxAscent = std::max(maxAscent, ascent);
                    maxDescent = std::max(maxDescent, descent);
                    lineHeight = std::max(lineHeight, maxAscent + maxDescent);
                }
            }
            if (i != 0) currentLead += crossGap;
            // The share is part of the line's height from here on: items are aligned within the
            // enlarged height, and the next line is moved along by it.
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
                            // A column's item keeps its height with the margins of
                            // the cross axis added, as the reference engine does.
                            const float childHeight =
                                !isMainRow ? child->measured[1] + MarginForAxis(child, crossAxis, direction, innerWidth) : lineHeight;
                            // A child already at the line's size needs no further layout; the
                            // tolerance keeps float rounding from triggering one.
                            if (!(std::fabs(childWidth - child->measured[0]) < 0.0001f &&
                                  std::fabs(childHeight - child->measured[1]) < 0.0001f)) {
                                LayoutNode(child, childWidth, childHeight, direction, MODE_EXACT, MODE_EXACT, innerWidth, innerHeight,
                                           true, pass);
                            }
                        }
                        break;
                    }
                    case FLEX_ALIGN_BASELINE:
                        // Lines up the baselines: with a greatest ascent of 20, an item whose
                        // baseline is at 10 starts 10 below the line's start. The top inset is
                        // added again because this assignment discards what SetInitialPosition
                        // stored.
                        child->layout.position[FLEX_TOP] = currentLead + maxAscent - Baseline(child) +
                                                           OrZero(Resolve(Position(child, FLEX_TOP, direction), innerCross));
                        break;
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
        // maxLineMain already contains padding and border, from JustifyLine, so nothing is added
        // to it.
        node->measured[mainDim] = Bound(node, mainAxis, direction, maxLineMain, mainOwnerSize, ownerW);
    } else if (mainMode == MODE_FIT) {
        // Takes the smaller of the room and the longest line, but never less than padding and
        // border. innerMain may have been narrowed by the last line that was collected.
        node->measured[mainDim] =
            std::max(std::min(innerMain + pbMain, BoundWithinMinMax(node, mainAxis, maxLineMain, mainOwnerSize)), pbMain);
    }
    // Across, content that overflows a fitted size is not cut to it; only a
    // maximum below the minimum has the last word, as it has for the room.
    if (crossMode == MODE_MAX_CONTENT || crossMode == MODE_FIT) {
        float size = Bound(node, crossAxis, direction, totalLineCross + pbCross, crossOwnerSize, ownerW);
        const float max = Resolve(node->style.maxSize[crossDim], crossOwnerSize);
        // Even then padding and border stay whole: a maximum of 10 with 16 of padding and border
        // ends at 16.
        if (crossMode == MODE_FIT && Defined(max) && max >= 0 && size > max) size = std::max(max, pbCross);
        node->measured[crossDim] = size;
    }

    if (!performLayout) return;
    // Mirrors the finished cross positions: in a container of 100, an item of 20 at 10 moves to
    // 70. This precedes the loop below, which derives the opposite edges from the mirrored values.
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
            // Readers of left and top need those edges filled in even when the item was placed
            // from right or bottom: width 100, item 30 and right 10 give left 60.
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
        // Comes last because it needs this node's measured size and borders, and the left and top
        // of static children that the loop above has just completed.
        LayoutAbsoluteDescendants(node, node, direction, 0, 0, pass);
    }
}

// NaN never equals itself, so without the second test an unbounded size would never be found in
// the cache.
bool SameKey(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace


// The entry point for sizing or laying out a node, used recursively by the whole algorithm. The
// result arrives in node->measured; the return value tells whether it came from the cache. Sizes
// given are outer sizes, sizes returned are border boxes.
bool LayoutNode(FlexNode* node, float availW, float availH, uint8_t ownerDirection, Mode wMode, Mode hMode, float ownerW,
                float ownerH, bool performLayout, const Pass& pass) {
    // Entries of an earlier pass are dropped when the node is first reached, so no walk over the
    // tree is needed to clear them.
    if (node->generation != pass.generation) {
        node->generation = pass.generation;
        node->cacheCount = 0;
        node->nextCacheSlot = 0;
        node->laidOut = false;
    }
    // The key consists of the available sizes and their modes; the owner's sizes and direction are
    // not compared.
    auto matches = [&](const FlexCacheEntry& e) {
        return e.widthMode == wMode && e.heightMode == hMode && SameKey(e.availableWidth, availW) && SameKey(e.availableHeight, availH);
    };
    if (performLayout) {
        // A full layout is answered only by an earlier full layout, since a measurement leaves the
        // children unplaced. The measured sizes are restored because a measurement in between may
        // have overwritten them.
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
        // Width and height are published from full layouts only, so a trial measurement does not
        // disturb the box that is read afterwards.
        node->layout.width = node->measured[0];
        node->layout.height = node->measured[1];
    } else {
        node->cache[node->nextCacheSlot] = entry;
        // The slots are used in a ring: the ninth distinct measurement of a pass replaces the
        // first, while cacheCount stays at 8 so the search remains within the array.
        node->nextCacheSlot = static_cast<uint8_t>((node->nextCacheSlot + 1) % 8);
        if (node->cacheCount < 8) ++node->cacheCount;
    }
    return false;
}

}  // namespace flexlayout
