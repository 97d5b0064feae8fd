// The overlay's renderer back end: the GUI's indexed triangle lists become
// plain triangle lists in the runner's one vertex batch, one batch per clip
// rectangle and texture, under an orthographic view of the window. The
// GUI's indices are 16-bit; a list above 65,535 vertices is split by the
// GUI into commands that each carry a vertex offset, added here.
#include "Files/Debug/DebugOverlayBackends.h"
#include "Files/Debug/DebugWindowPixels.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Graphics/RenderStateManager.h"

#include <imgui.h>

#include <cmath>
#include <cstring>
#include <new>

namespace {

struct RendererRecord {
    int vertexCapacity = 5000;
    int indexCapacity = 10000;
    GraphicsTexture* fontTexture = nullptr;
};

RendererRecord* Record() { return static_cast<RendererRecord*>(ImGui::GetIO().BackendRendererUserData); }

Matrix44 s_savedView, s_savedProjection;

// The batch takes at most this many vertices at once: whole triangles.
constexpr unsigned kPieceVertices = (Graphics::MaxBatchVertices() - 1) / 3 * 3;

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
    s_savedView = Graphics::GetMatrix(MATRIX_VIEW);
    s_savedProjection = Graphics::GetMatrix(MATRIX_PROJECTION);
    DebugWindow_UsePixelSpace();
}

void DebugOverlay_ExpandCommand(const ImDrawList* list, const ImDrawCmd* cmd, unsigned first, unsigned count,
                                float scaleX, float scaleY, SplashVertex* out) {
    const ImDrawIdx* indices = list->IdxBuffer.Data + cmd->IdxOffset + first;
    const ImDrawVert* vertices = list->VtxBuffer.Data + cmd->VtxOffset;
    for (unsigned k = 0; k < count; ++k) {
        const ImDrawVert& v = vertices[indices[k]];
        out[k] = {v.uv.x, v.uv.y, v.col, v.pos.x * scaleX, v.pos.y * scaleY, 0.0f};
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
    ImGui_ImplQXGfx_SetupRenderState();
    const ImVec2 origin = data->DisplayPos;
    // Commands under the scissor already set join the open batch: the batch
    // takes a new texture as another page, so only a new scissor needs the
    // vertices so far drawn first. The GUI starts a command for every clip
    // or texture change, and many come back to a rectangle just used.
    bool scissorSet = false;
    int scissor[4] = {};
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        for (int c = 0; c < list->CmdBuffer.Size; ++c) {
            const ImDrawCmd* cmd = &list->CmdBuffer.Data[c];
            if (cmd->UserCallback != nullptr) {
                if (cmd->UserCallback == ImDrawCallback_ResetRenderState) ImGui_ImplQXGfx_SetupRenderState();
                else cmd->UserCallback(list, cmd);
                // A callback may have drawn or set a scissor of its own.
                scissorSet = false;
                continue;
            }
            const float x1 = (cmd->ClipRect.x - origin.x) * scale.x, y1 = (cmd->ClipRect.y - origin.y) * scale.y;
            const float x2 = (cmd->ClipRect.z - origin.x) * scale.x, y2 = (cmd->ClipRect.w - origin.y) * scale.y;
            if (x2 <= x1 || y2 <= y1) continue;
            const int wanted[4] = {static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2 - x1),
                                   static_cast<int>(y2 - y1)};
            if (!scissorSet || std::memcmp(wanted, scissor, sizeof scissor) != 0) {
                Graphics::Flush();
                Graphics::SetScissor(wanted[0], wanted[1], wanted[2], wanted[3]);
                std::memcpy(scissor, wanted, sizeof scissor);
                scissorSet = true;
            }
            auto* texture = static_cast<GraphicsTexture*>(cmd->GetTexID());
            for (unsigned first = 0; first < cmd->ElemCount; first += kPieceVertices) {
                const unsigned count = cmd->ElemCount - first < kPieceVertices ? cmd->ElemCount - first : kPieceVertices;
                auto* out = static_cast<SplashVertex*>(
                    Graphics::AllocVerts(PRIM_TRIANGLES, texture, sizeof(SplashVertex), static_cast<int>(count)));
                if (out == nullptr) break;
                DebugOverlay_ExpandCommand(list, cmd, first, count, scale.x, scale.y, out);
            }
        }
    }
    g_RenderStateManager.SetRenderState(rs::CULLMODE, cull);
    g_RenderStateManager.SetRenderState(rs::ZTESTENABLE, depth);
    g_RenderStateManager.SetRenderState(rs::LIGHTINGENABLE, lighting);
    g_RenderStateManager.SetRenderState(rs::FOGENABLE, fog);
    g_RenderStateManager.SetRenderState(rs::BLENDENABLE, 1);
    Graphics::SetMatrix(MATRIX_VIEW, &s_savedView);
    Graphics::SetMatrix(MATRIX_PROJECTION, &s_savedProjection);
    g_RenderStateManager.PopState(false);
    Graphics::Flush();
    int w, h;
    DebugWindow_Size(&w, &h);
    Graphics::SetScissor(0, 0, w, h);
}
