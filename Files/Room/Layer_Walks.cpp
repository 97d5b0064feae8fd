// The three walks over the current room's layers that the draw pass is made
// of. Around each layer the walk sets the draw depth (the forced one when
// scripts force it) and, for a layer drawn in a view's port space, the
// port's pixel space.
#include <algorithm>

#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Instance/CInstance.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Layer.h"
#include "Files/Room/LayerDraw.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomDraw.h"
#include "Files/Run/Run.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"

DrawArea Room_VisibleArea = {0, 0, 0, 0};
float Room_DrawDepth = 0;
bool Room_ForceDrawDepth = false;
float Room_ForcedDrawDepth = 0;

namespace {

// The world rectangle shown before a port-space layer took over.
DrawArea s_savedView = {0, 0, 0, 0};

constexpr uint32_t kNotDrawn = INSTFLAG_MARKED | INSTFLAG_DEACTIVATED | INSTFLAG_DESTROY_PENDING;

void SetDepth(const CLayer* layer) {
    const float depth = Room_ForceDrawDepth ? Room_ForcedDrawDepth : static_cast<float>(layer->m_depth);
    Room_DrawDepth = std::clamp(depth, -16000.0f, 16000.0f);
    GR_SetDepth(Room_DrawDepth);
}

// A layer of the port-space kind draws in the pixels of the view's port.
void PushPortSpace(CLayer* layer) {
    if (layer->m_kind != LAYER_KIND_GUI || Run_Room == nullptr) return;
    const RoomView& view = Run_Room->m_views[Run_Room->m_viewsEnabled ? Graphics_ViewCurrent : 0];
    const int32_t x = Room_ScalePort(view.portX, Room_PortScaleX);
    const int32_t y = Room_ScalePort(view.portY, Room_PortScaleY);
    const int32_t w = Room_ScalePort(view.portW, Room_PortScaleX);
    const int32_t h = Room_ScalePort(view.portH, Room_PortScaleY);
    layer->m_savedCull[0] = Room_VisibleArea.left;
    layer->m_savedCull[1] = Room_VisibleArea.top;
    layer->m_savedCull[2] = Room_VisibleArea.right;
    layer->m_savedCull[3] = Room_VisibleArea.bottom;
    for (int i = 0; i < 4; ++i) layer->m_savedViewport[i] = Room_Viewport[i];
    s_savedView = Room_View;
    Room_SetViewport(x, y, w, h);
    Room_SetView({0, 0, static_cast<float>(w), static_cast<float>(h)});
}

void PopPortSpace(CLayer* layer) {
    if (layer->m_kind != LAYER_KIND_GUI) return;
    const int32_t* v = layer->m_savedViewport;
    Room_SetViewport(v[0], v[1], v[2], v[3]);
    Room_SetView(s_savedView);
    Room_VisibleArea = {layer->m_savedCull[0], layer->m_savedCull[1], layer->m_savedCull[2], layer->m_savedCull[3]};
}

// The instances leading the layer's list get the event; the walk stops at
// the first element that is not an instance element or at a deactivated
// instance.
template <typename Before>
void PerformOnLayer(CLayer* layer, int32_t type, int32_t subtype, Before before) {
    for (CLayerElement* e = layer->m_firstElement; e != nullptr && e->m_type == LAYER_ELEMENT_INSTANCE;) {
        CLayerElement* next = e->m_next;
        CInstance* instance = static_cast<CLayerInstanceElement*>(e)->m_instance;
        if (instance != nullptr) {
            if ((instance->m_Instflags & INSTFLAG_DEACTIVATED) != 0) break;
            if ((instance->m_Instflags & INSTFLAG_VISIBLE) != 0 && (instance->m_Instflags & kNotDrawn) == 0 &&
                instance->i_object != nullptr && instance->i_object->HasEvent(type, subtype)) {
                before();
                Perform_Event(instance, instance, type, subtype);
            }
        }
        e = next;
    }
}

void DrawInstance(CLayerInstanceElement* element) {
    CInstance* instance = element->m_instance;
    if (instance == nullptr || (instance->m_Instflags & INSTFLAG_VISIBLE) == 0 || (instance->m_Instflags & kNotDrawn) != 0)
        return;
    constexpr uint32_t kDrawnBySequence = INSTFLAG_SEQUENCE_CONTROLLED | INSTFLAG_DRAWN_BY_SEQUENCE;
    if ((instance->m_Instflags & kDrawnBySequence) == kDrawnBySequence) return;
    if (instance->i_object != nullptr && instance->i_object->HasEvent(EVENT_DRAW, EVENT_DRAW_NORMAL)) {
        CurrentDrawInstance = instance;
        Perform_Event(instance, instance, EVENT_DRAW, EVENT_DRAW_NORMAL);
        CurrentDrawInstance = nullptr;
        return;
    }
    CSprite* sprite = Sprite_Get(instance->i_spriteindex);
    if (sprite == nullptr) return;
    if (instance->m_Instflags & INSTFLAG_UNTRANSFORMED) {
        sprite->DrawInstanceSimple(instance);
    } else {
        sprite->DrawInstance(instance);
    }
}

// Particle systems and sequences draw nothing here.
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
        default:
            break;
    }
}

}  // namespace

void Room_DrawEventByLayer(const DrawArea& area, int32_t type, int32_t subtype, int32_t mask) {
    Room_VisibleArea = area;
    CRoom* room = Run_Room;
    if (room == nullptr) return;
    for (CLayer* layer = room->m_pLastLayer; layer != nullptr;) {
        CLayer* previous = layer->m_prev;
        if (layer->m_visible && (layer->m_kind & mask) != 0) {
            PushPortSpace(layer);
            SetDepth(layer);
            PerformOnLayer(layer, type, subtype, [] {});
            PopPortSpace(layer);
        }
        layer = previous;
    }
}

bool Room_DrawEventAll(const DrawArea& area, int32_t type, int32_t subtype, bool clearFirst) {
    Room_VisibleArea = area;
    CRoom* room = Run_Room;
    if (room == nullptr) return false;
    bool cleared = false;
    auto clear = [&] {
        if (clearFirst && !cleared) {
            GR_Draw_Clear(GR_Window_GetColour());
            cleared = true;
        }
    };
    for (CLayer* layer = room->m_pLastLayer; layer != nullptr;) {
        CLayer* previous = layer->m_prev;
        if (layer->m_visible) PerformOnLayer(layer, type, subtype, clear);
        layer = previous;
    }
    return cleared;
}

void Room_DrawLayers(const DrawArea& area, int32_t mask) {
    Room_VisibleArea = area;
    CRoom* room = Run_Room;
    if (room == nullptr) return;
    for (CLayer* layer = room->m_pLastLayer; layer != nullptr;) {
        CLayer* previous = layer->m_prev;
        if (layer->m_visible && (layer->m_kind & mask) != 0) {
            SetDepth(layer);
            PushPortSpace(layer);
            for (CLayerElement* e = layer->m_firstElement; e != nullptr;) {
                CLayerElement* next = e->m_next;
                if (e->m_type == LAYER_ELEMENT_INSTANCE) {
                    auto* element = static_cast<CLayerInstanceElement*>(e);
                    if (element->m_instance != nullptr && (element->m_instance->m_Instflags & INSTFLAG_DEACTIVATED) != 0)
                        break;
                    DrawInstance(element);
                } else {
                    DrawElement(layer, e);
                }
                e = next;
            }
            PopPortSpace(layer);
        }
        layer = previous;
    }
    Graphics::Flush();
}
