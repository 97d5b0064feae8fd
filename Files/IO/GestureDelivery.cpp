// Where gesture events land: the instances under a gesture's point when it
// began, then every instance whose object listens globally. This walks the
// room's instances and runs their events, so it sits with the world above
// the recognisers that call it.
#include <algorithm>

#include "Files/Code/DoubleTrunc.h"
#include "Files/Graphics/WindowToGUI.h"
#include "Files/IO/Gesture.h"
#include "Files/IO/GestureEvents.h"
#include "Files/IO/InputMapping.h"
#include "Files/Instance/CInstance.h"
#include "Files/Object/EventType.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Object/Object_Class.h"
#include "Files/Run/Run.h"

namespace {

// Objects handling any gesture event; -1 until counted.
int32_t s_gestureHandlerCount = -1;

// Null is accepted, so the result of a failed id lookup can be passed straight in. An instance
// whose i_createcounter is above the pass value is left out, even when its object listens.
bool GestureDeliverable(const CInstance* instance, int64_t pass) {
    return instance != nullptr && Instance_FlagsActive(instance->m_Instflags) && instance->i_createcounter <= pass;
}

template <typename Visit>
void ForEachGestureListener(int64_t pass, int32_t sub, Visit visit) {
    const EventObjectList& list = EventObjectLists[EVENT_GESTURE][sub];
    for (int32_t o = 0; o < list.count; ++o) {
        CObject* object = ObjectMap_Find(list.objects[o]);
        if (object == nullptr) continue;
        for (CObjectInstanceNode* node = object->m_Instances.first; node != nullptr;) {
            // The next node is read before the visit, because the visit may run an event that
            // changes this list.
            CObjectInstanceNode* next = node->next;
            if (GestureDeliverable(node->instance, pass)) visit(node->instance);
            node = next;
        }
    }
}

void DeliverGestureRecord(const GestureEventRecord& record) {
    // One pass value is taken before any event runs, so targets and global listeners are judged
    // against the same limit.
    const int64_t pass = Run_TakePassValue();
    for (int32_t id : record.targets) {
        // Targets are held as ids and looked up again here, since an event delivered earlier may
        // have removed or deactivated the instance.
        CInstance* instance = InstanceIdMap_Find(id);
        if (!GestureDeliverable(instance, pass) || instance->i_object == nullptr) continue;
        // A target list can mix instances gathered for several sub-events, as a drag's does, so
        // each one is checked for this sub-event.
        if (instance->i_object->HasEvent(EVENT_GESTURE, record.sub))
            Perform_Event(instance, instance, EVENT_GESTURE, record.sub);
    }
    const int32_t global = record.sub + GESTURE_GLOBAL_OFFSET;
    ForEachGestureListener(pass, global,
                           [global](CInstance* instance) { Perform_Event(instance, instance, EVENT_GESTURE, global); });
}

}  // namespace

void Gesture_CollectTargets(std::vector<int32_t>& list, int32_t sub, float wx, float wy, bool fresh) {
    if (fresh) list.clear();
    const size_t held = list.size();
    const float x = static_cast<float>(Double_TruncToInt32(wx));
    const float y = static_cast<float>(Double_TruncToInt32(wy));
    const float roomX = Input_WindowToRoomX(x, y);
    const float roomY = Input_WindowToRoomY(x, y);
    ForEachGestureListener(Run_TakePassValue(), sub, [&](CInstance* instance) {
        const bool inside = (instance->m_Instflags & INSTFLAG_GUI_TREE_1)
                                ? instance->CollisionPoint(true, Display_WindowToGUIX(x, y), Display_WindowToGUIY(x, y))
                                : instance->CollisionPoint(true, roomX, roomY);
        if (!inside) return;
        // Only the ids held on entry are searched. The end position is worked out on every visit
        // because push_back may reallocate the vector and invalidate iterators.
        const auto heldEnd = list.begin() + static_cast<std::ptrdiff_t>(held);
        if (!fresh && std::find(list.begin(), heldEnd, instance->i_id) != heldEnd) return;
        list.push_back(instance->i_id);
    });
}

void Gesture_DeliverQueued() {
    // The loop refers into the queue's own vector, so nothing may be queued or dropped until it
    // ends.
    for (const GestureEventRecord& record : Gesture_QueuedEvents()) {
        Run_SetEventDataMap(record.map);
        DeliverGestureRecord(record);
        Run_SetEventDataMap(-1);
    }
}

bool Gesture_AnyHandler() {
    // Zero is a valid count, so only a negative value triggers counting. An object listening for
    // two sub-events counts twice, which does no harm because only "more than zero" is asked.
    if (s_gestureHandlerCount < 0) {
        s_gestureHandlerCount = 0;
        for (int32_t sub = 0; sub < GESTURE_SUB_EVENT_COUNT; ++sub) {
            s_gestureHandlerCount += EventObjectLists[EVENT_GESTURE][sub].count;
            s_gestureHandlerCount += EventObjectLists[EVENT_GESTURE][sub + GESTURE_GLOBAL_OFFSET].count;
        }
    }
    return s_gestureHandlerCount > 0;
}

void Gesture_ForgetHandlerCount() { s_gestureHandlerCount = -1; }
