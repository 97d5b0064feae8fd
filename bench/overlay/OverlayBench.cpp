// Overlay benchmark (not a test). Opens a window through the window layer,
// starts the back end on it and draws a scene of 1,000 sprites a frame (a
// textured quad each, as 1,000 instances draw). The main thread's CPU time
// is what is timed: GL's draw calls (listed and indexed) counted, not made,
// or with "made" made, the driver's vertex work then included. Shapes, each
// against the bare scene (no overlay hooks called, standing for a runner
// without the overlay):
//   hidden         the frame-begin and frame-end hooks with the overlay hidden
//                  (markers, fps_real): target <= 1.02
//   FPS and Log    the overlay shown with those two windows: target <= 1.15
//   everything     every window the overlay has and a debug view of 20
//                  controls bound to references: target <= 1.4
// and the renderer back end's submission of one GUI frame (everything open)
// beside a bare loop handing the same lists to the graphics layer's indexed
// draw, a draw a command: <= 1.2.
// Shapes run in turn for several rounds; the least main-thread CPU time of
// each is kept, and the bare scene run again shows the noise of a ratio.
//
// usage: bench_overlay [FRAMES [made]]   (needs an X display: scripts/xvfb.sh gives one)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Files/Code/Code_Variable.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Debug/DbgRef.h"
#include "Files/Debug/Debug.h"
#include "Files/Debug/DebugOverlay.h"
#include "Files/Debug/DebugOverlayBackends.h"
#include "Files/Debug/DebugView.h"
#include "Files/FlexPanel/FlexPanel.h"
#include "Files/Function/Function_DebugView.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics_API/CommonOpenGL/GLFunctions.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Platform/MainThread.h"
#include "bench/support/BenchTiming.h"
#include "bench/support/BenchWindow.h"

#include <imgui.h>

namespace {

constexpr int kSprites = 1000;
constexpr int kRounds = 7;
GraphicsTexture* s_sprite = nullptr;

void DrawScene() {
    for (int i = 0; i < kSprites; ++i) {
        const float x = static_cast<float>((i * 37) % 600), y = static_cast<float>((i * 53) % 440);
        Graphics::DrawTexturedQuad(s_sprite, 0xFFFFFFFFu, x, y, x + 16, y + 16, 0, 0, 1, 1);
    }
}

void OverlayFrame(uint32_t flags) {
    DebugFlags = static_cast<int>(flags);
    DebugOverlay_Init();
    DrawScene();
    DebugOverlay_DrawMenuBar();
    Graphics::Flush();
}

// A view of 20 controls over the members of one struct.
void BuildDebugView() {
    ZZObjectBase* object = ZZObjectBase::Alloc(4, KIND_UNSET, OBJKIND_STRUCT, false);
    DebugView_Add(std::make_unique<DBGView>("Bench", true, 20, 40, 400, 500));
    DebugView_AddSection(std::make_unique<DBGSection>("Values", true));
    for (int i = 0; i < 20; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "bench_value_%d", i);
        const int32_t slot = Variable_FindOrAddSlotId(name);
        object->AddRealAt(slot, i);
        const int32_t ref = DbgRef_Create(name, object, slot, NO_INDEX);
        if (i % 4 == 0) DebugView_AddControl(std::make_unique<DBGSlider>(ref, name, 0, 100, -1, false));
        else if (i % 4 == 1) DebugView_AddControl(std::make_unique<DBGWatch>(ref, name));
        else if (i % 4 == 2) DebugView_AddControl(std::make_unique<DBGCheckBox>(ref, name));
        else DebugView_AddControl(std::make_unique<DBGTextInput>(ref, name, DBGTextInput::kReal));
    }
}

// With "made" every draw reaches GL (the software rasteriser then does a
// draw's vertex work on the calling thread, as in a running game);
// otherwise listed and indexed draws alike are counted, not made.
bool s_madeDraws = false;
void IgnoreIndexedDraw(GLenum, GLsizei, GLenum, const void*) {}

