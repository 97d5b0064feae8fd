#pragma once
// The debug overlay: an immediate-mode GUI (Dear ImGui) drawn over the
// game's picture at the end of every graphics frame, with its two back ends
// of our own (input from the runner's tables, drawing through the batcher),
// the frame-timing markers and the frame statistics. Everything here runs on
// the main thread. The window word is DebugFlags (bit 30: shown) and the
// collapsed word DebugOverlayShown (Debug.h).
#include <cstdint>

constexpr uint32_t OVERLAY_SHOWN = 0x40000000u;
constexpr uint32_t OVERLAY_FPS_WINDOW = 0x2u;
// The audio engine's debug page, drawn in the debug font.
constexpr uint32_t OVERLAY_AUDIO_PAGE = 0x20u;
// The texture groups' debug table, drawn in the debug font.
constexpr uint32_t OVERLAY_TEXGROUP_PAGE = 0x80u;

// The zoom (0.5..4) and the windows' background opacity (0..1).
extern float DebugOverlayScale;
extern float DebugOverlayAlpha;

// The frame-begin hook: resets the markers, creates the GUI on its first
// call, starts at most one GUI frame per graphics frame and opens "Total".
void DebugOverlay_Init();
// The frame-end hook: closes "Total", counts the frame, draws the menu bar
// and the open windows when the overlay is shown, and sets `fps_real`.
void DebugOverlay_DrawMenuBar();
// Creates the GUI context and hangs both back ends on it; once.
void DebugOverlay_ImGuiInit();
bool DebugOverlay_IsInitialised();
// The frame-end pass has rendered the GUI frame: the next frame begin may
// start another.
void DebugOverlay_CloseGuiFrame();

// True while the overlay is shown and the GUI wants the mouse / keyboard;
// the game's event passes then deliver none of them.
bool DebugOverlay_IsMouseOver();
bool DebugOverlay_IsKeyboardUsed();

// Frame-timing markers: at most 1024 a frame, 623 open at once; the rest
// are dropped. A pop without an open marker does nothing.
struct DebugOverlayMarker {
    int64_t start;
    int64_t end;
    uint32_t colour;  // ARGB
    const char* name; // outlives the frame
};
constexpr int OVERLAY_MARKER_CAPACITY = 1024;
constexpr int OVERLAY_MARKER_STACK = 623;
void DebugOverlay_PushMarker(uint32_t colour, const char* name);
void DebugOverlay_PopMarker();
// The markers recorded so far this frame (the first is "Total").
int DebugOverlay_MarkerCount();
const DebugOverlayMarker* DebugOverlay_Markers();
int DebugOverlay_MarkerDepth();
// Begin and end of the markers' frame, as the two hooks do them (no GUI).
void DebugOverlay_BeginMarkerFrame();
void DebugOverlay_EndMarkerFrame();
bool DebugOverlay_FrameBegun();

// Frame statistics: frames counted by the frame-end pass, and `fps_real`,
// 1,000,000 over the last "Total" marker's microseconds.
int32_t DebugOverlay_FrameCount();
float DebugOverlay_FpsReal();

// `show_debug_overlay`: shows (with the FPS window, collapsed) or hides the
// overlay; the optional parts apply only when given (NaN scale clamps to 0.5).
struct DebugOverlayShowRequest {
    bool enable;
    bool hasCollapsed;
    bool collapsed;
    bool hasScale;
    double scale;
    bool hasAlpha;
    double alpha;
};
void DebugOverlay_Show(const DebugOverlayShowRequest& request);
// `show_debug_log`: the overlay with its log window, or neither.
void DebugOverlay_ShowLog(bool enable);
bool DebugOverlay_IsOpen();
