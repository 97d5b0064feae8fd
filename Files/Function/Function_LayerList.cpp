// Layer built-ins that make, destroy, list and reorder layers and find or
// move their elements, in the room the layer built-ins act on.
#include <cstdio>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Function/CoreLibrary.h"
#include "Files/Function/Function_LayerArgs.h"
#include "Files/Instance/CInstance.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"

namespace {

// Lets scripts build, query and reorder the layers of the target room and look up or move the
// elements on them. Apart from the depth query, a handler writes its failure answer into the
// result first, so an early return still leaves a defined value; it then checks the argument count
// and resolves the layer or element in the room given by Layer_GetTargetRoom. List queries collect
// ids in a vector and hand them to MakeArray. Structural changes go through the Layer functions,
// while instances affected by a new layer depth are also queued with Run.
constexpr const char* kCountMessage = "%s() - wrong number of arguments";

// An array of layer refs (refKind set) or plain numbers.
void MakeArray(RValue& result, const std::vector<int32_t>& values, bool layerRefs) {
    // The result becomes the array before anything is filled in, replacing whatever answer the
    // caller had stored there. When no array could be made the function stops here and leaves the
    // result as RValue_NewArray left it.
    RValue_NewArray(&result);
    RValueArray* array = result.arr;
    if (array == nullptr) return;
    // The owner is set before the resize and the writes, so the array already belongs to the
    // current owner when its items are filled.
    array->owner = CurrentArrayOwner;
    Array_Resize(array, static_cast<int32_t>(values.size()));
    // Both lengths bound the loop, so an array that came out shorter than asked for is filled as
    // far as it goes and not written past its end.
    for (int32_t i = 0; i < array->length && i < static_cast<int32_t>(values.size()); ++i) {
        if (layerRefs) RValue_InitRef(&array->items[i], REFKIND_LAYER, values[static_cast<size_t>(i)]);
        else RValue_InitReal(&array->items[i], values[static_cast<size_t>(i)]);
    }
}

// Several layers can share a depth, so the answer is an array in the order of the room's layer
// list. Layers flagged dynamic are passed over even when their depth matches. With layers 3 and 7
// at depth 100, asking for 100 gives refs to 3 and 7.
void F_LayerGetIdAtDepth(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    std::vector<int32_t> ids;
    CRoom* room = Layer_GetTargetRoom();
    if (room != nullptr && Arg_CheckCount(argc, 1, 1, "layer_get_id_at_depth() - takes a single argument")) {
        const int32_t depth = Arg_GetInt32(args, 0);
        for (const CLayer* layer = room->m_pFirstLayer; layer != nullptr; layer = layer->m_next)
            if (!layer->m_dynamic && layer->m_depth == depth) ids.push_back(layer->m_id);
    }
    // No match, no room and a wrong argument count all end here. The answer is then a one-item
    // array holding the plain number -1, not a ref and not an empty array, so a script that reads
    // item 0 finds something.
    if (ids.empty()) {
        MakeArray(result, {-1}, false);
        return;
    }
    MakeArray(result, ids, true);
}

// The name is optional. The failure answer is a layer ref holding -1, so the result has the same
// kind whether or not the layer was made.
void F_LayerCreate(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitRef(&result, REFKIND_LAYER, -1);
    if (!Arg_CheckCount(argc, 1, -1, "layer_create() - must have at least 1 argument")) return;
    const int32_t depth = Arg_GetInt32(args, 0);
    const char* name = argc >= 2 ? Arg_GetString(args, 1) : nullptr;
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    CLayer* layer = Layer_Create(room, depth, name);
    if (layer == nullptr) {
        RuntimeError_Report("layer_create() - can't create layer");
        return;
    }
    // An unnamed layer is named after its id in hexadecimal, which is known only once the layer
    // exists: id 26 gives _layer_1a. The longest such name, seven characters and eight digits,
    // fits the buffer with room to spare.
    if (name == nullptr) {
        char text[32];
        std::snprintf(text, sizeof(text), "%s_%x", "_layer", static_cast<unsigned>(layer->m_id));
        Layer_SetName(layer, text);
    }
    RValue_InitRef(&result, REFKIND_LAYER, layer->m_id);
}

void F_LayerDestroy(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, kCountMessage)) return;
    CRoom* room = Layer_GetTargetRoom();
    const CLayer* layer = LayerArg(room, args, 0);
    if (layer == nullptr) {
        g_RunnerConsole->Output("layer_destroy() - layer not found in current room\n");
        return;
    }
    // The layer is destroyed by id, so a name given by the script has already been turned into a
    // layer by LayerArg. The result stays -1 on success too.
    Layer_Destroy(room, layer->m_id);
}

// Dynamic layers are left out, as in the depth query. A room without other layers gives an empty
// array here, while a missing room or a wrong count gives the number -1.
void F_LayerGetAll(RValue& result, CInstance*, CInstance*, int argc, RValue*) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 0, 0, "layer_get_all() - doesn't take any arguments")) return;
    const CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    std::vector<int32_t> ids;
    for (const CLayer* layer = room->m_pFirstLayer; layer != nullptr; layer = layer->m_next)
        if (!layer->m_dynamic) ids.push_back(layer->m_id);
    MakeArray(result, ids, true);
}

