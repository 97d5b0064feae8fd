// Window operations behind the window and display built-ins.
#include "Files/Base/Console.h"
#include "Files/Graphics/Graphics.h"
#include "Files/IO/IO.h"
#include "Files/Option/Options.h"
#include "Files/Runner/GameFile.h"
#include "Linux/LinuxWindow.h"
#include "Linux/X11WindowRecord.h"
#include <X11/cursorfont.h>
#include <X11/extensions/Xrandr.h>

namespace {

bool Resizable() { return (GameFile_GetInfoFlags() & INFO_RESIZABLE) != 0; }

// Replaces the window's whole set of normal hints, so limits from an earlier call do not survive.
// The flags decide which values count: with PMaxSize alone the minimum is ignored.
void SetSizeHints(long flags, int minW, int minH, int maxW, int maxH) {
    XSizeHints* hints = XAllocSizeHints();
    if (hints == nullptr) return;
    hints->flags = flags;
    hints->min_width = minW;
    hints->min_height = minH;
    hints->max_width = maxW;
    hints->max_height = maxH;
    XSetWMNormalHints(g_X11Window.display, g_X11Window.window, hints);
    XFree(hints);
}

// Cursor-font shapes of the cursor ids 0 to -22, by index -id.
constexpr unsigned int kCursorShapes[] = {68, 0, 68, 30, 152, 68, 120, 116, 120, 108, 114, 150,
                                          58, 0, 0, 0, 0, 0, 0, 150, 92, 58, 120};

// Expects an id from 0 to -22, which SetCursor has checked. The old font cursor may be freed while
// the window still shows it, as the server keeps it until it is no longer in use.
void ApplyCursor(int id) {
    X11WindowRecord& w = g_X11Window;
    X11WindowState& s = g_X11WindowState;
    if (s.fontCursor != 0) {
        XFreeCursor(w.display, s.fontCursor);
        s.fontCursor = 0;
    }
    // A locked mouse hides the cursor without changing s.cursor, so unlocking can bring the same
    // shape back.
    if (id == -1 || s.mouseLocked) {
        if (s.blankCursor == 0) Window_CreateBlankCursor();
        if (s.blankCursor != 0) XDefineCursor(w.display, w.window, s.blankCursor);
        return;
    }
    // The negated id is the index: -4 picks entry 4, shape 152.
    s.fontCursor = XCreateFontCursor(w.display, kCursorShapes[-id]);
    XDefineCursor(w.display, w.window, s.fontCursor);
}

// An id equal to the current one is skipped unless reapply is set. With the cursor switched off in
// the options, the id becomes -1 and is stored as such, so Window_GetCursor reports -1 as well.
void SetCursor(int id, bool reapply) {
    X11WindowState& s = g_X11WindowState;
    if (!Options_GetShowCursor()) id = -1;
    if (!Window_Exists() || id < -22 || id > 0) return;
    if (id == s.cursor && !reapply) return;
    s.cursor = id;
    ApplyCursor(id);
}

}  // namespace

// Equal minimum and maximum sizes are how a window manager is told that the user may not resize
// the window.
void X11_FixWindowSize(int w, int h) { SetSizeHints(PMinSize | PMaxSize, w, h, w, h); }

// Reads the first CRTC in the server's list, which need not be the primary monitor. False means no
// usable one; the outputs may have been written by then, so callers must not rely on them.
bool X11_FirstCrtc(int* x, int* y, int* w, int* h) {
    Display* display = g_X11Window.display;
    if (display == nullptr) return false;
    XRRScreenResources* resources = XRRGetScreenResources(display, RootWindow(display, g_X11Window.screen));
    if (resources == nullptr) return false;
    bool found = false;
    if (resources->ncrtc > 0) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[0]);
        if (crtc != nullptr) {
            found = crtc->width > 0 && crtc->height > 0;
            *x = crtc->x;
            *y = crtc->y;
            *w = static_cast<int>(crtc->width);
            *h = static_cast<int>(crtc->height);
            XRRFreeCrtcInfo(crtc);
        }
    }
    XRRFreeScreenResources(resources);
    return found;
}

