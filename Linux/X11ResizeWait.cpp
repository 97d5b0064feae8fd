// Waiting for the answer to the runner's own resize request. On a bare X
// server the sync after the request already brings its ConfigureNotify; a
// window manager answers on its own time, and without this wait the resize
// would be taken a frame or more after the one the game asked in, its device
// reset with it.
#include <poll.h>

#include <cerrno>

#include <chrono>

#include "Linux/X11WindowRecord.h"

namespace {

constexpr auto kAnswerWait = std::chrono::milliseconds(300);

// The size of the last request that went unanswered: a window manager that
// refuses it (a tiling one, a maximised window) would refuse it again, and a
// game asking for it every frame must not wait every frame.
struct Refused {
    bool any = false;
    int width = 0;
    int height = 0;
};
Refused g_refused;

struct QueueScan {
    Window window;
    unsigned long requestSerial;
    bool answered;
    // The size the server last reported before the request, when a queued
    // notification says it.
    bool sizeKnown;
    int width;
    int height;
};

// Looks at every queued event and takes none: the answer stays in the queue,
// in its place among the other events, for the frame loop's pump.
Bool NoteConfigure(Display*, XEvent* event, XPointer arg) {
    auto* scan = reinterpret_cast<QueueScan*>(arg);
    if (event->type != ConfigureNotify || event->xconfigure.window != scan->window) return False;
    if (event->xany.serial >= scan->requestSerial) {
        scan->answered = true;
    } else {
        scan->sizeKnown = true;
        scan->width = event->xconfigure.width;
        scan->height = event->xconfigure.height;
    }
    return False;
}

void ScanQueue(Display* display, QueueScan* scan) {
    scan->answered = false;
    scan->sizeKnown = false;
    XEvent unused;
    XCheckIfEvent(display, &unused, NoteConfigure, reinterpret_cast<XPointer>(scan));
}

}  // namespace

void X11_AwaitResizeAnswer(unsigned long requestSerial, int width, int height) {
    X11WindowRecord& w = g_X11Window;
    QueueScan scan = {w.window, requestSerial, false, false, 0, 0};
    ScanQueue(w.display, &scan);
    if (scan.answered) return;
    // The server reports no change: a request for the size the window
    // already has gets no answer.
    const int serverWidth = scan.sizeKnown ? scan.width : static_cast<int>(w.width);
    const int serverHeight = scan.sizeKnown ? scan.height : static_cast<int>(w.height);
    if (serverWidth == width && serverHeight == height) return;
    if (g_refused.any && g_refused.width == width && g_refused.height == height) return;
    const auto deadline = std::chrono::steady_clock::now() + kAnswerWait;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            g_refused = Refused{true, width, height};
            return;
        }
        pollfd connection = {ConnectionNumber(w.display), POLLIN, 0};
        if (poll(&connection, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) return;
        XEventsQueued(w.display, QueuedAfterReading);
        ScanQueue(w.display, &scan);
        if (scan.answered) {
            g_refused = Refused{};
            return;
        }
    }
}
