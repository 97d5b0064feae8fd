// The sprites of graphic tracks and the sequences those sprites carry.
#include "Files/Sequence/SequenceGraphicTrack.h"
#include "Files/Sequence/SequenceGraphicTrackStep.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Files/Sequence/Keyframe.h"
#include "Files/Sequence/SequenceAsset.h"
#include "Files/Sequence/SequenceEvaluate.h"
#include "Files/Sequence/SequenceEvents.h"
#include "Files/Sequence/SequenceInstance.h"
#include "Files/Sequence/SequencePlayback.h"
#include "Files/Sequence/SequencePlayers.h"
#include "Files/Sequence/SequenceTrack.h"
#include "Files/Sequence/TrackEvalNode.h"
#include "Files/Sequence/TrackParameterPlan.h"
#include "Files/Sequence/TrackKeys.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"

namespace {

// The key time with the node's image-speed state given: whether a track
// gives the speed, and how far it has moved the sprite (-1 unknown).
float GraphicKeyTimeWith(const CSprite* sprite, const CSequence* sequence, const CKeyFrameStore* store, int32_t at,
                         uint32_t overrideFlags, float speedFrames, float head) {
    const Keyframe* key = store->keys[at];
    float span = key->length;
    if (key->stretch) span = (at + 1 < store->count ? store->keys[at + 1]->frame : sequence->length) - key->frame - 1;
    float t = std::min(std::max(head, key->frame), key->frame + span) - key->frame;
    float rate = 1;
    if (sprite->playbackSpeed != 0) {
        rate = sprite->playbackSpeed;
        if (sprite->playbackSpeedType == 0 && sequence->playbackSpeed != 0) rate /= sequence->playbackSpeed;
    }
    t *= rate;
    if ((overrideFlags & kNodeImageSpeedSet) && speedFrames >= 0) t = rate * speedFrames;
    return t;
}

// The image-speed child the evaluation takes its value from: the last plain
// one, else the first applied once (enabled real tracks only).
CSequenceParameterTrack* GraphicImageSpeedChild(CSequenceBaseTrack* track) {
    CSequenceBaseTrack* plain = nullptr;
    CSequenceBaseTrack* once = nullptr;
    for (CSequenceBaseTrack* child = track->firstChild; child != nullptr; child = child->nextSibling) {
        if (child->subType != 17 || child->type != TRACK_REAL || child->HasTag(TAG_DISABLE)) continue;
        if (!child->applyOnce) plain = child;
        else if (once == nullptr) once = child;
    }
    CSequenceBaseTrack* chosen = plain != nullptr ? plain : once;
    return chosen != nullptr ? static_cast<CSequenceParameterTrack*>(CSequenceBaseTrack_GetLinkEnd(chosen)) : nullptr;
}

}  // namespace

float Sequence_GraphicKeyTime(const CSprite* sprite, const CSequence* sequence, const CKeyFrameStore* store, int32_t at,
                              const TrackEvalValues& values, float head) {
    return GraphicKeyTimeWith(sprite, sequence, store, at, values.overrideFlags, values.speedFrames, head);
}

float Sequence_SpriteSequenceTime(const CSequence* spriteSequence, float t) {
    const float length = spriteSequence->length;
    if (spriteSequence->playbackMode == 1) {
        if (t < 0 || t >= length) t = Sequence_FloatWrap(t, length);
    } else if (spriteSequence->playbackMode == 2 && (t < 0 || t >= length)) {
        float direction = 1;
        bool finished = false, wrapped = false;
        Sequence_WrapHeadPosition(spriteSequence, &t, &direction, &finished, &wrapped);
    } else {
        t = std::min(std::max(t, 0.0f), length);
    }
    return std::isnan(t) ? 0 : t;
}

namespace {

// The sprite-frames store of a sprite's sequence, null when its first track is none.
CKeyFrameStore* SpriteFramesStore(const CSequence* spriteSequence) {
    CSequenceBaseTrack* first = spriteSequence->firstTrack;
    if (first == nullptr || first->type != TRACK_SPRITEFRAMES) return nullptr;
    return CSequenceBaseTrack_GetFinalKeyframeStore(first);
}

}  // namespace

int32_t Sequence_SpriteSequenceFrame(const CSequence* spriteSequence, float t) {
    const CKeyFrameStore* store = SpriteFramesStore(spriteSequence);
    if (store == nullptr) return -1;
    const int32_t at = store->FindKeyIndex(t, spriteSequence->length);
    if (at < 0) return -1;
    const auto* key = static_cast<const CIndexTrackKey*>(Keyframe_FirstKey(store->keys[at]));
    return key != nullptr ? key->index : -1;
}

