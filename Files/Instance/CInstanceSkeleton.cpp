// The instance's skeleton player: made from its sprite's model on first use,
// remade when the model was reloaded, dropped when the sprite stops being a
// skeleton sprite.
#include "Files/Animation/SkeletonModel.h"
#include "Files/Animation/SkeletonPlayer.h"
#include "Files/Instance/CInstance.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"

CSkeletonPlayer* CInstance::GetSkeletonPlayer() {
    const CSprite* sprite = Sprite_Get(i_spriteindex);
    const CSkeletonModel* model = sprite != nullptr && sprite->kind == SPRITE_SKELETON ? sprite->skeletonModel : nullptr;
    if (model == nullptr || !model->IsValid()) {
        if (i_rare != nullptr) {
            delete i_rare->i_skeletonPlayer;
            i_rare->i_skeletonPlayer = nullptr;
        }
        return nullptr;
    }
    InstanceRareState* rare = RareState();
    if (rare == nullptr) return nullptr;
    CSkeletonPlayer*& player = rare->i_skeletonPlayer;
    if (player != nullptr && player->generation() != model->generation) {
        delete player;
        player = nullptr;
    }
    if (player == nullptr) player = new CSkeletonPlayer(model);
    return player;
}
