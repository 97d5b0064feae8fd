// The overlay's renderer back end: the GUI's indexed triangle lists go to
// the graphics layer as they are, each list's vertices and 16-bit indices
// uploaded once and drawn a command at a time under its clip rectangle and
// texture, in an orthographic view of the window. A list above 65,535
// vertices is split by the GUI into commands that each carry a vertex
// offset, which becomes the draw's first vertex.
#include "Files/Debug/DebugOverlayBackends.h"
#include "Files/Debug/DebugWindowPixels.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Graphics/RenderStateManager.h"

#include <imgui.h>

#include <cstddef>
#include <new>
#include <vector>

namespace {

struct RendererRecord {
    int vertexCapacity = 5000;
    int indexCapacity = 10000;
    GraphicsTexture* fontTexture = nullptr;
};

RendererRecord* Record() { return static_cast<RendererRecord*>(ImGui::GetIO().BackendRendererUserData); }

Matrix44 s_savedWorld, s_savedView, s_savedProjection;
ImVec2 s_scale(1.0f, 1.0f);

// The GUI's vertices go to the graphics layer as they are.
static_assert(sizeof(ImDrawVert) == sizeof(IndexedVertex) && offsetof(ImDrawVert, pos) == offsetof(IndexedVertex, x) &&
                  offsetof(ImDrawVert, uv) == offsetof(IndexedVertex, u) &&
                  offsetof(ImDrawVert, col) == offsetof(IndexedVertex, colour) && sizeof(ImDrawIdx) == sizeof(uint16_t),
              "the GUI's vertex layout is the graphics layer's indexed layout");

}  // namespace

void ImGui_ImplQXGfx_Init() {
    ImGuiIO& io = ImGui::GetIO();
    void* memory = ImGui::MemAlloc(sizeof(RendererRecord));
    io.BackendRendererUserData = new (memory) RendererRecord();
    io.BackendRendererName = "imgui_impl_qx_gfx";
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
}

bool ImGui_ImplQXGfx_CreateFontsTexture() {
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    TextureSizeFormat info = {};
    GraphicsTexture* texture =
        Graphics::CreateTextureFromPixels(pixels, width * height * 4, width, height, &info, 6, 0);
    Record()->fontTexture = texture;
    io.Fonts->SetTexID(static_cast<ImTextureID>(texture));
    return texture != nullptr;
}

void ImGui_ImplQXGfx_DestroyFontsTexture() {
    ImGui::GetIO().Fonts->SetTexID(nullptr);
    Record()->fontTexture = nullptr;
}

bool ImGui_ImplQXGfx_CreateDeviceObjects() { return ImGui_ImplQXGfx_CreateFontsTexture(); }

void ImGui_ImplQXGfx_NewFrame() {
    if (Record()->fontTexture == nullptr) ImGui_ImplQXGfx_CreateDeviceObjects();
}

void ImGui_ImplQXGfx_SetupRenderState() {
    s_savedWorld = Graphics::GetMatrix(MATRIX_WORLD);
    s_savedView = Graphics::GetMatrix(MATRIX_VIEW);
    s_savedProjection = Graphics::GetMatrix(MATRIX_PROJECTION);
    DebugWindow_UsePixelSpace();
    // The GUI's positions go up unscaled: the framebuffer scale is the
    // world matrix's.
    if (s_scale.x != 1.0f || s_scale.y != 1.0f) {
        Matrix44 world;
        Matrix_Identity(&world);
        world.m[0] = s_scale.x;
        world.m[5] = s_scale.y;
        Graphics::SetMatrix(MATRIX_WORLD, &world);
    }
}

void DebugOverlay_ListDraws(const ImDrawList* list, int first, int end, ImVec2 origin, ImVec2 scale,
                            std::vector<IndexedDraw>* out) {
    out->clear();
    for (int c = first; c < end; ++c) {
        const ImDrawCmd& cmd = list->CmdBuffer.Data[c];
        const float x1 = (cmd.ClipRect.x - origin.x) * scale.x, y1 = (cmd.ClipRect.y - origin.y) * scale.y;
        const float x2 = (cmd.ClipRect.z - origin.x) * scale.x, y2 = (cmd.ClipRect.w - origin.y) * scale.y;
        if (x2 <= x1 || y2 <= y1 || cmd.ElemCount == 0) continue;
        out->push_back({static_cast<GraphicsTexture*>(cmd.GetTexID()),
                        {static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2 - x1), static_cast<int>(y2 - y1)},
                        cmd.IdxOffset,
                        cmd.ElemCount,
                        cmd.VtxOffset});
    }
}

void ImGui_ImplQXGfx_RenderDrawData(ImDrawData* data) {
    const ImVec2 scale = data->FramebufferScale;
    // A minimised window: nothing to draw and no state to touch.
    if (static_cast<int>(data->DisplaySize.x * scale.x) == 0 || static_cast<int>(data->DisplaySize.y * scale.y) == 0)
        return;
    g_RenderStateManager.PushState();
    const uint32_t depth = g_RenderStateManager.GetRenderState(rs::ZTESTENABLE);
    const uint32_t cull = g_RenderStateManager.GetRenderState(rs::CULLMODE);
    const uint32_t lighting = g_RenderStateManager.GetRenderState(rs::LIGHTINGENABLE);
    const uint32_t fog = g_RenderStateManager.GetRenderState(rs::FOGENABLE);
    s_scale = scale;
    ImGui_ImplQXGfx_SetupRenderState();
    // Each list's vertices and indices go up once as the GUI wrote them; a
    // user callback splits a list into the runs drawn before and after it.
    static std::vector<IndexedDraw> draws;
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        const auto* vertices = reinterpret_cast<const IndexedVertex*>(list->VtxBuffer.Data);
        for (int first = 0; first < list->CmdBuffer.Size;) {
            int end = first;
            while (end < list->CmdBuffer.Size && list->CmdBuffer.Data[end].UserCallback == nullptr) ++end;
            DebugOverlay_ListDraws(list, first, end, data->DisplayPos, scale, &draws);
            if (!draws.empty())
                Graphics::DrawIndexedTriangles(vertices, list->VtxBuffer.Size, list->IdxBuffer.Data, list->IdxBuffer.Size,
                                               draws.data(), static_cast<int32_t>(draws.size()));
            if (end == list->CmdBuffer.Size) break;
            const ImDrawCmd* cmd = &list->CmdBuffer.Data[end];
            if (cmd->UserCallback == ImDrawCallback_ResetRenderState) ImGui_ImplQXGfx_SetupRenderState();
            else cmd->UserCallback(list, cmd);
            first = end + 1;
        }
    }
    g_RenderStateManager.SetRenderState(rs::CULLMODE, cull);
    g_RenderStateManager.SetRenderState(rs::ZTESTENABLE, depth);
    g_RenderStateManager.SetRenderState(rs::LIGHTINGENABLE, lighting);
    g_RenderStateManager.SetRenderState(rs::FOGENABLE, fog);
    g_RenderStateManager.SetRenderState(rs::BLENDENABLE, 1);
    Graphics::SetMatrix(MATRIX_WORLD, &s_savedWorld);
    Graphics::SetMatrix(MATRIX_VIEW, &s_savedView);
    Graphics::SetMatrix(MATRIX_PROJECTION, &s_savedProjection);
    g_RenderStateManager.PopState(false);
    Graphics::Flush();
    int w, h;
    DebugWindow_Size(&w, &h);
    Graphics::SetScissor(0, 0, w, h);
}
