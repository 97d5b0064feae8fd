#pragma once
// The sequence services that the loader, the shutdown, the asset lookup and
// the layers call, and the sequence and curve built-ins. Skeleton drawing and
// the sprite frames of sequences are still stand-ins (Sequence_StandIns.cpp).
#include <cstdint>
#include <vector>

// Turns the script names the sequences' records hold into method values.
bool Sequence_Prepare();
// Empties the sequence and curve tables.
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
// Both live with the skeleton drawing (Files/Animation/SkeletonDraw.cpp).
void Skeleton_DrawSprite(CSprite* sprite, uint32_t colour, float imageIndex, float x, float y, float xScale,
                         float yScale, float angle, float alpha);

// A sprite whose frames come from a sequence keeps them as the keyframes of
// that sequence's sprite-frames track, in time order (linked tracks
// followed): where each starts and how long it lasts, in frames.
struct SpriteFrameKey {
    float time;
    float length;
};
// The keyframes of the sprite-frames track of the sequence a sprite's frames
// come from; null with a count of 0 when the sprite has frames of its own or
// its sequence's frames track is of another type.
const SpriteFrameKey* Sequence_SpriteFrameKeys(CSprite* sprite, int32_t* count);
// The head position inside such a track (count at least 1) that an image
// index stands for: the index is wrapped into [0, count) and written back, then the keyframe of
// its whole part is taken as far into its length as the fraction says.
float Sequence_HeadForImageIndex(const SpriteFrameKey* keys, int32_t count, float* imageIndex);

// The sequence and animation-curve assets, as the asset lookup asks for
// them: the index of the first of that name (-1 when none), a name (null
// when the asset does not exist) and the indices of every asset.
int32_t Sequence_Find(const char* name);
const char* Sequence_GetName(int32_t index);
void Sequence_ListIds(std::vector<int32_t>& ids);
int32_t AnimCurve_Find(const char* name);
const char* AnimCurve_GetName(int32_t index);
void AnimCurve_ListIds(std::vector<int32_t>& ids);

// The sequence and animation-curve built-ins (Files/Function/Function_Sequence.cpp).
struct RValue;
void F_AnimCurveGet(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_AnimCurveGetChannel(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_AnimCurveGetChannelIndex(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_AnimCurveChannelEvaluate(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SequenceCreate(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SequenceDestroy(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SequenceGet(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SequenceExists(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_AnimCurveCreate(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_AnimCurveDestroy(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_AnimCurveExists(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_AnimCurveChannelNew(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_AnimCurvePointNew(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SequenceKeyframeNew(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SequenceKeyframeDataNew(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SequenceTrackNew(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SequenceGetObjects(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SequenceInstanceOverrideObject(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
