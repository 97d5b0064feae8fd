// Layer built-ins about the instances on a layer: putting one on it,
// asking whether one is there, destroying them all, and activating or
// deactivating them all (applied with the frame's other activation changes
// when the current pass ends).
#include "Files/Base/Console.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Function/Function_LayerArgs.h"
#include "Files/Instance/CInstance.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"

namespace {

constexpr const char* kCountMessage = "%s() - wrong number of arguments";

CInstance* InstanceOf(CLayerElement* e) {
    return e->m_type == LAYER_ELEMENT_INSTANCE ? static_cast<CLayerInstanceElement*>(e)->m_instance : nullptr;
}

void F_LayerAddInstance(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 2, 2, kCountMessage)) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerArg(room, args, 0);
    if (layer == nullptr) {
        RuntimeError_Report("layer_add_instance() - could not find specified layer in current room");
        return;
    }
    const int32_t id = Arg_GetInt32(args, 1);
    if (room == Run_Room) {
        CInstance* instance = id >= 0 ? InstanceIdMap_Find(id) : nullptr;
        if (instance == nullptr) {
            RuntimeError_Report("layer_add_instance() - could not find specified instance");
            return;
        }
        if ((instance->m_Instflags & INSTFLAG_ON_LAYER) != 0) {
            if (CLayer* current = Layer_FindById(room, instance->i_layerid)) {
                Layer_RemoveInstanceFromLayer(room, current, instance);
            } else {
                instance->i_layerid = -1;
                instance->m_Instflags &= ~(INSTFLAG_ON_LAYER | INSTFLAG_GUI_TREE_1 | INSTFLAG_GUI_TREE_2);
            }
        }
        Layer_AddInstance(room, layer, instance);
        return;
    }
    // A room that is not running only records the id; the instance element
    // binds when that room starts.
    const int32_t current = Layer_GetInstanceLayerId(room, id);
    if (CLayer* holder = Layer_FindById(room, current)) Layer_RemoveInstanceById(room, holder, id);
    CLayerInstanceElement* element = Layer_NewInstanceElement();
    element->m_instanceId = id;
    Layer_AddElement(room, layer, element, false);
}

// An id above 99999 names an instance; anything lower an object, matched
// with its descendants.
void F_LayerHasInstance(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitBool(&result, false);
    if (!Arg_CheckCount(argc, 2, 2, kCountMessage)) return;
    CLayer* layer = LayerArg(Layer_GetTargetRoom(), args, 0);
    if (layer == nullptr) {
        g_RunnerConsole->Output("layer_has_instance() - could not find specified layer in current room\n");
        return;
    }
    const int32_t value = Arg_GetInt32(args, 1);
    if (value > 99999) {
        const CInstance* instance = InstanceIdMap_Find(value);
        if (instance == nullptr) {
            g_RunnerConsole->Output("layer_has_instance() - could not find specified instance\n");
            return;
        }
        RValue_InitBool(&result, (instance->m_Instflags & INSTFLAG_ON_LAYER) != 0 && instance->i_layerid == layer->m_id);
        return;
    }
    for (CLayerElement* e = layer->m_firstElement; e != nullptr; e = e->m_next) {
        const CInstance* instance = InstanceOf(e);
        if (instance == nullptr || instance->i_object == nullptr) continue;
        if (instance->i_objectindex == value || instance->i_object->IsDescendantOf(value)) {
            RValue_InitBool(&result, true);
            return;
        }
    }
}

// After a removal the walk goes on from the removed element's predecessor,
// so that no element is skipped.
void F_LayerDestroyInstances(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, "layer_destroy_instances() - takes one argument")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    CLayer* layer = LayerArg(room, args, 0);
    if (layer == nullptr) {
        g_RunnerConsole->Output("layer_destroy_instances() - can't find specified layer\n");
        return;
    }
    const int32_t layerId = layer->m_id;
    for (CLayerElement* e = layer->m_firstElement; e != nullptr;) {
        if (e->m_type != LAYER_ELEMENT_INSTANCE) {
            e = e->m_next;
            continue;
        }
        CLayerElement* previous = e->m_prev;
        Layer_RemoveElementRecord(room, layer, e, true);
        // Destroy events may take the layer, or the predecessor, with them.
        if (layer->m_id != layerId) return;
        e = previous != nullptr && previous->m_layer == layer ? previous->m_next : layer->m_firstElement;
    }
}

// Active instances' elements lead the list and deactivated ones end it, so
// each walk stops where its kind ends.
void F_InstanceActivateLayer(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, 0);
    if (!Arg_CheckCount(argc, 1, 1, kCountMessage)) return;
    CLayer* layer = LayerArg(Layer_GetTargetRoom(), args, 0);
    if (layer == nullptr) return;
    for (CLayerElement* e = layer->m_lastElement; e != nullptr; e = e->m_prev) {
        CInstance* instance = InstanceOf(e);
        if (instance == nullptr) continue;
        if ((instance->m_Instflags & INSTFLAG_DEACTIVATED) == 0) break;
        instance->SetDeactivated(false);
        Run_AddPendingActivation(instance);
    }
}

void F_InstanceDeactivateLayer(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, 0);
    if (!Arg_CheckCount(argc, 1, 1, kCountMessage)) return;
    CLayer* layer = LayerArg(Layer_GetTargetRoom(), args, 0);
    if (layer == nullptr) return;
    for (CLayerElement* e = layer->m_firstElement; e != nullptr; e = e->m_next) {
        CInstance* instance = InstanceOf(e);
        if (instance == nullptr) continue;
        if ((instance->m_Instflags & INSTFLAG_DEACTIVATED) != 0) break;
        instance->SetDeactivated(true);
        Run_AddPendingActivation(instance);
    }
}

constexpr BuiltinTableEntry LAYER_INSTANCE_BUILTINS[] = {
    {"layer_add_instance", F_LayerAddInstance, 2},
    {"layer_has_instance", F_LayerHasInstance, 2},
    {"layer_destroy_instances", F_LayerDestroyInstances, 1},
    {"instance_activate_layer", F_InstanceActivateLayer, 1},
    {"instance_deactivate_layer", F_InstanceDeactivateLayer, 1},
};

}  // namespace

void LayerInstances_RegisterBuiltins() { Builtin_RegisterTable(LAYER_INSTANCE_BUILTINS); }
