// Layers of a room: lookup, creation, destruction and depth changes, and the
// elements on them: insertion in the element order, lookup through the
// room's maps, activation and removal. Null rooms, layers and elements are
// taken quietly; inconsistencies are logged, never reported as errors.
#include "Files/Room/Layer.h"
#include "Files/Room/LayerScripts.h"

#include <strings.h>

#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Instance/CInstance.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomMaps.h"
#include "Files/Room/RoomSequences.h"
#include "Files/Run/Run.h"
#include "Files/Runner/GameImage.h"
#include "Platform/MemoryManager.h"

// Two levels of doubly linked lists hold the data: a room's layers in ascending depth and, within
// a layer, its elements in three runs, with maps and a one-entry cache on the room as shortcuts
// into them. Lists, counts, maps and cache have to change together. An element gets its id, is
// linked and mapped, and is then activated, which binds it to its instance, tile blocks, particle
// system or sequence. Removal goes the other way: out of the maps, deactivated, its data freed,
// unlinked and last released. A layer's teardown first empties the layer, then unlinks, unmaps,
// frees and releases it.
int32_t Layer_TargetRoomIndex = -1;

namespace {

// An instance element whose instance is live and not deactivated, or one
// not yet bound: these lead a layer's element list.
bool LeadsTheList(const CLayerElement* element) {
    if (element->m_type != LAYER_ELEMENT_INSTANCE) return false;
    const CInstance* instance = static_cast<const CLayerInstanceElement*>(element)->m_instance;
    return instance == nullptr || (instance->m_Instflags & INSTFLAG_DEACTIVATED) == 0;
}

// Not the negation of LeadsTheList: a background element answers false to both, and so belongs to
// the middle run. An unbound instance element answers false here and true there.
bool IsDeactivatedInstanceElement(const CLayerElement* element) {
    if (element->m_type != LAYER_ELEMENT_INSTANCE) return false;
    const CInstance* instance = static_cast<const CLayerInstanceElement*>(element)->m_instance;
    return instance != nullptr && (instance->m_Instflags & INSTFLAG_DEACTIVATED) != 0;
}

// A null `after` links at the head. Maps and the element's m_layer are left to the caller.
void LinkAfter(CLayer* layer, CLayerElement* after, CLayerElement* element) {
    element->m_prev = after;
    // The successor is read here, before the predecessor's m_next is overwritten below.
    element->m_next = after != nullptr ? after->m_next : layer->m_firstElement;
    if (element->m_next != nullptr) element->m_next->m_prev = element;
    else layer->m_lastElement = element;
    if (after != nullptr) after->m_next = element;
    else layer->m_firstElement = element;
    ++layer->m_elementCount;
    // Layer_UnlinkElement takes this count back by the same test, so an element's type must not
    // change while it is linked.
    if (element->m_type == LAYER_ELEMENT_INSTANCE) ++layer->m_instanceElementCount;
}

// The layer stays in the id map: Layer_ChangeDepth links it again at once, while the paths that
// drop a layer remove the map entry themselves.
void UnlinkLayer(CRoom* room, CLayer* layer) {
    if (layer->m_prev != nullptr) layer->m_prev->m_next = layer->m_next;
    else room->m_pFirstLayer = layer->m_next;
    if (layer->m_next != nullptr) layer->m_next->m_prev = layer->m_prev;
    else room->m_pLastLayer = layer->m_prev;
    layer->m_next = layer->m_prev = nullptr;
    --room->m_LayerCount;
}

// Links the layer directly before `before` (at the end when null).
void LinkLayerBefore(CRoom* room, CLayer* before, CLayer* layer) {
    layer->m_next = before;
    layer->m_prev = before != nullptr ? before->m_prev : room->m_pLastLayer;
    if (layer->m_prev != nullptr) layer->m_prev->m_next = layer;
    else room->m_pFirstLayer = layer;
    if (before != nullptr) before->m_prev = layer;
    else room->m_pLastLayer = layer;
    ++room->m_LayerCount;
}

// A name, cell array or text may point straight into the loaded game data, which was not allocated
// on its own and must not go to Free.
void FreeUnlessInImage(const void* pointer) {
    if (pointer != nullptr && !GameData_ContainsPointer(pointer)) MemoryManager::Free(const_cast<void*>(pointer));
}

// Element lists of a layer merged into another layer of its depth, keeping
// the element order of both.
void MergeElements(CLayer* from, CLayer* into) {
    struct Run {
        CLayerElement* first = nullptr;
        CLayerElement* last = nullptr;
        // Overwrites both links of the element, so a loop that feeds it must fetch the old m_next
        // first.
        void Add(CLayerElement* e) {
            e->m_prev = last;
            e->m_next = nullptr;
            if (last != nullptr) last->m_next = e;
            else first = e;
            last = e;
        }
    };
    // Split each list into its leading, middle and deactivated runs.
    auto split = [](CLayer* layer, Run& lead, Run& middle, Run& tail) {
        CLayerElement* e = layer->m_firstElement;
        while (e != nullptr && LeadsTheList(e)) {
            CLayerElement* next = e->m_next;
            lead.Add(e);
            e = next;
        }
        while (e != nullptr && !IsDeactivatedInstanceElement(e)) {
            CLayerElement* next = e->m_next;
            middle.Add(e);
            e = next;
        }
        // Whatever follows the first deactivated instance element stays in this run, so nothing is
        // dropped even if the list was out of order.
        while (e != nullptr) {
            CLayerElement* next = e->m_next;
            tail.Add(e);
            e = next;
        }
    };
    Run fromLead, fromMiddle, fromTail, intoLead, intoMiddle, intoTail;
    split(from, fromLead, fromMiddle, fromTail);
    split(into, intoLead, intoMiddle, intoTail);
    // The sums are taken before either layer's counts are cleared; the relinking goes through
    // Run::Add, which counts nothing.
    int32_t count = from->m_elementCount + into->m_elementCount;
    int32_t instanceCount = from->m_instanceElementCount + into->m_instanceElementCount;
    into->m_firstElement = into->m_lastElement = nullptr;
    into->m_elementCount = 0;
    Run result;
    for (Run* part : {&fromLead, &intoLead, &fromMiddle, &intoMiddle, &fromTail, &intoTail}) {
        for (CLayerElement* e = part->first; e != nullptr;) {
            CLayerElement* next = e->m_next;
            result.Add(e);
            e = next;
        }
    }
    into->m_firstElement = result.first;
    into->m_lastElement = result.last;
    into->m_elementCount = count;
    into->m_instanceElementCount = instanceCount;
    // The emptied layer must not keep pointers to elements that now belong to the other one, since
    // it is released next.
    from->m_firstElement = from->m_lastElement = nullptr;
    from->m_elementCount = 0;
    from->m_instanceElementCount = 0;
}

}  // namespace

