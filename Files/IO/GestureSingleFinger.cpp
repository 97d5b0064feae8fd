// One-finger gestures. A press starts as unknown; released soon and still it
// is a tap (which may grow into a double tap or a chain of counted taps),
// held long enough or moved it is a drag, which ends as a flick when it was
// let go while moving fast.
#include <cmath>

#include "Files/Graphics/WindowToGUI.h"
#include "Files/IO/Gesture.h"
#include "Files/IO/GestureEvents.h"
#include "Files/IO/GestureSettings.h"
#include "Files/IO/IO.h"
#include "Files/IO/TouchTracks.h"
#include "Files/Graphics/View.h"
#include "Files/Support/Support_DSTables.h"

namespace {

constexpr double kDragMicrosPerSecond = 1000000.0;

// Differences are taken in floating point: positions from a recording may
// lie anywhere in the 32-bit range.
double PixelDifference(int32_t to, int32_t from) { return static_cast<double>(to) - static_cast<double>(from); }

// Each axis difference is converted separately, so the result is a physical distance that can be
// compared with the thresholds in inches.
float PointsInchesApart(GesturePoint a, GesturePoint b) {
    return Touch_PixelsToInches(static_cast<float>(PixelDifference(b.x, a.x)), static_cast<float>(PixelDifference(b.y, a.y)));
}

}  // namespace

CSingleFingerGesture::CSingleFingerGesture(int32_t kind, int64_t now, int32_t device, GesturePoint current,
                                           GesturePoint start)
    : CGesture(kind, now), device(device), current(current), start(start) {}

bool CSingleFingerGesture::Held() const { return Touch_DeviceHeld(device); }

// On the frame of a release nothing changes here, so current and previous still describe the last
// movement made while held; tap, drag end and flick events rely on that. The view is looked up
// only while it is still -1, then kept, so later positions go through the same view even if the
// finger leaves it.
void CSingleFingerGesture::Track() {
    if (!Held()) return;
    previous = current;
    current = {g_InputState.rawMouseX[device], g_InputState.rawMouseY[device]};
    if (view == -1)
        view = GR_View_FindAtWindowPoint(static_cast<float>(current.x), static_cast<float>(current.y));
}

// This frame's movement: Track changes the points only while the device is held.
bool CSingleFingerGesture::Moved() const { return PointsInchesApart(previous, current) > g_GestureSettings.dragDistance; }

// The comparison is strict: with the default of 160000, a press exactly 160000 microseconds old
// has not passed, and one of 160001 has.
bool CSingleFingerGesture::DragTimePassed(int64_t now) const {
    return now - startTime > g_GestureSettings.dragTime;
}

// Positions describe `at`, differences are `at` minus `before`, and the start entries come from
// the gesture's start point. Room differences are taken after mapping, so they follow the view's
// scale rather than window pixels.
int32_t CSingleFingerGesture::MakeEventMap(GesturePoint at, GesturePoint before) const {
    const auto fx = [](GesturePoint p) { return static_cast<float>(p.x); };
    const auto fy = [](GesturePoint p) { return static_cast<float>(p.y); };
    double roomX = 0, roomY = 0, beforeRoomX = 0, beforeRoomY = 0, startRoomX = 0, startRoomY = 0;
    Gesture_WindowToRoom(view, fx(at), fy(at), &roomX, &roomY);
    Gesture_WindowToRoom(view, fx(before), fy(before), &beforeRoomX, &beforeRoomY);
    Gesture_WindowToRoom(view, fx(start), fy(start), &startRoomX, &startRoomY);
    const double guiX = Display_WindowToGUIX(fx(at), fy(at)), guiY = Display_WindowToGUIY(fx(at), fy(at));
    const char* none = nullptr;
    // The leading 20 must equal the number of entries that follow, each made of a key, a number
    // and a null string. Adding or removing a key means changing it too.
    return DS_CreateMapWithPairs(
        20, "gesture", static_cast<double>(id), none, "touch", static_cast<double>(device), none,  //
        "posX", roomX, none, "posY", roomY, none,                                                   //
        "rawposX", static_cast<double>(at.x), none, "rawposY", static_cast<double>(at.y), none,     //
        "guiposX", guiX, none, "guiposY", guiY, none,                                               //
        "diffX", roomX - beforeRoomX, none, "diffY", roomY - beforeRoomY, none,                     //
        "rawdiffX", PixelDifference(at.x, before.x), none, "rawdiffY", PixelDifference(at.y, before.y), none, //
        "guidiffX", guiX - Display_WindowToGUIX(fx(before), fy(before)), none,                            //
        "guidiffY", guiY - Display_WindowToGUIY(fx(before), fy(before)), none,                            //
        "rawstartposX", static_cast<double>(start.x), none, "rawstartposY", static_cast<double>(start.y), none,
        "guistartposX", static_cast<double>(Display_WindowToGUIX(fx(start), fy(start))), none,  //
        "guistartposY", static_cast<double>(Display_WindowToGUIY(fx(start), fy(start))), none,  //
        "viewstartposX", startRoomX, none, "viewstartposY", startRoomY, none);
}

