// Motion, image and path setters of the instance, with their motion
// arithmetic. The trigonometry is single precision with pi rounded to a
// float, and values within 0.0001 of a whole number snap to it: games see
// exactly 0 for the horizontal speed of a straight-up move.
#include "Files/Instance/CInstance.h"

#include "Files/Animation/SkeletonModel.h"
#include "Files/Animation/SkeletonPlayer.h"

#include <cmath>
#include <new>

#include "Files/Base/ErrorHook.h"
#include "Files/Sequence/SpriteSequencePlayhead.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Platform/MemoryManager.h"

namespace {
constexpr float PI_F = 3.1415927f;

float Snap(float v) {
    float whole = static_cast<float>(std::lrint(v));
    return std::fabs(v - whole) < 0.0001f ? whole : v;
}
}  // namespace

void CInstance::SetPosition(float newX, float newY) {
    if (newX == i_x && newY == i_y) return;
    i_x = newX;
    i_y = newY;
    m_Instflags |= INSTFLAG_BBOX_DIRTY;
    Collision_MarkInstanceDirty(this);
}

void CInstance::UpdateDirectionSpeed() {
    const float h = i_hspeed, v = i_vspeed;
    float direction = i_direction;
    if (h == 0) {
        if (v > 0) direction = 270;
        else if (v < 0) direction = 90;
    } else {
        float a = atan2f(v, h) * 180.0f / PI_F;
        direction = a <= 0 ? -a : 360.0f - a;
    }
    // An arctangent's direction lies in 0..360 already, where only 360
    // itself wraps; any other value takes the remainder.
    direction = Snap(direction);
    if (!(direction >= 0 && direction < 360.0f))
        direction = static_cast<float>(std::fmod(static_cast<double>(direction), 360.0));
    i_direction = direction;
    i_speed = Snap(sqrtf(h * h + v * v));
    m_Instflags |= INSTFLAG_BBOX_DIRTY;
    Collision_MarkInstanceDirty(this);
}

void CInstance::UpdateHVSpeed() {
    i_hspeed = Snap(cosf(i_direction * PI_F / 180.0f) * i_speed);
    i_vspeed = Snap(-(sinf(PI_F * i_direction / 180.0f) * i_speed));
    m_Instflags |= INSTFLAG_BBOX_DIRTY;
    Collision_MarkInstanceDirty(this);
}

void CInstance::SetDirection(float d) {
    d = std::fmod(d, 360.0f);
    if (d < 0) d += 360.0f;
    i_direction = d;
    UpdateHVSpeed();
}

void CInstance::SetSpeed(float s) {
    if (s == i_speed) return;
    i_speed = s;
    UpdateHVSpeed();
}

void CInstance::SetHSpeed(float h) {
    if (h == i_hspeed) return;
    i_hspeed = h;
    UpdateDirectionSpeed();
}

void CInstance::SetVSpeed(float v) {
    if (v == i_vspeed) return;
    i_vspeed = v;
    UpdateDirectionSpeed();
}

void CInstance::SetMoveDirectionThenStop(float h, float v) {
    // When both components change and h is not 0, the direction the first
    // setter works out is replaced by the second's, which depends on neither
    // it nor the old direction; and a speed made 0 turns finite components
    // into +0. So the direction is worked out once and the components cleared,
    // instead of two arctangents and a sine and cosine of a speed of 0. Any
    // other case takes the setters one by one.
    if (h != i_hspeed && v != i_vspeed && h != 0 && std::isfinite(h) && std::isfinite(v)) {
        i_hspeed = h;
        i_vspeed = v;
        UpdateDirectionSpeed();
        if (i_speed != 0) {
            i_speed = 0;
            i_hspeed = 0;
            i_vspeed = 0;
        }
        return;
    }
    SetHSpeed(h);
    SetVSpeed(v);
    SetSpeed(0);
}

void CInstance::AddMotion(float direction, float speed) {
    const float radians = direction * PI_F / 180.0f;
    i_hspeed += cosf(radians) * speed;
    i_vspeed -= sinf(radians) * speed;
    UpdateDirectionSpeed();
}

// Friction only shrinks the speed towards 0 and never past it; a negative
// friction therefore accelerates.
void CInstance::ApplyFrictionGravity() {
    const float f = i_friction, s = i_speed;
    if (f != 0 && s != 0) {
        const float n = s > 0 ? s - f : s + f;
        if ((s > 0 && n < 0) || (s < 0 && n > 0)) {
            i_speed = 0;
            UpdateHVSpeed();
        } else if (n != s) {
            i_speed = n;
            UpdateHVSpeed();
        }
    }
    if (i_gravity != 0) {
        i_hspeed += cosf(i_gravitydir * PI_F / 180.0f) * i_gravity;
        i_vspeed -= sinf(i_gravitydir * PI_F / 180.0f) * i_gravity;
        UpdateDirectionSpeed();
    }
}

void CInstance::UpdateUntransformedFlag() {
    bool plain = i_imagescalex == 1 && i_imagescaley == 1 && i_imageangle == 0 && i_imagealpha == 1 &&
                 i_imageblend == 0xFFFFFF;
    if (plain)
        m_Instflags |= INSTFLAG_UNTRANSFORMED;
    else
        m_Instflags &= ~INSTFLAG_UNTRANSFORMED;
}

