// Reading a room of a saved game (Room_Save.cpp writes it) into records
// kept apart from the running game, and making those records a live room.
#include <cstring>
#include <initializer_list>

#include "Files/Buffer/Buffer_StateStream.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/GCObjectContainer.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Layer.h"
#include "Files/Room/LayerScripts.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomSave.h"
#include "Files/Runner/GameImage.h"
#include "Platform/MemoryManager.h"

namespace {

// The fewest bytes an item of each list takes, which bounds its count.
constexpr int32_t kLayerBytes = 16 * 4 + 1;
// One word for each of the 13 fields ReadBackgrounds takes; flags count as whole words. A field
// added there must be added here.
constexpr int32_t kBackgroundBytes = 13 * 4;
// Seven words and at least one byte for the name. The cells are not counted, since a map may have
// none; ReadTilemaps checks them separately.
constexpr int32_t kTilemapBytes = 7 * 4 + 1;
constexpr int32_t kSpriteBytes = 10 * 4;
constexpr int32_t kTileBytes = 13 * 4;
constexpr int32_t kInstanceBytes = 46 * 4;

// The order of the reads is the format. The braced lists are walked from left to right, so moving
// a name in them moves the field in the stream.
void ReadView(BufferStateStream& s, RoomView* view) {
    view->visible = s.ReadFlag();
    // The view rectangle is stored as whole numbers, unlike the angle below.
    for (float* f : {&view->viewX, &view->viewY, &view->viewW, &view->viewH}) *f = static_cast<float>(s.ReadS32());
    for (int32_t* v : {&view->portX, &view->portY, &view->portW, &view->portH}) *v = s.ReadS32();
    view->angle = s.ReadF32();
    for (int32_t* v : {&view->borderH, &view->borderV, &view->speedH, &view->speedV, &view->objectFollowed,
                       &view->surfaceId, &view->cameraId})
        *v = s.ReadS32();
}

// Element names point into the game file: the saved name is looked up
// among the elements of the room's definition.
const char* DefinitionElementName(int32_t roomIndex, const char* name) {
    if (name == nullptr || name[0] == '\0') return nullptr;
    // The result is the definition's own string, which lets the caller free the saved text at
    // once. A name the definition no longer has gives null.
    CLayerElement* element = Layer_FindElementByName(Room_GetDefinition(roomIndex), name, nullptr);
    return element != nullptr ? element->m_name : nullptr;
}

// Releases what the element owns by its type, then the element. The pointers are cleared so that
// Layer_ReleaseElement is not handed freed memory.
void FreeElement(CLayerElement* element) {
    if (element->m_type == LAYER_ELEMENT_BACKGROUND) {
        auto* own = static_cast<CLayerBackgroundElement*>(element);
        delete own->m_data;
        own->m_data = nullptr;
    } else if (element->m_type == LAYER_ELEMENT_TILEMAP) {
        auto* own = static_cast<CLayerTilemapElement*>(element);
        MemoryManager::Free(own->m_cells);
        own->m_cells = nullptr;
    }
    Layer_ReleaseElement(element);
}

void FreeInstance(CInstance* instance) {
    if (instance != nullptr) instance->Free();
}

// A read that fails partway still adds its element, so SavedRoom's destructor finds it; the loop
// then ends on s.Ok().
void ReadBackgrounds(BufferStateStream& s, SavedLayer* saved) {
    const int32_t count = s.ReadCount(kBackgroundBytes);
    for (int32_t i = 0; i < count && s.Ok(); ++i) {
        auto* b = new BackgroundData();
        b->visible = s.ReadFlag();
        b->foreground = s.ReadFlag();
        b->spriteIndex = s.ReadS32();
        b->htiled = s.ReadFlag();
        b->vtiled = s.ReadFlag();
        b->xscale = s.ReadF32();
        b->yscale = s.ReadF32();
        b->stretch = s.ReadFlag();
        b->blend = s.ReadS32();
        b->alpha = s.ReadF32();
        b->imageIndex = s.ReadF32();
        b->imageSpeed = s.ReadF32();
        b->speedType = s.ReadS32();
        CLayerBackgroundElement* element = Layer_NewBackgroundElement();
        element->m_data = b;
        saved->elements.push_back(element);
    }
}

void ReadTilemaps(BufferStateStream& s, int32_t roomIndex, SavedLayer* saved) {
    const int32_t count = s.ReadCount(kTilemapBytes);
    for (int32_t i = 0; i < count && s.Ok(); ++i) {
        CLayerTilemapElement* element = Layer_NewTilemapElement();
        // Added before it is filled, so every early exit below leaves the element with SavedRoom
        // for freeing.
        saved->elements.push_back(element);
        element->m_tilesetIndex = s.ReadS32();
        char* name = s.ReadText();
        element->m_name = DefinitionElementName(roomIndex, name);
        MemoryManager::Free(name);
        element->m_x = s.ReadF32();
        element->m_y = s.ReadF32();
        const int32_t width = s.ReadS32();
        const int32_t height = s.ReadS32();
        element->m_frame = s.ReadF32();
        // Multiplied in 64 bits: 65536 by 65536 is 4294967296 cells, which 32 bits would turn into
        // 0 and let past the check against the bytes left.
        const int64_t cells = static_cast<int64_t>(width) * height;
        // Every cell is a 4-byte word of the stream.
        if (!s.Ok() || width < 0 || height < 0 || static_cast<uint64_t>(cells) > s.BytesLeft() / 4) {
            s.Fail();
            break;
        }
        // The size is stored only once the cells are known to fit in the stream, so a refused map
        // never carries a size without cells to match.
        element->m_width = width;
        element->m_height = height;
        // An empty map still gets one word, so a null pointer here can only mean that the
        // allocation failed.
        element->m_cells = static_cast<uint32_t*>(
            MemoryManager::Alloc(sizeof(uint32_t) * static_cast<uint64_t>(cells > 0 ? cells : 1), __FILE__, __LINE__,
                                 true));
        if (element->m_cells == nullptr) {
            s.Fail();
            break;
        }
        for (int64_t c = 0; c < cells; ++c) element->m_cells[c] = s.ReadU32();
        // The mask follows the cells in the stream, so it can be read only after all of them.
        element->m_mask = s.ReadU32();
    }
}

// The stream holds no image index or head position for a sprite element; those stay as
// Layer_NewSpriteElement sets them.
void ReadSprites(BufferStateStream& s, SavedLayer* saved) {
    const int32_t count = s.ReadCount(kSpriteBytes);
    for (int32_t i = 0; i < count && s.Ok(); ++i) {
        CLayerSpriteElement* e = Layer_NewSpriteElement();
        saved->elements.push_back(e);
        e->m_spriteIndex = s.ReadS32();
        e->m_imageSpeed = s.ReadF32();
        e->m_speedType = s.ReadS32();
        e->m_xscale = s.ReadF32();
        e->m_yscale = s.ReadF32();
        e->m_angle = s.ReadF32();
        // Read unsigned and kept signed: the bits are the same, so a colour with its top bit set
        // survives.
        e->m_blend = static_cast<int32_t>(s.ReadU32());
        e->m_alpha = s.ReadF32();
        e->m_x = s.ReadF32();
        e->m_y = s.ReadF32();
    }
}

void ReadTiles(BufferStateStream& s, SavedLayer* saved) {
    const int32_t count = s.ReadCount(kTileBytes);
    for (int32_t i = 0; i < count && s.Ok(); ++i) {
        CLayerTileElement* e = Layer_NewTileElement();
        saved->elements.push_back(e);
        e->m_visible = s.ReadFlag();
        e->m_index = s.ReadS32();
        e->m_x = s.ReadF32();
        e->m_y = s.ReadF32();
        e->m_width = s.ReadS32();
        e->m_height = s.ReadS32();
        e->m_xscale = s.ReadF32();
        e->m_yscale = s.ReadF32();
        e->m_spare = s.ReadF32();
        e->m_blend = static_cast<int32_t>(s.ReadU32());
        e->m_alpha = s.ReadF32();
        e->m_sourceX = s.ReadS32();
        e->m_sourceY = s.ReadS32();
    }
}

// Reads one layer: its own fields, then its four element lists. The layer is handed to the saved
// record before the first read, so a failure at any point leaves it to SavedRoom's destructor.
void ReadLayer(BufferStateStream& s, int32_t roomIndex, SavedLayer* saved) {
    CLayer* layer = Layer_NewLayer();
    saved->layer = layer;
    layer->m_id = s.ReadS32();
    layer->m_name = s.ReadText();
    // The kind is not in the stream; it is worked out from the name, which must therefore be read
    // first.
    layer->m_kind = Layer_KindFromName(layer->m_name);
    layer->m_depth = s.ReadS32();
    for (float* f : {&layer->m_x, &layer->m_y, &layer->m_hspeed, &layer->m_vspeed}) *f = s.ReadF32();
    layer->m_visible = s.ReadFlag();
    layer->m_dynamic = s.ReadFlag();
    // A script is saved as an int32 and held as a real. The old value is freed first because the
    // init overwrites it.
    for (RValue* script : {&layer->m_beginScript, &layer->m_endScript}) {
        RValue_Free(script);
        RValue_InitReal(script, s.ReadS32());
    }
    // -1 is what a layer without an effect saves.
    const int32_t effect = s.ReadS32();
    RValue_Free(&layer->m_effect);
    if (effect == -1) RValue_InitUndefined(&layer->m_effect);
    else RValue_InitInt32(&layer->m_effect, effect);
    layer->m_shader = s.ReadS32();
    // The lists carry no type marks, so only this order tells them apart. Each adds to the same
    // vector, which puts backgrounds first and tiles last.
    ReadBackgrounds(s, saved);
    ReadTilemaps(s, roomIndex, saved);
    ReadSprites(s, saved);
    ReadTiles(s, saved);
}

// Makes a blank instance for each entry and lets LoadState fill it from the stream. The instances
// stay out of the room's lists until RestoreInstance.
bool ReadInstances(BufferStateStream& s, std::vector<CInstance*>* list) {
    const int32_t count = s.ReadCount(kInstanceBytes);
    list->reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count && s.Ok(); ++i) {
        CInstance* instance = Instance_Create(0, Object_InternalIndex(), false, 0, 0);
        if (instance == nullptr) {
            s.Fail();
            break;
        }
        // In the list before its state is read, so it is freed with the others if LoadState runs
        // into a bad stream.
        list->push_back(instance);
        instance->LoadState(s, false);
    }
    return s.Ok();
}

