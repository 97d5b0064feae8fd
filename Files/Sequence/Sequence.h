#pragma once
// The sequence services that the loader and the shutdown call. Their stand-in
// bodies are in Sequence_StandIns.cpp until sequences land.
#include <cstdint>

bool Sequence_Prepare();
void Sequence_FreeAll();

class CInstance;
class CSprite;
// The instance whose sprite is being drawn (null outside such a draw); the
// skeleton drawing takes the instance's skeleton player from it.
extern CInstance* CurrentDrawInstance;
// The length in frames of a skeleton sprite's default animation; 0 when the
// sprite carries no skeleton data.
int32_t Skeleton_DefaultAnimationFrames(CSprite* sprite);
// Draws a skeleton sprite's pose at an image index (a float, unwrapped).
void Skeleton_DrawSprite(CSprite* sprite, uint32_t colour, float imageIndex, float x, float y, float xScale,
                         float yScale, float angle, float alpha);
