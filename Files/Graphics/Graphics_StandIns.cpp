// Stand-ins until the rest of the renderer lands: the window values are
// plain storage and the caption is applied to the window directly. Delete each line here as its service becomes real.
#include "Files/Graphics/Graphics.h"

#include <cstring>

#include "Linux/LinuxWindow.h"


WindowSizePair WindowSize = {0, 0};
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

void Window_SetRect(int, int, int w, int h) { g_WindowedSize = {w, h}; }

int32_t TextureGlobalScale = 1;
