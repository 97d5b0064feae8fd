// The FlexPanel window: a flex-panel layout written as JSON on the left,
// rebuilt whenever the text changes, and its boxes drawn on the right,
// scaled down to fit.
#include "Files/Debug/DebugOverlayWindows.h"
#include "Files/Debug/DebugView.h"
#include "Files/Code/RValue.h"
#include "Files/FlexPanel/FlexLayout.h"

#include <imgui.h>
#include <json-c/json.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

// All null at first. Rebuild gives up while createNode is null and Node finds nothing while nodeAt
// is, but the other hooks are called unchecked, so they must be filled in together.
DebugFlexPanelHooks g_DebugFlexPanelHooks = {};

namespace {

// The layout the window starts with (744 bytes, CR LF line ends).
constexpr char kFlexPanelStartSource[] =
    "{\r\n"
    "  \"width\" : 250,\r\n"
    "  \"height\" : 475,\r\n"
    "  \"padding\" : 10,\r\n"
    "  \"nodes\" : [\r\n"
    "    {\r\n"
    "      \"flex\":1,\r\n"
    "      \"rowGap\" : 10,\r\n"
    "      \"nodes\" : [\r\n"
    "        { \"height\": 60 },\r\n"
    "        { \"flex\": 1, \"marginInline\" : 10 },\r\n"
    "        { \"flex\": 2, \"marginInline\" : 10 },\r\n"
    "        {\r\n"
    "          \"position\": \"absolute\",\r\n"
    "          \"width\": \"100%\",\r\n"
    "          \"bottom\": 0,\r\n"
    "          \"height\": 64,\r\n"
    "          \"flexDirection\": \"row\",\r\n"
    "          \"alignItems\": \"center\",\r\n"
    "          \"justifyContent\": \"space-around\",\r\n"
    "          \"nodes\" : [\r\n"
    "            { \"width\": 40, \"height\" : 40 },\r\n"
    "            { \"width\": 40, \"height\" : 40 },\r\n"
    "            { \"width\": 40, \"height\" : 40 },\r\n"
    "            { \"width\": 40, \"height\" : 40 }\r\n"
    "          ]\r\n"
    "        }\r\n"
    "      ]\r\n"
    "    }\r\n"
    "  ]\r\n"
    "}\r\n";

// Red is in the low byte. Boxes take colours in drawing order, the fifteenth starting over at the
// first.
constexpr ImU32 kFlexPanelPalette[14] = {0xFF808080, 0xFF000080, 0xFF008000, 0xFF800000, 0xFF008080,
                                         0xFF808000, 0xFF800080, 0xFFC0C0C0, 0xFF0000C0, 0xFF00C000,
                                         0xFFC00000, 0xFF00C0C0, 0xFFC0C000, 0xFFC000C0};

// Positions are relative to the parent, so the offsets add up on the way down. A child at 10 that
// is 50 wide reaches 60, but its own child at 45, 20 wide, pushes the extent to 75.
void FlexPanelExtentBelow(const FlexNode* node, float left, float top, ImVec2* extent) {
    for (const FlexNode* child : node->children) {
        const float x = left + child->layout.position[FLEX_LEFT];
        const float y = top + child->layout.position[FLEX_TOP];
        extent->x = std::max(extent->x, x + child->layout.width);
        extent->y = std::max(extent->y, y + child->layout.height);
        FlexPanelExtentBelow(child, x, y, extent);
    }
}

// A parent is stored before its children, so they are painted over it.
void FlexPanelBoxes(const FlexNode* node, float parentX, float parentY, float scale, std::vector<DebugFlexBox>* out) {
    const float x = parentX + node->layout.position[FLEX_LEFT] * scale;
    const float y = parentY + node->layout.position[FLEX_TOP] * scale;
    out->push_back({x, y, node->layout.width * scale, node->layout.height * scale});
    for (const FlexNode* child : node->children) FlexPanelBoxes(child, x, y, scale, out);
}

}  // namespace

// Only descendants count: a root without children has extent 0 by 0, whatever its own size, and is
// drawn at scale 1.
ImVec2 DebugOverlay_FlexExtent(const FlexNode* root) {
    ImVec2 extent(0, 0);
    if (root != nullptr) FlexPanelExtentBelow(root, 0, 0, &extent);
    return extent;
}

// The scale never exceeds 1. When both axes overflow, the ratios multiply: 500 by 400 in 250 by
// 100 gives 0.5 * 0.25 = 0.125. The tests for a positive extent matter when the available space is
// negative, where a zero extent would otherwise be a divisor.
float DebugOverlay_FlexScale(ImVec2 extent, ImVec2 available) {
    float scale = 1.0f;
    if (extent.x > available.x && extent.x > 0) scale = available.x / extent.x;
    if (extent.y > available.y && extent.y > 0) scale *= available.y / extent.y;
    return scale;
}

