// The three walks over the current room's layers that the draw pass is made
// of. Around each layer a walk sets up that layer's own state: the pixel
// space of the view's port for a port-space layer, the begin and end of its
// filter, the layer's begin and end scripts and the draw depth (the forced
// one when scripts force it).
//
// Scripts and events run from a walk may create, destroy or move layers,
// elements and instances. The walk therefore visits the layers that existed
// when it began, in the depth order they had then, and finds each again by
// id before visiting it; a layer destroyed on the way (also by its own begin
// script or by one of its instances) is left at once, with only the port
// space it set up taken down. Layer records are pooled and layer ids never
// come back, so a record whose id changed is a layer that went.
#include <algorithm>
#include <vector>

#include "Files/Graphics/Camera.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Instance/CInstance.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Object/EventType.h"
#include "Files/Object/Object_Class.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Room/Layer.h"
#include "Files/Room/LayerDraw.h"
#include "Files/Room/LayerScripts.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomDraw.h"
#include "Files/Run/Run.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Shader/EffectsManager.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"

DrawArea Room_VisibleArea = {0, 0, 0, 0};
float Room_DrawDepth = 0;
bool Room_ForceDrawDepth = false;
float Room_ForcedDrawDepth = 0;

namespace {

constexpr uint32_t kNotDrawn = INSTFLAG_MARKED | INSTFLAG_DEACTIVATED | INSTFLAG_DESTROY_PENDING;
constexpr uint32_t kGone = INSTFLAG_MARKED | INSTFLAG_DESTROY_PENDING;

bool Alive(const CLayer* layer, int32_t id) { return layer->m_id == id; }

void SetDepth(const CLayer* layer) {
    const float depth = Room_ForceDrawDepth ? Room_ForcedDrawDepth : static_cast<float>(layer->m_depth);
    Room_DrawDepth = std::clamp(depth, -16000.0f, 16000.0f);
    GR_SetDepth(Room_DrawDepth);
}

// What a port-space layer replaces and puts back: the cull rectangle, the
// viewport, the active camera and, for passes drawn without a camera, the
// matrices and view record that were set.
struct PortSpace {
    bool pushed = false;
    DrawArea cull = {};
    int32_t viewport[4] = {};
    int32_t cameraId = -1;
    Matrix44 view = {}, projection = {};
    GRDisplay display;
};

// A layer of the port-space kind draws in the pixels of the port of the
// view being drawn (view 0 when views are off), whatever the view's camera
// shows. The camera itself is left untouched: it is applied again after the
// layer, so its position, angle and projection survive.
void PushCamera(const CLayer* layer, PortSpace& saved) {
    if (layer->m_kind != LAYER_KIND_GUI || Run_Room == nullptr) return;
    saved.pushed = true;
    saved.cull = Room_VisibleArea;
    std::copy(Room_Viewport, Room_Viewport + 4, saved.viewport);
    CCamera* camera = g_CameraManager.GetActiveCamera();
    saved.cameraId = camera != nullptr ? camera->GetId() : -1;
    saved.view = Graphics::GetMatrix(MATRIX_VIEW);
    saved.projection = Graphics::GetMatrix(MATRIX_PROJECTION);
    saved.display = g_GRDisplay;
    if (camera != nullptr) {
        camera->RunBeginScript();
        camera->Apply();
    }
    const CRoom* room = Run_Room;
    const int32_t index = room->m_viewsEnabled ? std::clamp(Graphics_ViewCurrent, 0, kRoomViewCount - 1) : 0;
    const RoomView& port = room->m_views[index];
    const int32_t w = Room_ScalePort(port.portW, Room_PortScaleX);
    const int32_t h = Room_ScalePort(port.portH, Room_PortScaleY);
    Room_SetViewport(Room_ScalePort(port.portX, Room_PortScaleX), Room_ScalePort(port.portY, Room_PortScaleY), w, h);
    Room_SetView({0, 0, static_cast<float>(w), static_cast<float>(h)});
}

void PopCamera(const PortSpace& saved) {
    if (!saved.pushed) return;
    Room_SetViewport(saved.viewport[0], saved.viewport[1], saved.viewport[2], saved.viewport[3]);
    g_CameraManager.SetActiveCamera(saved.cameraId);
    if (CCamera* camera = g_CameraManager.GetCamera(saved.cameraId)) {
        camera->RunBeginScript();
        camera->Apply();
    } else {
        Graphics::SetMatrix(MATRIX_VIEW, &saved.view);
        Graphics::SetMatrix(MATRIX_PROJECTION, &saved.projection);
        GR_MarkWorldMatrixDirty();
        GRDisplay& d = g_GRDisplay;
        d.viewX = saved.display.viewX, d.viewY = saved.display.viewY;
        d.viewW = saved.display.viewW, d.viewH = saved.display.viewH, d.viewAngle = saved.display.viewAngle;
        d.visibleLeft = saved.display.visibleLeft, d.visibleTop = saved.display.visibleTop;
        d.visibleRight = saved.display.visibleRight, d.visibleBottom = saved.display.visibleBottom;
    }
    Room_VisibleArea = saved.cull;
}

// The ids of the room's layers from the deepest to the nearest.
std::vector<int32_t> WalkOrder(const CRoom* room) {
    std::vector<int32_t> ids;
    ids.reserve(static_cast<size_t>(std::max(room->m_LayerLookup.count, 0)));
    for (const CLayer* layer = room->m_pLastLayer; layer != nullptr; layer = layer->m_prev) ids.push_back(layer->m_id);
    return ids;
}

// Runs one of the layer's scripts; false when the layer did not survive it.
bool RunScript(CLayer* layer, int32_t id, bool begin, int32_t type, int32_t subtype) {
    Layer_RunScript(id, begin ? layer->m_beginScript : layer->m_endScript, type, subtype);
    return Alive(layer, id);
}

bool WantsEvent(const CInstance* instance, int32_t type, int32_t subtype) {
    return (instance->m_Instflags & INSTFLAG_VISIBLE) != 0 && (instance->m_Instflags & kNotDrawn) == 0 &&
           instance->i_object != nullptr && instance->i_object->HasEvent(type, subtype);
}

// After code ran for element `e`: the element to go on with, or null to end
// the layer's walk (the layer went, or the list around `e` changed so that
// the element saved before is on another layer now).
CLayerElement* NextAfterCode(const CLayer* layer, int32_t layerId, CLayerElement* e, int32_t elementId,
                             CLayerElement* saved) {
    if (!Alive(layer, layerId)) return nullptr;
    if (e->m_layer == layer && e->m_id == elementId) return e->m_next;
    return saved != nullptr && saved->m_layer == layer ? saved : nullptr;
}

// The instances leading the layer's list get the event; the walk stops at
// the first element that is not an instance element or at a deactivated
// instance. False when the layer went during the walk.
template <typename Before>
bool PerformOnLayer(CLayer* layer, int32_t layerId, int32_t type, int32_t subtype, Before before) {
    for (CLayerElement* e = layer->m_firstElement; e != nullptr && e->m_type == LAYER_ELEMENT_INSTANCE;) {
        CLayerElement* next = e->m_next;
        CInstance* instance = static_cast<CLayerInstanceElement*>(e)->m_instance;
        if (instance != nullptr) {
            if ((instance->m_Instflags & INSTFLAG_DEACTIVATED) != 0) break;
            if (WantsEvent(instance, type, subtype)) {
                before();
                const int32_t elementId = e->m_id;
                Perform_Event(instance, instance, type, subtype);
                next = NextAfterCode(layer, layerId, e, elementId, next);
                if (!Alive(layer, layerId)) return false;
            }
        }
        e = next;
    }
    return true;
}

// True when its draw event ran (code that may change the room).
bool DrawInstance(CLayerInstanceElement* element) {
    CInstance* instance = element->m_instance;
    if (instance == nullptr || (instance->m_Instflags & INSTFLAG_VISIBLE) == 0 || (instance->m_Instflags & kNotDrawn) != 0)
        return false;
    constexpr uint32_t kDrawnBySequence = INSTFLAG_SEQUENCE_CONTROLLED | INSTFLAG_DRAWN_BY_SEQUENCE;
    if ((instance->m_Instflags & kDrawnBySequence) == kDrawnBySequence) return false;
    return Layer_DrawInstanceItself(instance);
}

void DrawElement(CLayer* layer, CLayerElement* e) {
    switch (e->m_type) {
        case LAYER_ELEMENT_BACKGROUND:
            Layer_DrawBackground(Room_VisibleArea, layer, static_cast<CLayerBackgroundElement*>(e));
            break;
        case LAYER_ELEMENT_SPRITE:
            Layer_DrawSprite(layer, static_cast<CLayerSpriteElement*>(e));
            break;
        case LAYER_ELEMENT_TILEMAP:
            Tilemap_Draw(Room_VisibleArea, layer, static_cast<CLayerTilemapElement*>(e), 0, 0, 0);
            break;
        case LAYER_ELEMENT_TILE:
            Layer_DrawTile(Room_VisibleArea, layer, static_cast<CLayerTileElement*>(e));
            break;
        case LAYER_ELEMENT_OLD_TILEMAP:
            Layer_DrawOldTiles(Room_VisibleArea, layer, static_cast<CLayerOldTilemapElement*>(e));
            break;
        case LAYER_ELEMENT_TEXT:
            Layer_DrawText(static_cast<CLayerTextElement*>(e));
            break;
        case LAYER_ELEMENT_PARTICLE_SYSTEM:
            Layer_DrawParticleSystem(static_cast<CLayerParticleElement*>(e));
            break;
        case LAYER_ELEMENT_SEQUENCE:
            Layer_DrawSequence(layer, static_cast<CLayerSequenceElement*>(e));
            break;
        default:
            break;
    }
}

// Every element in list order; the walk ends at the first deactivated
// instance (only such instances' elements follow it).
void DrawElements(CLayer* layer, int32_t layerId) {
    for (CLayerElement* e = layer->m_firstElement; e != nullptr;) {
        CLayerElement* next = e->m_next;
        if (e->m_type == LAYER_ELEMENT_INSTANCE) {
            auto* element = static_cast<CLayerInstanceElement*>(e);
            if (element->m_instance != nullptr && (element->m_instance->m_Instflags & INSTFLAG_DEACTIVATED) != 0) break;
            const int32_t elementId = e->m_id;
            if (DrawInstance(element)) next = NextAfterCode(layer, layerId, e, elementId, next);
            if (!Alive(layer, layerId)) return;
        } else {
            DrawElement(layer, e);
        }
        e = next;
    }
}

bool ShownInMask(const CLayer* layer, int32_t mask) { return layer->m_visible && (layer->m_kind & mask) != 0; }

// The event pass's shortcut while no layer can have a script: nothing to
// do when no object handles the event, and a lone instance is handled
// without walking the layers. True when the full walk is still needed.
// `byLayer` selects the per-layer set-up of the draw-event passes (kind
// mask, port space, depth); the pre-draw pass has none of it.
template <typename Before>
bool EventShortcut(CRoom* room, int32_t type, int32_t subtype, int32_t mask, bool byLayer, Before before) {
    if (type < 0 || type >= EVENT_TYPE_COUNT || subtype < 0 || subtype >= EVENT_SUBTYPE_COUNT) return false;
    const EventObjectList& list = EventObjectLists[type][subtype];
    if (list.count <= 0) return false;
    if (list.count > 1) {
        for (int32_t i = 0; i < list.count; ++i) {
            const CObject* object = ObjectMap_Find(list.objects[i]);
            if (object == nullptr || object->m_Instances.first == nullptr) continue;
            const CInstance* first = object->m_Instances.first->instance;
            if (first != nullptr && (first->m_Instflags & kGone) == 0) return true;
        }
        return false;
    }
    const CObject* object = ObjectMap_Find(list.objects[0]);
    if (object == nullptr || object->m_Instances.first == nullptr) return false;
    const CObjectInstanceNode* node = object->m_Instances.first;
    CInstance* instance = node->instance;
    if (instance == nullptr || (instance->m_Instflags & kGone) != 0) return false;
    if (node->next != nullptr) return true;
    CLayer* layer = Layer_FindById(room, instance->i_layerid);
    if (layer == nullptr || !layer->m_visible || (byLayer && (layer->m_kind & mask) == 0)) return false;
    const int32_t layerId = layer->m_id;
    PortSpace saved;
    if (byLayer) PushCamera(layer, saved);
    LayerEffectScope effect(layer, type, subtype);
    if (WantsEvent(instance, type, subtype)) {
        if (byLayer) {
            SetDepth(layer);
            Perform_Event(instance, instance, type, subtype);
        } else if (RunScript(layer, layerId, true, type, subtype)) {
            before();
            Perform_Event(instance, instance, type, subtype);
            if (Alive(layer, layerId)) RunScript(layer, layerId, false, type, subtype);
        }
    }
    effect.End();
    PopCamera(saved);
    return false;
}

}  // namespace

