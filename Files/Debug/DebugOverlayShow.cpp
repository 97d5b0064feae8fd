// Showing and hiding the overlay from scripts. Hiding keeps every window
// bit, so showing again brings back the same windows.
#include "Files/Debug/Debug.h"
#include "Files/Debug/DebugOverlay.h"

namespace {

constexpr uint32_t kLogWindow = 0x4;

uint32_t Mask() { return static_cast<uint32_t>(DebugFlags); }
uint32_t Collapsed() { return static_cast<uint32_t>(DebugOverlayShown); }

// NaN fails both tests of a clamp written as "not above the low end".
float Clamp(double value, double low, double high) {
    if (!(value > low)) return static_cast<float>(low);
    if (value >= high) return static_cast<float>(high);
    return static_cast<float>(value);
}

}  // namespace

void DebugOverlay_Show(const DebugOverlayShowRequest& r) {
    if (r.enable) {
        DebugFlags = static_cast<int>(Mask() | OVERLAY_SHOWN | OVERLAY_FPS_WINDOW);
        DebugOverlayShown = static_cast<int>(Collapsed() | OVERLAY_SHOWN | OVERLAY_FPS_WINDOW);
    } else {
        DebugFlags = static_cast<int>(Mask() & ~OVERLAY_SHOWN);
    }
    if (r.hasCollapsed) {
        DebugOverlayShown = static_cast<int>(r.collapsed ? Collapsed() | OVERLAY_SHOWN | OVERLAY_FPS_WINDOW
                                                         : Collapsed() & ~OVERLAY_FPS_WINDOW);
    }
    if (r.hasScale) DebugOverlayScale = Clamp(r.scale, 0.5, 4.0);
    if (r.hasAlpha) DebugOverlayAlpha = Clamp(r.alpha, 0.0, 1.0);
}

void DebugOverlay_ShowLog(bool enable) {
    DebugFlags = static_cast<int>(enable ? Mask() | OVERLAY_SHOWN | kLogWindow : Mask() & ~(OVERLAY_SHOWN | kLogWindow));
}

bool DebugOverlay_IsOpen() { return (Mask() & OVERLAY_SHOWN) != 0; }
