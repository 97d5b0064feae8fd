// The overlay's platform back end. The linked GUI (1.86) keeps no input
// event queue: each frame it reads io.KeysDown[] by our own key codes, its
// key map for the named keys it handles itself, the modifier flags, the
// mouse fields and a time step that must stay above zero.
#include "Files/Debug/DebugOverlay.h"
#include "Files/Debug/DebugOverlayBackends.h"
#include "Files/Support/Linux/Timing.h"
#include "Files/Graphics/Graphics.h"
#include "Files/IO/Clipboard.h"
#include "Files/IO/IO.h"
#include "Platform/MemoryManager.h"

#include <imgui.h>

#include <string>

namespace {

// Runner key code -> the GUI's full key list (its newer named keys); the
// data the key map below is checked against.
struct KeyName {
    int code;
    const char* name;
};
constexpr KeyName kKeyNames[] = {
    {8, "Backspace"}, {9, "Tab"}, {13, "Enter"}, {19, "Pause"}, {27, "Escape"}, {32, "Space"},
    {33, "PageUp"}, {34, "PageDown"}, {35, "End"}, {36, "Home"}, {37, "LeftArrow"}, {38, "UpArrow"},
    {39, "RightArrow"}, {40, "DownArrow"}, {44, "PrintScreen"}, {45, "Insert"}, {46, "Delete"},
    {48, "0"}, {49, "1"}, {50, "2"}, {51, "3"}, {52, "4"}, {53, "5"}, {54, "6"}, {55, "7"}, {56, "8"}, {57, "9"},
    {65, "A"}, {66, "B"}, {67, "C"}, {68, "D"}, {69, "E"}, {70, "F"}, {71, "G"}, {72, "H"}, {73, "I"},
    {74, "J"}, {75, "K"}, {76, "L"}, {77, "M"}, {78, "N"}, {79, "O"}, {80, "P"}, {81, "Q"}, {82, "R"},
    {83, "S"}, {84, "T"}, {85, "U"}, {86, "V"}, {87, "W"}, {88, "X"}, {89, "Y"}, {90, "Z"},
    {91, "LeftSuper"}, {92, "RightSuper"},
    {96, "Keypad0"}, {97, "Keypad1"}, {98, "Keypad2"}, {99, "Keypad3"}, {100, "Keypad4"},
    {101, "Keypad5"}, {102, "Keypad6"}, {103, "Keypad7"}, {104, "Keypad8"}, {105, "Keypad9"},
    {106, "KeypadMultiply"}, {107, "KeypadAdd"}, {109, "KeypadSubtract"}, {110, "KeypadDecimal"},
    {111, "KeypadDivide"},
    {112, "F1"}, {113, "F2"}, {114, "F3"}, {115, "F4"}, {116, "F5"}, {117, "F6"}, {118, "F7"}, {119, "F8"},
    {120, "F9"}, {121, "F10"}, {128, "F11"}, {129, "F12"},
    {160, "LeftShift"}, {161, "RightShift"}, {162, "LeftCtrl"}, {163, "RightCtrl"}, {164, "LeftAlt"},
    {165, "RightAlt"}, {186, "Semicolon"}, {187, "Equal"}, {188, "Comma"}, {189, "Minus"}, {190, "Period"},
    {191, "Slash"}, {192, "GraveAccent"}, {219, "LeftBracket"}, {220, "Backslash"}, {221, "RightBracket"},
    {222, "Apostrophe"},
};
constexpr bool DebugOverlayKeyCodesInTable() {
    for (const KeyName& k : kKeyNames)
        if (k.code < 0 || k.code > 255) return false;
    return true;
}
static_assert(DebugOverlayKeyCodesInTable(), "every named code has a place in io.KeysDown's first 256");

// The linked GUI's own named keys -> runner codes (the enter key of the
// keypad has no code of its own here and shares Enter's).
struct MappedKey {
    ImGuiKey key;
    int code;
};
constexpr MappedKey kKeyMap[] = {
    {ImGuiKey_Tab, 9}, {ImGuiKey_LeftArrow, 37}, {ImGuiKey_RightArrow, 39}, {ImGuiKey_UpArrow, 38},
    {ImGuiKey_DownArrow, 40}, {ImGuiKey_PageUp, 33}, {ImGuiKey_PageDown, 34}, {ImGuiKey_Home, 36},
    {ImGuiKey_End, 35}, {ImGuiKey_Insert, 45}, {ImGuiKey_Delete, 46}, {ImGuiKey_Backspace, 8},
    {ImGuiKey_Space, 32}, {ImGuiKey_Enter, 13}, {ImGuiKey_Escape, 27}, {ImGuiKey_KeyPadEnter, 13},
    {ImGuiKey_A, 65}, {ImGuiKey_C, 67}, {ImGuiKey_V, 86}, {ImGuiKey_X, 88}, {ImGuiKey_Y, 89}, {ImGuiKey_Z, 90},
};
static_assert(sizeof(kKeyMap) / sizeof(kKeyMap[0]) == ImGuiKey_COUNT, "every named key of the GUI is mapped");

int64_t s_lastTime = 0;

// The GUI's clipboard is the window's own (its default keeps a private copy).
void SetClipboard(void*, const char* text) { Clipboard_SetText(text); }
const char* GetClipboard(void*) {
    static std::string held;
    char* text = Clipboard_GetText();
    held = text != nullptr ? text : "";
    MemoryManager::Free(text);
    return held.c_str();
}

}  // namespace