// A screen without an active CRTC (some virtual displays) counts as one
// monitor covering the whole screen.
static void FirstMonitor(int* x, int* y, int* w, int* h) {
    if (X11_FirstCrtc(x, y, w, h)) return;
    *x = 0;
    *y = 0;
    *w = DisplayWidth(g_X11Window.display, g_X11Window.screen);
    *h = DisplayHeight(g_X11Window.display, g_X11Window.screen);
}

// Centres the windowed size on the first monitor, including that monitor's offset: an 800 wide
// window on a 1280 wide monitor starting at 1920 gets x = 1920 + 240 = 2160. A window larger than
// the monitor starts before its edge.
void X11_CentredPosition(int* x, int* y) {
    int cx = 0;
    int cy = 0;
    int cw = 0;
    int ch = 0;
    FirstMonitor(&cx, &cy, &cw, &ch);
    *x = cx + (cw - g_WindowedSize.width) / 2;
    *y = cy + (ch - g_WindowedSize.height) / 2;
}

// Refreshes the cached size that Display_GetWidth and Display_GetHeight return; they do not ask
// the server themselves.
void Display_Query() {
    if (g_X11Window.display == nullptr) return;
    int x = 0;
    int y = 0;
    X11WindowState& s = g_X11WindowState;
    FirstMonitor(&x, &y, &s.displayWidth, &s.displayHeight);
    g_RunnerConsole->Output("sw=%d wh=%d\n", s.displayWidth, s.displayHeight);
}

int Display_GetWidth() { return g_X11WindowState.displayWidth; }
int Display_GetHeight() { return g_X11WindowState.displayHeight; }
float Display_GetDpiX() { return g_X11WindowState.dpiX; }
float Display_GetDpiY() { return g_X11WindowState.dpiY; }

