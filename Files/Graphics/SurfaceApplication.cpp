// The application surface: the surface the room is drawn into each frame.
// Its size and existence change only when a frame's drawing begins, so that
// a resize or a switch-off asked for mid-frame never pulls the target away
// from under the drawing in progress.
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/View.h"

int32_t Graphics_ApplicationSurface = SURFACE_NO_APPLICATION;
ApplicationSurfaceState g_ApplicationSurface;

void GR_ApplicationSurface_SetUnset() {
    ApplicationSurfaceState& a = g_ApplicationSurface;
    Graphics_ApplicationSurface = SURFACE_NO_APPLICATION;
    a.width = a.height = -1;
    a.savedWidth = a.savedHeight = -1;
    a.drawEnabled = true;
}

void GR_ApplicationSurface_Enable(bool enable) {
    ApplicationSurfaceState& a = g_ApplicationSurface;
    if (a.enabled) {
        a.savedWidth = a.width;
        a.savedHeight = a.height;
    }
    a.enabled = enable;
}

void GR_ApplicationSurface_RequestResize(int width, int height) {
    ApplicationSurfaceState& a = g_ApplicationSurface;
    a.resizePending = true;
    a.pendingWidth = width;
    a.pendingHeight = height;
}

void GR_ApplicationSurface_BeginFrame(int screenW, int screenH) {
    ApplicationSurfaceState& a = g_ApplicationSurface;
    if (a.enabled) {
        if (!a.inUse && a.savedWidth > 0 && a.savedHeight > 0) {
            a.width = a.savedWidth;
            a.height = a.savedHeight;
        }
        if (a.width <= 0 || a.height <= 0) a.width = screenW, a.height = screenH;
        if (Graphics_ApplicationSurface < 0 || !GR_Surface_Exists(Graphics_ApplicationSurface)) {
            Graphics_ApplicationSurface = GR_Surface_Create(a.width, a.height, -1, SURFACE_FORMAT_RGBA8);
            if (Graphics_ApplicationSurface < 0) {
                Graphics_ApplicationSurface = SURFACE_NO_APPLICATION;
            } else {
                // The game sees the surface's size as the window's.
                GR_WindowWidth = a.width;
                GR_WindowHeight = a.height;
            }
        }
        if (a.resizePending) {
            a.resizePending = false;
            if (Graphics_ApplicationSurface >= 0 &&
                GR_Surface_Resize(Graphics_ApplicationSurface, a.pendingWidth, a.pendingHeight)) {
                a.width = a.pendingWidth;
                a.height = a.pendingHeight;
            }
        }
    } else {
        a.width = screenW;
        a.height = screenH;
        if (Graphics_ApplicationSurface >= 0) GR_Surface_Free(Graphics_ApplicationSurface, true);
        Graphics_ApplicationSurface = SURFACE_NO_APPLICATION;
    }
    a.inUse = a.enabled;
}