const char* DebugOverlay_KeyName(int code) {
    for (const KeyName& k : kKeyNames)
        if (k.code == code) return k.name;
    return nullptr;
}

void DebugOverlay_FillKeyMap() {
    ImGuiIO& io = ImGui::GetIO();
    for (const MappedKey& m : kKeyMap) io.KeyMap[m.key] = m.code;
    // Codes without a name read up; the named ones are walked once, not
    // looked up for each of the 256 codes (which cost a whole window's work
    // a frame).
    for (int code = 0; code < 256; ++code) io.KeysDown[code] = false;
    for (const KeyName& k : kKeyNames) io.KeysDown[k.code] = IO_KeyDown(k.code);
    io.KeyCtrl = IO_KeyDown(17);
    io.KeyShift = IO_KeyDown(16);
    io.KeyAlt = IO_KeyDown(18);
    io.KeySuper = IO_KeyDown(91) || IO_KeyDown(92);
}

void ImGui_ImplQX_Init() {
    static char record = 0;  // this back end keeps no state
    ImGuiIO& io = ImGui::GetIO();
    io.BackendPlatformName = "imgui_impl_QX";
    io.BackendPlatformUserData = &record;
    io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors;
    io.SetClipboardTextFn = SetClipboard;
    io.GetClipboardTextFn = GetClipboard;
}

void ImGui_ImplQX_NewFrame() {
    ImGuiIO& io = ImGui::GetIO();
    const float s = DebugOverlayScale > 0 ? DebugOverlayScale : 1.0f;
    int w = g_GRDisplay.screenWidth, h = g_GRDisplay.screenHeight;
    Graphics::GetScreenSize(&w, &h);
    io.DisplaySize = ImVec2(static_cast<float>(w) / s, static_cast<float>(h) / s);
    // The GUI asserts on a step of zero (two frames within one clock tick).
    const int64_t now = Timing_Time();
    const int64_t step = s_lastTime == 0 ? 16666 : now - s_lastTime;
    s_lastTime = now;
    io.DeltaTime = step > 0 ? static_cast<float>(step) / 1000000.0f : 1.0e-6f;
    io.MousePos = ImVec2(static_cast<float>(g_InputState.windowMouseX) / s,
                         static_cast<float>(g_InputState.windowMouseY) / s);
    for (int b = 0; b < 3; ++b) io.MouseDown[b] = IO_MouseDown(b + 1, 0);
    io.MouseWheel = (IO_WheelUp(0) ? 1.0f : 0.0f) - (IO_WheelDown(0) ? 1.0f : 0.0f);
    DebugOverlay_FillKeyMap();
}

void ImGui_ImplQX_AddInputCharacter(uint32_t codePoint) {
    if (!DebugOverlay_IsInitialised()) return;
    ImGui::GetIO().AddInputCharacter(codePoint);
}
