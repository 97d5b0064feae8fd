// The event pump of the frame loop and the handlers of the game window's events.
#include "Files/Base/Console.h"
#include "Files/Extension/Extension.h"
#include "Files/IO/Linux/ClipboardX11.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Run/Run.h"
#include "Files/Runner/GameFile.h"
#include "Linux/LinuxWindow.h"
#include "Linux/PendingInput.h"
#include "Linux/X11Dialog.h"
#include "Linux/X11WindowRecord.h"

namespace {

constexpr KeySym kKeysymF11 = 0xFFC8;

// Reports the key first and its text second. Index 0 asks for the unshifted keysym, so A and
// Shift+A arrive as the same key and differ in the text alone.
void HandleKeyPress(XKeyEvent& key) {
    const KeySym keysym = XLookupKeysym(&key, 0);
    char text[5] = {};
    // With Control or Alt (Mod1) held the lookup is skipped and the text stays empty, so a
    // shortcut does not also type a character.
    if ((key.state & (ControlMask | Mod1Mask)) == 0) {
        KeySym typed = 0;
        Status status = 0;
        int length = 0;
        if (g_X11Window.inputContext != nullptr) {
            length = Xutf8LookupString(g_X11Window.inputContext, &key, text, 4, &typed, &status);
            // On overflow the returned length is the size needed, not the bytes written: a 6-byte
            // composition does not fit in 4 and is dropped whole.
            if (status == XBufferOverflow) length = 0;
        } else {
            length = XLookupString(&key, text, 4, &typed, nullptr);
        }
        // The fifth byte is room for this terminator after a 4-byte UTF-8 character; a length
        // outside 0 to 4 gives an empty string.
        text[length >= 0 && length <= 4 ? length : 0] = 0;
    }
    Platform_KeyDown(keysym, key.keycode);
    Platform_TypeText(keysym, key.keycode, text);
    if (keysym == kKeysymF11 && (GameFile_GetInfoFlags() & INFO_F11_FULLSCREEN)) {
        Window_SetFullscreen(Window_GetFullscreen() ? 0 : 1);
    }
}

// An auto-repeating key arrives as a release and a press with the same time
// and keycode; both are dropped so that a held key stays down.
void HandleKeyRelease(XKeyEvent& key) {
    Display* display = g_X11Window.display;
    // XPeekEvent blocks on an empty queue, so it may run only after this check has found an event.
    // The check also reads what has already arrived on the connection, which lets a repeat's press
    // be seen right behind its release.
    if (XEventsQueued(display, QueuedAfterReading)) {
        XEvent next;
        XPeekEvent(display, &next);
        if (next.type == KeyPress && next.xkey.time == key.time && next.xkey.keycode == key.keycode) {
            XNextEvent(display, &next);
            return;
        }
    }
    Platform_KeyUp(XLookupKeysym(&key, 0), key.keycode);
}

// X button numbers to the runner's: middle and right exchange places, the
// horizontal wheel (6, 7) is ignored; 0 for ignored buttons.
int ButtonCode(unsigned int button) {
    switch (button) {
    case 1: return 1;
    case 2: return 3;
    case 3: return 2;
    case 4: return 4;
    case 5: return 5;
    case 8: return 8;
    case 9: return 9;
    default: return 0;
    }
}

void HandleButton(XButtonEvent& button, bool press) {
    // The position is taken before the button code is tested, so it is updated even by the ignored
    // wheel buttons.
    Platform_SetMousePosition(button.x, button.y);
    const int code = ButtonCode(button.button);
    if (code == 0) return;
    if (press) {
        Platform_MouseDown(code);
    } else {
        Platform_MouseUp(code);
    }
}

void HandleFocusOut() {
    g_X11WindowState.hasFocus = false;
    Window focus = 0;
    int revert = 0;
    // A FocusOut can also come from a grab, with the focus staying on this window. The server is
    // therefore asked who holds the focus now, and FocusLost is raised when it is another window.
    XGetInputFocus(g_X11Window.display, &focus, &revert);
    if (focus != g_X11Window.window) FocusLost = true;
}

// Draws a whole frame at once, with the pointer position refreshed first so that the frame works
// with the current one.
void HandleExpose() {
    X11_UpdateMouseFromPointer();
    Run_Frame();
    Window_SwapBuffers();
}

void HandleConfigure(XConfigureEvent& configure) {
    X11WindowRecord& w = g_X11Window;
    if (configure.window != w.window) return;
    const auto width = static_cast<unsigned int>(configure.width);
    const auto height = static_cast<unsigned int>(configure.height);
    // A ConfigureNotify also arrives when the window merely moves; with an unchanged size nothing
    // below needs to run. The record's size is the last one seen here or read at creation.
    if (width == w.width && height == w.height) return;
    w.width = width;
    w.height = height;
    g_DeviceSize = {configure.width, configure.height};
    g_ClientSize = {configure.width, configure.height};
    g_RealDeviceSize = {configure.width, configure.height};
    WindowSize = {configure.width, configure.height};
    g_RunnerConsole->Output("Window Size w=%d h=%d\n", configure.width, configure.height);
    g_X11WindowState.fullscreenChangePending = false;
    // A windowed resize, asked for or not, is the window's new size: the
    // device reset of the next frame re-creates the screen at it. Of several
    // before that reset the last counts, even one back to the old size.
    if (!g_X11WindowState.fullscreen &&
        (g_GraphicsResetPending || configure.width != g_WindowedSize.width ||
         configure.height != g_WindowedSize.height)) {
        g_RequestedSize = {configure.width, configure.height};
        g_GraphicsResetPending = true;
    }
    Run_DisplayResetCountdown = 1;
}

void HandleClientMessage(XClientMessageEvent& message) {
    // The first data word of a close request carries the atom that SetDeleteProtocol registered.
    if (static_cast<Atom>(message.data.l[0]) == g_X11Window.deleteWindow) X11_WindowClosed();
}

}  // namespace