// ---- Lookup ----

CLayer* Layer_FindById(CRoom* room, int32_t id) {
    if (room == nullptr) return nullptr;
    return RoomMap_Get(room->m_LayerLookup, id);
}

CLayer* Layer_FindByName(CRoom* room, const char* name) {
    if (room == nullptr || name == nullptr) return nullptr;
    for (CLayer* layer = room->m_pFirstLayer; layer != nullptr; layer = layer->m_next)
        if (layer->m_name != nullptr && strcasecmp(layer->m_name, name) == 0) return layer;
    return nullptr;
}

CLayer* Layer_FindAtDepth(CRoom* room, int32_t depth, bool dynamicOnly) {
    if (room == nullptr) return nullptr;
    for (CLayer* layer = room->m_pFirstLayer; layer != nullptr; layer = layer->m_next) {
        // The ascending order allows stopping early: with depths -100, 0, 200 a search for 50 ends
        // at 200.
        if (layer->m_depth > depth) break;
        if (layer->m_depth == depth && (!dynamicOnly || layer->m_dynamic)) return layer;
    }
    return nullptr;
}

CLayer* Layer_GetByIndex(CRoom* room, int32_t n) {
    if (room == nullptr || n < 0) return nullptr;
    CLayer* layer = room->m_pFirstLayer;
    // Counts from 0 at the lowest depth; an index past the end runs off the list and gives null.
    for (; layer != nullptr && n > 0; --n) layer = layer->m_next;
    return layer;
}

int32_t Layer_Count(CRoom* room) { return room != nullptr ? room->m_LayerCount : 0; }

bool Room_HasLayer(CRoom* room, int32_t layerId) { return Layer_FindById(room, layerId) != nullptr; }

