// The modal pump: the main thread stays here while a modal dialog is open.
#include "Files/Run/Run.h"
#include "Linux/Dialog.h"
#include "Linux/LinuxWindow.h"
#include "Linux/X11Dialog.h"
#include "Linux/X11WindowRecord.h"
#include "Quoxel.h"
#include <poll.h>

namespace {

// Frames of the caret blink are paced like display frames while the dialog
// waits for input, instead of spinning the main thread.
constexpr int kWaitMilliseconds = 16;

void HandleGameWindowEvent(XEvent& event) {
    X11WindowRecord& w = g_X11Window;
    if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == w.deleteWindow) {
        X11_WindowClosed();
    } else if (event.type == Expose && event.xexpose.count == 0) {
        X11_UpdateMouseFromPointer();
        Window_SwapBuffers();
    }
}

void WaitForEvents(Display* display) {
    if (XPending(display)) return;
    pollfd fd = {ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, kWaitMilliseconds);
}

}  // namespace

void Dialog_RunModal() {
    X11WindowRecord& w = g_X11Window;
    if (w.display == nullptr) return;
    bool foundHidden = false;
    for (;;) {
        if ((!GameRunning && !g_SplashActive) || foundHidden || g_FatalAbort) return;
        while (w.display != nullptr && XPending(w.display)) {
            XEvent event;
            XNextEvent(w.display, &event);
            if (w.dialog != nullptr && event.xany.window == w.dialogWindow) {
                Dialog_HandleEvent(w.dialog, &event);
            } else if (event.xany.window == w.window) {
                HandleGameWindowEvent(event);
            }
        }
        const bool visible = w.dialog != nullptr && w.dialog->visible;
        if (visible) {
            Dialog_Update(w.dialog);
        } else {
            foundHidden = true;
        }
        Window_SwapBuffers();
        if (visible) WaitForEvents(w.display);
    }
}
