#pragma once
// Stand-in for the window values of the graphics subsystem until it lands:
// the size pairs the window code writes, the caption and the reset request.
#include "Files/Graphics/GraphicsPending.h"

extern WindowSizePair g_DeviceSize;
extern WindowSizePair g_ClientSize;
extern WindowSizePair g_RealDeviceSize;
extern WindowSizePair g_WindowedSize;
extern WindowSizePair g_GameSize;

// The requested size and reset flag that Window_SetSize hands over.
extern WindowSizePair g_RequestedSize;
extern bool g_GraphicsResetPending;

// The caption setter of window_set_caption: stores the text and applies it.
void GR_Window_SetCaption(const char* text, bool force);
const char* GR_Window_GetCaption();

void Window_SetRect(int x, int y, int w, int h);
