// The renderer back end's draws of the GUI's 16-bit indexed lists: a list of
// more vertices than 16-bit indices reach draws every rectangle where it was
// placed, each command's indices counted from its vertex offset, under its
// clip rectangle scaled to the framebuffer.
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

    std::vector<IndexedDraw> draws;
    const ImDrawList* drawn = nullptr;
    bool offsetSeen = false;
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* l = data->CmdLists[n];
        if (l != list) continue;
        drawn = l;
        DebugOverlay_ListDraws(l, 0, l->CmdBuffer.Size, ImVec2(0, 0), ImVec2(kScale, kScale), &draws);
    }
    ASSERT_NE(drawn, nullptr);
    // The triangles as the graphics layer reads them: vertex firstVertex +
    // index, for each index of each draw.
    std::vector<ImDrawVert> out;
    for (const IndexedDraw& d : draws) {
        offsetSeen = offsetSeen || d.firstVertex > 0;
        ASSERT_LE(static_cast<size_t>(d.firstIndex) + d.indexCount, static_cast<size_t>(drawn->IdxBuffer.Size));
        EXPECT_EQ(d.scissor[0], 0);
        EXPECT_EQ(d.scissor[1], 0);
        EXPECT_EQ(d.scissor[2], 8000) << "the clip rectangle in framebuffer pixels";
        EXPECT_EQ(d.scissor[3], 8000);
        for (uint32_t k = 0; k < d.indexCount; ++k) {
            const size_t at = static_cast<size_t>(d.firstVertex) + drawn->IdxBuffer[static_cast<int>(d.firstIndex + k)];
            ASSERT_LT(at, static_cast<size_t>(drawn->VtxBuffer.Size));
            out.push_back(drawn->VtxBuffer[static_cast<int>(at)]);
        }
    }
    EXPECT_TRUE(offsetSeen) << "the GUI did not split the list by vertex offset";
    ASSERT_EQ(out.size(), static_cast<size_t>(kRects) * 6);
    for (int k = 0; k < kRects; ++k) {
        const Box want = RectAt(k);
        Box got = {1e9f, 1e9f, -1e9f, -1e9f};
        for (int i = 0; i < 6; ++i) {
            const ImDrawVert& v = out[static_cast<size_t>(k) * 6 + i];
            got = {std::min(got.x1, v.pos.x), std::min(got.y1, v.pos.y), std::max(got.x2, v.pos.x),
                   std::max(got.y2, v.pos.y)};
            ASSERT_EQ(v.col, IM_COL32(10, 20, 30, 255));
        }
        // Positions go up as the GUI wrote them; the scale is the world matrix's.
        ASSERT_FLOAT_EQ(got.x1, want.x1) << "rectangle " << k;
        ASSERT_FLOAT_EQ(got.y1, want.y1) << "rectangle " << k;
        ASSERT_FLOAT_EQ(got.x2, want.x2) << "rectangle " << k;
        ASSERT_FLOAT_EQ(got.y2, want.y2) << "rectangle " << k;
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
