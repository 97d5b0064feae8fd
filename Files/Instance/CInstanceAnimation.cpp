// Image animation: once per frame the image index moves by the image speed
// scaled by the sprite's own playback speed, and wraps around the frame
// count at most once per frame, each wrap sending Animation End. A sprite
// that carries its own sequence plays it instead: the instance keeps a
// playhead inside that sequence, moved by the sequence's speed, and the
// image index is the frame its sprite-frames track shows there.
#include <cmath>

#include "Files/Code/VM_Compare.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/InstanceEvents.h"
#include "Files/Object/EventType.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomMaps.h"
#include "Files/Run/Run.h"
#include "Files/Sequence/Keyframe.h"
#include "Files/Sequence/SequenceAsset.h"
#include "Files/Sequence/SequenceEvents.h"
#include "Files/Sequence/SequencePlayback.h"
#include "Files/Sequence/SequenceTrack.h"
#include "Files/Sequence/SpriteSequencePlayhead.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"

namespace {

// The sequence the instance's sprite plays its frames by; null for a
// sprite with frames of its own (or no sprite).
const CSequence* AnimationOwnSequence(int32_t spriteIndex) {
    const CSprite* sprite = Sprite_Get(spriteIndex);
    return sprite != nullptr && sprite->hasSequence ? sprite->sequence : nullptr;
}

}  // namespace

void CInstance::StepAnimation() {
    if (const CSequence* own = AnimationOwnSequence(i_spriteindex)) {
        // An image index a script set shows another frame than the playhead:
        // the playhead moves there rather than the script's frame being lost.
        CSequenceBaseTrack* frames = Sequence_SpriteFramesTrack(own);
        if (frames != nullptr && CSequenceBaseTrack_GetNumKeyframes(frames) > 0 &&
            std::fabs(i_imageindex - Sequence_EvaluateRealLinear(frames, SequencePos(), own->length)) > g_MathEpsilon)
            SetSequencePosition(true, SequencePosFromImageIndex(i_imageindex));
        float speed = own->playbackSpeed;
        if (own->playbackSpeedType == 0) {
            // The measured rate is 0 before the first second: no move then.
            const double fps = FrameTimer::GetFPS();
            speed = fps > 0 ? static_cast<float>(speed / fps) : 0;
        }
        SetSequencePosition(false, SequenceDir() * i_imagespeed * speed + SequencePos());
        return;
    }
    const CSprite* sprite = Sprite_Get(i_spriteindex);
    if (sprite != nullptr) {
        if (sprite->playbackSpeedType == 1)
            i_imageindex += i_imagespeed * sprite->playbackSpeed;
        else
            i_imageindex += sprite->playbackSpeed / static_cast<float>(FrameTimer::GetFPS()) * i_imagespeed;
    } else {
        i_imageindex += i_imagespeed;
    }
    // Without a sprite the count is 0, so such an instance gets the event
    // every frame, as games written for this engine expect. Only a skeleton
    // sprite's count takes asking its player.
    const float n = sprite == nullptr                  ? 0.0f
                    : sprite->kind == SPRITE_SKELETON ? static_cast<float>(GetImageNumber())
                                                      : static_cast<float>(sprite->frameCount);
    if (i_imageindex >= n) {
        i_framecarry += n;
        i_imageindex -= n;
    } else if (i_imageindex < 0) {
        i_framecarry -= n;
        i_imageindex += n;
    } else {
        return;
    }
    // An instance is surely one: its kind, on a line of its own, is not read.
    Instance_SendEvent(this, EVENT_OTHER, EVENT_OTHER_ANIMATION_END);
}

void CInstance::SetSequencePosition(bool fromImageIndex, float position) {
    const CSequence* own = AnimationOwnSequence(i_spriteindex);
    InstanceRareState* rare = own != nullptr ? RareState() : nullptr;
    if (rare == nullptr) return;
    rare->i_lastSequencePos = rare->i_sequencePos;
    // A NaN playhead (a NaN speed) would never come back inside: it starts again.
    rare->i_sequencePos = std::isnan(position) ? 0 : position;
    float velocity = rare->i_sequenceDir * i_imagespeed;
    bool finished = false, wrapped = false;
    Sequence_WrapHeadPosition(own, &rare->i_sequencePos, &velocity, &finished, &wrapped);
    // Only a reflection writes a direction of its own (1 or -1). The
    // reflected way is the velocity's; the stored direction is multiplied by
    // the image speed on every move, so under a negative image speed it
    // takes the opposite sign, or the playhead would run straight back into
    // the end it turned at and jitter there.
    if (own->playbackMode == 2 && wrapped) rare->i_sequenceDir = i_imagespeed < 0 ? -velocity : velocity;
    if (CSequenceBaseTrack* frames = Sequence_SpriteFramesTrack(own))
        i_imageindex = Sequence_EvaluateRealLinear(frames, rare->i_sequencePos, own->length);
    const CKeyFrameStore* messages = own->messageEvents;
    if (own->playbackSpeed != 0 && !fromImageIndex && messages != nullptr && messages->count > 0 &&
        Run_Room != nullptr) {
        if (const CLayerElement* element = RoomMap_Get(Run_Room->m_InstanceElementLookup, i_id)) {
            const float direction = rare->i_sequenceDir * i_imagespeed < 0 ? -1.0f : 1.0f;
            Sequence_CollectEvents(i_spriteindex, own, element->m_id, direction, rare->i_lastSequencePos,
                                   rare->i_sequencePos);
        }
    }
    if (wrapped) Perform_Event(this, this, EVENT_OTHER, EVENT_OTHER_ANIMATION_END);
}

float CInstance::SequencePosFromImageIndex(float imageIndex) const {
    const CSequence* own = AnimationOwnSequence(i_spriteindex);
    if (own == nullptr) return imageIndex;
    return Sequence_PlayheadForImageIndex(own, imageIndex, GetImageNumber(), g_MathEpsilon);
}
