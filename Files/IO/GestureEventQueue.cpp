// This frame's gesture events. Their maps stay alive until the next frame's
// touch update, so scripts may read event_data only while the event runs.
#include "Files/IO/GestureEvents.h"

#include "Files/IO/InputMapping.h"
#include "Files/Graphics/View.h"
#include "Files/Support/Support_DSTables.h"

namespace {
std::vector<GestureEventRecord> s_gestureQueue;
}

void Gesture_QueueEvent(int32_t sub, int32_t map, const std::vector<int32_t>& targets) {
    s_gestureQueue.push_back({sub, map, targets});
}

const std::vector<GestureEventRecord>& Gesture_QueuedEvents() { return s_gestureQueue; }

void Gesture_DropQueuedEvents() {
    DsLockScope lock;
    for (const GestureEventRecord& record : s_gestureQueue) DS_DestroyMapAt(record.map);
    s_gestureQueue.clear();
}

void Gesture_WindowToRoom(int32_t view, float wx, float wy, double* roomX, double* roomY) {
    int32_t x = 0, y = 0;
    if (view >= 0 && GR_Window_ToRoomThroughView(view, wx, wy, &x, &y)) {
        *roomX = x;
        *roomY = y;
        return;
    }
    *roomX = Input_WindowToRoomX(wx, wy);
    *roomY = Input_WindowToRoomY(wx, wy);
}
