// Skeleton sprites from files: the model loads the ".atlas" and ".json"
// pair, and the sprite takes the skeleton kind with one frame standing for
// the animation (its frame count is the largest a sprite can hold).
#include <climits>

#include "Files/Animation/SkeletonModel.h"
#include "Files/Sprite/Sprite_Class.h"

bool CSprite::LoadSkeletonFile(const char* path) {
    auto* model = new CSkeletonModel();
    if (!model->LoadFromFile(path)) {
        delete model;
        return false;
    }
    AdoptSkeletonModel(model);
    return true;
}

void CSprite::AdoptSkeletonModel(CSkeletonModel* model) {
    const int32_t keepIndex = index;
    const char* keepName = name;
    Clear();
    index = keepIndex;
    name = keepName;
    skeletonModel = model;
    kind = SPRITE_SKELETON;
    frameCount = INT32_MAX;
    collisionKind = COLLISION_BBOX;
}
