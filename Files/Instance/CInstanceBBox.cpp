// The instance's bounding box: the axis-aligned cover of its collision
// shape at its position, scale and angle. Setters only mark it out of date;
// it is recomputed here when the collision index, a query or a bbox_*
// variable needs it. In the whole-pixel mode boxes are whole pixels with
// inclusive right and bottom edges.
#include <algorithm>
#include <cmath>

#include "Files/Animation/SkeletonPlayer.h"
#include "Files/Base/ErrorHook.h"
#include "Files/Base/Profiler.h"
#include "Files/Instance/CInstance.h"
#include "Files/Object/Object_Class.h"
#include "Files/Option/Options.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"

namespace {
constexpr float PI_F = 3.1415927f;

float Whole(float v) { return static_cast<float>(std::lrint(v)); }

// The shape's box relative to the origin, scaled, before rotation.
void LocalBox(const CSprite* sprite, float xscale, float yscale, float* l, float* t, float* r, float* b) {
    if (sprite->NineSliceEnabled()) {
        const SpriteRect box = sprite->GetScaledBBox(xscale, yscale);
        *l = box.left, *t = box.top, *r = box.right, *b = box.bottom;
        return;
    }
    const SpriteRect& s = sprite->bbox;
    *l = (std::min(s.left, s.right) - sprite->xOrigin) * xscale;
    *r = (std::max(s.left, s.right) - sprite->xOrigin + 1) * xscale;
    *t = (std::min(s.top, s.bottom) - sprite->yOrigin) * yscale;
    *b = (std::max(s.top, s.bottom) - sprite->yOrigin + 1) * yscale;
}

void ReportInvalidBox(const CInstance* instance) {
    const double top = instance->i_bbox[1], bottom = instance->i_bbox[3];
    const double left = instance->i_bbox[0], right = instance->i_bbox[2];
    if (instance->i_object != nullptr)
        ErrorHook_Report(
            "Attempting to set Instance id %d with Object Index %d (%s) with invalid bound top %f bottom %f left %f "
            "right %f\n",
            instance->i_id, instance->i_objectindex, Object_GetName(instance->i_objectindex), top, bottom, left,
            right);
    else
        ErrorHook_Report(
            "Attempting to set Instance id %d with Object Index %d with invalid bound top %f bottom %f left %f right "
            "%f\n",
            instance->i_id, instance->i_objectindex, top, bottom, left, right);
}
// The box of a skeleton collision shape: the mask's skeleton at frame 0 with
// no instance current, else the sprite's skeleton (when the sprite collides
// by skeleton) at the instance's frame with the instance current, so its
// sprite's speed applies. 1 with a box, -1 for a skeleton shape without a
// polygon, 0 when the shape is not a skeleton.
int SkeletonShapeBox(CInstance* instance, float* box) {
    CSkeletonPlayer* player = instance->GetMaskSkeleton();
    CInstance* current = nullptr;
    float frame = 0;
    if (player == nullptr) {
        const CSprite* sprite = instance->i_maskindex < 0 ? Sprite_Get(instance->i_spriteindex) : nullptr;
        if (sprite == nullptr || sprite->collisionKind != COLLISION_SKELETON) return 0;
        player = instance->GetSkeletonPlayer();
        if (player == nullptr) return 0;
        frame = instance->GetSkeletonFrame(true);
        current = instance;
    }
    CInstance* previous = CurrentDrawInstance;
    CurrentDrawInstance = current;
    const bool found = player->GetBoundingBox(box, instance->SkeletonPoseAt(frame));
    CurrentDrawInstance = previous;
    return found ? 1 : -1;
}

}  // namespace

