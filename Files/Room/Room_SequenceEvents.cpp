// Delivering what the room's sequences collected: broadcast messages to the
// room's sequence instances and to every instance that handles the
// broadcast-message event, each with its ds map in `event_data`, then the
// moments; and the event methods of the room's playing sequence instances.
#include "Files/Room/RoomSequences.h"

#include <vector>

#include "Files/Instance/CInstance.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Object/EventType.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Sequence/SequenceEvents.h"
#include "Files/Sequence/SequenceInstance.h"
#include "Files/Sequence/TrackKeys.h"
#include "Files/Support/Support_DSTables.h"

namespace {

constexpr int32_t kBroadcastMessage = 76;

// Instances created while a message is delivered do not get it.
void RoomSeqEventsToInstances(int64_t stamp) {
    const EventObjectList& list = EventObjectLists[EVENT_OTHER][kBroadcastMessage];
    for (int32_t o = 0; o < list.count; ++o) {
        CObject* object = ObjectMap_Find(list.objects[o]);
        if (object == nullptr) continue;
        for (CObjectInstanceNode* node = object->m_Instances.first; node != nullptr;) {
            CObjectInstanceNode* next = node->next;
            CInstance* instance = node->instance;
            if ((instance->m_Instflags & INSTFLAG_INACTIVE_MASK) == 0 && instance->i_createcounter <= stamp)
                Perform_Event(instance, instance, EVENT_OTHER, kBroadcastMessage);
            node = next;
        }
    }
}

}  // namespace

namespace {

// Delivers one list's messages, each string with a ds map of its own.
void RoomSeqEventsDeliver(CRoom* room, int32_t (*count)(), CMessageEventKey* (*at)(int32_t, int32_t*),
                          const char* eventType) {
    // The count is read again after every entry.
    for (int32_t i = 0; i < count(); ++i) {
        int32_t elementId = -1;
        const CMessageEventKey* key = at(i, &elementId);
        for (int32_t m = 0; key != nullptr && m < key->messageCount; ++m) {
            const char* text = key->messages[m] != nullptr ? key->messages[m] : "";
            const int32_t map = DS_CreateMapWithPairs(3, "event_type", 0.0, eventType, "element_id",
                                                      static_cast<double>(elementId), nullptr, "message", 0.0, text);
            Run_SetEventDataMap(map);
            Room_PerformSequenceEvent(room, EVENT_OTHER, kBroadcastMessage);
            RoomSeqEventsToInstances(Run_TakePassValue());
            if (map >= 0) {
                DsLockScope lock;
                DS_DestroyMapAt(map);
            }
            Run_SetEventDataMap(-1);
            // A handler may have replaced the keyframe's messages.
            key = at(i, &elementId);
        }
    }
}

}  // namespace

void Room_DispatchSequenceMessages(CRoom* room) {
    RoomSeqEventsDeliver(room, Sequence_MessageEventCount, Sequence_MessageEventAt, "sequence event");
}

void Room_DispatchSpriteMessages(CRoom* room) {
    RoomSeqEventsDeliver(room, Sequence_SpriteMessageCount, Sequence_SpriteMessageAt, "sprite event");
    Sequence_ResetEventList();
}

void Room_PerformSequenceEvent(CRoom* room, int32_t type, int32_t subtype) {
    const char* name = Sequence_EventMethodName(type, subtype, true);
    if (room == nullptr || name == nullptr || room->m_sequenceElements.empty()) return;
    // Copied: a method may add or remove sequence elements.
    const std::vector<int32_t> ids = room->m_sequenceElements;
    for (const int32_t id : ids) {
        CLayerElement* found = Layer_FindElement(room, id, nullptr);
        if (found == nullptr || found->m_type != LAYER_ELEMENT_SEQUENCE) continue;
        CSequenceInstance* instance =
            SequenceManager_GetInstance(static_cast<CLayerSequenceElement*>(found)->m_instanceId);
        if (instance == nullptr || instance->paused || instance->finished) continue;
        Sequence_CallEventMethod(instance, name);
    }
}