bool Layer_IsDynamic(int32_t layerId) {
    // Looks in the running room, not in the one Layer_GetTargetRoom would choose.
    CLayer* layer = Layer_FindById(Run_Room, layerId);
    return layer != nullptr && layer->m_dynamic;
}

CRoom* Layer_GetTargetRoom() {
    // An index of -1 means no target was chosen, so the running room is used.
    if (Layer_TargetRoomIndex == -1) return Run_Room;
    CRoom* live = Room_GetLive(Layer_TargetRoomIndex);
    // A live copy counts only when the room is persistent. Otherwise the definition is the target,
    // and with no definition either, the running room.
    if (live != nullptr && live->m_persistent) return live;
    CRoom* definition = Room_GetDefinition(Layer_TargetRoomIndex);
    return definition != nullptr ? definition : Run_Room;
}

// ---- Layers ----

void Layer_InsertByDepth(CRoom* room, CLayer* layer) {
    if (room == nullptr || layer == nullptr) return;
    // Equal depths are passed over too, so among layers at 0, 100, 100 and 200 a new one at 100
    // goes directly before the 200. With no deeper layer `before` ends null and the layer becomes
    // the last.
    CLayer* before = room->m_pFirstLayer;
    while (before != nullptr && before->m_depth <= layer->m_depth) before = before->m_next;
    LinkLayerBefore(room, before, layer);
}

// With a null room the layer is made but neither linked nor mapped, and the caller has to place
// it.
CLayer* Layer_Create(CRoom* room, int32_t depth, const char* name) {
    CLayer* layer = Layer_NewLayer();
    layer->m_id = Layer_NextRuntimeId();
    layer->m_depth = depth;
    layer->m_dynamic = false;
    // The name is copied, so the caller keeps its own string. Without a name the layer keeps the
    // kind it came from the pool with.
    if (name != nullptr) {
        layer->m_name = MemoryManager_StrDup(name);
        layer->m_kind = Layer_KindFromName(name);
    }
    if (room != nullptr) {
        Layer_InsertByDepth(room, layer);
        room->m_LayerLookup.Insert(layer->m_id, layer);
    }
    return layer;
}

// The dynamic mark makes the layer eligible for merging in Layer_ChangeDepth and for removal once
// empty in Layer_RemoveElement.
CLayer* Layer_CreateDynamic(CRoom* room, int32_t depth) {
    CLayer* layer = Layer_Create(room, depth, nullptr);
    layer->m_dynamic = true;
    return layer;
}

void Layer_SetName(CLayer* layer, const char* name) {
    if (layer == nullptr) return;
    FreeUnlessInImage(layer->m_name);
    layer->m_name = MemoryManager_StrDup(name);
}

// Frees what the layer owns but leaves its elements, list links and map entry alone; those have to
// be dealt with by the caller.
void Layer_FreeResources(CLayer* layer) {
    if (layer == nullptr) return;
    FreeUnlessInImage(layer->m_name);
    layer->m_name = nullptr;
    // Freed from the inside out: the strings before the array that holds them, and the parameters'
    // contents before the parameter array.
    if (LayerEffectInfo* info = layer->m_effectInfo) {
        MemoryManager::Free(info->type);
        for (int32_t p = 0; p < info->paramCount; ++p) {
            LayerEffectParam& param = info->params[p];
            MemoryManager::Free(param.name);
            if (param.strings != nullptr)
                for (int32_t v = 0; v < param.count; ++v) MemoryManager::Free(param.strings[v]);
            MemoryManager::Free(param.strings);
            MemoryManager::Free(param.floats);
        }
        MemoryManager::Free(info->params);
        delete info;
        layer->m_effectInfo = nullptr;
    }
    RValue_Free(&layer->m_beginScript);
    RValue_Free(&layer->m_endScript);
    RValue_Free(&layer->m_effect);
    // The proxy is detached rather than deleted, and the pointer cleared so that the layer does
    // not carry it back to the pool.
    if (layer->m_gcProxy != nullptr) {
        layer->m_gcProxy->Detach();
        layer->m_gcProxy = nullptr;
    }
}

