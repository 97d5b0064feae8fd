// The FlexPanel window: its starting layout (744 bytes of JSON) is built on
// the first draw and laid out as the flex rules place it; a text that does
// not parse shows json-c's message and keeps the last layout; a text with
// an unknown key shows the flex panel's message; each rebuild frees the
// tree it replaces; a node deleted by a script leaves nothing to draw.
#include "Files/Debug/DebugOverlayWindows.h"
#include "Files/FlexPanel/FlexLayout.h"
#include "Files/FlexPanel/FlexPanel.h"
#include "Files/Function/Function_DebugView.h"
#include "OverlayTestContext.h"
#include "Platform/MainThread.h"

#include <gtest/gtest.h>
#include <json-c/json.h>

#include <cstring>

namespace {

class FlexPanelWindow : public ::testing::Test {
protected:
    void SetUp() override {
        MarkMainThread();
        OverlayTestIO();
        if (g_DebugFlexPanelHooks.createNode == nullptr) FlexPanel_RegisterBuiltins();
        DebugView_RegisterBuiltins();
        window.open = true;
    }
    void Frame() {
        ImGui::NewFrame();
        window.BeginWindow();
        window.Draw();
        ImGui::Render();
    }
    void SetSource(const char* text) {
        std::snprintf(window.source.data(), window.source.size(), "%s", text);
        window.Rebuild();
    }
    QXFlexPanelView window;
};

}  // namespace

TEST_F(FlexPanelWindow, TheStartingLayoutIsBuiltAndLaidOut) {
    EXPECT_EQ(std::strlen(window.source.data()), 744u);
    EXPECT_EQ(std::strncmp(window.source.data(), "{\r\n  \"width\" : 250,\r\n", 21), 0);
    Frame();
    EXPECT_TRUE(window.status.empty()) << window.status;
    FlexNode* root = window.Node();
    ASSERT_NE(root, nullptr);
    // 250 x 475 with padding 10: the flex child fills 230 x 455 at (10, 10);
    // the absolute row, 100% of that wide and 64 high, sits on its bottom.
    EXPECT_EQ(root->layout.width, 250);
    EXPECT_EQ(root->layout.height, 475);
    const ImVec2 extent = DebugOverlay_FlexExtent(root);
    EXPECT_EQ(extent.x, 240);
    EXPECT_EQ(extent.y, 465);
    const std::vector<DebugFlexBox> boxes = DebugOverlay_FlexBoxes(root, 1.0f);
    ASSERT_EQ(boxes.size(), 10u);  // the root, its child, four rows, four squares
    EXPECT_EQ(boxes[5].y, 10 + 455 - 64) << "the absolute row";
    EXPECT_EQ(boxes[5].width, 230);
    EXPECT_FLOAT_EQ(DebugOverlay_FlexScale(extent, ImVec2(120, 465)), 0.5f);
    EXPECT_FLOAT_EQ(DebugOverlay_FlexScale(extent, ImVec2(120, 232.5f)), 0.25f);
    EXPECT_FLOAT_EQ(DebugOverlay_FlexScale(extent, ImVec2(1000, 1000)), 1.0f);
}

TEST_F(FlexPanelWindow, ASyntaxErrorKeepsTheLastLayoutAndAnUnknownKeyIsReported) {
    Frame();
    const int32_t first = window.nodeId;
    ASSERT_GE(first, 0);
    SetSource("{ \"width\" : 100, ");
    json_tokener_error error = json_tokener_success;
    json_object* none = json_tokener_parse_verbose("{ \"width\" : 100, ", &error);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(window.status, json_tokener_error_desc(error));
    EXPECT_EQ(window.nodeId, first) << "a text that does not parse replaced the layout";
    Frame();
    EXPECT_NE(window.Node(), nullptr);

    SetSource("{ \"width\" : 100, \"wdith\" : 5 }");
    EXPECT_FALSE(window.status.empty());
    EXPECT_EQ(window.status, FlexPanel_LastError());
    EXPECT_NE(window.nodeId, first);
    EXPECT_EQ(FlexPanel_NodeAt(first), nullptr) << "the replaced tree was not freed";
    Frame();
    EXPECT_EQ(window.Node()->layout.width, 100);
}

TEST_F(FlexPanelWindow, ANodeDeletedByAScriptLeavesNothingToDraw) {
    Frame();
    ASSERT_NE(window.Node(), nullptr);
    FlexPanel_DeleteNode(window.Node(), true);
    EXPECT_EQ(window.Node(), nullptr);
    Frame();
    SetSource("{ \"height\" : 30 }");
    ASSERT_NE(window.Node(), nullptr);
    Frame();
    EXPECT_EQ(window.Node()->layout.height, 30);
}
