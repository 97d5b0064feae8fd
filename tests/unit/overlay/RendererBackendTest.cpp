// The renderer back end's expansion of the GUI's 16-bit indexed lists into
// the batch's plain triangles: a list of more vertices than 16-bit indices
// reach draws every rectangle where it was placed.
#include "Files/Debug/DebugOverlayBackends.h"
#include "Files/Graphics/Graphics.h"
#include "OverlayTestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kRects = 20000;  // 4 vertices each: 80,000 vertices in one list
constexpr float kScale = 2.0f;

struct Box {
    float x1, y1, x2, y2;
};

Box RectAt(int k) {
    const float x = static_cast<float>(k % 100) * 10.0f, y = static_cast<float>(k / 100) * 10.0f;
    return {x, y, x + 5.0f, y + 5.0f};
}

TEST(RendererBackend, ListsAbove65535VerticesDrawEveryRectangleInPlace) {
    ImGuiIO& io = OverlayTestIO();
    io.DisplaySize = ImVec2(4000, 4000);
    ImGui::NewFrame();
    ImDrawList* list = ImGui::GetForegroundDrawList();
    for (int k = 0; k < kRects; ++k) {
        const Box b = RectAt(k);
        list->AddRectFilled(ImVec2(b.x1, b.y1), ImVec2(b.x2, b.y2), IM_COL32(10, 20, 30, 255));
    }
    ImGui::Render();
    const ImDrawData* data = ImGui::GetDrawData();

    std::vector<SplashVertex> out;
    bool offsetSeen = false;
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* l = data->CmdLists[n];
        if (l != list) continue;
        for (const ImDrawCmd& cmd : l->CmdBuffer) {
            if (cmd.UserCallback != nullptr || cmd.ElemCount == 0) continue;
            offsetSeen = offsetSeen || cmd.VtxOffset > 0;
            const size_t at = out.size();
            out.resize(at + cmd.ElemCount);
            // In two pieces, as the renderer hands a long command to the batch.
            const unsigned half = cmd.ElemCount / 6 * 3;
            DebugOverlay_ExpandCommand(l, &cmd, 0, half, kScale, kScale, &out[at]);
            DebugOverlay_ExpandCommand(l, &cmd, half, cmd.ElemCount - half, kScale, kScale, &out[at + half]);
        }
    }
    EXPECT_TRUE(offsetSeen) << "the GUI did not split the list by vertex offset";
    ASSERT_EQ(out.size(), static_cast<size_t>(kRects) * 6);
    for (int k = 0; k < kRects; ++k) {
        const Box want = RectAt(k);
        Box got = {1e9f, 1e9f, -1e9f, -1e9f};
        for (int i = 0; i < 6; ++i) {
            const SplashVertex& v = out[static_cast<size_t>(k) * 6 + i];
            got = {std::min(got.x1, v.x), std::min(got.y1, v.y), std::max(got.x2, v.x), std::max(got.y2, v.y)};
            ASSERT_EQ(v.colour, IM_COL32(10, 20, 30, 255));
            ASSERT_EQ(v.z, 0.0f);
        }
        ASSERT_FLOAT_EQ(got.x1, want.x1 * kScale) << "rectangle " << k;
        ASSERT_FLOAT_EQ(got.y1, want.y1 * kScale) << "rectangle " << k;
        ASSERT_FLOAT_EQ(got.x2, want.x2 * kScale) << "rectangle " << k;
        ASSERT_FLOAT_EQ(got.y2, want.y2 * kScale) << "rectangle " << k;
    }
}

// A minimised window: the draw data of a zero-sized display is not drawn,
// so nothing of the renderer (not started here) is touched.
TEST(RendererBackend, ZeroSizedDisplayDrawsNothing) {
    ImDrawData data;
    data.Valid = true;
    data.DisplaySize = ImVec2(0, 720);
    data.FramebufferScale = ImVec2(1, 1);
    const int flushes = Graphics::BatchFlushCount();
    ImGui_ImplQXGfx_RenderDrawData(&data);
    data.DisplaySize = ImVec2(1280, 0.5f);
    ImGui_ImplQXGfx_RenderDrawData(&data);
    EXPECT_EQ(Graphics::BatchFlushCount(), flushes);
}

}  // namespace