std::vector<DebugFlexBox> DebugOverlay_FlexBoxes(const FlexNode* root, float scale) {
    std::vector<DebugFlexBox> boxes;
    if (root != nullptr) FlexPanelBoxes(root, 0, 0, scale, &boxes);
    return boxes;
}

QXFlexPanelView::QXFlexPanelView() : QXDebugWindowBase("FlexPanel", 0x1000), source(kFlexPanelSourceSize, '\0') {
    // The size includes the ending zero, and kFlexPanelSourceSize must be large enough to hold it
    // all.
    std::memcpy(source.data(), kFlexPanelStartSource, sizeof kFlexPanelStartSource);
}

// The tree is held by id and looked up on each use, so callers must handle null.
FlexNode* QXFlexPanelView::Node() const {
    return nodeId >= 0 && g_DebugFlexPanelHooks.nodeAt != nullptr ? g_DebugFlexPanelHooks.nodeAt(nodeId) : nullptr;
}

void QXFlexPanelView::Rebuild() {
    status.clear();
    if (g_DebugFlexPanelHooks.createNode == nullptr || g_DebugViewJson.toValue == nullptr) return;
    json_tokener_error error = json_tokener_success;
    json_object* tree = json_tokener_parse_verbose(source.data(), &error);
    // The text "null" also gives a null tree, though without an error: the old layout stays and
    // the status reads ok.
    if (tree == nullptr) {
        // A text that does not parse keeps the last good layout.
        if (error != json_tokener_success) status = json_tokener_error_desc(error);
        return;
    }
    RValue value;
    RValue_InitUndefined(&value);
    g_DebugViewJson.toValue(&value, "", tree);
    // The parsed tree is released here, while the value made from it is used until the end.
    json_object_put(tree);
    // The layout is built afresh and replaces the old tree whole, so no
    // node of an earlier text is left behind.
    const int32_t builtId = g_DebugFlexPanelHooks.createNode();
    if (FlexNode* built = g_DebugFlexPanelHooks.nodeAt(builtId)) {
        // A failed build sets the status, yet the new tree still replaces the old one, unlike a
        // text that does not parse.
        if (!g_DebugFlexPanelHooks.buildFromStruct(built, &value)) status = g_DebugFlexPanelHooks.lastError();
        // Node still finds the old tree because nodeId changes only on the next line; swapping the
        // two would delete the tree just built.
        if (FlexNode* old = Node()) g_DebugFlexPanelHooks.deleteTree(old);
        nodeId = builtId;
    }
    RValue_Free(&value);
}

void QXFlexPanelView::Draw() {
    ImGui::SetNextWindowSize(ImVec2(500, 400), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("FlexPanel", &open)) {
        ImGui::Columns(2);
        ImGui::BeginGroup();
        // One font height is left free at the bottom for the status line.
        const ImVec2 size(ImGui::GetColumnWidth() - ImGui::GetStyle().ItemSpacing.x,
                          ImGui::GetContentRegionAvail().y - ImGui::GetFontSize());
        const bool changed = ImGui::InputTextMultiline("##flexpanelsource", source.data(), source.size(), size,
                                                       ImGuiInputTextFlags_AllowTabInput);
        // A request rebuilds without an edit, and is cleared even if Rebuild gives up early.
        if (changed || rebuildRequested) {
            Rebuild();
            rebuildRequested = false;
        }
        ImGui::Text("%s", status.empty() ? "ok" : status.c_str());
        ImGui::EndGroup();
        ImGui::NextColumn();
        if (FlexNode* node = Node()) {
            // The layout is computed on every drawn frame and must come first, as the extent and
            // the boxes are read from its results.
            FlexLayout_Calculate(node, 1920, 1080, FLEX_DIR_LTR);
            const float scale = DebugOverlay_FlexScale(DebugOverlay_FlexExtent(node), ImGui::GetContentRegionAvail());
            const ImVec2 origin = ImGui::GetCursorScreenPos();
            ImDrawList* draw = ImGui::GetWindowDrawList();
            int k = 0;
            for (const DebugFlexBox& box : DebugOverlay_FlexBoxes(node, scale)) {
                // The draw list works in screen coordinates, hence the cursor's position is added
                // to each box.
                const ImVec2 a(origin.x + box.x, origin.y + box.y), b(a.x + box.width, a.y + box.height);
                draw->AddRectFilled(a, b, kFlexPanelPalette[k++ % 14]);
                draw->AddRect(a, b, IM_COL32(0, 0, 0, 255));
            }
        }
        // Back to one column before the window ends.
        ImGui::Columns(1);
    }
    EndWindow();
    ImGui::End();
}
