// The Memory window keeps the last 999 frames of each figure, and the
// Texture window shows a texture at half the smallest power of two that
// holds its content width.
#include "Files/Debug/DebugOverlayWindows.h"

#include <gtest/gtest.h>

namespace {

TEST(MemoryWindow, HistoriesHold999Frames) {
    QXMemoryView view;
    for (int i = 0; i < 1200; ++i, ++view.frame) view.Record(i, 2 * i, i % 7, i % 5);
    for (const std::vector<ImVec2>* history : {&view.allocated, &view.free, &view.touched, &view.collected})
        EXPECT_EQ(history->size(), 999u);
    // The oldest kept is frame 1200 - 999; the newest 1199.
    EXPECT_EQ(view.allocated.front().x, 201);
    EXPECT_EQ(view.allocated.back().x, 1199);
    EXPECT_EQ(view.free.back().y, 2398);
}

TEST(TextureWindow, DisplayWidthIsHalfAPowerOfTwo) {
    struct Case {
        float available;
        int width;
    };
    const Case cases[] = {{500, 256}, {512, 256}, {513, 512}, {1, 0}, {0, 0}, {2, 1}, {1000, 512}};
    for (const Case& c : cases) EXPECT_EQ(DebugOverlay_TextureDisplayWidth(c.available), c.width) << c.available;
}

}  // namespace

#include "Files/Debug/DebugView.h"
#include "OverlayTestContext.h"

namespace {

// Every window of the set draws a whole GUI frame without graphics: an
// empty texture table, a view whose references name nothing.
TEST(InspectionWindows, DrawAFrameWithoutGraphics) {
    OverlayTestIO();
    QXMemoryView memory;
    QXTextureView texture;
    QXDebugViewControl views;
    memory.open = texture.open = views.open = true;
    DebugView_Views().clear();
    DebugView_AddControl(std::make_unique<DBGSlider>(-1, "slider", 0, 10, 0.5, false));
    DebugView_AddControl(std::make_unique<DBGSameLine>());
    DebugView_AddControl(std::make_unique<DBGWatch>(-1, "watch"));
    DebugView_AddControl(std::make_unique<DBGText>(-1, "fixed", true, 0.5f));
    for (int frame = 0; frame < 3; ++frame) {
        ImGui::NewFrame();
        for (QXDebugWindowBase* window : {static_cast<QXDebugWindowBase*>(&memory),
                                          static_cast<QXDebugWindowBase*>(&texture),
                                          static_cast<QXDebugWindowBase*>(&views)}) {
            window->BeginWindow();
            window->Draw();
        }
        ImGui::Render();
        EXPECT_GT(ImGui::GetDrawData()->TotalVtxCount, 0);
    }
    EXPECT_EQ(memory.frame, 3);
    EXPECT_EQ(memory.allocated.size(), 3u);
    DebugView_Views().clear();
}

}  // namespace
