// A live room's layers over its life: the elements go live when the room
// starts, and every frame the layers scroll and their backgrounds, sprites
// and tilemaps animate.
#include <cmath>

#include "Files/Instance/CInstance.h"
#include "Files/Room/Layer.h"
#include "Files/Room/LayerScripts.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequenceAsset.h"
#include "Files/Sequence/SequenceEvents.h"
#include "Files/Sequence/SequenceGraphicTrack.h"
#include "Files/Sequence/SequencePlayback.h"
#include "Files/Sequence/SequenceTrack.h"
#include "Files/Sequence/Keyframe.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"

namespace {

// An image index past either end of the frames comes back once.
float WrapFrame(float index, int32_t frames) {
    if (index >= static_cast<float>(frames)) index -= static_cast<float>(frames);
    else if (index < 0) index += static_cast<float>(frames);
    return index;
}

// A sprite that carries its own sequence plays it on the element: the head
// moves by the sprite's speed, the element's image speed and its direction,
// the sequence's loop mode brings it back, the frame is the one the
// sprite-frames track holds there (-1, nothing drawn, where it holds none),
// and the broadcast messages passed go to the sprite message list under the
// element's id.
void RoomLayersPlaySpriteSequence(CLayerSpriteElement* element, const CSequence* own, float fps) {
    float speed = 0;
    int32_t type = 0;
    int32_t frames = 0;
    Sprite_GetPlayback(element->m_spriteIndex, &speed, &type, &frames);
    const float previous = element->m_headPosition;
    float step = 0;
    if (type != 0 || fps != 0) step = speed / (type == 0 ? fps : 1.0f) * element->m_imageSpeed;
    element->m_headPosition += step * element->m_headDirection;
    // A NaN head (a NaN speed) would never wrap: it starts again.
    if (std::isnan(element->m_headPosition)) element->m_headPosition = 0;
    bool finished = false, wrapped = false;
    Sequence_WrapHeadPosition(own, &element->m_headPosition, &element->m_headDirection, &finished, &wrapped);
    CSequenceBaseTrack* first = own->firstTrack;
    const CKeyFrameStore* store =
        first != nullptr && first->type == TRACK_SPRITEFRAMES ? CSequenceBaseTrack_GetFinalKeyframeStore(first) : nullptr;
    if (store != nullptr && store->count > 0)
        element->m_imageIndex = static_cast<float>(Sequence_SpriteSequenceFrame(own, element->m_headPosition));
    const float direction = step < 0 ? -element->m_headDirection : element->m_headDirection;
    Sequence_CollectEvents(element->m_spriteIndex, own, element->m_id, direction, previous, element->m_headPosition);
}

}  // namespace

int32_t Layer_GetSpriteFrameCount(int32_t spriteIndex) {
    CSprite* sprite = Sprite_Get(spriteIndex);
    if (sprite == nullptr) return 0;
    if (sprite->kind != SPRITE_SKELETON) return sprite->frameCount;
    // A skeleton sprite has no frames of its own: its default animation's
    // length stands for them, and one frame without skeleton data.
    const int32_t frames = Skeleton_DefaultAnimationFrames(sprite);
    return frames > 0 ? frames : 1;
}

void Layer_SetSpriteElementIndex(CLayerSpriteElement* element, float imageIndex) {
    int32_t keyCount = 0;
    const SpriteFrameKey* keys = Sequence_SpriteFrameKeys(Sprite_Get(element->m_spriteIndex), &keyCount);
    if (keys != nullptr && keyCount > 0) element->m_headPosition = Sequence_HeadForImageIndex(keys, keyCount, &imageIndex);
    element->m_imageIndex = imageIndex;
}

