#pragma once
// The walk over the keys of an instance or nested-sequence track that the
// players make things for once: every keyframe's instance and sequence keys
// with an index, the walk's path holding the keyframe and the key while the
// caller sees them. A nested sequence's key is followed into that sequence
// (the path then also holds it) down to the nesting limit, where the
// too-deep message is printed instead.
#include "Files/Sequence/Keyframe.h"
#include "Files/Sequence/SequenceAsset.h"
#include "Files/Sequence/SequenceEvalPath.h"
#include "Files/Sequence/SequenceTrack.h"
#include "Files/Sequence/TrackKeys.h"

// onInstanceKey(key) for each key of an instance track; descend(nested,
// depth + 1) for each sequence a sequence track's key names.
template <typename OnInstanceKey, typename Descend>
void Sequence_WalkNestedKeys(CSequenceBaseTrack* track, int32_t depth, OnInstanceKey onInstanceKey, Descend descend) {
    CKeyFrameStore* store = CSequenceBaseTrack_GetFinalKeyframeStore(track);
    if (store == nullptr) return;
    for (int32_t k = 0; k < store->count; ++k) {
        Keyframe* keyframe = store->keys[k];
        SequenceEvalPath_Push(keyframe);
        const KeyChannelMap* map = keyframe->channels;
        for (int32_t i = 0; map != nullptr && i < map->capacity; ++i) {
            if (map->entries[i].hash == 0 || map->entries[i].value == nullptr) continue;
            const CTrackKeyBase* base = map->entries[i].value;
            if (base->keyKind != KEY_INSTANCE && base->keyKind != KEY_SEQUENCE) continue;
            const auto* key = static_cast<const CIndexTrackKey*>(base);
            if (key->index == -1) continue;
            SequenceEvalPath_Push(key);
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
            SequenceEvalPath_Pop();
        }
        SequenceEvalPath_Pop();
    }
}
