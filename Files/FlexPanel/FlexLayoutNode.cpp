// The layout tree itself: making and freeing nodes, linking children, and
// the style setters' checks.
#include <algorithm>
#include <utility>

#include "Files/FlexPanel/FlexLayout.h"

// NaN becomes a default FlexLength, so a length made here in points never carries NaN as its
// value.
FlexLength FlexLength_Points(float value) {
    if (std::isnan(value)) return FlexLength{};
    return FlexLength{value, FLEX_UNIT_POINT};
}

// The value stays in whole percent and Resolve scales it by 0.01: 50 against an owner size of 200
// gives 100.
FlexLength FlexLength_Percent(float value) {
    if (std::isnan(value)) return FlexLength{};
    return FlexLength{value, FLEX_UNIT_PERCENT};
}

FlexLength FlexLength_Auto() { return FlexLength{NAN, FLEX_UNIT_AUTO}; }

FlexNode* FlexLayout_NewNode() { return new FlexNode(); }

namespace {
// Relies on a node with an owner being listed in that owner's children; erasing needs find to
// succeed.
void DetachFromOwner(FlexNode* node) {
    if (node->owner == nullptr) return;
    auto& siblings = node->owner->children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), node));
    node->owner = nullptr;
}
}  // namespace

// The children survive as roots of their own trees, and the caller still has to free them.
void FlexLayout_FreeNode(FlexNode* node) {
    DetachFromOwner(node);
    for (FlexNode* child : node->children) child->owner = nullptr;
    delete node;
}

void FlexLayout_FreeRecursive(FlexNode* node, void (*visit)(FlexNode* node, void* user), void* user) {
    DetachFromOwner(node);
    // Post-order without recursion: a tree may be far deeper than the stack.
    std::vector<std::pair<FlexNode*, size_t>> stack{{node, 0}};
    while (!stack.empty()) {
        auto& [current, next] = stack.back();
        if (next < current->children.size()) {
            // Step next before the push: push_back may reallocate the stack and leave current and
            // next dangling.
            FlexNode* child = current->children[next++];
            stack.push_back({child, 0});
            continue;
        }
        // current refers into the top entry, so copy the pointer before popping it.
        FlexNode* done = current;
        stack.pop_back();
        // By now the node's descendants are deleted, so visit must not follow its children.
        if (visit != nullptr) visit(done, user);
        delete done;
    }
}

// All checks come before any change, so a refused insert leaves both nodes as they were. An index
// equal to the child count appends.
FlexInsertResult FlexLayout_InsertChild(FlexNode* parent, FlexNode* child, int64_t index) {
    if (child->owner != nullptr) return FLEX_INSERT_HAS_OWNER;
    if (index < 0 || index > static_cast<int64_t>(parent->children.size())) return FLEX_INSERT_BAD_INDEX;
    // Starting at parent itself also catches a node inserted into itself.
    for (FlexNode* up = parent; up != nullptr; up = up->owner) {
        if (up == child) return FLEX_INSERT_CYCLE;
    }
    parent->children.insert(parent->children.begin() + index, child);
    child->owner = parent;
    return FLEX_INSERT_OK;
}

bool FlexLayout_RemoveChild(FlexNode* parent, FlexNode* child) {
    if (child->owner != parent) return false;
    DetachFromOwner(child);
    return true;
}

void FlexLayout_RemoveAllChildren(FlexNode* parent) {
    for (FlexNode* child : parent->children) child->owner = nullptr;
    parent->children.clear();
}

// A lone node has depth 1. The walk stops once past the limit, so a chain of 1000 with limit 64
// returns 65.
int FlexLayout_TreeDepth(const FlexNode* node, int limit) {
    int deepest = 0;
    std::vector<std::pair<const FlexNode*, int>> stack{{node, 1}};
    while (!stack.empty()) {
        auto [current, depth] = stack.back();
        stack.pop_back();
        deepest = std::max(deepest, depth);
        if (deepest > limit) return deepest;
        for (const FlexNode* child : current->children) stack.push_back({child, depth + 1});
    }
    return deepest;
}

bool FlexLayout_SetEnum(uint8_t* field, int64_t value, int64_t count) {
    // Compared at full width, before narrowing could turn 256 into 0.
    if (value < 0 || value >= count) return false;
    *field = static_cast<uint8_t>(value);
    return true;
}

void FlexLayout_SetEdge(FlexLength* edges, int64_t edge, FlexLength value) {
    if (edge < 0 || edge >= FLEX_EDGE_COUNT) return;
    edges[edge] = value;
}

void FlexLayout_SetGap(FlexNode* node, int64_t gutter, float value) {
    if (gutter < 0 || gutter >= FLEX_GUTTER_COUNT) return;
    node->style.gap[gutter] = FlexLength_Points(value);
}

// An explicit flexGrow wins, even 0; otherwise a positive flex serves as the factor.
float FlexLayout_ResolveFlexGrow(const FlexNode* node) {
    if (!std::isnan(node->style.flexGrow)) return node->style.flexGrow;
    if (!std::isnan(node->style.flex) && node->style.flex > 0) return node->style.flex;
    return 0;
}

// A negative flex supplies the shrink factor: -3 gives shrink 3 and grow 0, unless set explicitly.
float FlexLayout_ResolveFlexShrink(const FlexNode* node) {
    if (!std::isnan(node->style.flexShrink)) return node->style.flexShrink;
    if (!std::isnan(node->style.flex) && node->style.flex < 0) return -node->style.flex;
    return 0;
}