// The instance joins the room's list; in the current room it also joins
// its object, the instance map and its layer.
void RestoreInstance(CRoom* room, CInstance* instance, bool deactivated, bool isCurrent) {
    GCRootContainer_Add(instance);
    if (deactivated) {
        // The flag has to agree with the list the instance is in, so both are set together.
        instance->m_Instflags |= INSTFLAG_IN_DEACTIVE_LIST;
        room->m_Deactive.Append(instance);
    } else {
        room->m_Active.Append(instance);
    }
    if ((instance->m_Instflags & INSTFLAG_MARKED) != 0) Room_NoteMarked();
    // A room that is not current stops here: its instances stay out of the id map and their
    // objects' lists. ActivateLayerElements later places those without INSTFLAG_ON_LAYER.
    if (!isCurrent) return;
    // Only an instance active by both its list and its flag joins its object; the id map and the
    // layer below take deactivated ones too.
    if (!deactivated && (instance->m_Instflags & INSTFLAG_DEACTIVATED) == 0 && instance->i_object != nullptr)
        instance->i_object->AddInstance(instance);
    InstanceIdMap_Insert(instance);
    Layer_PlaceInstance(room, instance);
}

}  // namespace

SavedRoom::SavedRoom(SavedRoom&& other) noexcept
    : room(other.room),
      layers(std::move(other.layers)),
      active(std::move(other.active)),
      deactive(std::move(other.deactive)) {
    // Both objects have destructors that free what they hold, so the source must be left with
    // nothing or the room and its parts would be freed twice.
    other.room = nullptr;
    other.layers.clear();
    other.active.clear();
    other.deactive.clear();
}