// Asks the main loop to stop and leaves the window in place; the X resources go later, in
// Window_Release.
void X11_WindowClosed() {
    g_RunnerConsole->Output("Window closed\n");
    Run_StopLoop();
}

void X11_UpdateMouseFromPointer() {
    X11WindowRecord& w = g_X11Window;
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    unsigned int mask = 0;
    // The query returns False when the pointer is on another screen, and the last known position
    // is then kept.
    if (XQueryPointer(w.display, w.window, &root, &child, &rootX, &rootY, &x, &y, &mask)) {
        Platform_SetMousePosition(x, y);
    }
}

void X11_HandleEvent(XEvent& event) {
    switch (event.type) {
    case KeyPress: HandleKeyPress(event.xkey); break;
    case KeyRelease: HandleKeyRelease(event.xkey); break;
    case ButtonPress: HandleButton(event.xbutton, true); break;
    case ButtonRelease: HandleButton(event.xbutton, false); break;
    case MotionNotify: Platform_SetMousePosition(event.xmotion.x, event.xmotion.y); break;
    case FocusIn: g_X11WindowState.hasFocus = true; break;
    case FocusOut: HandleFocusOut(); break;
    case Expose:
        // The count tells how many Expose events of the same batch still follow. Waiting for 0
        // draws one frame for the batch instead of one per exposed rectangle.
        if (event.xexpose.count == 0) HandleExpose();
        break;
    case ConfigureNotify: HandleConfigure(event.xconfigure); break;
    case ClientMessage: HandleClientMessage(event.xclient); break;
    case SelectionRequest:
    case SelectionClear: Clipboard_HandleSelectionEvent(&event); break;
    default: break;
    }
}

void Window_HandlePendingEvents() {
    X11WindowRecord& w = g_X11Window;
    // The display is tested on each pass, so the loop ends if a handler released the window and
    // cleared the record.
    while (w.display != nullptr && XPending(w.display)) {
        XEvent event;
        XNextEvent(w.display, &event);
        // The dialog window's events stay out of the game's handlers, so typing there does not
        // reach the game as key input, and closing it does not go through X11_WindowClosed.
        if (w.dialog != nullptr && event.xany.window == w.dialogWindow) {
            Dialog_HandleEvent(w.dialog, &event);
        } else {
            X11_HandleEvent(event);
        }
    }
}

void Window_UpdateDialog() {
    X11Dialog* dialog = g_X11Window.dialog;
    if (dialog != nullptr && dialog->visible) Dialog_Update(dialog);
}

bool Window_HasFocus() { return g_X11WindowState.hasFocus; }
