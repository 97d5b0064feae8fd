#pragma once
// One posed skeleton with its own animation state, built from a skeleton
// sprite's model. The engine counts animation time in frames (an instance's
// image_index); the player turns frames into the runtime's seconds at the
// sprite's playback speed, plays backwards as well as forwards, and hands
// the runtime's user events to the current skeleton instance
// (CurrentDrawInstance, which the drawing code sets) as other
// event 59 with `event_data` holding the event's map.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Files/Animation/SkelRuntime.h"

#include "Files/Sequence/Sequence.h"

class CInstance;
class CSprite;
class CSkeletonModel;
class CSkeletonSkin;
class CDS_List;
struct SkeletonCustomAttachment;
struct SpriteRect;

// Where a collision test poses a skeleton: frame and instance transform.
struct SkeletonPose {
    float frame, x, y, xScale, yScale, angle;
};

class CSkeletonPlayer {
public:
    // A player of the model's skeleton data, on the first animation looping
    // with the default skin; without skeleton data every call does nothing.
    explicit CSkeletonPlayer(const CSkeletonModel* model);
    ~CSkeletonPlayer();
    CSkeletonPlayer(const CSkeletonPlayer&) = delete;
    CSkeletonPlayer& operator=(const CSkeletonPlayer&) = delete;

    // Poses at frame F and the transform; whether the pose changed. With an
    // instance, its animation-update event (other 58) runs before the world
    // transforms are computed.
    bool ApplyPose(CInstance* instance, const CSprite* sprite, float frame, float x, float y, float xScale,
                   float yScale, float angle);
    // Poses at the instance's image_index plus the frames its animation
    // wrapped past, with the instance current for events.
    void PoseFromInstance(CInstance* instance);

    // False on track 0 when the new animation restarts at frame 0 (no mix).
    bool SetTrackAnimation(const char* name, int32_t track, bool loop, CInstance* instance);
    bool SetAnimation(const char* name, bool loop, CInstance* instance) { return SetTrackAnimation(name, 0, loop, instance); }
    void ClearTrack(int32_t track, bool reset, float mix);
    void SetMix(const char* from, const char* to, float duration);
    std::string GetTrackAnimationName(int32_t track) const;
    float GetTrackDurationFrames(const CSprite* sprite, int32_t track) const;
    float GetTrackFrame(int32_t track) const;
    void SetTrackFrame(int32_t track, float frame);
    bool IsTrackLooping(int32_t track) const;
    bool IsTrackFinished(int32_t track) const;
    float GetAnimationDuration(const char* name) const;
    int32_t GetAnimationFrames(const char* name) const;
    // The duration without the console warning; 0 when missing.
    float GetAnimationDurationQuiet(const char* name) const;

    // No name: the default skin. The slots return to their setup pose when
    // the skin changes. A held skin object is released first.
    void SetSkinByName(const char* name);
    std::string GetSkinName() const;

    // Skin objects and custom attachments (SkeletonPlayerCustom.cpp).
    // Takes a counted reference to the skin object and shows its skin (slots
    // back to their setup pose); nothing when it is the skin shown already
    // or was made from other skeleton data.
    void SetSkinObject(CSkeletonSkin* skin);
    // A new skin object holding the entries of the named skins in order
    // ("Skin %s not found in skeleton" for a missing one), not applied.
    CSkeletonSkin* CreateSkin(const char* name, const std::vector<std::string>& names);
    // A region attachment over the texture rectangle (left, top, right,
    // bottom in texture coordinates); without replace a name in use is a
    // runtime error and the new one comes after it, with replace the first
    // of that name is swapped out, in the slots that show it too.
    void CreateCustomAttachment(const char* name, const char* pageName, int32_t textureId, float width, float height,
                                float left, float top, float right, float bottom, float x, float y, float xScale,
                                float yScale, float rotation, const Skel::Colour& colour, bool replace);
    // The same over a sprite frame's rectangle (frame wrapped to the count),
    // placed at (x, y) less the frame's trim offsets.
    void CreateAttachmentFromSprite(const char* name, const CSprite* sprite, int32_t frame, uint32_t colour,
                                    bool replace, float x, float y, float xScale, float yScale, float rotation,
                                    float alpha);
    // Removes the first custom attachment of that name from the slots and the
    // player; false when there is none.
    bool DestroyCustomAttachment(const char* name);
    // Whether an attachment of that name exists for the slot: in the skins
    // (unless custom only), then among the custom attachments.
    bool FindAttachment(const char* slot, const char* name, bool customOnly) const;
    // One ds map per slot in slot order ("name", "bone", "attachment" or
    // "(none)"), each index appended to the list.
    void ListSlotDataInstance(CDS_List* list) const;
    // Becomes a copy of another player: its tracks' animations (looping), its
    // skin object or skin, its custom attachments, the attachment each slot
    // shows, its mixes and outline switch, posed where it was posed.
    void CopyFrom(const CSkeletonPlayer& source);
    // The frames (time x game speed) of an animation's events of that name;
    // empty, with a console warning, when there are none.
    std::vector<double> GetEventFrames(const char* animation, const char* event) const;

