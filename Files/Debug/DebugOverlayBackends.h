#pragma once
// The two GUI back ends of the overlay. The platform one feeds the GUI the
// window size, the time step, the mouse and the keys from the runner's input
// tables; the renderer one draws the GUI's triangle lists through the
// runner's vertex batch and render-state manager, never GL itself.
#include <cstdint>

struct ImDrawData;
struct ImDrawList;
struct ImDrawCmd;
struct SplashVertex;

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
// Writes `count` vertices of a command from index `first` on (relative to
// the command's index offset), 16-bit indices plus the command's vertex
// offset, positions scaled; what the renderer hands the batch.
void DebugOverlay_ExpandCommand(const ImDrawList* list, const ImDrawCmd* cmd, unsigned first, unsigned count,
                                float scaleX, float scaleY, SplashVertex* out);