// The main thread's CPU time of the frames: the software rasteriser's own
// threads and the machine's other processes stay out of it.
double BestMs(int frames, const std::function<void()>& frame) {
    const auto realDrawElements = g_GL.DrawElements;
    if (!s_madeDraws) g_GL.DrawElements = IgnoreIndexedDraw;
    const double start = Bench_ThreadCpuNs();
    BenchFrames_Run(frames, s_madeDraws, frame);
    const double ms = (Bench_ThreadCpuNs() - start) / 1e6;
    g_GL.DrawElements = realDrawElements;
    return ms;
}

// The GUI frame's lists as the bare loop hands them to the graphics layer:
// one draw a command, under the whole window.
struct BareList {
    const ImDrawList* list;
    std::vector<IndexedDraw> draws;
};

std::vector<BareList> BareLists(ImDrawData* data, size_t* triangleVertices, size_t* bytes) {
    std::vector<BareList> out;
    *triangleVertices = *bytes = 0;
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        BareList bare{list, {}};
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback != nullptr) continue;
            bare.draws.push_back({static_cast<GraphicsTexture*>(cmd.GetTexID()), {0, 0, 1280, 720}, cmd.IdxOffset,
                                  cmd.ElemCount, cmd.VtxOffset});
            *triangleVertices += cmd.ElemCount;
        }
        *bytes += static_cast<size_t>(list->VtxBuffer.Size) * sizeof(ImDrawVert) +
                  static_cast<size_t>(list->IdxBuffer.Size) * sizeof(ImDrawIdx);
        out.push_back(std::move(bare));
    }
    return out;
}

void PushBare(const std::vector<BareList>& lists) {
    for (const BareList& bare : lists)
        Graphics::DrawIndexedTriangles(reinterpret_cast<const IndexedVertex*>(bare.list->VtxBuffer.Data),
                                       bare.list->VtxBuffer.Size, bare.list->IdxBuffer.Data, bare.list->IdxBuffer.Size,
                                       bare.draws.data(), static_cast<int32_t>(bare.draws.size()));
    Graphics::Flush();
}

// Where a shown frame's GUI work goes: its triangles, draws and bytes, and
// the triangles of each window's list (the software rasteriser's main-thread
// work grows with the triangles).
void PrintFrameLists(const char* name, uint32_t flags) {
    OverlayFrame(flags);
    const ImDrawData* data = ImGui::GetDrawData();
    size_t triangles = 0, draws = 0, bytes = 0;
    std::printf("%s frame by list:", name);
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        size_t listTriangles = 0;
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback != nullptr || cmd.ElemCount == 0) continue;
            listTriangles += cmd.ElemCount / 3;
            ++draws;
        }
        bytes += static_cast<size_t>(list->VtxBuffer.Size) * sizeof(ImDrawVert) +
                 static_cast<size_t>(list->IdxBuffer.Size) * sizeof(ImDrawIdx);
        triangles += listTriangles;
        const char* owner = list->_OwnerName != nullptr ? list->_OwnerName : "?";
        // The window's name without its "###id" or "##id" part.
        const char* hashes = std::strstr(owner, "##");
        std::printf(" %.*s %zu;", hashes != nullptr ? static_cast<int>(hashes - owner) : static_cast<int>(std::strlen(owner)),
                    owner, listTriangles);
    }
    std::printf("\n%s frame: %zu GUI triangles in %zu draws, %zu bytes uploaded (the scene: %d triangles)\n", name,
                triangles, draws, bytes, 2 * kSprites);
}