// Frees whatever was not handed over. After Room_RestoreSaved the lists are empty and the room is
// null, so nothing happens; after a failed read the partial room goes with everything read into
// it.
SavedRoom::~SavedRoom() {
    for (SavedLayer& saved : layers) {
        // Elements are freed one by one because they are not yet linked into their layer.
        for (CLayerElement* element : saved.elements) FreeElement(element);
        if (saved.layer != nullptr) {
            Layer_FreeResources(saved.layer);
            Layer_ReleaseLayer(saved.layer);
        }
    }
    for (CInstance* instance : active) FreeInstance(instance);
    for (CInstance* instance : deactive) FreeInstance(instance);
    delete room;
}

// Reads in the order the stream was written and links nothing into the running game. On false the
// caller still has a valid SavedRoom, whose destructor cleans up.
bool Room_ReadSaved(BufferStateStream& s, int32_t roomIndex, SavedRoom* saved) {
    CRoom* room = new CRoom();
    // Attached at once, so the destructor covers the room from the first read on.
    saved->room = room;
    room->m_caption = s.ReadText();
    room->m_width = s.ReadS32();
    room->m_height = s.ReadS32();
    room->m_speed = s.ReadS32();
    room->m_persistent = s.ReadFlag();
    room->m_colour = s.ReadU32();
    room->m_showColour = s.ReadFlag();
    // The creation code's text: there is no code to make of it.
    MemoryManager::Free(s.ReadText());
    room->m_viewsEnabled = s.ReadFlag();
    // There is no count for the views: every slot of the room is in the stream, used or not.
    for (RoomView& view : room->m_views) ReadView(s, &view);
    // A layer takes at least 65 bytes: 12 words of fields, 4 list counts and one byte of name.
    // That limits what a damaged count can reserve on the next line.
    const int32_t layers = s.ReadCount(kLayerBytes);
    saved->layers.reserve(static_cast<size_t>(layers));
    for (int32_t i = 0; i < layers && s.Ok(); ++i) {
        saved->layers.emplace_back();
        ReadLayer(s, roomIndex, &saved->layers.back());
    }
    // The two lists follow each other with nothing between, so the second makes sense only if the
    // first was read to its end.
    if (s.Ok()) ReadInstances(s, &saved->active);
    if (s.Ok()) ReadInstances(s, &saved->deactive);
    return s.Ok();
}

