#pragma once
// The process-wide window record and window state shared by the X11 units.
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

struct X11Dialog;

struct X11WindowRecord {
    Display* display;
    int screen;
    Window window;
    GLXContext context;
    XSetWindowAttributes attributes;
    bool doubleBuffered;
    int x;
    int y;
    unsigned int width;
    unsigned int height;
    unsigned int depth;
    Atom deleteWindow;
    Window dialogWindow;
    X11Dialog* dialog;
    XIM inputMethod;
    XIC inputContext;
};

struct X11WindowState {
    // Nothing on this platform hides the game window.
    bool visible = true;
    bool fullscreen;
    bool fullscreenChangePending;
    bool hasFocus;
    int displayWidth;
    int displayHeight;
    float dpiX = 96.0f;  // until the screen is measured
    float dpiY = 96.0f;
    int cursor;
    bool mouseLocked;
    Cursor fontCursor;
    Cursor blankCursor;
    Pixmap blankBitmap;
};

extern X11WindowRecord g_X11Window;
extern X11WindowState g_X11WindowState;

// Header information flags the window reads.
constexpr unsigned int INFO_FULLSCREEN = 1u << 0;
constexpr unsigned int INFO_VSYNC = 1u << 1;
constexpr unsigned int INFO_RESIZABLE = 1u << 6;
constexpr unsigned int INFO_F11_FULLSCREEN = 1u << 7;

// Handles one event of the game window (the dialog's go to the dialog).
void X11_HandleEvent(XEvent& event);
// The game window's close message arrived (in the frame loop or a modal dialog).
void X11_WindowClosed();
// Reads where the pointer is over the game window into the mouse position.
void X11_UpdateMouseFromPointer();
// Fixes the window's size (minimum = maximum) through its normal hints.
void X11_FixWindowSize(int w, int h);
// Position that centres a window of the windowed size on the first CRTC.
void X11_CentredPosition(int* x, int* y);
// Waits a little for the ConfigureNotify that answers the window's resize
// request of that serial to (width, height), and leaves it in the queue.
void X11_AwaitResizeAnswer(unsigned long requestSerial, int width, int height);
// First CRTC of the screen as x, y, width, height; false when there is none.
bool X11_FirstCrtc(int* x, int* y, int* w, int* h);
