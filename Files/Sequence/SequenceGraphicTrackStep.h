#pragma once
// The graphic track's part of a playback step, inline in the walk: every
// graphic track of every step of every instance runs it, and nearly always
// its keyframe is the node's cached one and its sprite is a plain sprite,
// so a call (and the walk's values spilled around it) would cost more than
// the work. The rare rest (a new key search, the messages of a sprite's own
// sequence) stays out of line in SequenceGraphicTrack.cpp.
#include <cstdint>

#include "Files/Sequence/Keyframe.h"
#include "Files/Sequence/SequenceAsset.h"
#include "Files/Sequence/SequenceBase.h"
#include "Files/Sequence/SequencePlayers.h"
#include "Files/Sequence/SequenceWalkPlan.h"
#include "Files/Sequence/TrackEvalNode.h"
#include "Files/Sequence/TrackParameterPlan.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"

// The key search made afresh, and the node's cache filled again where it
// can hold the answer.
int32_t Sequence_GraphicKeyRefill(GraphicKeyCache* cache, CSequenceBaseTrack* track, float head, float length,
                                  const CIndexTrackKey** key);

// The keyframe at the head from the node's cache while the head stays
// within the span it was found for and nothing changed, else searched.
[[gnu::always_inline]] inline int32_t Sequence_GraphicKeyOf(GraphicKeyCache* cache, CSequenceBaseTrack* track,
                                                            float head, float length, const CIndexTrackKey** key) {
    if (cache->track == track && cache->from <= head && head < cache->until &&
        cache->changeCounter == SequenceChangeCounter && cache->timeEdits == KeyframeTimeEdits &&
        cache->shapeEdits == SequenceTrackShapeEdits && cache->length == length) [[likely]] {
        *key = cache->key;
        return cache->at;
    }
    return Sequence_GraphicKeyRefill(cache, track, head, length, key);
}

// The same answer where the walk plan's key generation vouches for the
// cache's counters (see SequenceWalkPlan.h): the full test or search, and
// the cache marked with the generation when its counters hold now.
// The length is the sequence's, read here: the walk's hit test needs none.
int32_t Sequence_GraphicKeyMark(GraphicKeyCache* cache, CSequenceBaseTrack* track, float head,
                                const CSequence* sequence, uint64_t generation, const CIndexTrackKey** key);

// The keyframe at the head in a flat walk whose plan has the key
// generation: a cache marked with it is trusted on its track and the
// head's span alone. No cache is marked kGraphicKeyUnmarked, so under it
// every cache takes the full test.
[[gnu::always_inline]] inline int32_t Sequence_GraphicKeyInWalk(GraphicKeyCache* cache, CSequenceBaseTrack* track,
                                                                float head, const CSequence* sequence,
                                                                uint64_t generation, const CIndexTrackKey** key) {
    if (cache->walkGeneration == generation && cache->track == track && cache->from <= head &&
        head < cache->until) [[likely]] {
        *key = cache->key;
        return cache->at;
    }
    return Sequence_GraphicKeyMark(cache, track, head, sequence, generation, key);
}

// The messages the frames of the sprite's own sequence passed between the
// walk's previous head and this one (keyframe `at` of the track, its first
// key `key`), for a sprite of several frames whose sequence has a
// sprite-frames track, when no script set the image index.
void Sequence_GraphicOwnSequenceEvents(const SequenceWalk* walk, CSequence* sequence, const TrackEvalValues* values,
                                       CSequenceBaseTrack* track, float head, int32_t at, const CIndexTrackKey* key,
                                       const CSprite* sprite);

// Step 1 of the walk's visit of a graphic track: the node's sprite, its
// origin added to the node's in a walk that re-evaluated the node (which
// resets the origin) unless a script set it, and the messages of the
// sprite's own sequence that its frames passed since the previous head.
// The flat walk passes its key generation (kGraphicKeyUnmarked once it no
// longer vouches: every cache then takes the full test); the general walk
// passes none and takes the full test.
[[gnu::always_inline]] inline void Sequence_UpdateGraphicTrack(const SequenceWalk* walk, CSequence* sequence,
                                                               TrackEvalValues* values, CSequenceBaseTrack* track,
                                                               float head, bool evaluated, bool flatWalk = false,
                                                               uint64_t generation = kGraphicKeyUnmarked) {
    values->spriteIndex = -1;
    const CIndexTrackKey* key = nullptr;
    const int32_t at =
        flatWalk ? Sequence_GraphicKeyInWalk(&values->graphicKey, track, head, sequence, generation, &key)
                 : Sequence_GraphicKeyOf(&values->graphicKey, track, head, sequence->length, &key);
    if (at < 0) return;
    CSprite* sprite = key != nullptr ? Sprite_Get(key->index) : nullptr;
    if (sprite == nullptr) return;
    values->spriteIndex = key->index;
    if (evaluated) {
        if (!(values->overrideFlags & kNodeXOriginSet)) values->xorigin += static_cast<float>(sprite->xOrigin);
        if (!(values->overrideFlags & kNodeYOriginSet)) values->yorigin += static_cast<float>(sprite->yOrigin);
    }
    if (walk == nullptr || walk->instance == nullptr || !sprite->hasSequence || sprite->sequence == nullptr ||
        sprite->frameCount < 2 || (values->overrideFlags & kNodeImageIndexSet) || walk->previousHead == head)
        return;
    Sequence_GraphicOwnSequenceEvents(walk, sequence, values, track, head, at, key, sprite);
}
