// Stand-ins until skeletons and sprites built from sequences land: skeleton
// sprites draw nothing and no sprite has sequence frames. Delete each line
// here as its service becomes real.
#include "Files/Sequence/Sequence.h"

CInstance* CurrentDrawInstance = nullptr;
int32_t Skeleton_DefaultAnimationFrames(CSprite*) { return 0; }
void Skeleton_DrawSprite(CSprite*, uint32_t, float, float, float, float, float, float, float) {}
const SpriteFrameKey* Sequence_SpriteFrameKeys(CSprite*, int32_t* count) {
    *count = 0;
    return nullptr;
}