// Takes everything out of the saved record and links it into the room, which the caller then
// holds. Each pointer is cleared in the record as it moves, so that the record's destructor does
// not free live parts.
CRoom* Room_RestoreSaved(SavedRoom& saved, bool isCurrent) {
    CRoom* room = saved.room;
    saved.room = nullptr;
    // The lookups take every element at once instead of doubling their way there.
    size_t elements = 0;
    for (const SavedLayer& entry : saved.layers) elements += entry.elements.size();
    // In the current room each instance gets a layer element as well. With 40 saved elements and
    // 100 instances the lookups reserve 140 and 100; in another room only the 40 are counted.
    if (isCurrent) {
        const size_t instances = saved.active.size() + saved.deactive.size();
        room->m_ElementLookup.Reserve(static_cast<int32_t>(elements + instances));
        room->m_InstanceElementLookup.Reserve(static_cast<int32_t>(instances));
    } else {
        room->m_ElementLookup.Reserve(static_cast<int32_t>(elements));
    }
    for (SavedLayer& entry : saved.layers) {
        CLayer* layer = entry.layer;
        entry.layer = nullptr;
        Layer_InsertByDepth(room, layer);
        room->m_LayerLookup.Insert(layer->m_id, layer);
        if (Layer_ScriptNeedsInstance(layer->m_beginScript) || Layer_ScriptNeedsInstance(layer->m_endScript))
            Layer_EnsureScriptInstance();
        for (CLayerElement* element : entry.elements) {
            // Element ids are not saved, so each element gets a new one, before it is inserted;
            // layers keep their saved ids.
            element->m_id = Layer_NextElementId();
            // Appended, so that the elements keep the order they were saved in.
            Layer_InsertElement(room, layer, element, true);
            // Elements of a room that is not current go live later, when ActivateLayerElements
            // runs for it.
            if (isCurrent) Layer_ActivateElement(room, layer, element);
        }
        entry.elements.clear();
    }
    saved.layers.clear();
    // Instances come after all the layers, because RestoreInstance places them on layers that must
    // already be in the room.
    for (CInstance* instance : saved.active) RestoreInstance(room, instance, false, isCurrent);
    for (CInstance* instance : saved.deactive) RestoreInstance(room, instance, true, isCurrent);
    // The room's lists hold these instances now; left here, they would be freed along with the
    // record.
    saved.active.clear();
    saved.deactive.clear();
    return room;
}