bool Layer_DrawInstanceItself(CInstance* instance) {
    if (instance->i_object != nullptr && instance->i_object->HasEvent(EVENT_DRAW, EVENT_DRAW_NORMAL)) {
        CurrentDrawInstance = instance;
        Perform_Event(instance, instance, EVENT_DRAW, EVENT_DRAW_NORMAL);
        CurrentDrawInstance = nullptr;
        return true;
    }
    CSprite* sprite = Sprite_Get(instance->i_spriteindex);
    if (sprite == nullptr) return false;
    if (instance->m_Instflags & INSTFLAG_UNTRANSFORMED) {
        sprite->DrawInstanceSimple(instance);
    } else {
        sprite->DrawInstance(instance);
    }
    return false;
}

void Room_DrawEventByLayer(const DrawArea& area, int32_t type, int32_t subtype, int32_t mask) {
    Room_VisibleArea = area;
    GR_MarkWorldMatrixDirty();
    CRoom* room = Run_Room;
    if (room == nullptr) return;
    const bool scripts = Layer_ScriptInstance() != nullptr;
    if (!scripts && !EventShortcut(room, type, subtype, mask, true, [] {})) return;
    for (const int32_t id : WalkOrder(room)) {
        CLayer* layer = Layer_FindById(room, id);
        if (layer == nullptr || !ShownInMask(layer, mask)) continue;
        PortSpace saved;
        PushCamera(layer, saved);
        LayerEffectScope effect(layer, type, subtype);
        if (!scripts || RunScript(layer, id, true, type, subtype)) {
            SetDepth(layer);
            if (PerformOnLayer(layer, id, type, subtype, [] {}) && scripts) RunScript(layer, id, false, type, subtype);
        }
        effect.End();
        PopCamera(saved);
    }
}