// Every element goes (instances destroyed with it when asked), then the layer.
static void DestroyLayer(CRoom* room, CLayer* layer, bool destroyContents) {
    // Set before anything is removed: Layer_Destroy returns at once for a layer with this mark, so
    // a request to destroy it during its own teardown does nothing.
    layer->m_beingDestroyed = true;
    // Takes the head anew each time instead of walking on, because the removal releases the
    // element whose m_next a walk would need.
    while (CLayerElement* element = layer->m_firstElement) {
        Layer_RemoveElementRecord(room, layer, element, destroyContents);
        // An element that could not be removed must not stop the teardown.
        if (layer->m_firstElement == element) {
            // Layer_RemoveElementRecord refuses a type outside the known range and leaves the
            // element linked. Without this step the loop would meet the same head forever.
            Layer_UnlinkElement(layer, element);
            Layer_ReleaseElement(element);
        }
    }
    UnlinkLayer(room, layer);
    // The id is read from the layer, so the map entry has to go before the layer is released.
    room->m_LayerLookup.Remove(layer->m_id);
    Layer_FreeResources(layer);
    Layer_ReleaseLayer(layer);
}

void Layer_Destroy(CRoom* room, int32_t layerId) {
    CLayer* layer = Layer_FindById(room, layerId);
    if (layer == nullptr || layer->m_beingDestroyed) return;
    DestroyLayer(room, layer, true);
}

void Layer_FreeAll(CRoom* room) {
    if (room == nullptr) return;
    // The running room's layers go: no layer script is left to run.
    if (room == Run_Room) Layer_ForgetScriptInstance();
    while (CLayer* layer = room->m_pFirstLayer) DestroyLayer(room, layer, false);
    // The teardown above removes entries one by one, but an element of unknown type is refused
    // before its entry is dropped; clearing the maps leaves none behind.
    RoomMap_Clear(room->m_LayerLookup);
    RoomMap_Clear(room->m_ElementLookup);
    RoomMap_Clear(room->m_InstanceElementLookup);
    // A cached element would be a released one by now, and Layer_FindElement consults the cache
    // before the map.
    room->m_pLastElementLookedUp = nullptr;
}

// Moves the layer to its new place, or with `merge` may fold a dynamic layer into another dynamic
// one already at that depth. After a merge the layer has been released, so the caller must not use
// its pointer again. When the depth does not change nothing happens, not even a merge.
void Layer_ChangeDepth(CRoom* room, CLayer* layer, int32_t depth, bool merge) {
    if (room == nullptr || layer == nullptr || layer->m_depth == depth) return;
    const int32_t old = layer->m_depth;
    layer->m_depth = depth;
    const bool merging = merge && layer->m_dynamic;
    auto mergeInto = [&](CLayer* target) {
        // Runs before MergeElements, while the elements can still be told apart as this layer's.
        // An instance's own layer id is changed along with its element, or it would name a layer
        // that is about to leave the map.
        for (CLayerElement* e = layer->m_firstElement; e != nullptr; e = e->m_next) {
            e->m_layer = target;
            if (e->m_type == LAYER_ELEMENT_INSTANCE)
                if (CInstance* instance = static_cast<CLayerInstanceElement*>(e)->m_instance)
                    instance->i_layerid = target->m_id;
        }
        MergeElements(layer, target);
        UnlinkLayer(room, layer);
        room->m_LayerLookup.Remove(layer->m_id);
        Layer_FreeResources(layer);
        Layer_ReleaseLayer(layer);
    };
    // A greater depth lies towards the tail. The layer passes those of equal depth, so it ends up
    // last among them: moving 0 to 100 in 0, 50, 100, 200 puts it directly before the 200.
    if (depth > old) {
        CLayer* at = layer->m_next;
        for (; at != nullptr && at->m_depth <= depth; at = at->m_next) {
            if (merging && at->m_dynamic && at->m_depth == depth) {
                mergeInto(at);
                return;
            }
        }
        // No neighbour was passed, so the layer already stands in the right place and only its
        // depth value changed.
        if (layer->m_next == at) return;
        UnlinkLayer(room, layer);
        LinkLayerBefore(room, at, layer);
    } else {
        // Towards the head, layers of equal depth are passed as well, so here the layer ends up
        // first among them: moving 300 to 200 in 100, 200, 300 puts it between the 100 and the old
        // 200.
        CLayer* at = layer->m_prev;
        for (; at != nullptr && at->m_depth >= depth; at = at->m_prev) {
            if (merging && at->m_dynamic && at->m_depth == depth) {
                mergeInto(at);
                return;
            }
        }
        // Also covers a layer that is already first, where both pointers are null.
        if (layer->m_prev == at) return;
        UnlinkLayer(room, layer);
        // `at` is the layer to follow, so the link goes before its successor. Both that successor
        // and the list head are read after the unlinking, when neither can be the moved layer
        // itself.
        LinkLayerBefore(room, at != nullptr ? at->m_next : room->m_pFirstLayer, layer);
    }
}

