// The instance's skeleton players: the sprite's, made from its model on first
// use, remade when the model was reloaded and dropped when the sprite stops
// being a skeleton sprite; and the mask's, kept while the mask sprite
// collides by skeleton. A player belongs to one model load (its generation),
// so no player outlives the skeleton data it points into.
#include "Files/Animation/SkeletonModel.h"
#include "Files/Animation/SkeletonPlayer.h"
#include "Files/Instance/CInstance.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"

namespace {

const CSkeletonModel* ValidModelOf(const CSprite* sprite) {
    const CSkeletonModel* model = sprite != nullptr && sprite->kind == SPRITE_SKELETON ? sprite->skeletonModel : nullptr;
    return model != nullptr && model->IsValid() ? model : nullptr;
}

}  // namespace

bool CInstance::ValidateSpriteSkeleton() {
    if (i_rare == nullptr || i_rare->i_skeletonPlayer == nullptr) return false;
    const CSkeletonModel* model = ValidModelOf(Sprite_Get(i_spriteindex));
    if (model != nullptr && i_rare->i_skeletonPlayer->generation() == model->generation) return true;
    delete i_rare->i_skeletonPlayer;
    i_rare->i_skeletonPlayer = nullptr;
    return false;
}

CSkeletonPlayer* CInstance::GetSkeletonPlayer() {
    if (ValidateSpriteSkeleton()) return i_rare->i_skeletonPlayer;
    const CSkeletonModel* model = ValidModelOf(Sprite_Get(i_spriteindex));
    if (model == nullptr) return nullptr;
    InstanceRareState* rare = RareState();
    if (rare == nullptr) return nullptr;
    rare->i_skeletonPlayer = new CSkeletonPlayer(model);
    return rare->i_skeletonPlayer;
}

CSkeletonPlayer* CInstance::GetMaskSkeleton() {
    const CSprite* mask = i_maskindex >= 0 ? Sprite_Get(i_maskindex) : nullptr;
    const CSkeletonModel* model = mask != nullptr && mask->collisionKind == COLLISION_SKELETON ? ValidModelOf(mask) : nullptr;
    CSkeletonPlayer* player = i_rare != nullptr ? i_rare->i_maskSkeleton : nullptr;
    if (player != nullptr && (model == nullptr || player->generation() != model->generation)) {
        delete player;
        i_rare->i_maskSkeleton = player = nullptr;
        m_Instflags |= INSTFLAG_BBOX_DIRTY;
        Collision_MarkInstanceDirty(this);
    }
    if (player == nullptr && model != nullptr) {
        InstanceRareState* rare = RareState();
        if (rare == nullptr) return nullptr;
        rare->i_maskSkeleton = player = new CSkeletonPlayer(model);
        m_Instflags |= INSTFLAG_BBOX_DIRTY;
        Collision_MarkInstanceDirty(this);
    }
    return player;
}

CSkeletonPlayer* CInstance::GetCollisionSkeleton() {
    if (i_maskindex >= 0) return GetMaskSkeleton();
    const CSprite* sprite = Sprite_Get(i_spriteindex);
    if (sprite == nullptr || sprite->collisionKind != COLLISION_SKELETON) return nullptr;
    return GetSkeletonPlayer();
}

bool CInstance::MaskCollidesBySkeleton() const {
    const CSprite* mask = i_maskindex >= 0 ? Sprite_Get(i_maskindex) : nullptr;
    return mask != nullptr && mask->collisionKind == COLLISION_SKELETON;
}

float CInstance::GetSkeletonFrame(bool consume) {
    if (MaskCollidesBySkeleton()) return 0;
    float frame = GetImageIndex();
    if (consume) {
        frame += i_framecarry;
        i_framecarry = 0;
    }
    return frame;
}

bool CInstance::HasSkeletonCollision() {
    if (MaskCollidesBySkeleton()) return true;
    if (i_maskindex >= 0 || !ValidateSpriteSkeleton()) return false;
    const CSprite* sprite = Sprite_Get(i_spriteindex);
    return sprite != nullptr && sprite->collisionKind == COLLISION_SKELETON;
}

SkeletonPose CInstance::SkeletonPoseAt(float frame) const {
    return {frame, i_x, i_y, i_imagescalex, i_imagescaley, i_imageangle};
}
