// The sequence elements of a room and the update that plays them.
#include "Files/Room/RoomSequences.h"

#include <algorithm>

#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Sequence/SequenceInstance.h"
#include "Files/Sequence/SequencePlayback.h"

bool Room_StartSequenceElement(CRoom* room, CLayerSequenceElement* element) {
    CSequenceInstance* instance = SequenceManager_CreateInstance();
    if (instance == nullptr) return false;
    instance->sequenceIndex = element->m_sequenceIndex;
    instance->headPosition = instance->previousHeadPosition = element->m_headPosition;
    instance->speedScale = element->m_speed;
    instance->cachedElementId = element->m_id;
    element->m_instanceId = instance->id;
    if (room != nullptr) room->m_sequenceElements.push_back(element->m_id);
    return true;
}

void Room_EndSequenceElement(CRoom* room, CLayerSequenceElement* element) {
    if (room != nullptr) {
        auto& ids = room->m_sequenceElements;
        ids.erase(std::remove(ids.begin(), ids.end(), element->m_id), ids.end());
    }
    SequenceManager_DestroyInstance(SequenceManager_GetInstance(element->m_instanceId));
    element->m_instanceId = -1;
}

void Room_UpdateSequences(CRoom* room) {
    if (room == nullptr) return;
    const double fps = FrameTimer::GetFPS();
    // Copied: an update may one day run scripts that add or remove elements.
    const std::vector<int32_t> ids = room->m_sequenceElements;
    for (const int32_t id : ids) {
        CLayerElement* found = Layer_FindElement(room, id, nullptr);
        if (found == nullptr || found->m_type != LAYER_ELEMENT_SEQUENCE) continue;
        auto* element = static_cast<CLayerSequenceElement*>(found);
        SequenceInstance_Update(SequenceManager_GetInstance(element->m_instanceId), element->m_changed != 0, false,
                                fps);
        element->m_changed = 0;
    }
}
