// The window is fitted to each room as it starts: to the union of the
// visible views' ports, or to the room itself when views are off.
#include <algorithm>
#include <cstdint>

#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/View.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Linux/LinuxWindow.h"

void Room_SetupWindowSize() {
    const CRoom* room = Run_Room;
    if (room == nullptr) return;
    // 64-bit sums: a port far off the window must not wrap to a small size.
    int64_t w = room->m_width, h = room->m_height;
    if (room->m_viewsEnabled) {
        w = h = 8;
        for (const RoomView& view : room->m_views) {
            if (!view.visible) continue;
            w = std::max(w, static_cast<int64_t>(view.portX) + view.portW);
            h = std::max(h, static_cast<int64_t>(view.portY) + view.portH);
        }
    }
    if (Display_GetWidth() > 0) w = std::min<int64_t>(w, Display_GetWidth());
    if (Display_GetHeight() > 0) h = std::min<int64_t>(h, Display_GetHeight());
    // A room a script has given no area cannot size a window.
    if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) return;
    if (w == GR_Window_GetWidth() && h == GR_Window_GetHeight()) return;
    GR_SetScreenSize(static_cast<int>(w), static_cast<int>(h));
    // The window is the drawable: it is asked for the new size, and the
    // device reset its resize brings re-creates the screen at that size.
    Window_SetSize(static_cast<int>(w), static_cast<int>(h));
}