bool Layer_CheckSorted(CRoom* room) {
    if (room == nullptr) return true;
    // Compares neighbours only, which is enough for the whole list. Equal depths pass, as do an
    // empty list and a single layer.
    for (CLayer* layer = room->m_pFirstLayer; layer != nullptr && layer->m_next != nullptr; layer = layer->m_next)
        if (layer->m_depth > layer->m_next->m_depth) return false;
    return true;
}

// ---- Elements ----

void Layer_UnlinkElement(CLayer* layer, CLayerElement* element) {
    if (layer == nullptr || element == nullptr) return;
    if (element->m_prev != nullptr) element->m_prev->m_next = element->m_next;
    else layer->m_firstElement = element->m_next;
    if (element->m_next != nullptr) element->m_next->m_prev = element->m_prev;
    else layer->m_lastElement = element->m_prev;
    element->m_next = element->m_prev = nullptr;
    --layer->m_elementCount;
    if (element->m_type == LAYER_ELEMENT_INSTANCE) --layer->m_instanceElementCount;
}

// Without `append` the place depends on the kind: an instance element goes to the head, any other
// directly behind the leading run. A sprite added to [i1, i2, b1, d1] gives [i1, i2, s, b1, d1].
void Layer_LinkElement(CRoom* room, CLayer* layer, CLayerElement* element, bool append) {
    if (room == nullptr || layer == nullptr || element == nullptr) return;
    if (append) {
        // The end is taken as asked, without a look at the runs; keeping the element order is then
        // up to the caller.
        LinkAfter(layer, layer->m_lastElement, element);
    } else if (element->m_type == LAYER_ELEMENT_INSTANCE) {
        LinkAfter(layer, nullptr, element);
    } else {
        // Stays null when no instance element leads the list, and LinkAfter then puts the element
        // at the head.
        CLayerElement* after = nullptr;
        for (CLayerElement* e = layer->m_firstElement; e != nullptr && LeadsTheList(e); e = e->m_next) after = e;
        LinkAfter(layer, after, element);
    }
    element->m_layer = layer;
    room->m_ElementLookup.Insert(element->m_id, element);
}

void Layer_InsertElement(CRoom* room, CLayer* layer, CLayerElement* element, bool append) {
    if (room == nullptr || layer == nullptr || element == nullptr) return;
    Layer_LinkElement(room, layer, element, append);
    if (element->m_type == LAYER_ELEMENT_INSTANCE) {
        auto* instanceElement = static_cast<CLayerInstanceElement*>(element);
        room->m_InstanceElementLookup.Insert(instanceElement->m_instanceId, element);
    }
}

int32_t Layer_AddElement(CRoom* room, CLayer* layer, CLayerElement* element, bool activate) {
    if (room == nullptr || layer == nullptr || element == nullptr) return -1;
    // The id is the key in the room's element map, so it has to be set before the insertion.
    element->m_id = Layer_NextElementId();
    Layer_InsertElement(room, layer, element, false);
    // Activation can fail, for instance when the instance does not exist. The element then stays
    // on the layer inactive, and its id is returned all the same.
    if (activate) Layer_ActivateElement(room, layer, element);
    return element->m_id;
}

int32_t Layer_AddElementAtDepth(CRoom* room, int32_t depth, CLayerElement* element, bool activate, bool create) {
    if (room == nullptr || element == nullptr) return -1;
    // Passing `create` as the dynamic-only choice means an ordinary layer at depth 100 is passed
    // over, and a dynamic one is made behind it at the same depth.
    CLayer* layer = Layer_FindAtDepth(room, depth, create);
    if (layer == nullptr && create) layer = Layer_CreateDynamic(room, depth);
    // The element has been neither linked nor released at this point, so it remains the caller's.
    if (layer == nullptr) return -1;
    return Layer_AddElement(room, layer, element, activate);
}