    // Bounds (SkeletonPlayerBounds.cpp): the polygons of the shown bounding
    // box attachments in the current pose, rotated by -angle about the root
    // as drawn. The box of all their points; false without a polygon.
    bool GetMinMax(float& minX, float& minY, float& maxX, float& maxY);
    int32_t GetNumBounds();
    // Polygon n's attachment name and points (x, y pairs); false outside.
    bool GetBounds(int32_t n, std::string& name, std::vector<float>& points);
    // Whether a polygon holds the point (even-odd rule), or an edge crosses
    // the line piece; a rectangle is its diagonal and its four edges, with
    // no test of containment.
    // Inline: the pixel scans of the collision tests call it in their loops.
    bool BoundsContain(float x, float y) const;
    bool BoundsIntersect(float x1, float y1, float x2, float y2) const;
    bool BoundsIntersectRect(float x1, float y1, float x2, float y2) const;
    // The names of the slots whose region, mesh or bounding box holds the
    // point in the current pose (world vertices, the angle not applied),
    // front-most first.
    void FindSlotsAt(float x, float y, std::vector<std::string>& names) const;
    // Recomputes the polygons from the skeleton's world transforms.
    void UpdateBounds();
    // The box of the polygons' points as posed last; false without a point.
    bool PosedBoundsBox(float& minX, float& minY, float& maxX, float& maxY) const;
    // The polygons as posed last: (x, y) pairs each.
    size_t BoundsCount() const { return boundsCount_; }
    const std::vector<float>& BoundsPoints(size_t n) const { return bounds_[n].points; }

    // Collisions (SkeletonPlayerCollide.cpp): each poses the player first
    // (no instance) and tests the bounding polygons; no polygon, no hit.
    // The box of the posed polygons (left, top, right, bottom); false
    // without one. The sprite is the current skeleton instance's.
    bool GetBoundingBox(float* box, const SkeletonPose& pose);
    // An edge of the other's polygons crossing one of these: polygons lying
    // wholly inside each other do not collide.
    bool CollideSkeleton(CSkeletonPlayer& other, const SkeletonPose& pose, const SkeletonPose& otherPose);
    // A pixel of the overlap of the two boxes set in the sprite's mask (the
    // sprite at its own transform) and inside the polygons.
    bool CollideSprite(const CSprite* sprite, const SpriteRect& spriteBox, int32_t spriteFrame,
                       const SkeletonPose& pose, float spriteX, float spriteY, float spriteXScale,
                       float spriteYScale, float spriteAngle);
    bool CollidePoint(const SkeletonPose& pose, float x, float y);
    bool CollideLine(const SkeletonPose& pose, float x1, float y1, float x2, float y2);
    bool CollideRect(const SkeletonPose& pose, float x1, float y1, float x2, float y2);
    // The ellipse inscribed in the box, scanned pixel by pixel over the
    // overlap with the polygons' box.
    bool CollideEllipse(const SpriteRect& box, const SkeletonPose& pose);

    // Slots (SkeletonPlayerSlots.cpp), by name; a missing slot is silent.
    // An attachment is looked for in the current skin, then in every other
    // skin in data order; null clears the slot.
    void SetAttachment(const char* slot, const char* attachment, bool customOnly = false);
    std::string GetAttachment(const char* slot) const;
    void SetSlotColour(const char* slot, uint32_t colour);
    void SetSlotAlpha(const char* slot, float alpha);
    // Red in the low byte, alpha always 255; 0xFFFFFFFF for a missing slot.
    uint32_t GetSlotColour(const char* slot) const;
    float GetSlotAlpha(const char* slot) const;

    // Bones through ds maps (SkeletonPlayerBones.cpp): setup values, and the
    // pose with the bone's place as drawn (rotated by the instance's angle
    // about the root). False when the bone or the map does not exist.
    bool GetBoneData(const char* bone, int32_t map) const;
    bool SetBoneData(const char* bone, int32_t map);
    bool GetBoneState(const CInstance* instance, const char* bone, int32_t map) const;
    bool SetBoneState(const CInstance* instance, const char* bone, int32_t map);

    Skel::Skeleton* skeleton() const { return skeleton_.get(); }
    const Skel::AnimationState* state() const { return state_.get(); }
    uint32_t generation() const { return generation_; }
    float angle() const { return angle_; }
    bool drawCollision = false;

    // Frames per second of a sprite's playback, else the game speed.
    static double PlaybackSpeed(const CSprite* sprite);

private:
    bool ValidTrack(int32_t track) const;
    static void OnEvent(void* context, const Skel::FiredEvent& event);
    // A fresh player of the skeleton data: first animation, default skin.
    void InitFromData(const Skel::SkeletonData* data, uint32_t generation);
    // Drops the skin object held (the skeleton's skin first set to none).
    void ReleaseSkinObject();
    Skel::Attachment* FindCustom(const char* name) const;

    const Skel::SkeletonData* data_ = nullptr;
    std::unique_ptr<Skel::Skeleton> skeleton_;
    std::unique_ptr<Skel::AnimationState> state_;
    uint32_t generation_ = 0;
    struct Polygon {
        const Skel::Attachment* attachment;
        std::vector<float> points;
    };
    std::vector<Polygon> bounds_;
    std::vector<std::unique_ptr<SkeletonCustomAttachment>> customs_;
    CSkeletonSkin* skinObject_ = nullptr;
    size_t boundsCount_ = 0;  // polygons in use; the rest keep their storage
    float frame_ = 0;
    int32_t direction_ = 0;
    bool dirty_ = false;
    float angle_ = 0;
};

// Rotates a point by -angle degrees about a pivot, as skeletons are drawn.
void Skeleton_RotatePoint(float angle, float pivotX, float pivotY, float& x, float& y);

inline bool CSkeletonPlayer::BoundsContain(float x, float y) const {
    for (size_t n = 0; n < boundsCount_; ++n) {
        const std::vector<float>& p = bounds_[n].points;
        const size_t count = p.size() / 2;
        bool inside = false;
        for (size_t i = 0, j = count - 1; i < count; j = i++) {
            const float xi = p[i * 2], yi = p[i * 2 + 1], xj = p[j * 2], yj = p[j * 2 + 1];
            if ((yi < y) != (yj < y) && x < xi + (y - yi) / (yj - yi) * (xj - xi)) inside = !inside;
        }
        if (inside) return true;
    }
    return false;
}
