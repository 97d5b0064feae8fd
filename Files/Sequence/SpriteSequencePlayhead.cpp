// The playhead of an instance inside its sprite's own sequence and the image
// index that playhead shows.
#include "Files/Sequence/SpriteSequencePlayhead.h"

#include <cmath>

#include "Files/Sequence/Keyframe.h"
#include "Files/Sequence/SequenceAsset.h"
#include "Files/Sequence/SequenceEvents.h"
#include "Files/Sequence/SequenceTrack.h"
#include "Files/Sequence/TrackKeys.h"

namespace {

// The frame number a sprite-frames keyframe holds; false for a keyframe
// without such a key.
bool SpritePlayheadFrameOf(const Keyframe* keyframe, float* frame) {
    const CTrackKeyBase* key = Keyframe_FirstKey(keyframe);
    if (key == nullptr || key->keyKind != KEY_SPRITEFRAMES) return false;
    *frame = static_cast<float>(static_cast<const CIndexTrackKey*>(key)->index);
    return true;
}

}  // namespace

CSequenceBaseTrack* Sequence_SpriteFramesTrack(const CSequence* spriteSequence) {
    CSequenceBaseTrack* first = spriteSequence != nullptr ? spriteSequence->firstTrack : nullptr;
    return first != nullptr && first->type == TRACK_SPRITEFRAMES ? first : nullptr;
}

CKeyFrameStore* Sequence_SpriteFramesStore(const CSequence* spriteSequence) {
    CSequenceBaseTrack* track = Sequence_SpriteFramesTrack(spriteSequence);
    return track != nullptr ? CSequenceBaseTrack_GetFinalKeyframeStore(track) : nullptr;
}

float Sequence_EvaluateRealLinear(CSequenceBaseTrack* track, float head, float endFrame) {
    // The store at the end of the link chain, as the keyframe count the
    // playhead is placed by: a linked track shows the frames it counts.
    const CKeyFrameStore* store = track != nullptr ? CSequenceBaseTrack_GetFinalKeyframeStore(track) : nullptr;
    if (store == nullptr || store->count == 0) return -1;
    Keyframe* current = nullptr;
    Keyframe* next = nullptr;
    store->FindKeyAndNext(head, &current, &next);
    float a = 0, b = 0;
    const bool hasCurrent = current != nullptr && SpritePlayheadFrameOf(current, &a);
    const bool hasNext = next != nullptr && SpritePlayheadFrameOf(next, &b);
    if (hasCurrent && hasNext) {
        const float apart = next->frame - current->frame;
        return apart > 0 ? a + (b - a) * (head - current->frame) / apart : a;
    }
    if (hasCurrent) {
        float end = current->frame + current->length;
        if (end == current->frame) end += 1;
        return a + (head - current->frame) / (end - current->frame);
    }
    if (hasNext) return b;
    const Keyframe* last = store->keys[store->count - 1];
    if (current == nullptr && head == endFrame && endFrame == last->End() && SpritePlayheadFrameOf(last, &a)) return a;
    return -1;
}

float Sequence_PlayheadForImageIndex(const CSequence* spriteSequence, float x, int32_t imageNumber, double epsilon) {
    const CKeyFrameStore* store = Sequence_SpriteFramesStore(spriteSequence);
    if (store == nullptr || store->count == 0) return x;
    const int32_t k = store->count;
    // A sprite without frames, or an index that is no finite number, has no
    // place among the frames: it stands for the first keyframe.
    float f = 0;
    if (imageNumber > 0 && std::isfinite(x)) {
        const float share = x / static_cast<float>(imageNumber);
        f = share - std::trunc(share);
        if (f < 0) f += 1;
    }
    const float b = static_cast<float>(k) * f;
    int32_t i = static_cast<int32_t>(b);
    float r = b - static_cast<float>(i);
    if (static_cast<double>(r) + epsilon >= 1) {
        ++i;
        r = 0;
    }
    if (i < 0) i = 0;
    if (i > k - 1) i = k - 1;
    const Keyframe* key = store->keys[i];
    return key->frame + r * key->length;
}

bool Sequence_PlayheadOfKeyframeIndex(const CSequence* spriteSequence, float v, float* playhead) {
    const CKeyFrameStore* store = Sequence_SpriteFramesStore(spriteSequence);
    if (store == nullptr || store->count == 0 || !std::isfinite(v)) return false;
    const float k = static_cast<float>(store->count);
    // A negative index counts back from the last keyframe, so that every
    // index names a keyframe of the track.
    float a = std::fmod(v, k);
    if (a < 0) a += k;
    if (a >= k) a = 0;
    const float whole = std::trunc(a);
    const Keyframe* key = store->keys[static_cast<int32_t>(whole)];
    *playhead = (a - whole) * key->length + key->frame;
    return true;
}