CLayerElement* Layer_FindElement(CRoom* room, int32_t id, CLayer** layer) {
    if (room == nullptr) return nullptr;
    // The last element found is kept to spare the map on repeated lookups of one id. Code that
    // takes an element out of the map must clear this pointer too, or a later call could return a
    // released element.
    CLayerElement* element = room->m_pLastElementLookedUp;
    if (element == nullptr || element->m_id != id) {
        element = RoomMap_Get(room->m_ElementLookup, id);
        if (element != nullptr) room->m_pLastElementLookedUp = element;
    }
    // Written only when the element is found; a caller that wants to tell has to set its variable
    // beforehand or check the result.
    if (element != nullptr && layer != nullptr) *layer = element->m_layer;
    return element;
}

CLayerElement* Layer_FindElementByName(CRoom* room, const char* name, CLayer** layerOut) {
    if (room == nullptr || name == nullptr) return nullptr;
    // When names repeat, the layer of lowest depth wins, and within it the element nearest the
    // head.
    for (CLayer* layer = room->m_pFirstLayer; layer != nullptr; layer = layer->m_next) {
        for (CLayerElement* e = layer->m_firstElement; e != nullptr; e = e->m_next) {
            if (e->m_name != nullptr && strcasecmp(e->m_name, name) == 0) {
                if (layerOut != nullptr) *layerOut = layer;
                return e;
            }
        }
    }
    return nullptr;
}

namespace {

// Every tile record goes into the next free slot, 32 to a block, with its
// colour split into blend and alpha; each is visible.
void FillTileBlocks(CLayerOldTilemapElement* element) {
    // Expects an element without blocks, which the active check in Layer_ActivateElement provides.
    // A missing list counts as no tiles and makes no block.
    const RoomTileList* tiles = element->m_tiles;
    element->m_tileCount = tiles != nullptr ? tiles->count : 0;
    TileBlock* block = nullptr;
    for (int32_t i = 0; i < element->m_tileCount; ++i) {
        // A new block is made only when a tile needs it: 70 tiles take three blocks holding 32, 32
        // and 6.
        if (block == nullptr || block->used == kTileBlockSlots) {
            block = Layer_NewTileBlock();
            block->m_prev = element->m_lastBlock;
            if (element->m_lastBlock != nullptr) element->m_lastBlock->m_next = block;
            else element->m_firstBlock = block;
            element->m_lastBlock = block;
            ++element->m_blockCount;
        }
        TileSlot& slot = block->slots[block->used++];
        slot.tile = tiles->records[i];
        // A colour of 0x80FF0000 gives blend 0xFF0000 and alpha 128 / 255, about 0.5.
        slot.blend = static_cast<int32_t>(tiles->records[i].colour & 0xFFFFFFu);
        slot.alpha = static_cast<float>(tiles->records[i].colour >> 24) / 255.0f;
        slot.visible = true;
    }
}

// Leaves the element with no blocks, so a second call does nothing. Layer_RemoveElementRecord
// relies on this, as its deactivation step may have released them already. The tile records are
// kept for the next activation.
void ReleaseTileBlocks(CLayerOldTilemapElement* element) {
    for (TileBlock* block = element->m_firstBlock; block != nullptr;) {
        TileBlock* next = block->m_next;
        Layer_ReleaseTileBlock(block);
        block = next;
    }
    element->m_firstBlock = element->m_lastBlock = nullptr;
    element->m_blockCount = 0;
}

}  // namespace

RoomTileList* Layer_NewTileList(int32_t count) {
    auto* list = new RoomTileList;
    // A negative count is treated as zero, giving an empty list with null records, which
    // Layer_FreeTileList takes as well.
    list->count = count > 0 ? count : 0;
    list->records = list->count > 0 ? new RoomTileRecord[list->count] : nullptr;
    return list;
}

void Layer_FreeTileList(RoomTileList* list) {
    if (list == nullptr) return;
    delete[] list->records;
    delete list;
}