void Row(const char* name, double ms, double baseMs, int frames, double target) {
    const double ratio = ms / baseMs;
    std::printf("%-22s %12.3f %12.3f %8.3f %8.2f %s\n", name, ms / frames, baseMs / frames, ratio, target,
                ratio <= target ? "ok" : "over");
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 200;
    s_madeDraws = argc > 2 && std::strcmp(argv[2], "made") == 0;
    if (!BenchWindow_Open("bench_overlay")) return 1;
    MarkMainThread();
    uint32_t pixels[256];
    for (uint32_t& p : pixels) p = 0xFF3366CCu;
    s_sprite = Graphics::CreateTextureFromPixels(pixels, sizeof pixels, 16, 16, nullptr, 6, 0);
    BuildDebugView();
    // The FlexPanel window builds its layout through the flex panel nodes.
    FlexPanel_RegisterBuiltins();
    DebugView_RegisterBuiltins();
    constexpr uint32_t kHidden = 0;
    constexpr uint32_t kFpsAndLog = OVERLAY_SHOWN | 0x2u | 0x4u;
    // All seven windows: FPS, Log, Audio, Memory, Texture, FlexPanel and
    // DebugView.
    constexpr uint32_t kEverything = OVERLAY_SHOWN | 0x2u | 0x4u | 0x10u | 0x100u | 0x200u | 0x400u | 0x1000u;
    // The first frames make the GUI, its font texture and the windows.
    for (int i = 0; i < 10; ++i) OverlayFrame(kEverything);

    struct Shape {
        const char* name;
        std::function<void()> frame;
        double target;
        double best = 1e300;
    };
    std::vector<Shape> shapes = {
        {"bare scene", [] { DrawScene(); Graphics::Flush(); }, 0},
        // The same frame again: how far the machine's noise moves a ratio.
        {"bare scene again", [] { DrawScene(); Graphics::Flush(); }, 1.02},
        {"hidden", [] { OverlayFrame(kHidden); }, 1.02},
        {"FPS and Log", [] { OverlayFrame(kFpsAndLog); }, 1.15},
        {"everything + view", [] { OverlayFrame(kEverything); }, 1.4},
    };
    // Each round starts at another shape, so no shape always follows the
    // same one: the stream buffer's fill and the caches a shape leaves behind
    // otherwise favour whichever shape comes first.
    for (int round = 0; round < kRounds; ++round)
        for (size_t k = 0; k < shapes.size(); ++k) {
            Shape& shape = shapes[(k + static_cast<size_t>(round)) % shapes.size()];
            shape.best = std::min(shape.best, BestMs(frames, shape.frame));
        }

    // One GUI frame with everything open, kept to be submitted again.
    OverlayFrame(kEverything);
    ImDrawData* data = ImGui::GetDrawData();
    size_t triangleVertices = 0, bytes = 0;
    const std::vector<BareList> lists = BareLists(data, &triangleVertices, &bytes);
    double submit = 1e300, bare = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        submit = std::min(submit, BestMs(frames, [&] { ImGui_ImplQXGfx_RenderDrawData(data); }));
        bare = std::min(bare, BestMs(frames, [&] { PushBare(lists); }));
    }

    std::printf("%d sprites a frame, %d frames a run, least main-thread CPU of %d runs; GL draws %s\n", kSprites, frames,
                kRounds, s_madeDraws ? "made" : "counted, not made");
    std::printf("%-22s %12s %12s %8s %8s\n", "shape", "ms/frame", "peer ms", "ratio", "target");
    for (size_t i = 1; i < shapes.size(); ++i)
        Row(shapes[i].name, shapes[i].best, shapes[0].best, frames, shapes[i].target);
    std::printf("%-22s %12.3f   (%zu GUI triangle vertices a frame; %zu bytes uploaded, %zu expanded)\n", "bare scene",
                shapes[0].best / frames, triangleVertices, bytes, triangleVertices * sizeof(SplashVertex));
    Row("submission", submit, bare, frames, 1.2);
    PrintFrameLists("FPS and Log", kFpsAndLog);
    PrintFrameLists("everything", kEverything);
    DebugFlags = 0;
    BenchWindow_Close();
    return 0;
}
