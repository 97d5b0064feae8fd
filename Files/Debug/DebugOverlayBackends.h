#pragma once
// The two GUI back ends of the overlay. The platform one feeds the GUI the
// window size, the time step, the mouse and the keys from the runner's input
// tables; the renderer one draws the GUI's indexed triangle lists through
// the graphics layer and the render-state manager, never GL itself.
#include <cstdint>
#include <vector>

struct ImDrawData;
struct ImDrawList;
struct ImVec2;
struct IndexedDraw;

// ---- Platform ----
void ImGui_ImplQX_Init();
void ImGui_ImplQX_NewFrame();
// A typed code point; dropped before the GUI exists.
void ImGui_ImplQX_AddInputCharacter(uint32_t codePoint);

// The GUI key a runner key code stands for (its name in the GUI's full key
// list), null for codes without one. Codes 122 and 123 have none; 128 and
// 129 are F11 and F12.
const char* DebugOverlay_KeyName(int code);
// Fills the GUI's key map (its named keys -> runner codes) and writes the
// held state of every mapped code, the modifiers and the mouse.
void DebugOverlay_FillKeyMap();

// ---- Renderer ----
void ImGui_ImplQXGfx_Init();
bool ImGui_ImplQXGfx_CreateFontsTexture();
void ImGui_ImplQXGfx_DestroyFontsTexture();
bool ImGui_ImplQXGfx_CreateDeviceObjects();
void ImGui_ImplQXGfx_NewFrame();
void ImGui_ImplQXGfx_SetupRenderState();
void ImGui_ImplQXGfx_RenderDrawData(ImDrawData* data);
// The draws of commands first..end-1 of a list (none a user callback), as
// the renderer hands them to the graphics layer: each command's clip
// rectangle less `origin`, times `scale`, as its scissor, its texture, its
// index range and its vertex offset as the first vertex. Commands with
// nothing to draw or an empty clip rectangle are left out.
void DebugOverlay_ListDraws(const ImDrawList* list, int first, int end, ImVec2 origin, ImVec2 scale,
                            std::vector<IndexedDraw>* out);