// Targets are gathered afresh under `at` for this one sub-event. Drags do not use this, because
// they keep the targets found at their start.
void CSingleFingerGesture::QueueAt(int32_t sub, GesturePoint at, int32_t map) {
    Gesture_CollectTargets(targets, sub, static_cast<float>(at.x), static_cast<float>(at.y), true);
    Queue(sub, map);
}

void CSingleFingerGesture::QueueTap(GesturePoint at, GesturePoint before, int32_t count) {
    const int32_t map = MakeEventMap(at, before);
    DS_MapAddRealByIndex(map, "tapcount", count);
    QueueAt(GESTURE_TAP, at, map);
}

// Whatever replaces this gesture is appended to the list that Gesture_RunFrame walks by index, so
// it gets its first update in the same frame.
void CGestureUnknown::Update(int64_t now) {
    Track();
    if (Held()) {
        if (DragTimePassed(now) || Moved()) {
            // The drag receives the press point as both of its points, so it begins where the
            // finger went down, not where the threshold was crossed.
            Gesture_Add(std::make_unique<CGestureDrag>(now, device, start, start));
            Finish();
        }
        return;
    }
    Gesture_Add(std::make_unique<CGestureTap>(now, device, current, start));
    Finish();
}

void CGestureTap::Update(int64_t now) {
    Track();
    if (g_GestureSettings.tapCount)
        UpdateCounting(now);
    else
        UpdateSingle(now);
}

// Every release reports a tap with the count so far; a press close to the
// first one within the double-tap time also starts a double tap.
void CGestureTap::UpdateCounting(int64_t now) {
    // State 0 reports the first tap, state 1 waits for another press, and the last state is that
    // press being held. Two quick presses on one spot give a tap with count 1, then a double-tap
    // gesture on the second press, then a tap with count 2 on its release.
    switch (state) {
        case 0:
            tapCount = 1;
            QueueTap(current, previous, tapCount);
            // The clock restarts at the release, so the double-tap time measures the gap between
            // presses and not the length of the press.
            startTime = now;
            state = 1;
            return;
        case 1:
            if (now - startTime > g_GestureSettings.doubleTapTime) {
                Finish();
                return;
            }
            if (!Held()) return;
            // `start` stays the first press point throughout the chain, so small shifts between
            // taps cannot add up to a large one.
            if (PointsInchesApart(start, current) < g_GestureSettings.doubleTapDistance) {
                // Restarted again so that DragTimePassed measures this press alone.
                startTime = now;
                state = 2;
                // Only the second press starts a double tap; a third or later press just raises
                // the count.
                if (tapCount == 1) Gesture_Add(std::make_unique<CGestureDoubleTap>(now, device, current, current));
            } else {
                Finish();
            }
            return;
        default:
            if (Held()) {
                if (DragTimePassed(now) || Moved()) {
                    Gesture_Add(std::make_unique<CGestureDrag>(now, device, start, start));
                    Finish();
                }
                return;
            }
            ++tapCount;
            QueueTap(current, previous, tapCount);
            startTime = now;
            state = 1;
            return;
    }
}

