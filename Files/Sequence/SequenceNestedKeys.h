#pragma once
// The walks over a track's keys that the players make things for once.
// Nested sequence tracks: every keyframe's instance and sequence keys with
// an index, the walk's path holding the keyframe and the key while the
// caller sees them. A nested sequence's key is followed into that sequence
// (the path then also holds it) down to the nesting limit, where the
// too-deep message is printed instead.
#include "Files/Sequence/Keyframe.h"
#include "Files/Sequence/SequenceAsset.h"
#include "Files/Sequence/SequenceEvalPath.h"
#include "Files/Sequence/SequenceTrack.h"
#include "Files/Sequence/TrackKeys.h"

// visit(k, key) for every key of every keyframe of the store, k the
// keyframe's index, with the walk's path holding the keyframe and the key.
template <typename Visit>
void Sequence_ForEachStoreKey(const CKeyFrameStore* store, Visit visit) {
    if (store == nullptr) return;
    for (int32_t k = 0; k < store->count; ++k) {
        Keyframe* keyframe = store->keys[k];
        const KeyChannelMap* map = keyframe->channels;
        if (map == nullptr) continue;
        SequenceEvalPath_Push(keyframe);
        for (int32_t i = 0; i < map->capacity; ++i) {
            if (map->entries[i].hash == 0 || map->entries[i].value == nullptr) continue;
            const CTrackKeyBase* key = map->entries[i].value;
            SequenceEvalPath_Push(key);
            visit(k, key);
            SequenceEvalPath_Pop();
        }
        SequenceEvalPath_Pop();
    }
}

// onInstanceKey(key) for each key of an instance track; descend(nested,
// depth + 1) for each sequence a sequence track's key names.
template <typename OnInstanceKey, typename Descend>
void Sequence_WalkNestedKeys(CSequenceBaseTrack* track, int32_t depth, OnInstanceKey onInstanceKey, Descend descend) {
    Sequence_ForEachStoreKey(CSequenceBaseTrack_GetFinalKeyframeStore(track), [&](int32_t, const CTrackKeyBase* base) {
        if (base->keyKind != KEY_INSTANCE && base->keyKind != KEY_SEQUENCE) return;
        const auto* key = static_cast<const CIndexTrackKey*>(base);
        if (key->index == -1) return;
        if (track->type == TRACK_INSTANCE) {
            onInstanceKey(key);
        } else if (CSequence* nested = SequenceManager_GetSequence(key->index)) {
            if (depth + 1 >= kSequenceMaxNesting) {
                Sequence_ReportNestingTooDeep(nested->name);
            } else {
                SequenceEvalPath_Push(nested);
                descend(nested, depth + 1);
                SequenceEvalPath_Pop();
            }
        }
    });
}
