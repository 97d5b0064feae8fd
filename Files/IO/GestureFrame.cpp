// The gesture step of the mouse pass: touch tracking, one update of every
// live gesture, delivery of what they queued, and new gestures for new
// presses and for touch pairs that pinch or rotate.
#include "Files/IO/Gesture.h"
#include "Files/IO/GestureEvents.h"
#include "Files/IO/IO.h"
#include "Files/IO/TouchTracks.h"
#include "Files/Support/Linux/Timing.h"

namespace {

std::vector<std::unique_ptr<CGesture>> s_gestures;
int32_t s_nextGestureId = 0;

}  // namespace

CGesture::CGesture(int32_t kind, int64_t now)
    : id(s_nextGestureId++), kind(kind), startTime(now), lastUpdateTime(now) {}

void CGesture::Queue(int32_t sub, int32_t map) const { Gesture_QueueEvent(sub, map, targets); }

void Gesture_Add(std::unique_ptr<CGesture> gesture) { s_gestures.push_back(std::move(gesture)); }

const std::vector<std::unique_ptr<CGesture>>& Gesture_List() { return s_gestures; }

void Gesture_RunFrame(int64_t now) {
    Gesture_DropQueuedEvents();
    Touch_UpdateTracks(now);
    // By index: an update may append gestures, which run in this frame too.
    for (size_t i = 0; i < s_gestures.size(); ++i) {
        CGesture* gesture = s_gestures[i].get();
        gesture->Update(now);
        gesture->lastUpdateTime = now;
    }
    Gesture_DeliverQueued();
    std::erase_if(s_gestures, [](const std::unique_ptr<CGesture>& g) { return g->state == GESTURE_FINISHED; });
    for (int32_t device = 0; device < INPUT_DEVICE_COUNT; ++device) {
        if (!Touch_DeviceHeld(device)) continue;
        bool used = false;
        for (const auto& gesture : s_gestures) used = used || gesture->UsesDevice(device);
        if (used) continue;
        const GesturePoint at{g_InputState.rawMouseX[device], g_InputState.rawMouseY[device]};
        Gesture_Add(std::make_unique<CGestureUnknown>(now, device, at, at));
    }
    Gesture_DetectPinches(now);
    Gesture_DetectRotations(now);
}

void IO_UpdateTouches() {
    if (!Gesture_AnyHandler()) return;
    Gesture_RunFrame(Timing_Time());
}

void Gesture_ClearAll() {
    s_gestures.clear();
    Gesture_DropQueuedEvents();
    Touch_ClearTracks();
    Gesture_ForgetHandlerCount();
}
