#pragma once
// Drawing posed skeletons as triangles in the vertex batch, rotated by
// -angle degrees about a pivot (the skeleton itself is never rotated).
#include <cstdint>

#include "Files/Animation/SkelRuntime.h"

class CInstance;
class CSkeletonModel;
class CSkeletonPlayer;
class CSprite;

// draw_enable_skeleton_blendmodes: slots set their own blend factors.
extern bool g_SkeletonBlendModes;

// The triangles of every shown region and mesh attachment, in draw order,
// clipped by clipping attachments, tinted by slot, attachment and colour.
void Skeleton_Draw(const Skel::Skeleton& skeleton, uint32_t colour, float alpha, float angle, float pivotX,
                   float pivotY);
// A skeleton sprite at a frame with a fresh player, optionally on a named
// animation and skin (null: the first animation, default skin).
void Skeleton_DrawWithAnimation(CSprite* sprite, const char* animation, const char* skin, uint32_t colour,
                                float frame, float x, float y, float xScale, float yScale, float angle, float alpha);
// A skeleton sprite at a time in seconds into an animation (fresh player):
// the frame nearest that time at the game speed.
void Skeleton_DrawAtTime(CSprite* sprite, const char* animation, const char* skin, uint32_t colour, float seconds,
                         float x, float y, float xScale, float yScale, float angle, float alpha);
// The collision outline of a posed player in the current draw colour and
// depth: the box of its bounding polygons, then every polygon's edges.
void Skeleton_DrawBounds(const CSkeletonPlayer& player);
// The outline of a sprite's skeleton posed on an animation at a frame, with
// a fresh player on the default skin.
void Skeleton_DrawCollisionBounds(CSprite* sprite, const char* animation, float frame, float x, float y, float xScale,
                                  float yScale, float angle);
// A copy of an instance's player drawn on another animation, skin, frame
// and transform, showing what the instance's slots show.
void Skeleton_DrawInstanceCopy(CSprite* sprite, const CSkeletonPlayer& player, const char* animation, const char* skin,
                               uint32_t colour, float frame, float x, float y, float xScale, float yScale, float angle,
                               float alpha);
