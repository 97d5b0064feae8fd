// The sprite-frames track of a sprite built from a sequence (its first
// track), and an image index turned into a head position inside it.
#include <cmath>
#include <vector>

#include "Files/Sequence/Keyframe.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequenceAsset.h"
#include "Files/Sequence/SequenceTrack.h"
#include "Files/Sprite/Sprite_Class.h"

const SpriteFrameKey* Sequence_SpriteFrameKeys(CSprite* sprite, int32_t* count) {
    // Filled again by every call (main thread): the caller reads it at once.
    static std::vector<SpriteFrameKey> keys;
    *count = 0;
    const CSequence* sequence = sprite ? sprite->sequence : nullptr;
    CSequenceBaseTrack* first = sequence ? sequence->firstTrack : nullptr;
    if (!first || first->type != TRACK_SPRITEFRAMES) return nullptr;
    const CKeyFrameStore* store = CSequenceBaseTrack_GetFinalKeyframeStore(first);
    if (!store || store->count == 0) return nullptr;
    keys.clear();
    for (int32_t i = 0; i < store->count; ++i) keys.push_back({store->keys[i]->frame, store->keys[i]->length});
    *count = store->count;
    return keys.data();
}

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
