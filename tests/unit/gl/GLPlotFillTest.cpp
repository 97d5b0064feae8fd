// The overlay's plots drawn for real: a GUI frame holding one plot goes
// through the overlay's renderer into the window and is read back. The area
// under a line is the line colour at half alpha over the window's
// background, every pixel of it once, and nothing is filled above the line.
// A series far denser than the plot's pixel columns shows in each column the
// extent the whole polyline covers there in the line's colour, filled below
// it and empty above it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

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
// A GUI frame as described above; `draw` fills the window.
template <typename Draw>
void DrawPlotFrame(Draw draw) {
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
    draw();
    ImGui::End();
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar(2);
    ImGui::Render();
    ImGui_ImplQXGfx_RenderDrawData(ImGui::GetDrawData());
}

// One plot as large as the window over fixed limits 0..1.
void DrawPlot(const std::vector<ImVec2>& points) {
    DrawPlotFrame([&points] {
        DebugPlot plot;
        if (plot.Begin("plot", ImVec2(kWidth, kHeight))) {
            plot.SetXLimits(0, 1);
            plot.SetYLimits(0, 1);
            plot.Line({"", points.data(), static_cast<int>(points.size()), 0, 1, kLine});
            plot.End();
        }
    });
}

void DrawFlatPlot(int points) {
    std::vector<ImVec2> line;
    for (int k = 0; k < points; ++k) line.push_back(ImVec2(static_cast<float>(k) / static_cast<float>(points - 1), 0.5f));
    DrawPlot(line);
}

// The legend's swatch in the top right corner.
bool InLegendCorner(int x, int y) { return x >= 36 && y < 16; }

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

TEST_F(PlotFillTest, DenseSeriesShowsEachColumnsExtentFilledBelowEmptyAbove) {
    // 400 points over the 64 columns: a wave of 2.7 columns' period with a
    // spike to 0.95 every 37 points.
    std::vector<ImVec2> points;
    for (int k = 0; k < 400; ++k)
        points.push_back(ImVec2(static_cast<float>(k) / 399.0f,
                                k % 37 == 5 ? 0.95f : 0.5f + 0.3f * std::sin(0.37f * static_cast<float>(k))));
    DrawPlot(points);
    // Each column's extent in screen rows, from numpy: the series mapped to
    // x = k / 399 * 64 and y = (1 - v) * 48, the lowest (floor) and highest
    // (ceil) y of the points in the column and of np.interp at its edges.
    const int top[kWidth] = {2,  13, 15, 9, 21, 10, 2, 29, 9,  10, 20, 9,  2, 13, 9, 24, 9, 9, 2, 9, 12, 17,
                             9,  19, 2,  9, 28, 9,  10, 22, 2, 14, 14, 9, 22, 10, 2, 28, 9, 10, 19, 9, 2, 12,
                             9,  25, 9,  9, 2,  9,  12, 16, 9, 20, 2,  9, 29, 9,  10, 20, 2, 15, 13, 9};
    const int bottom[kWidth] = {24, 39, 39, 22, 39, 37, 31, 39, 30, 37, 39, 21, 39, 39, 25, 39, 35, 33, 39, 27, 38, 39,
                                20, 39, 38, 29, 39, 32, 36, 39, 23, 39, 39, 23, 39, 36, 32, 39, 29, 38, 39, 20, 39, 38,
                                26, 39, 34, 34, 39, 25, 39, 39, 21, 39, 37, 30, 39, 31, 37, 39, 21, 39, 39, 24};
    for (int x = 0; x < kWidth; ++x) {
        SCOPED_TRACE(x);
        int lineTop = kHeight, lineBottom = -1;
        for (int y = 0; y < kHeight; ++y) {
            if (InLegendCorner(x, y)) continue;
            const uint32_t pixel = BackBufferPixel(x, y);
            // The line's red (200) is above the fill's 120.
            if ((pixel & 0xFF) > 180) lineTop = std::min(lineTop, y), lineBottom = std::max(lineBottom, y);
            if (y > bottom[x] + 1) {
                ASSERT_TRUE(Near(pixel, kFilled)) << "below at " << y << ": " << std::hex << pixel;
            }
            if (y < top[x] - 1) {
                ASSERT_TRUE(Near(pixel, kEmpty)) << "above at " << y << ": " << std::hex << pixel;
            }
        }
        if (!InLegendCorner(x, top[x])) {
            EXPECT_NEAR(lineTop, top[x], 1);
        }
        EXPECT_NEAR(lineBottom, bottom[x], 1);
    }
}

}  // namespace plot_fill
