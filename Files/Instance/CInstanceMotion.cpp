// Motion, image and path setters of the instance, with their motion
// arithmetic. Collision, sprites and layers do not exist yet, so their side
// effects are only the flags.
#include "Files/Instance/CInstance.h"

#include <cmath>
#include <new>

#include "Files/Code/RuntimeError.h"
#include "Platform/MemoryManager.h"

namespace {
constexpr float DEG_TO_RAD = 3.14159265358979323846f / 180.0f;

float SnapInteger(float v) {
    float r = std::round(v);
    return std::fabs(v - r) < 0.0001f ? r : v;
}

float Wrap360(float d) {
    d = std::fmod(d, 360.0f);
    if (d < 0) d += 360.0f;
    return d;
}
}  // namespace

void CInstance::SetPosition(float newX, float newY) {
    if (newX == i_x && newY == i_y) return;
    i_x = newX;
    i_y = newY;
    m_Instflags |= INSTFLAG_BBOX_DIRTY;
}

void CInstance::SetDirection(float d) {
    i_direction = Wrap360(d);
    i_hspeed = SnapInteger(std::cos(i_direction * DEG_TO_RAD) * i_speed);
    i_vspeed = SnapInteger(-std::sin(i_direction * DEG_TO_RAD) * i_speed);
}

void CInstance::SetSpeed(float s) {
    if (s == i_speed) return;
    i_speed = s;
    i_hspeed = SnapInteger(std::cos(i_direction * DEG_TO_RAD) * i_speed);
    i_vspeed = SnapInteger(-std::sin(i_direction * DEG_TO_RAD) * i_speed);
}

namespace {
void MotionFromComponents(CInstance* i) {
    float d = i->i_hspeed == 0 ? (i->i_vspeed > 0 ? 270.0f : (i->i_vspeed < 0 ? 90.0f : 0.0f))
                               : std::atan2(-i->i_vspeed, i->i_hspeed) / DEG_TO_RAD;
    i->i_direction = SnapInteger(Wrap360(d));
    i->i_speed = SnapInteger(std::sqrt(i->i_hspeed * i->i_hspeed + i->i_vspeed * i->i_vspeed));
    i->m_Instflags |= INSTFLAG_BBOX_DIRTY;
}
}  // namespace

void CInstance::SetHSpeed(float h) {
    if (h == i_hspeed) return;
    i_hspeed = h;
    MotionFromComponents(this);
}

void CInstance::SetVSpeed(float v) {
    if (v == i_vspeed) return;
    i_vspeed = v;
    MotionFromComponents(this);
}

void CInstance::UpdateUntransformedFlag() {
    bool plain = i_imagescalex == 1 && i_imagescaley == 1 && i_imageangle == 0 && i_imagealpha == 1 &&
                 i_imageblend == 0xFFFFFF;
    if (plain)
        m_Instflags |= INSTFLAG_UNTRANSFORMED;
    else
        m_Instflags &= ~INSTFLAG_UNTRANSFORMED;
}

void CInstance::SetImageXScale(float s) {
    i_imagescalex = s;
    UpdateUntransformedFlag();
    m_Instflags |= INSTFLAG_BBOX_DIRTY;
}

void CInstance::SetImageYScale(float s) {
    i_imagescaley = s;
    UpdateUntransformedFlag();
    m_Instflags |= INSTFLAG_BBOX_DIRTY;
}

void CInstance::SetImageAngle(float a) {
    if (std::isnan(a)) RuntimeError_Report("Attempting to set image angle to NaN");
    i_imageangle = a;
    UpdateUntransformedFlag();
    m_Instflags |= INSTFLAG_BBOX_DIRTY;
}

void CInstance::SetSpriteIndex(int32_t index) {
    if (index == i_spriteindex) return;
    i_spriteindex = index;
    if (static_cast<int32_t>(i_imageindex) >= GetImageNumber()) i_imageindex = 0;
    i_framecarry = 0;
    m_Instflags |= INSTFLAG_BBOX_DIRTY;
}

void CInstance::SetMaskIndex(int32_t index) {
    if (index == i_maskindex) return;
    i_maskindex = index;
    m_Instflags |= INSTFLAG_BBOX_DIRTY;
}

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

int32_t CInstance::GetAlarm(int32_t i) const { return (i >= 0 && i < 12) ? i_timer[i] : -1; }

void CInstance::SetAlarm(int32_t i, int32_t n) {
    if (i >= 0 && i < 12) i_timer[i] = n;
}

// No sprites are loaded yet: every sprite has no frames.
int32_t CInstance::GetImageNumber() const { return 0; }

void CInstance::ComputeBoundingBox() {
    i_bbox[0] = i_x;
    i_bbox[1] = i_y;
    i_bbox[2] = i_x;
    i_bbox[3] = i_y;
    m_Instflags &= ~INSTFLAG_BBOX_DIRTY;
}

