// Instances on layers: binding an instance to a layer through an instance
// element, taking it off, and following depth changes. An instance created
// at run time goes to the layer of its layer id, else to a dynamic layer
// made for its depth; a small depth change moves a dynamic layer that holds
// only that instance instead of moving the instance.
#include <cmath>

#include "Files/Base/Console.h"
#include "Files/Instance/CInstance.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomMaps.h"

namespace {

CLayerInstanceElement* ElementOf(CRoom* room, int32_t instanceId) {
    return static_cast<CLayerInstanceElement*>(RoomMap_Get(room->m_InstanceElementLookup, instanceId));
}

// The element at an entry of the room's instance-element map.
CLayerInstanceElement* ElementAt(CRoom* room, int32_t entry) {
    return static_cast<CLayerInstanceElement*>(room->m_InstanceElementLookup.entries[entry].value);
}

void ClearLayerFlags(CInstance* instance) {
    instance->i_layerid = -1;
    instance->m_Instflags &= ~(INSTFLAG_ON_LAYER | INSTFLAG_GUI_TREE_1 | INSTFLAG_GUI_TREE_2);
}

// The element leaves its layer and the room's maps; a dynamic layer left
// empty goes with it. `entry` is the instance's entry in the room's
// instance-element map, as the lookup that found the element gave it.
void TakeOff(CRoom* room, CLayer* layer, CLayerInstanceElement* element, CInstance* instance, int32_t entry) {
    room->m_ElementLookup.Remove(element->m_id);
    room->m_InstanceElementLookup.RemoveAt(entry);
    if (room->m_pLastElementLookedUp == element) room->m_pLastElementLookedUp = nullptr;
    Layer_UnlinkElement(layer, element);
    Layer_ReleaseElement(element);
    ClearLayerFlags(instance);
    if (layer->m_dynamic && layer->m_elementCount == 0) Layer_Destroy(room, layer->m_id);
}

}  // namespace

void Layer_SetInstanceFlags(CInstance* instance, int32_t kind) {
    uint32_t flags = instance->m_Instflags | INSTFLAG_ON_LAYER;
    if (kind != LAYER_KIND_ORDINARY) flags |= INSTFLAG_GUI_TREE_1;
    else flags &= ~INSTFLAG_GUI_TREE_1;
    if (kind == LAYER_KIND_GUI_ONLY) flags |= INSTFLAG_GUI_TREE_2;
    else flags &= ~INSTFLAG_GUI_TREE_2;
    instance->m_Instflags = flags;
}

namespace {

// Layer_AddInstance for a room, layer and instance that are there, the
// instance on no layer yet.
void AddToLayer(CRoom* room, CLayer* layer, CInstance* instance) {
    // One probe finds the element the room editor left for the id, or makes
    // the id's entry for a new element (-1: the map could not grow, and the
    // new element's insertion tries again).
    bool made = false;
    const int32_t entry = room->m_InstanceElementLookup.FindOrAdd(instance->i_id, &made);
    CLayerInstanceElement* element = entry >= 0 && !made ? ElementAt(room, entry) : nullptr;
    const bool reused = element != nullptr;
    if (reused && element->m_instance != nullptr) {
        g_RunnerConsole->Output("Attempting to add instance %d multiple times to a layer\n", instance->i_id);
        return;
    }
    if (!reused) {
        element = Layer_NewInstanceElement();
        element->m_id = Layer_NextElementId();
        element->m_instanceId = instance->i_id;
        if (made) room->m_InstanceElementLookup.entries[entry].value = element;
    }
    // A reused placeholder stays where it stands; the instance follows it,
    // so that its layer id always names the layer that holds its element.
    CLayer* target = reused && element->m_layer != nullptr ? element->m_layer : layer;
    element->m_instance = instance;
    instance->i_layerid = target->m_id;
    Layer_SetInstanceFlags(instance, target->m_kind);
    instance->i_depth = static_cast<float>(target->m_depth);
    element->m_active = true;
    const bool append = (instance->m_Instflags & INSTFLAG_IN_DEACTIVE_LIST) != 0;
    if (made)
        Layer_LinkElement(room, target, element, append);
    else if (!reused)
        Layer_InsertElement(room, target, element, append);
    else if ((instance->m_Instflags & INSTFLAG_IN_DEACTIVE_LIST) != 0)
        Layer_RepositionInstanceElement(room, instance);
}

}  // namespace

void Layer_AddInstance(CRoom* room, CLayer* layer, CInstance* instance) {
    if (room == nullptr || layer == nullptr || instance == nullptr) return;
    if ((instance->m_Instflags & INSTFLAG_ON_LAYER) != 0) return;
    AddToLayer(room, layer, instance);
}

void Layer_PlaceInstance(CRoom* room, CInstance* instance) {
    if (room == nullptr || instance == nullptr || (instance->m_Instflags & INSTFLAG_ON_LAYER) != 0) return;
    CLayer* layer = instance->i_layerid != -1 ? Layer_FindById(room, instance->i_layerid) : nullptr;
    if (layer == nullptr) {
        const int32_t depth = static_cast<int32_t>(instance->i_depth);
        layer = Layer_FindAtDepth(room, depth, true);
        if (layer == nullptr) layer = Layer_CreateDynamic(room, depth);
    }
    AddToLayer(room, layer, instance);
}

void Layer_RepositionInstanceElement(CRoom* room, CInstance* instance) {
    if (room == nullptr || instance == nullptr || (instance->m_Instflags & INSTFLAG_ON_LAYER) == 0) return;
    CLayerInstanceElement* element = ElementOf(room, instance->i_id);
    if (element == nullptr || element->m_layer == nullptr) return;
    CLayer* layer = element->m_layer;
    Layer_UnlinkElement(layer, element);
    const bool deactivated = (instance->m_Instflags & INSTFLAG_DEACTIVATED) != 0;
    // Re-linking through the insertion keeps the maps as they are.
    Layer_InsertElement(room, layer, element, deactivated);
}

