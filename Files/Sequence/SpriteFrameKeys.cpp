// An image index turned into a head position inside the sprite-frames track
// of a sprite built from a sequence.
#include <cmath>

#include "Files/Sequence/Sequence.h"
#include "Files/Sprite/Sprite_Class.h"

float Sequence_HeadForImageIndex(const SpriteFrameKey* keys, int32_t count, float* imageIndex) {
    float wrapped = FloatWrap(*imageIndex, count);
    // A value just under the count can round up to it as a float: that is
    // the track's start again, not a keyframe past its end.
    if (wrapped >= static_cast<float>(count)) wrapped = 0;
    *imageIndex = wrapped;
    // NaN and the infinities wrap to NaN, which names no keyframe.
    if (std::isnan(wrapped)) return keys[0].time;
    const float whole = std::floor(wrapped);
    const SpriteFrameKey& key = keys[static_cast<int32_t>(whole)];
    return key.time + (wrapped - whole) * key.length;
}
