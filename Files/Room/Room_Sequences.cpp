// The sequence elements of a room and the update that plays them.
#include "Files/Room/RoomSequences.h"

#include <algorithm>

#include "Files/Object/EventType.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Sequence/SequenceAsset.h"
#include "Files/Sequence/SequenceEvents.h"
#include "Files/Sequence/SequenceInstance.h"
#include "Files/Sequence/SequencePlayers.h"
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
    Sequence_PerformInstanceEvent(instance, EVENT_CREATE, 0);
    return true;
}

void Room_EndSequenceElement(CRoom* room, CLayerSequenceElement* element) {
    if (room != nullptr) {
        auto& ids = room->m_sequenceElements;
        ids.erase(std::remove(ids.begin(), ids.end(), element->m_id), ids.end());
    }
    CSequenceInstance* instance = SequenceManager_GetInstance(element->m_instanceId);
    Sequence_PerformInstanceEvent(instance, EVENT_CLEANUP, 0);
    SequenceManager_DestroyInstance(instance);
    element->m_instanceId = -1;
}

SequenceElementView Room_SequenceElementView(const CLayerSequenceElement* element) {
    SequenceElementView view;
    view.id = element->m_id;
    view.x = element->m_x;
    view.y = element->m_y;
    view.xscale = element->m_xscale;
    view.yscale = element->m_yscale;
    view.angle = element->m_angle;
    view.blend = static_cast<uint32_t>(element->m_blend);
    view.alpha = element->m_alpha;
    view.changed = element->m_changed;
    if (const CLayer* layer = element->m_layer) {
        view.layerId = layer->m_id;
        view.layerX = layer->m_x;
        view.layerY = layer->m_y;
    }
    return view;
}

void Room_AddOldStyleSequences(CRoom* room, const int32_t* indices, int32_t count) {
    if (room == nullptr || indices == nullptr || count <= 0) return;
    CLayer* layer = Layer_Create(room, 0, "Sequence");
    if (layer == nullptr) return;
    for (int32_t i = 0; i < count; ++i) {
        // Tested against the slot count: a freed slot before a listed
        // sequence must not hide it.
        const int32_t index = indices[i];
        if (index < 0 || index >= SequenceManager_SlotCount() || SequenceManager_GetSequence(index) == nullptr)
            continue;
        CLayerSequenceElement* element = Layer_NewSequenceElement();
        if (element == nullptr) return;
        element->m_sequenceIndex = index;
        element->m_instanceId = -1;
        element->m_x = element->m_y = 0;
        Layer_AddElement(room, layer, element, false);
    }
}

void Room_DestroySequenceElement(CRoom* room, int32_t id) {
    if (room == nullptr) return;
    CLayerElement* found = Layer_FindElement(room, id, nullptr);
    if (found != nullptr && found->m_type == LAYER_ELEMENT_SEQUENCE)
        Sequence_PerformInstanceEvent(
            SequenceManager_GetInstance(static_cast<CLayerSequenceElement*>(found)->m_instanceId), EVENT_DESTROY, 0);
    Layer_RemoveElement(room, id, true, false);
}

namespace {

// The storage of the pass's copy of the element ids, kept from frame to
// frame so that a pass allocates only when the room has more elements than
// ever before. A pass begun inside another would find it empty and make
// its own.
std::vector<int32_t> s_roomSequencePassIds;

}  // namespace

void Room_UpdateSequences(CRoom* room) {
    if (room == nullptr) return;
    const double fps = FrameTimer::GetFPS();
    Room_InstallSequencePlayers();
    Sequence_ResetEventLists();
    // Copied: the first update of an instance creates object instances,
    // whose events may start or end elements; the pass steps the elements
    // there were when it began.
    std::vector<int32_t> ids;
    ids.swap(s_roomSequencePassIds);
    ids.assign(room->m_sequenceElements.begin(), room->m_sequenceElements.end());
    for (const int32_t id : ids) {
        CLayerElement* found = Layer_FindElement(room, id, nullptr);
        if (found == nullptr || found->m_type != LAYER_ELEMENT_SEQUENCE) continue;
        auto* element = static_cast<CLayerSequenceElement*>(found);
        CSequenceInstance* instance = SequenceManager_GetInstance(element->m_instanceId);
        // Only an advance collects: neither a paused instance nor one that
        // had finished before this update.
        const bool collects = instance != nullptr && !instance->paused && !instance->finished;
        const SequenceElementView view = Room_SequenceElementView(element);
        if (SequenceInstance_Update(instance, element->m_changed != 0, false, fps, &view) && collects) {
            CSequence* sequence = SequenceManager_GetSequence(instance->sequenceIndex);
            Sequence_CollectMessageEvents(instance, sequence, element->m_id, fps);
            Sequence_CollectMomentEvents(instance, sequence, fps);
        }
        element->m_changed = 0;
    }
    ids.clear();
    s_roomSequencePassIds.swap(ids);
    Room_DispatchSequenceMessages(room);
    Sequence_DispatchMomentEvents();
}