// Asks the window manager to change the state. The fullscreen flag records what was requested, not
// what the manager did, and a request equal to the flag is dropped.
void Window_SetFullscreen(unsigned char on) {
    X11WindowRecord& w = g_X11Window;
    X11WindowState& s = g_X11WindowState;
    const bool wanted = on != 0;
    if (wanted == s.fullscreen) return;
    g_RunnerConsole->Output("Set Fullscreen %d\n", on);
    s.fullscreenChangePending = true;
    s.fullscreen = wanted;
    if (!Window_Exists()) return;
    const Window root = RootWindow(w.display, w.screen);
    // A window fixed to one size could be refused the full screen, so the limits are widened to
    // the screen before the message goes out.
    if (!Resizable() && wanted) {
        SetSizeHints(PMaxSize, 0, 0, DisplayWidth(w.display, w.screen), DisplayHeight(w.display, w.screen));
    }
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.send_event = True;
    event.xclient.window = w.window;
    event.xclient.message_type = XInternAtom(w.display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    // 1 adds the state named in the next word and 0 removes it.
    event.xclient.data.l[0] = wanted ? 1 : 0;
    event.xclient.data.l[1] = static_cast<long>(XInternAtom(w.display, "_NET_WM_STATE_FULLSCREEN", False));
    event.xclient.data.l[2] = 0;
    // The message goes to the root window with the substructure masks because that is where a
    // window manager listens for such requests.
    XSendEvent(w.display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(w.display, False);
    // The fixed size returns after the request to leave fullscreen; set earlier, it would apply
    // while the window still fills the screen.
    if (!Resizable() && !wanted) X11_FixWindowSize(g_WindowedSize.width, g_WindowedSize.height);
}

unsigned char Window_GetFullscreen() { return g_X11WindowState.fullscreen ? 1 : 0; }

bool Window_GetVisible() { return g_X11WindowState.visible; }

// Ignores its arguments and takes the text from GR_Window_GetCaption, so the caption must be
// stored there first.
void Window_SetCaption(const char*, unsigned char) {
    if (!Window_Exists()) return;
    char* caption = const_cast<char*>(GR_Window_GetCaption());
    XTextProperty property;
    if (XStringListToTextProperty(&caption, 1, &property)) {
        XSetWMName(g_X11Window.display, g_X11Window.window, &property);
        // The conversion allocated the value, and XSetWMName has finished with it.
        XFree(property.value);
    }
}

// Works from g_WindowedSize rather than the window's real size, so that must be current before the
// call.
void Window_Centre() {
    if (!Window_Exists()) return;
    int x = 0;
    int y = 0;
    X11_CentredPosition(&x, &y);
    g_RunnerConsole->Output("WindowCentre: %d,%d\n", x, y);
    XMoveWindow(g_X11Window.display, g_X11Window.window, x, y);
}

void Window_ApplyAfterReset() {
    if (!Window_Exists()) return;
    X11WindowState& s = g_X11WindowState;
    const bool fullscreen = s.fullscreen;
    // Window_SetFullscreen returns early when the state already matches. Turning the flag round
    // first makes it send the present state again: with fullscreen on, the flag goes to false and
    // the call sets it back to true.
    s.fullscreen = !fullscreen;
    Window_SetFullscreen(fullscreen ? 1 : 0);
    if (fullscreen) return;
    int x = 0;
    int y = 0;
    X11_CentredPosition(&x, &y);
    Window_SetRect(x, y, g_WindowedSize.width, g_WindowedSize.height);
}

void Window_SetPosition(int x, int y) {
    // The position is left alone in fullscreen, where the window covers the monitor.
    if (!Window_Exists() || g_X11WindowState.fullscreen) return;
    XMoveWindow(g_X11Window.display, g_X11Window.window, x, y);
}

// A size without area is refused: the screen re-created at the next device
// reset could not be made, and X refuses such windows.
void Window_SetSize(int w, int h) {
    if (g_X11WindowState.fullscreen || w <= 0 || h <= 0) return;
    // While an earlier request waits for its reset, the last one wins even
    // when it names the size the window had: room start fits the window and
    // a create event may put it back in the same frame.
    if (g_GraphicsResetPending || w != g_WindowedSize.width || h != g_WindowedSize.height) {
        g_RequestedSize = {w, h};
        g_GraphicsResetPending = true;
    }
    if (!Window_Exists()) return;
    // The hints move to the new size before the request; otherwise a window manager could hold the
    // window to the old fixed size.
    if (!Resizable()) X11_FixWindowSize(w, h);
    XWindowChanges changes = {};
    changes.width = w;
    changes.height = h;
    // This is the serial the configure request will carry, by which the wait below tells its
    // answer from older notifications. No other X request may come between this line and
    // XConfigureWindow.
    const unsigned long request = NextRequest(g_X11Window.display);
    XConfigureWindow(g_X11Window.display, g_X11Window.window, CWWidth | CWHeight, &changes);
    // The resize's notification is queued before the next frame's events
    // are read, so that frame already draws at the new size.
    XSync(g_X11Window.display, False);
    // Can hold the caller for up to 300 ms when the window manager does not answer.
    X11_AwaitResizeAnswer(request, w, h);
}

int Window_GetX() {
    if (!Window_Exists()) return 0;
    int x = 0;
    int y = 0;
    Window child = 0;
    // A window manager may put the window inside a frame, which makes its own x relative to that
    // frame. Translating the corner 0,0 to the root gives the position on the screen.
    XTranslateCoordinates(g_X11Window.display, g_X11Window.window, RootWindow(g_X11Window.display, g_X11Window.screen),
                          0, 0, &x, &y, &child);
    return x;
}

int Window_GetY() {
    if (!Window_Exists()) return 0;
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(g_X11Window.display, g_X11Window.window, RootWindow(g_X11Window.display, g_X11Window.screen),
                          0, 0, &x, &y, &child);
    return y;
}

void Window_SetMousePosition(int x, int y) {
    // Without the focus the pointer is left alone, so a game in the background does not pull it
    // away from another program.
    if (!Window_Exists() || !g_X11WindowState.hasFocus) return;
    XWarpPointer(g_X11Window.display, None, g_X11Window.window, 0, 0, 0, 0, x, y);
}

namespace {

// The pointer relative to the root window: the display position.
bool DisplayPointer(int* x, int* y) {
    if (!Window_Exists()) return false;
    Window root = 0;
    Window child = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned int mask = 0;
    // False when the pointer is on another screen; the two getters below return 0 in that case.
    return XQueryPointer(g_X11Window.display, g_X11Window.window, &root, &child, x, y, &windowX, &windowY, &mask);
}

}  // namespace

int Window_GetDisplayMouseX() {
    int x = 0;
    int y = 0;
    return DisplayPointer(&x, &y) ? x : 0;
}

int Window_GetDisplayMouseY() {
    int x = 0;
    int y = 0;
    return DisplayPointer(&x, &y) ? y : 0;
}

void Window_SetDisplayMousePosition(int x, int y) {
    if (!Window_Exists() || !g_X11WindowState.hasFocus) return;
    // With the root as destination, x and y count from the screen's corner, not the game window's
    // as in Window_SetMousePosition.
    XWarpPointer(g_X11Window.display, None, RootWindow(g_X11Window.display, g_X11Window.screen), 0, 0, 0, 0, x, y);
}

void Window_SetMouseLocked(unsigned char locked) {
    X11WindowState& s = g_X11WindowState;
    const bool wanted = locked != 0;
    if (wanted == s.mouseLocked) return;
    IO_SkipNextMouseDelta();
    s.mouseLocked = wanted;
    // The id is unchanged, so without reapply SetCursor would return early and the cursor would
    // not follow the lock.
    SetCursor(s.cursor, true);
}

unsigned char Window_GetMouseLocked() { return g_X11WindowState.mouseLocked ? 1 : 0; }
int Window_GetMouseDeltaX() { return IO_GetMouseDeltaX(); }
int Window_GetMouseDeltaY() { return IO_GetMouseDeltaY(); }

void Window_SetCursor(int id) { SetCursor(id, false); }

int Window_GetCursor() { return g_X11WindowState.cursor; }

// Made on first need and then reused until Window_FreeCursors. The empty bitmap serves as both
// shape and mask, and a mask without set bits draws no pixel, so the colour has no effect.
void Window_CreateBlankCursor() {
    X11WindowRecord& w = g_X11Window;
    X11WindowState& s = g_X11WindowState;
    if (!Window_Exists() || s.blankCursor != 0) return;
    static const char kBlank[8] = {};
    s.blankBitmap = XCreateBitmapFromData(w.display, w.window, kBlank, 8, 8);
    XColor black = {};
    s.blankCursor = XCreatePixmapCursor(w.display, s.blankBitmap, s.blankBitmap, &black, &black, 0, 0);
}

// Must run while the display is open and before the window is destroyed, as Window_Release does.
// Zeroing the handles prevents a second free and lets the blank cursor be created anew.
void Window_FreeCursors() {
    X11WindowRecord& w = g_X11Window;
    X11WindowState& s = g_X11WindowState;
    if (w.display == nullptr) return;
    if (s.blankBitmap != 0) XFreePixmap(w.display, s.blankBitmap);
    if (s.blankCursor != 0) XFreeCursor(w.display, s.blankCursor);
    if (s.fontCursor != 0) XFreeCursor(w.display, s.fontCursor);
    s.blankBitmap = 0;
    s.blankCursor = 0;
    s.fontCursor = 0;
    if (w.window != 0) XUndefineCursor(w.display, w.window);
}

// Returns the stored device size, which HandleConfigure updates, so a resize shows here once its
// event has been handled.
int Window_GetClientWidth() { return g_DeviceSize.width; }
int Window_GetClientHeight() { return g_DeviceSize.height; }
int Window_GetVisibleRects() { return 0; }
bool Window_GetShowBorder() { return true; }
bool Window_GetBorderlessFullscreen() { return false; }
