// Sequence objects under the collector: a table's sequence keeps its tracks,
// their stores, keyframes and keys alive; a dropped track leaves the track
// registry and takes its embedded curves out of the curve table, so that
// neither holds a freed object.
#include "GCTestSupport.h"
#include "Files/Code/NativeClass.h"
#include "Files/Code/StructInit.h"
#include "Files/Sequence/AnimCurve.h"
#include "Files/Sequence/Keyframe.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequenceAsset.h"
#include "Files/Sequence/SequenceTrack.h"

TEST_F(GCTest, SequencesKeepTheirTreesAndDroppedTracksLeaveTheTables) {
    CSequence* sequence = SequenceManager_NewSequence();
    CSequenceBaseTrack* track = SequenceTrack_New(TRACK_REAL);
    TrackList_PushFront(TrackList{&sequence->firstTrack, &sequence->lastTrack}, sequence, track, nullptr);
    auto* key = new CCurveTrackKey(KEY_REAL);
    key->channel = 0;
    auto* map = new KeyChannelMap(1);
    map->Insert(0, key);
    ASSERT_TRUE(track->GetKeyframeStore()->AddKeyframe(false, false, map, 0, 1));
    CWeakRef* keySeen = Watch(key);
    CWeakRef* keyframeSeen = Watch(track->GetKeyframeStore()->keys[0]);

    CSequenceBaseTrack* loose = SequenceTrack_New(TRACK_GROUP);
    const int32_t looseId = loose->trackId;
    CAnimCurve* curve = AnimCurve_Create();
    const int32_t curveSlot = curve->index;
    loose->AddEmbeddedCurve(curve);
    CWeakRef* curveSeen = Watch(curve);

    CollectFully(4);
    EXPECT_TRUE(Alive(keySeen)) << "reached from the table's sequence";
    EXPECT_TRUE(Alive(keyframeSeen));
    EXPECT_EQ(SequenceTrack_FindById(looseId), nullptr) << "the dropped track left the registry";
    EXPECT_FALSE(AnimCurve_Exists(curveSlot)) << "and took its embedded curve out of the table";
    EXPECT_EQ(SequenceTrack_FindById(track->trackId), track);

    SequenceManager_DestroySequence(sequence);
    CollectFully(4);
    EXPECT_FALSE(Alive(keySeen));
    EXPECT_FALSE(Alive(keyframeSeen));
    EXPECT_FALSE(Alive(curveSeen));
    Sequence_FreeAll();
    // The classes' prototypes (and the plain structs' one the stores use)
    // are roots until the game's end forgets them.
    NativeClass_ResetPrototypes();
    Struct_ResetPrototype();
}
