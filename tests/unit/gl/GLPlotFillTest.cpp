// The overlay's plots drawn for real: a GUI frame holding one plot goes
// through the overlay's renderer into the window and is read back. The area
// under a line is the line colour at half alpha over the window's
// background, every pixel of it once, and nothing is filled above the line.
#include <cstdlib>

#include <imgui.h>

#include "Files/Debug/DebugOverlay.h"
#include "Files/Debug/DebugOverlayBackends.h"
#include "Files/Debug/DebugPlot.h"
#include "Files/Graphics/Graphics.h"
#include "tests/unit/gl/GLTestContext.h"

using gltest::BackBufferPixel;
using gltest::GLTest;
using gltest::kHeight;
using gltest::kWidth;

namespace plot_fill {

// The window's background, opaque, and the line's colour (0xAABBGGRR).
constexpr ImU32 kBackground = IM_COL32(40, 40, 40, 255);
constexpr ImU32 kLine = IM_COL32(200, 100, 0, 255);
// rgba(200,100,0) at alpha 127/255 over rgb(40,40,40), as ImageMagick
// composes it: `convert xc:'rgb(40,40,40)' \( xc:'rgba(200,100,0,0.498)' \)
// -compose over -composite` gives 46.93 %, 27.40 %, 7.88 %, that is
// 119.7, 69.9, 20.1. A fill drawn twice would read 159.7, 84.9, 10.1.
constexpr int kFilled[3] = {120, 70, 20};
constexpr int kEmpty[3] = {40, 40, 40};

bool Near(uint32_t pixel, const int (&rgb)[3]) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(static_cast<int>((pixel >> (8 * c)) & 0xFF) - rgb[c]) > 1) return false;
    return true;
}

// One GUI frame: a window covering the GL window without padding, border or
// decoration, holding a plot as large as it with a transparent frame, so the
// plot's pixels lie over the window's background alone; a line at y 0.5 of
// 0..1 through `points` evenly spaced points.
void DrawFlatPlot(int points) {
    DebugOverlay_ImGuiInit();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(kWidth, kHeight);
    io.DeltaTime = 1.0f / 60.0f;
    ImGui_ImplQXGfx_NewFrame();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(kWidth, kHeight));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, kBackground);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(0, 0, 0, 0));
    ImGui::Begin("plot fill", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    std::vector<ImVec2> line;
    for (int k = 0; k < points; ++k) line.push_back(ImVec2(static_cast<float>(k) / static_cast<float>(points - 1), 0.5f));
    DebugPlot plot;
    if (plot.Begin("flat", ImVec2(kWidth, kHeight))) {
        plot.SetXLimits(0, 1);
        plot.SetYLimits(0, 1);
        plot.Line({"", line.data(), points, 0, 1, kLine});
        plot.End();
    }
    ImGui::End();
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar(2);
    ImGui::Render();
    ImGui_ImplQXGfx_RenderDrawData(ImGui::GetDrawData());
}

class PlotFillTest : public GLTest {
protected:
    void SetUp() override {
        gltest::ShowWholeWindow();
        GR_Draw_Clear(0xFF000000u);
    }
};

TEST_F(PlotFillTest, AreaUnderTheLineIsTheLineColourAtHalfAlphaOnce) {
    // Two points make one segment; 33 make 32, whose shared edges fall on
    // pixel columns 2, 4, 6, ...: a seam blended twice shows there.
    for (int points : {2, 33}) {
        SCOPED_TRACE(points);
        DrawFlatPlot(points);
        // The line lies on y 24 (half of 48); the legend's swatch sits in
        // the top right corner. Rows 27..47 are fill, rows 0..3 empty.
        for (int y = 27; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                ASSERT_TRUE(Near(BackBufferPixel(x, y), kFilled))
                    << "at " << x << "," << y << ": " << std::hex << BackBufferPixel(x, y);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 32; ++x)
                ASSERT_TRUE(Near(BackBufferPixel(x, y), kEmpty))
                    << "at " << x << "," << y << ": " << std::hex << BackBufferPixel(x, y);
    }
}

}  // namespace plot_fill