void F_LayerGetAllElements(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, "layer_get_all_elements() - takes one argument")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    const CLayer* layer = LayerArg(room, args, 0);
    if (layer == nullptr) {
        g_RunnerConsole->Output("layer_get_all_elements() - can't find specified layer\n");
        return;
    }
    std::vector<int32_t> ids;
    // The count bound compares the ids collected so far, not the elements walked, so a skipped
    // instance does not use up a place.
    for (const CLayerElement* e = layer->m_firstElement;
         e != nullptr && static_cast<int32_t>(ids.size()) < layer->m_elementCount; e = e->m_next) {
        if (e->m_type == LAYER_ELEMENT_INSTANCE) {
            const CInstance* instance = static_cast<const CLayerInstanceElement*>(e)->m_instance;
            // Instances already marked or waiting to be destroyed are hidden from scripts although
            // their elements are still in the list. An element that has no instance bound yet is
            // listed.
            if (instance != nullptr && (instance->m_Instflags & (INSTFLAG_MARKED | INSTFLAG_DESTROY_PENDING)) != 0)
                continue;
        }
        ids.push_back(e->m_id);
    }
    MakeArray(result, ids, false);
}

void F_LayerGetName(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, "layer_get_name() - takes a layer name or ID")) return;
    const CLayer* layer = LayerArg(Layer_GetTargetRoom(), args, 0);
    if (layer == nullptr) return;
    // A layer without a name answers with an empty string, which a script can tell from the -1
    // left for a layer that was not found.
    RValue_InitString(&result, layer->m_name != nullptr ? layer->m_name : "");
}

// The instances on the layer take the new depth at once and are re-sorted
// with the frame's other depth changes.
void F_LayerDepth(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 2, 2, "layer_depth() - wrong number of parameters")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    CLayer* layer = LayerArg(room, args, 0);
    if (layer == nullptr) {
        g_RunnerConsole->Output("layer_depth() - can't find specified layer\n");
        return;
    }
    const int32_t depth = Arg_GetInt32(args, 1);
    // An unchanged depth ends the call here, so no instance is queued for a re-sort that would
    // change nothing.
    if (depth == layer->m_depth) return;
    Layer_ChangeDepth(room, layer, depth, false);
    // The layer's new depth does not by itself reach the instances in this function: each bound
    // instance gets its own copy, and queueing it is what leads to the re-sort. Elements of other
    // kinds are skipped.
    for (CLayerElement* e = layer->m_firstElement; e != nullptr; e = e->m_next) {
        if (e->m_type != LAYER_ELEMENT_INSTANCE) continue;
        CInstance* instance = static_cast<CLayerInstanceElement*>(e)->m_instance;
        if (instance == nullptr) continue;
        instance->i_depth = static_cast<float>(depth);
        Run_AddPendingDepthChange(instance);
    }
}

// The element of argument 0, after the room test; logs with `name` when
// the room or the element is missing.
CLayerElement* ElementArg(RValue* args, const char* name, CRoom** roomOut) {
    CRoom* room = Layer_GetTargetRoom();
    // The room is handed out before the tests, so the caller gets it even when the element is
    // missing and can search the same room for a target layer.
    if (roomOut != nullptr) *roomOut = room;
    if (room == nullptr) {
        g_RunnerConsole->Output("%s() - room is invalid\n", name);
        return nullptr;
    }
    CLayerElement* element = Layer_FindElement(room, Arg_GetInt32(args, 0), nullptr);
    if (element == nullptr) g_RunnerConsole->Output("%s() - can't find specified element\n", name);
    return element;
}

void F_LayerGetElementLayer(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, "layer_get_element_layer() - takes a single parameter")) return;
    const CLayerElement* element = ElementArg(args, "layer_get_element_layer", nullptr);
    if (element == nullptr) return;
    if (element->m_layer == nullptr) {
        g_RunnerConsole->Output("layer_get_element_layer() - element is not on a valid layer\n");
        return;
    }
    // The layer id is given as a plain number here, not as the layer ref that layer_create and
    // layer_get_all give.
    RValue_InitReal(&result, element->m_layer->m_id);
}

void F_LayerGetElementType(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, "layer_get_element_type() - takes a single parameter")) return;
    if (const CLayerElement* element = ElementArg(args, "layer_get_element_type", nullptr))
        RValue_InitReal(&result, element->m_type);
}

// The target layer is always a handle: a name is not looked up.
void F_LayerElementMove(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 2, 2, "layer_element_move() - takes two parameters")) return;
    CRoom* room = nullptr;
    CLayerElement* element = ElementArg(args, "layer_element_move", &room);
    if (element == nullptr) return;
    CLayer* layer = Layer_FindById(room, Arg_GetRefTyped(args, 1, REFKIND_LAYER, false));
    if (layer == nullptr) {
        g_RunnerConsole->Output("layer_element_move() - can't find target layer\n");
        return;
    }
    Layer_MoveElement(room, element, layer);
}

// The last column matches the count a handler checks, except for layer_create, whose own check
// also accepts a call without the name.
constexpr BuiltinTableEntry LAYER_LIST_BUILTINS[] = {
    {"layer_get_id_at_depth", F_LayerGetIdAtDepth, 1},
    {"layer_create", F_LayerCreate, 2},
    {"layer_destroy", F_LayerDestroy, 1},
    {"layer_get_all", F_LayerGetAll, 0},
    {"layer_get_all_elements", F_LayerGetAllElements, 1},
    {"layer_get_name", F_LayerGetName, 1},
    {"layer_depth", F_LayerDepth, 2},
    {"layer_get_element_layer", F_LayerGetElementLayer, 1},
    {"layer_get_element_type", F_LayerGetElementType, 1},
    {"layer_element_move", F_LayerElementMove, 2},
};

}  // namespace

// The handlers are local to this file, so scripts reach them through this table.
void LayerList_RegisterBuiltins() { Builtin_RegisterTable(LAYER_LIST_BUILTINS); }
