// The clipboard over X selections. Setting the text takes ownership of
// CLIPBOARD and answers other clients' requests from the window's event
// pump; reading asks the owner to convert the selection into a property of
// the game window and waits a bounded time for its answer, so an owner that
// never answers costs at most kAnswerWaitMs and gives no text.
#include "Files/IO/Clipboard.h"
#include "Files/IO/Linux/ClipboardX11.h"
#include "Linux/LinuxWindow.h"
#include "Platform/MemoryManager.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <chrono>
#include <cstring>
#include <poll.h>

namespace {

constexpr int kAnswerWaitMs = 1000;

char* s_ownText = nullptr;  // what the game offers while it owns CLIPBOARD

struct Atoms {
    Atom clipboard, utf8, targets, property;
};

Display* CurrentDisplay() { return static_cast<Display*>(Window_GetDisplayHandle()); }

Atoms GetAtoms(Display* display) {
    return {XInternAtom(display, "CLIPBOARD", False), XInternAtom(display, "UTF8_STRING", False),
            XInternAtom(display, "TARGETS", False), XInternAtom(display, "QUOXEL_CLIPBOARD", False)};
}

bool OwnsClipboard(Display* display, const Atoms& atoms) {
    return s_ownText != nullptr && XGetSelectionOwner(display, atoms.clipboard) == Window_GetWindowHandle();
}

// Waits for the owner's SelectionNotify on the game window.
bool WaitForAnswer(Display* display, Window window, XEvent* answer) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
    for (;;) {
        if (XCheckTypedWindowEvent(display, window, SelectionNotify, answer)) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        XFlush(display);
        pollfd fd = {ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left.count()));
        XEventsQueued(display, QueuedAfterReading);
    }
}

// The property's bytes as a new text; incremental transfers (for very large
// texts) are not followed and give no text.
char* TakeProperty(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    char* text = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 0x7FFFFFF, True, AnyPropertyType, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr && format == 8 && type != XInternAtom(display, "INCR", False)) {
        text = static_cast<char*>(MemoryManager::Alloc(count + 1, __FILE__, __LINE__, true));
        if (text != nullptr) {
            std::memcpy(text, data, count);
            text[count] = 0;
        }
    }
    if (data != nullptr) XFree(data);
    return text;
}

}  // namespace

char* Clipboard_GetText() {
    Display* display = CurrentDisplay();
    if (display == nullptr) return nullptr;
    const Atoms atoms = GetAtoms(display);
    if (OwnsClipboard(display, atoms)) return MemoryManager_StrDup(s_ownText);
    if (XGetSelectionOwner(display, atoms.clipboard) == None) return nullptr;
    const Window window = Window_GetWindowHandle();
    XDeleteProperty(display, window, atoms.property);
    XConvertSelection(display, atoms.clipboard, atoms.utf8, atoms.property, window, CurrentTime);
    XEvent answer;
    if (!WaitForAnswer(display, window, &answer) || answer.xselection.property == None) return nullptr;
    return TakeProperty(display, window, answer.xselection.property);
}

bool Clipboard_HasText() {
    char* text = Clipboard_GetText();
    const bool has = text != nullptr && text[0] != 0;
    MemoryManager::Free(text);
    return has;
}

void Clipboard_SetText(const char* text) {
    Display* display = CurrentDisplay();
    if (display == nullptr) return;
    MemoryManager::Free(s_ownText);
    s_ownText = MemoryManager_StrDup(text != nullptr ? text : "");
    XSetSelectionOwner(display, GetAtoms(display).clipboard, Window_GetWindowHandle(), CurrentTime);
    XFlush(display);
}

void Clipboard_Free() {
    MemoryManager::Free(s_ownText);
    s_ownText = nullptr;
}

bool Clipboard_HandleSelectionEvent(XEvent* event) {
    Display* display = CurrentDisplay();
    if (display == nullptr) return false;
    if (event->type == SelectionClear) {
        Clipboard_Free();
        return true;
    }
    if (event->type != SelectionRequest) return false;
    XSelectionRequestEvent& request = event->xselectionrequest;
    const Atoms atoms = GetAtoms(display);
    XSelectionEvent reply = {};
    reply.type = SelectionNotify;
    reply.display = display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    // Old clients name no property: the target's name is used instead.
    reply.property = request.property != None ? request.property : request.target;
    if (request.selection != atoms.clipboard || s_ownText == nullptr) {
        reply.property = None;  // refused
    } else if (request.target == atoms.targets) {
        const Atom offered[] = {atoms.targets, atoms.utf8, XA_STRING};
        XChangeProperty(display, request.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offered), 3);
    } else if (request.target == atoms.utf8 || request.target == XA_STRING) {
        XChangeProperty(display, request.requestor, reply.property, request.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(s_ownText), static_cast<int>(std::strlen(s_ownText)));
    } else {
        reply.property = None;  // refused
    }
    XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(display);
    return true;
}
