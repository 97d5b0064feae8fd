/*
 * Holds the window sizes, the reset flag and the caption as plain storage; setting a caption
 * copies it, cut to 1023 characters, and hands that copy to the window.
 */
#include "Files/Graphics/GraphicsWindowPending.h"
#include "Linux/LinuxWindow.h"
#include <cstring>

WindowSizePair g_DeviceSize;
WindowSizePair g_ClientSize;
WindowSizePair g_RealDeviceSize;
WindowSizePair g_WindowedSize;
WindowSizePair g_GameSize;
WindowSizePair g_RequestedSize;
bool g_GraphicsResetPending;

static char s_caption[1024];

void GR_Window_SetCaption(const char* text, bool force) {
    std::strncpy(s_caption, text ? text : "", sizeof s_caption - 1);
    Window_SetCaption(s_caption, force);
}

const char* GR_Window_GetCaption() { return s_caption; }

void Window_SetRect(int, int, int w, int h) {
    g_WindowedSize = {w, h};
}