void Layer_RemoveInstanceFromLayer(CRoom* room, CLayer* layer, CInstance* instance) {
    if (room == nullptr || layer == nullptr || instance == nullptr) return;
    if ((instance->m_Instflags & INSTFLAG_ON_LAYER) == 0) return;
    const int32_t entry = room->m_InstanceElementLookup.Find(instance->i_id);
    CLayerInstanceElement* element = entry >= 0 ? ElementAt(room, entry) : nullptr;
    if (element == nullptr || element->m_layer == nullptr) return;
    if (element->m_layer != layer) {
        g_RunnerConsole->Output("Layer system integrity compromised, instance %d not on layer %d\n", instance->i_id,
                                layer->m_id);
        return;
    }
    TakeOff(room, layer, element, instance, entry);
}

void Layer_RemoveInstanceById(CRoom* room, CLayer* layer, int32_t instanceId) {
    if (room == nullptr || layer == nullptr) return;
    CLayerInstanceElement* element = ElementOf(room, instanceId);
    if (element == nullptr || element->m_layer != layer) return;
    room->m_ElementLookup.Remove(element->m_id);
    room->m_InstanceElementLookup.Remove(instanceId);
    if (room->m_pLastElementLookedUp == element) room->m_pLastElementLookedUp = nullptr;
    Layer_UnlinkElement(layer, element);
    Layer_ReleaseElement(element);
    if (layer->m_dynamic && layer->m_elementCount == 0) Layer_Destroy(room, layer->m_id);
}

void Layer_RemoveInstance(CRoom* room, CInstance* instance) {
    if (instance == nullptr || (instance->m_Instflags & INSTFLAG_ON_LAYER) == 0) return;
    // The element names its layer: when that layer has the instance's layer
    // id it is the one the lookup by id would find (ids are unique in a room).
    const int32_t entry = room != nullptr ? room->m_InstanceElementLookup.Find(instance->i_id) : -1;
    CLayerInstanceElement* element = entry >= 0 ? ElementAt(room, entry) : nullptr;
    if (element != nullptr && element->m_layer != nullptr && element->m_layer->m_id == instance->i_layerid) {
        TakeOff(room, element->m_layer, element, instance, entry);
        return;
    }
    CLayer* layer = Layer_FindById(room, instance->i_layerid);
    if (layer != nullptr) Layer_RemoveInstanceFromLayer(room, layer, instance);
    else ClearLayerFlags(instance);
}

void Layer_UpdateInstanceDepth(CRoom* room, CInstance* instance) {
    if (room == nullptr || instance == nullptr || (instance->m_Instflags & INSTFLAG_ON_LAYER) == 0) return;
    CLayer* layer = Layer_FindById(room, instance->i_layerid);
    if (layer == nullptr) return;
    const float depth = instance->i_depth;
    const int32_t whole = static_cast<int32_t>(depth);
    if (layer->m_depth == whole) return;
    const bool near = std::fabs(depth - static_cast<float>(layer->m_depth)) < 20.0f;
    if (near && layer->m_dynamic && layer->m_elementCount == 1) {
        const CLayerElement* only = layer->m_firstElement;
        if (only->m_type == LAYER_ELEMENT_INSTANCE && static_cast<const CLayerInstanceElement*>(only)->m_instance == instance)
            Layer_ChangeDepth(room, layer, whole, true);
        return;
    }
    Layer_RemoveInstanceFromLayer(room, layer, instance);
    instance->i_layerid = -1;
    Layer_PlaceInstance(room, instance);
}

int32_t Layer_GetInstanceLayerId(CRoom* room, int32_t instanceId) {
    if (room == nullptr) return -1;
    CLayerInstanceElement* element = ElementOf(room, instanceId);
    return element != nullptr && element->m_layer != nullptr ? element->m_layer->m_id : -1;
}

void Layer_MoveDeactivatedInstancesToEnd(CLayer* layer) {
    if (layer == nullptr) return;
    CLayerElement* tail = layer->m_lastElement;
    for (CLayerElement* e = tail; e != nullptr;) {
        CLayerElement* previous = e->m_prev;
        if (e->m_type == LAYER_ELEMENT_INSTANCE) {
            CInstance* instance = static_cast<CLayerInstanceElement*>(e)->m_instance;
            if (instance != nullptr && (instance->m_Instflags & INSTFLAG_DEACTIVATED) != 0) {
                Layer_UnlinkElement(layer, e);
                e->m_prev = layer->m_lastElement;
                e->m_next = nullptr;
                if (layer->m_lastElement != nullptr) layer->m_lastElement->m_next = e;
                else layer->m_firstElement = e;
                layer->m_lastElement = e;
                ++layer->m_elementCount;
                ++layer->m_instanceElementCount;
            }
        }
        e = previous;
    }
}

void Layer_MoveElement(CRoom* room, CLayerElement* element, CLayer* layer) {
    if (room == nullptr || element == nullptr || layer == nullptr || element->m_layer == layer) return;
    if (element->m_layer != nullptr) Layer_UnlinkElement(element->m_layer, element);
    CInstance* instance =
        element->m_type == LAYER_ELEMENT_INSTANCE ? static_cast<CLayerInstanceElement*>(element)->m_instance : nullptr;
    if (instance != nullptr) {
        instance->i_layerid = layer->m_id;
        Layer_SetInstanceFlags(instance, layer->m_kind);
    }
    Layer_InsertElement(room, layer, element, false);
    // A deactivated instance's element belongs at the end of the list.
    if (instance != nullptr) Layer_RepositionInstanceElement(room, instance);
}