bool Room_DrawEventAll(const DrawArea& area, int32_t type, int32_t subtype, bool clearFirst) {
    Room_VisibleArea = area;
    GR_MarkWorldMatrixDirty();
    CRoom* room = Run_Room;
    if (room == nullptr) return false;
    bool cleared = false;
    auto clear = [&] {
        if (clearFirst && !cleared) {
            GR_Draw_Clear(GR_Window_GetColour());
            cleared = true;
        }
    };
    if (Layer_ScriptInstance() == nullptr && !EventShortcut(room, type, subtype, 0, false, clear)) return cleared;
    for (const int32_t id : WalkOrder(room)) {
        CLayer* layer = Layer_FindById(room, id);
        if (layer == nullptr || !layer->m_visible) continue;
        LayerEffectScope effect(layer, type, subtype);
        if (RunScript(layer, id, true, type, subtype) && PerformOnLayer(layer, id, type, subtype, clear))
            RunScript(layer, id, false, type, subtype);
    }
    return cleared;
}

void Room_DrawLayers(const DrawArea& area, int32_t mask) {
    Room_VisibleArea = area;
    GR_MarkWorldMatrixDirty();
    CRoom* room = Run_Room;
    if (room == nullptr) return;
    for (const int32_t id : WalkOrder(room)) {
        CLayer* layer = Layer_FindById(room, id);
        if (layer == nullptr || !ShownInMask(layer, mask)) continue;
        SetDepth(layer);
        PortSpace saved;
        PushCamera(layer, saved);
        LayerEffectScope effect(layer, EVENT_DRAW, EVENT_DRAW_NORMAL);
        if (RunScript(layer, id, true, EVENT_DRAW, EVENT_DRAW_NORMAL)) {
            DrawElements(layer, id);
            if (Alive(layer, id)) RunScript(layer, id, false, EVENT_DRAW, EVENT_DRAW_NORMAL);
        }
        effect.End();
        PopCamera(saved);
    }
    Graphics::Flush();
}