// Without counting a tap waits out the double-tap time: a second press
// close by makes it a double tap instead.
void CGestureTap::UpdateSingle(int64_t now) {
    // `startTime` is when the tap was created, on the release. Queueing the tap is held back until
    // then plus the double-tap time, unless a new press settles the matter earlier.
    if (now - startTime > g_GestureSettings.doubleTapTime) {
        QueueTap(current, previous, 1);
        Finish();
        return;
    }
    if (!Held()) return;
    if (PointsInchesApart(start, current) < g_GestureSettings.doubleTapDistance)
        Gesture_Add(std::make_unique<CGestureDoubleTap>(now, device, current, current));
    else
        QueueTap(current, previous, 1);
    // Once finished, this gesture is erased in the same frame, so a press too far away can start
    // its own unknown gesture at the end of that frame.
    Finish();
}

void CGestureDoubleTap::Update(int64_t now) {
    Track();
    if (Held()) {
        if (!DragTimePassed(now) && !Moved()) return;
        // While taps are counted, CGestureTap has already reported the first tap and starts the
        // drag itself, so this gesture just ends. Without counting, the first tap was withheld
        // when this gesture was made, so it is reported here along with starting the drag.
        if (!g_GestureSettings.tapCount) {
            Gesture_Add(std::make_unique<CGestureDrag>(now, device, start, start));
            QueueTap(start, previous, 1);
        }
        Finish();
        return;
    }
    QueueAt(GESTURE_DOUBLE_TAP, current, MakeEventMap(current, previous));
    Finish();
}

void CGestureDrag::Update(int64_t now) {
    Track();
    if (state == 0) {
        const int32_t map = MakeEventMap(start, start);
        const float x = static_cast<float>(start.x), y = static_cast<float>(start.y);
        // One target list is built at the start point for all four sub-events and kept, so an
        // instance goes on receiving the drag after the finger has left it.
        Gesture_CollectTargets(targets, GESTURE_DRAG_START, x, y, true);
        for (int32_t sub : {GESTURE_DRAGGING, GESTURE_DRAG_END, GESTURE_FLICK})
            Gesture_CollectTargets(targets, sub, x, y, false);
        Queue(GESTURE_DRAG_START, map);
        state = 1;
        return;
    }
    if (Held()) {
        // A finger held still queues nothing.
        if (current != previous) Queue(GESTURE_DRAGGING, MakeEventMap(current, previous));
        return;
    }
    // The speed of the last frame's movement, in whole pixels per second.
    const double seconds = static_cast<double>(now - lastUpdateTime) / kDragMicrosPerSecond;
    double speedX = 0, speedY = 0;
    // Five pixels in 16000 microseconds is 5 / 0.016 = 312.5, truncated to 312 pixels per second.
    // If no time has passed the speed stays 0, which avoids dividing by zero.
    if (seconds != 0) {
        speedX = std::trunc(PixelDifference(current.x, previous.x) / seconds);
        speedY = std::trunc(PixelDifference(current.y, previous.y) / seconds);
    }
    const bool flick =
        Touch_PixelsToInches(static_cast<float>(speedX), static_cast<float>(speedY)) > g_GestureSettings.flickSpeed;
    const int32_t endMap = MakeEventMap(current, previous);
    DS_MapAddRealByIndex(endMap, "isflick", flick ? 1.0 : 0.0);
    Queue(GESTURE_DRAG_END, endMap);
    if (flick) {
        // Flick listeners under the release point join those from the start point. The drag end
        // queued above holds its own copy of the list and is not affected.
        Gesture_CollectTargets(targets, GESTURE_FLICK, static_cast<float>(current.x), static_cast<float>(current.y),
                               false);
        // The flick needs a map of its own, because dropping the queue destroys the map of each
        // record and a shared one would be destroyed twice.
        Queue(GESTURE_FLICK, MakeEventMap(current, previous));
    }
    Finish();
}
