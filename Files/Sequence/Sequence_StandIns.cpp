// Stand-ins until sequences land: none exist, so preparing succeeds and
// skeleton sprites draw nothing. Delete each line here as its service
// becomes real.
#include "Files/Sequence/Sequence.h"

bool Sequence_Prepare() { return true; }
void Sequence_FreeAll() {}
CInstance* CurrentDrawInstance = nullptr;
int32_t Skeleton_DefaultAnimationFrames(CSprite*) { return 0; }
void Skeleton_DrawSprite(CSprite*, uint32_t, float, float, float, float, float, float, float) {}