void Layer_ActivateElement(CRoom* room, CLayer* layer, CLayerElement* element) {
    // The active check makes a repeated call harmless; an old tilemap would otherwise get its
    // blocks twice.
    if (room == nullptr || layer == nullptr || element == nullptr || element->m_active) return;
    switch (element->m_type) {
    case LAYER_ELEMENT_INSTANCE: {
        auto* own = static_cast<CLayerInstanceElement*>(element);
        CInstance* instance = own->m_instanceId >= 0 ? InstanceIdMap_Find(own->m_instanceId) : nullptr;
        // With no such instance the element stays an inactive placeholder, and a later call can
        // try again.
        if (instance == nullptr) return;
        if ((instance->m_Instflags & INSTFLAG_ON_LAYER) != 0) {
            if (CLayer* current = Layer_FindById(room, instance->i_layerid)) {
                // The instance stands on another element: that one goes.
                for (CLayerElement* e = current->m_firstElement; e != nullptr; e = e->m_next) {
                    if (e != element && e->m_type == LAYER_ELEMENT_INSTANCE &&
                        static_cast<CLayerInstanceElement*>(e)->m_instance == instance) {
                        // The old element leaves the map, the cache and its list before it is
                        // released. The loop must stop right after, since its m_next is no longer
                        // valid.
                        room->m_ElementLookup.Remove(e->m_id);
                        if (room->m_pLastElementLookedUp == e) room->m_pLastElementLookedUp = nullptr;
                        Layer_UnlinkElement(current, e);
                        Layer_ReleaseElement(e);
                        break;
                    }
                }
                // Enters this element under the instance id, where the one just released may still
                // have been named.
                room->m_InstanceElementLookup.Insert(own->m_instanceId, element);
            }
        }
        // The binding has three parts that must agree: the element's pointer, the instance's layer
        // id and the instance's flags for this kind of layer.
        own->m_instance = instance;
        instance->i_layerid = layer->m_id;
        Layer_SetInstanceFlags(instance, layer->m_kind);
        break;
    }
    case LAYER_ELEMENT_OLD_TILEMAP:
        FillTileBlocks(static_cast<CLayerOldTilemapElement*>(element));
        break;
    case LAYER_ELEMENT_PARTICLE_SYSTEM: {
        // A room's particle element makes its system from the asset once.
        auto* own = static_cast<CLayerParticleElement*>(element);
        // Deactivation does not reset m_systemId, so an element that already has a system gets no
        // second one when activated again. If the asset is missing the element still becomes
        // active, without a system.
        if (own->m_systemId == -1 && ParticleSystemAsset_Exists(own->m_assetIndex))
            ParticleSystemAsset_CreateInstance(own->m_assetIndex, layer->m_id, false, own);
        break;
    }
    case LAYER_ELEMENT_SEQUENCE:
        // Returns before the active mark is set, so a sequence that could not start can be tried
        // again and is not ended later.
        if (!Room_StartSequenceElement(room, static_cast<CLayerSequenceElement*>(element))) {
            g_RunnerConsole->Output("Couldn't create new sequence instance for layer element\n");
            return;
        }
        break;
    default: break;
    }
    element->m_active = true;
}

// Undoes the activation but leaves the element linked and mapped, so it can be activated again.
void Layer_DeactivateElement(CRoom* room, CLayerElement* element) {
    if (element == nullptr || !element->m_active) return;
    if (element->m_type == LAYER_ELEMENT_SEQUENCE)
        Room_EndSequenceElement(room, static_cast<CLayerSequenceElement*>(element));
    if (element->m_type == LAYER_ELEMENT_OLD_TILEMAP) ReleaseTileBlocks(static_cast<CLayerOldTilemapElement*>(element));
    if (element->m_type == LAYER_ELEMENT_INSTANCE) {
        auto* own = static_cast<CLayerInstanceElement*>(element);
        // Looked up by id instead of through m_instance, because the instance may be gone while
        // the pointer still stands.
        if (CInstance* instance = own->m_instanceId >= 0 ? InstanceIdMap_Find(own->m_instanceId) : nullptr) {
            instance->i_layerid = -1;
            instance->m_Instflags &= ~(INSTFLAG_ON_LAYER | INSTFLAG_GUI_TREE_1 | INSTFLAG_GUI_TREE_2);
        }
        own->m_instance = nullptr;
    }
    element->m_active = false;
}