void CRoom::UpdateLayers() {
    for (CLayer* layer = m_pFirstLayer; layer != nullptr; layer = layer->m_next) {
        const float fps = static_cast<float>(FrameTimer::GetFPS());
        layer->m_x += layer->m_hspeed;
        layer->m_y += layer->m_vspeed;
        // Thousands of instance elements lead a layer of instances: with
        // nothing else on it, walking them would fetch each only to pass it.
        if (layer->m_elementCount == layer->m_instanceElementCount) continue;
        for (CLayerElement* e = layer->m_firstElement; e != nullptr; e = e->m_next) {
            if (e->m_type == LAYER_ELEMENT_INSTANCE) {
                // Only deactivated instances' elements follow this one.
                const CInstance* instance = static_cast<CLayerInstanceElement*>(e)->m_instance;
                if (instance != nullptr && (instance->m_Instflags & INSTFLAG_DEACTIVATED) != 0) break;
            } else if (e->m_type == LAYER_ELEMENT_BACKGROUND) {
                BackgroundData* bg = static_cast<CLayerBackgroundElement*>(e)->m_data;
                if (bg == nullptr) continue;
                if (bg->speedType == 1) bg->imageIndex += bg->imageSpeed;
                else if (fps != 0) bg->imageIndex += bg->imageSpeed / fps;
                bg->imageIndex = WrapFrame(bg->imageIndex, Layer_GetSpriteFrameCount(bg->spriteIndex));
            } else if (e->m_type == LAYER_ELEMENT_SPRITE) {
                auto* sprite = static_cast<CLayerSpriteElement*>(e);
                const CSprite* drawn = Sprite_Get(sprite->m_spriteIndex);
                if (drawn != nullptr && drawn->hasSequence && drawn->sequence != nullptr) {
                    RoomLayersPlaySpriteSequence(sprite, drawn->sequence, fps);
                    continue;
                }
                float speed = 0;
                int32_t type = 0;
                int32_t frames = 0;
                if (Sprite_GetPlayback(sprite->m_spriteIndex, &speed, &type, &frames) && fps != 0) {
                    const float factor = type == 0 ? fps : 1.0f;
                    sprite->m_imageIndex += speed / factor * sprite->m_imageSpeed;
                }
                sprite->m_imageIndex = WrapFrame(sprite->m_imageIndex, Layer_GetSpriteFrameCount(sprite->m_spriteIndex));
            } else if (e->m_type == LAYER_ELEMENT_TILEMAP) {
                auto* map = static_cast<CLayerTilemapElement*>(e);
                TilesetInfo info;
                if (!Tileset_GetInfo(map->m_tilesetIndex, &info) || info.frameTimeMicros <= 0 || info.frameCount <= 0 ||
                    fps == 0)
                    continue;
                map->m_frame = std::fmod(
                    map->m_frame + 1000000.0f / static_cast<float>(info.frameTimeMicros) / fps,
                    static_cast<float>(info.frameCount));
            }
        }
    }
}

void CRoom::ActivateLayerElements() {
    for (CLayer* layer = m_pFirstLayer; layer != nullptr; layer = layer->m_next) {
        for (CLayerElement* e = layer->m_firstElement; e != nullptr; e = e->m_next) Layer_ActivateElement(this, layer, e);
        // A persistent room entered again keeps its layers' scripts, but the
        // instance they run as went with the room left last.
        if (Layer_ScriptNeedsInstance(layer->m_beginScript) || Layer_ScriptNeedsInstance(layer->m_endScript))
            Layer_EnsureScriptInstance();
    }
    for (CInstance* instance = m_Active.m_pFirst; instance != nullptr; instance = instance->i_next)
        if ((instance->m_Instflags & INSTFLAG_ON_LAYER) == 0) Layer_PlaceInstance(this, instance);
    for (CInstance* instance = m_Deactive.m_pFirst; instance != nullptr; instance = instance->i_next)
        if ((instance->m_Instflags & INSTFLAG_ON_LAYER) == 0) Layer_PlaceInstance(this, instance);
    // Placeholders that found no instance go; a dynamic layer left empty
    // goes with them.
    for (CLayer* layer = m_pFirstLayer; layer != nullptr;) {
        CLayer* next = layer->m_next;
        bool destroyed = false;
        for (CLayerElement* e = layer->m_firstElement; e != nullptr;) {
            CLayerElement* following = e->m_next;
            if (e->m_type == LAYER_ELEMENT_INSTANCE && static_cast<CLayerInstanceElement*>(e)->m_instance == nullptr) {
                const bool last = layer->m_elementCount == 1;
                Layer_RemoveElementRecord(this, layer, e, false);
                if (last && layer->m_dynamic) {
                    Layer_Destroy(this, layer->m_id);
                    destroyed = true;
                    break;
                }
            }
            e = following;
        }
        if (!destroyed) Layer_MoveDeactivatedInstancesToEnd(layer);
        layer = next;
    }
}