int32_t Sequence_GraphicTrackKeyPlain(CSequenceBaseTrack* track, float head, float length, const CIndexTrackKey** key) {
    *key = nullptr;
    const CKeyFrameStore* store = CSequenceBaseTrack_GetFinalKeyframeStore(track);
    if (store == nullptr) return -1;
    const int32_t at = store->FindKeyIndex(head, length);
    if (at < 0 || store->keys[at] == nullptr) return -1;
    *key = static_cast<const CIndexTrackKey*>(Keyframe_FirstKey(store->keys[at]));
    return at;
}

// The search made afresh, and the cache filled again where it can hold it.
// Out of line: the walk's inline cache test calls it only on a miss.
[[gnu::noinline]] int32_t Sequence_GraphicKeyRefill(GraphicKeyCache* cache, CSequenceBaseTrack* track, float head,
                                                    float length, const CIndexTrackKey** key) {
    cache->track = nullptr;
    const int32_t at = Sequence_GraphicTrackKeyPlain(track, head, length, key);
    if (at < 0) return at;
    // While the keyframes lie apart the search gives the last one starting
    // at or before the head whenever the head is before its end (a stretch
    // one ends at the next one's frame, the last one never): over that
    // span it finds this one again. Crossed keyframes are searched afresh.
    const CKeyFrameStore* store = CSequenceBaseTrack_GetFinalKeyframeStore(track);
    if (!store->KeysApart()) return at;
    const Keyframe* k = store->keys[at];
    cache->from = k->frame;
    cache->until = !k->stretch ? k->End() : at + 1 < store->count ? store->keys[at + 1]->frame : k->frame + FLT_MAX;
    cache->key = *key;
    cache->at = at;
    cache->length = length;
    cache->changeCounter = SequenceChangeCounter;
    cache->timeEdits = KeyframeTimeEdits;
    cache->shapeEdits = SequenceTrackShapeEdits;
    cache->track = track;
    return at;
}

[[gnu::noinline]] int32_t Sequence_GraphicKeyMark(GraphicKeyCache* cache, CSequenceBaseTrack* track, float head,
                                                  const CSequence* sequence, uint64_t generation,
                                                  const CIndexTrackKey** key) {
    const float length = sequence->length;
    const int32_t at = Sequence_GraphicKeyOf(cache, track, head, length, key);
    const bool holds = cache->track == track && cache->changeCounter == SequenceChangeCounter &&
                       cache->timeEdits == KeyframeTimeEdits && cache->shapeEdits == SequenceTrackShapeEdits &&
                       cache->length == length;
    cache->walkGeneration = holds && generation != kGraphicKeyUnmarked ? generation : 0;
    return at;
}

int32_t Sequence_GraphicTrackKey(GraphicKeyCache* cache, CSequenceBaseTrack* track, float head, float length,
                                 const CIndexTrackKey** key) {
    return Sequence_GraphicKeyOf(cache, track, head, length, key);
}

void Sequence_GraphicOwnSequenceEvents(const SequenceWalk* walk, CSequence* sequence, const TrackEvalValues* values,
                                       CSequenceBaseTrack* track, float head, int32_t at, const CIndexTrackKey* key,
                                       const CSprite* sprite) {
    const CSequence* own = sprite->sequence;
    if (SpriteFramesStore(own) == nullptr) return;
    const CKeyFrameStore* store = CSequenceBaseTrack_GetFinalKeyframeStore(track);
    // Both ends of the move as times within the sprite's sequence; the move
    // between them is one step of that sequence.
    const float now = Sequence_SpriteSequenceTime(own, Sequence_GraphicKeyTime(sprite, sequence, store, at, *values, head));
    // Under a track that gives the image speed, the time at the previous
    // head is the speed's integral up to there: the node holds it at the
    // head only.
    float previousFrames = values->speedFrames;
    if ((values->overrideFlags & kNodeImageSpeedSet) && values->speedFrames >= 0)
        ParameterTrack_IntegrateChannel(GraphicImageSpeedChild(track), 0, &previousFrames, store->keys[at]->frame,
                                        walk->previousHead, sequence->length);
    const float before = Sequence_SpriteSequenceTime(
        own, GraphicKeyTimeWith(sprite, sequence, store, at, values->overrideFlags, previousFrames, walk->previousHead));
    Sequence_CollectEvents(key->index, own, walk->instance->id, walk->direction, before, now);
}