namespace {

// The box of an instance with a shape sprite, as ComputeBoundingBox gives
// it: out of line, so that an instance without one sets its point box
// without entering this frame.
[[gnu::noinline]] void BoxFromSprite(CInstance* self, const CSprite* sprite, bool updateTree) {
    const float oldBox[4] = {self->i_bbox[0], self->i_bbox[1], self->i_bbox[2], self->i_bbox[3]};
    const bool whole = Option_WholePixelCollisions;
    float left, top, right, bottom, box[4];
    const int skeletonBox = SkeletonShapeBox(self, box);
    if (skeletonBox < 0) {
        self->i_bbox[0] = self->i_bbox[2] = self->i_x;
        self->i_bbox[1] = self->i_bbox[3] = self->i_y;
        self->m_Instflags &= ~INSTFLAG_PRECISE;
        return;
    }
    if (skeletonBox > 0) {
        left = box[0], top = box[1], right = box[2], bottom = box[3];
        self->m_Instflags |= INSTFLAG_PRECISE;
    } else if (self->i_imageangle == 0) {
        if (sprite->NineSliceEnabled()) {
            const SpriteRect box = sprite->GetScaledBBox(self->i_imagescalex, self->i_imagescaley);
            left = self->i_x + box.left, top = self->i_y + box.top;
            right = self->i_x + box.right, bottom = self->i_y + box.bottom;
        } else {
            const SpriteRect& s = sprite->bbox;
            left = (s.left - sprite->xOrigin) * self->i_imagescalex + self->i_x;
            right = left + (s.right - s.left + 1) * self->i_imagescalex;
            if (whole) left = Whole(left), right = Whole(right);
            if (left > right) std::swap(left, right);
            top = (s.top - sprite->yOrigin) * self->i_imagescaley + self->i_y;
            bottom = top + (s.bottom - s.top + 1) * self->i_imagescaley;
            if (whole) top = Whole(top), bottom = Whole(bottom);
            if (top > bottom) std::swap(top, bottom);
            if (whole) right -= 1, bottom -= 1;
        }
    } else {
        float l, t, r, b;
        LocalBox(sprite, self->i_imagescalex, self->i_imagescaley, &l, &t, &r, &b);
        if (whole && sprite->NineSliceEnabled()) r += 1, b += 1;
        const float c = cosf(self->i_imageangle * PI_F / 180.0f);
        const float s = sinf(PI_F * self->i_imageangle / 180.0f);
        left = self->i_x + std::min(l * c, r * c) + std::min(b * s, t * s);
        right = self->i_x + std::max(l * c, r * c) + std::max(t * s, b * s);
        top = self->i_y + std::min(t * c, b * c) - std::max(l * s, r * s);
        bottom = self->i_y + std::max(t * c, b * c) - std::min(r * s, l * s);
        if (whole) left = Whole(left), right = Whole(right) - 1, top = Whole(top), bottom = Whole(bottom) - 1;
    }
    self->i_bbox[0] = left, self->i_bbox[1] = top, self->i_bbox[2] = right, self->i_bbox[3] = bottom;
    if (skeletonBox == 0) {
        if (sprite->collisionKind == COLLISION_PRECISE)
            self->m_Instflags |= INSTFLAG_PRECISE;
        else
            self->m_Instflags &= ~INSTFLAG_PRECISE;
    }
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom)) {
        ReportInvalidBox(self);
        return;
    }
    if (updateTree) Collision_UpdateInstance(self, oldBox);}

}  // namespace

void CInstance::ComputeBoundingBox(bool updateTree) {
    ProfilerSection section(Profiler::KIND_RUNNER, Profiler::RUNNER_BOUNDING_BOX);
    const CSprite* sprite = ShapeSprite();
    m_Instflags &= ~INSTFLAG_BBOX_DIRTY;
    if (sprite == nullptr) {
        i_bbox[0] = i_bbox[2] = i_x;
        i_bbox[1] = i_bbox[3] = i_y;
        m_Instflags &= ~INSTFLAG_PRECISE;
        return;
    }
    BoxFromSprite(this, sprite, updateTree);
}

// A skeleton shape is posed again here, and its box redone only when the pose
// changed (a new frame, place, scale or angle).
void CInstance::EnsureBoundingBox(bool updateTree) {
    GetMaskSkeleton();
    if ((m_Instflags & INSTFLAG_BBOX_DIRTY) != 0) {
        ComputeBoundingBox(updateTree);
        return;
    }
    CSkeletonPlayer* player = nullptr;
    float frame = 0;
    if (MaskCollidesBySkeleton()) {
        player = GetMaskSkeleton();
    } else if (i_maskindex < 0 && HasSkeletonCollision()) {
        player = GetSkeletonPlayer();
        frame = GetSkeletonFrame(true);
    }
    if (player == nullptr) return;
    const SkeletonPose pose = SkeletonPoseAt(frame);
    if (player->ApplyPose(nullptr, nullptr, pose.frame, pose.x, pose.y, pose.xScale, pose.yScale, pose.angle))
        ComputeBoundingBox(updateTree);
}

void CInstance::GetOrientedBox(float* corners) const {
    float l = 0, t = 0, r = 0, b = 0;
    if (const CSprite* sprite = ShapeSprite()) LocalBox(sprite, i_imagescalex, i_imagescaley, &l, &t, &r, &b);
    const float c = cosf(-PI_F * i_imageangle / 180.0f);
    const float s = sinf(-PI_F * i_imageangle / 180.0f);
    const float local[4][2] = {{l, t}, {r, t}, {r, b}, {l, b}};
    for (int k = 0; k < 4; ++k) {
        corners[2 * k] = i_x + local[k][0] * c - local[k][1] * s;
        corners[2 * k + 1] = i_y + local[k][1] * c + local[k][0] * s;
    }
}
