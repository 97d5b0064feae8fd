// Laying out a whole tree: the root's available sizes, the pass (on a
// thread of its own when the tree is deep), then rounding to whole pixels.
#include <pthread.h>

#include <vector>

#include "Files/FlexPanel/FlexLayoutRules.h"

namespace flexlayout {

namespace {

uint32_t g_layoutGeneration = 0;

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

struct CalculateJob {
    FlexNode* root;
    float width, height;
    uint8_t direction;
};

void CalculateOnThisStack(const CalculateJob& job) {
    FlexNode* root = job.root;
    const float width = job.width, height = job.height;
    const Pass pass{++g_layoutGeneration};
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
    // Every flex basis is found afresh in this pass.
    std::vector<FlexNode*> stack{root};
    while (!stack.empty()) {
        FlexNode* n = stack.back();
        stack.pop_back();
        n->computedFlexBasis = NAN;
        for (FlexNode* c : n->children) stack.push_back(c);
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

}  // namespace flexlayout

bool FlexLayout_Calculate(FlexNode* root, float width, float height, uint8_t direction) {
    const int depth = FlexLayout_TreeDepth(root, kFlexMaxLayoutDepth);
    if (depth > kFlexMaxLayoutDepth) return false;
    flexlayout::CalculateJob job{root, width, height, direction};
    if (depth <= flexlayout::kCallerStackLevels) {
        flexlayout::CalculateOnThisStack(job);
        return true;
    }
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, (1 << 20) + static_cast<size_t>(depth) * flexlayout::kStackPerLevel);
    pthread_t thread;
    const bool started = pthread_create(&thread, &attr, flexlayout::CalculateThread, &job) == 0;
    pthread_attr_destroy(&attr);
    if (!started) return false;
    pthread_join(thread, nullptr);
    return true;
}