namespace {
void ShapeChanged(CInstance* instance) {
    instance->UpdateUntransformedFlag();
    instance->m_Instflags |= INSTFLAG_BBOX_DIRTY;
    Collision_MarkInstanceDirty(instance);
}
}  // namespace

void CInstance::SetImageXScale(float s) {
    if (s == i_imagescalex) return;
    i_imagescalex = s;
    ShapeChanged(this);
}

void CInstance::SetImageYScale(float s) {
    if (s == i_imagescaley) return;
    i_imagescaley = s;
    ShapeChanged(this);
}

void CInstance::SetImageAngle(float a) {
    if (a == i_imageangle) return;
    // Where the report returns (outside script code), the NaN is kept.
    if (std::isnan(a)) ErrorHook_Report("Attempting to set image angle to NaN");
    i_imageangle = a;
    ShapeChanged(this);
}

void CInstance::SetSpriteIndex(int32_t index) {
    if (index == i_spriteindex) return;
    i_lastImageNumber = -1.0f;
    i_spriteindex = index;
    const CSprite* sprite = Sprite_Get(index);
    const int32_t frames = sprite != nullptr ? sprite->frameCount : 0;
    if (static_cast<int32_t>(i_imageindex) >= frames) SetImageIndex(0);
    i_framecarry = 0;
    m_Instflags |= INSTFLAG_BBOX_DIRTY;
    Collision_MarkInstanceDirty(this);
}

void CInstance::SetMaskIndex(int32_t index) {
    if (index == i_maskindex) return;
    i_maskindex = index;
    m_Instflags |= INSTFLAG_BBOX_DIRTY;
    Collision_MarkInstanceDirty(this);
}

// A sprite that plays its own sequence takes the playhead to the keyframe
// the index names, so that the next animation step goes on from there.
void CInstance::SetImageIndex(float v) {
    const CSprite* sprite = Sprite_Get(i_spriteindex);
    float playhead = 0;
    if (sprite != nullptr && sprite->hasSequence && Sequence_PlayheadOfKeyframeIndex(sprite->sequence, v, &playhead))
        if (InstanceRareState* rare = RareState()) rare->i_sequencePos = playhead;
    i_imageindex = v;
}

int32_t CInstance::GetImageNumber() const {
    CSprite* sprite = Sprite_Get(i_spriteindex);
    if (sprite == nullptr) return 0;
    // A skeleton sprite's frames are its playing animation's length: the
    // image index wraps with it, and the skeleton catches the wrap up from
    // the frame carry.
    if (sprite->kind == SPRITE_SKELETON) {
        // A player made from an earlier load of the sprite points into
        // skeleton data that is gone: only a current one is asked.
        const CSkeletonPlayer* player = i_rare != nullptr ? i_rare->i_skeletonPlayer : nullptr;
        if (player != nullptr && sprite->skeletonModel != nullptr && player->generation() == sprite->skeletonModel->generation)
            return static_cast<int32_t>(player->GetTrackDurationFrames(sprite, 0));
        return Skeleton_DefaultAnimationFrames(sprite);
    }
    return sprite->frameCount;
}

CSprite* CInstance::ShapeSprite() const { return Sprite_Get(i_maskindex >= 0 ? i_maskindex : i_spriteindex); }

InstancePathTimeline* CInstance::PathTimeline() {
    if (!pPath) {
        void* block = MemoryManager::Alloc(sizeof(InstancePathTimeline), __FILE__, __LINE__, true);
        if (block) pPath = new (block) InstancePathTimeline();
    }
    return pPath;
}

void CInstance::SetPathPosition(float p) {
    if (InstancePathTimeline* r = PathTimeline()) r->i_pathposition = p < 0 ? 0 : (p > 1 ? 1 : p);
}

void CInstance::SetPathPositionPrevious(float p) {
    if (InstancePathTimeline* r = PathTimeline()) r->i_pathpositionprevious = p < 0 ? 0 : (p > 1 ? 1 : p);
}

int32_t CInstance::GetAlarm(int32_t i) const {
    return (i >= 0 && i < 12 && i_alarms != nullptr) ? i_alarms->ticks[i] : -1;
}

void CInstance::SetAlarm(int32_t i, int32_t n) {
    if (i < 0 || i >= 12) return;
    // Without a record every alarm reads -1 already.
    if (i_alarms == nullptr && n == -1) return;
    if (InstanceAlarms* alarms = Alarms()) alarms->ticks[i] = n;
}

InstanceRareState* CInstance::RareState() {
    if (i_rare == nullptr) {
        void* block = MemoryManager::Alloc(sizeof(InstanceRareState), __FILE__, __LINE__, false);
        if (block != nullptr) i_rare = new (block) InstanceRareState();
    }
    return i_rare;
}

InstanceAlarms* CInstance::Alarms() {
    if (i_alarms != nullptr) return i_alarms;
    i_alarms = static_cast<InstanceAlarms*>(MemoryManager::Alloc(sizeof(InstanceAlarms), __FILE__, __LINE__, false));
    if (i_alarms != nullptr)
        for (int32_t& ticks : i_alarms->ticks) ticks = -1;
    return i_alarms;
}