// Takes the element off the room entirely and releases it; the pointer is invalid afterwards. A
// null room skips the map work but still frees and unlinks.
void Layer_RemoveElementRecord(CRoom* room, CLayer* layer, CLayerElement* element, bool destroyContents) {
    if (layer == nullptr || element == nullptr) return;
    // A refused element stays linked and mapped, as its kind, and so what it owns, is unknown.
    // DestroyLayer checks for this case.
    if (element->m_type < LAYER_ELEMENT_BACKGROUND || element->m_type > LAYER_ELEMENT_TEXT) {
        g_RunnerConsole->Output("Trying to remove layer element of unknown type: %d\n", element->m_type);
        return;
    }
    if (room != nullptr) {
        room->m_ElementLookup.Remove(element->m_id);
        if (room->m_pLastElementLookedUp == element) room->m_pLastElementLookedUp = nullptr;
    }
    // Only a live instance is touched: the element's pointer may outlive it.
    CInstance* instance = nullptr;
    if (element->m_type == LAYER_ELEMENT_INSTANCE) {
        auto* own = static_cast<CLayerInstanceElement*>(element);
        if (own->m_instanceId >= 0) instance = InstanceIdMap_Find(own->m_instanceId);
    }
    // Deactivation runs while the element's data is still there, since ending a sequence or
    // releasing tile blocks needs it. It also clears m_instance, which is why the instance was
    // looked up before.
    Layer_DeactivateElement(room, element);
    switch (element->m_type) {
    case LAYER_ELEMENT_BACKGROUND: {
        auto* own = static_cast<CLayerBackgroundElement*>(element);
        delete own->m_data;
        own->m_data = nullptr;
        break;
    }
    case LAYER_ELEMENT_INSTANCE: {
        auto* own = static_cast<CLayerInstanceElement*>(element);
        if (room != nullptr) {
            int32_t index = room->m_InstanceElementLookup.Find(own->m_instanceId);
            // The entry goes only if it names this element; another element may have taken over
            // the same instance id.
            if (index >= 0 && room->m_InstanceElementLookup.entries[index].value == element)
                room->m_InstanceElementLookup.Remove(own->m_instanceId);
        }
        // For an active element the deactivation has already reset the layer id. This catches an
        // element that was never activated while its instance names the layer.
        if (instance != nullptr && instance->i_layerid == layer->m_id) {
            instance->i_layerid = -1;
            instance->m_Instflags &= ~(INSTFLAG_ON_LAYER | INSTFLAG_GUI_TREE_1);
        }
        // By now the instance's layer id no longer names this layer. Without destroyContents, as
        // from Layer_FreeAll, the instance lives on.
        if (destroyContents && instance != nullptr && own->m_instanceId != -14) Instance_Destroy(instance, true, false);
        break;
    }
    case LAYER_ELEMENT_OLD_TILEMAP: {
        auto* own = static_cast<CLayerOldTilemapElement*>(element);
        ReleaseTileBlocks(own);
        // Deactivation gives back the blocks but not the source records, so those are freed here.
        Layer_FreeTileList(own->m_tiles);
        own->m_tiles = nullptr;
        break;
    }
    case LAYER_ELEMENT_TILEMAP: {
        auto* own = static_cast<CLayerTilemapElement*>(element);
        FreeUnlessInImage(own->m_cells);
        own->m_cells = nullptr;
        break;
    }
    case LAYER_ELEMENT_TEXT: {
        auto* own = static_cast<CLayerTextElement*>(element);
        FreeUnlessInImage(own->m_text);
        own->m_text = nullptr;
        break;
    }
    default: break;
    }
    // Must come before the release, which resets the element: the unlinking still needs its
    // neighbours and its type.
    Layer_UnlinkElement(layer, element);
    Layer_ReleaseElement(element);
}

void Layer_RemoveElement(CRoom* room, int32_t id, bool removeEmptyDynamic, bool destroyContents) {
    CLayer* layer = nullptr;
    CLayerElement* element = Layer_FindElement(room, id, &layer);
    if (element == nullptr || layer == nullptr) return;
    Layer_RemoveElementRecord(room, layer, element, destroyContents);
    // The count is read after the removal, so a dynamic layer whose last element just went is
    // destroyed with it. Layers that are not dynamic stay even when empty.
    if (removeEmptyDynamic && layer->m_dynamic && layer->m_elementCount == 0) Layer_Destroy(room, layer->m_id);
}
