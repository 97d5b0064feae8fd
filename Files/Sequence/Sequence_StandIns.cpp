// Stand-ins until skeletons land: skeleton sprites draw nothing. Delete each
// line here as its service becomes real.
#include "Files/Sequence/Sequence.h"

CInstance* CurrentDrawInstance = nullptr;
int32_t Skeleton_DefaultAnimationFrames(CSprite*) { return 0; }
void Skeleton_DrawSprite(CSprite*, uint32_t, float, float, float, float, float, float, float) {}
