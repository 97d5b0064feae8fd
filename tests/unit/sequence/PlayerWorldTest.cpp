// The world matrix the players of placed tracks (instance, audio, particle)
// read: each track's node matrix on top of its parents' and the element's
// placement, at whatever depth the track sits.
#include <gtest/gtest.h>

#include <vector>

#include "Files/Sequence/Keyframe.h"
#include "Files/Sequence/SequenceAsset.h"
#include "Files/Sequence/SequenceInstance.h"
#include "Files/Sequence/SequencePlayback.h"
#include "Files/Sequence/SequencePlayers.h"
#include "Files/Sequence/SequenceTrack.h"
#include "Files/Sequence/TrackKeys.h"

namespace sequence_test {
namespace {

struct PlayerWorldSeen {
    CSequenceBaseTrack* track;
    Matrix44 world;
};
std::vector<PlayerWorldSeen> s_playerWorldSeen;

void PlayerWorldRecord(const SequenceWalk& walk, CSequence*, TrackEvalValues*, CSequenceBaseTrack* track, float) {
    s_playerWorldSeen.push_back({track, walk.world});
}

// A real track of one key over the whole sequence holding (a, b).
CSequenceBaseTrack* PlayerWorldParameter(int32_t subType, float a, float b) {
    auto* track = static_cast<CSequenceParameterTrack*>(SequenceTrack_New(TRACK_REAL));
    track->subType = subType;
    auto* map = new KeyChannelMap(2);
    auto* first = new CCurveTrackKey(KEY_REAL);
    first->channel = 0;
    first->value = a;
    map->Insert(0, first);
    auto* second = new CCurveTrackKey(KEY_REAL);
    second->channel = 1;
    second->value = b;
    map->Insert(1, second);
    EXPECT_TRUE(track->keyframes->AddKeyframe(false, false, map, 0, 10));
    return track;
}

TEST(SequencePlayerWorld, PlacedTracksSeeTheirParentsAndTheElement) {
    constexpr int32_t kPosition = 14, kScale = 15;
    // A group moved to (10, 20) and scaled by 2 holding an instance track at
    // (5, 3), beside a top-level instance track at (7, 9), on an element at
    // (100, 50).
    CSequence* sequence = SequenceManager_NewSequence();
    sequence->playbackMode = 1;
    sequence->length = 10;
    sequence->playbackSpeed = 1;
    sequence->playbackSpeedType = 1;
    CSequenceBaseTrack* group = SequenceTrack_New(TRACK_GROUP);
    CSequenceBaseTrack* inner = SequenceTrack_New(TRACK_INSTANCE);
    CSequenceBaseTrack* top = SequenceTrack_New(TRACK_INSTANCE);
    CSequenceBaseTrack_AddSubTrack(group, PlayerWorldParameter(kPosition, 10, 20));
    CSequenceBaseTrack_AddSubTrack(group, PlayerWorldParameter(kScale, 2, 2));
    CSequenceBaseTrack_AddSubTrack(group, inner);
    CSequenceBaseTrack_AddSubTrack(inner, PlayerWorldParameter(kPosition, 5, 3));
    CSequenceBaseTrack_AddSubTrack(top, PlayerWorldParameter(kPosition, 7, 9));
    sequence->firstTrack = group;
    group->nextSibling = top;
    CSequenceInstance* instance = SequenceManager_CreateInstance();
    instance->sequenceIndex = sequence->index;
    SequenceElementView element;
    element.x = 100;
    element.y = 50;

    const SequencePlayerHooks kept = g_SequencePlayerHooks;
    g_SequencePlayerHooks = SequencePlayerHooks{};
    g_SequencePlayerHooks.updateInstanceTrack = PlayerWorldRecord;
    s_playerWorldSeen.clear();
    // Twice: the second update re-evaluates every node at the next head.
    for (int update = 0; update < 2; ++update) SequenceInstance_Update(instance, false, false, 60, &element);
    g_SequencePlayerHooks = kept;

    ASSERT_EQ(s_playerWorldSeen.size(), 4u);
    struct Want {
        CSequenceBaseTrack* track;
        float x, y, scale;
    };
    const Want wants[2] = {{inner, 100 + 10 + 2 * 5, 50 + 20 + 2 * 3, 2}, {top, 107, 59, 1}};
    for (size_t i = 0; i < s_playerWorldSeen.size(); ++i) {
        const PlayerWorldSeen& seen = s_playerWorldSeen[i];
        const Want& want = wants[i % 2];
        EXPECT_EQ(seen.track, want.track) << i;
        EXPECT_FLOAT_EQ(seen.world.m[12], want.x) << i;
        EXPECT_FLOAT_EQ(seen.world.m[13], want.y) << i;
        EXPECT_FLOAT_EQ(seen.world.m[0], want.scale) << i;
        EXPECT_FLOAT_EQ(seen.world.m[5], want.scale) << i;
        EXPECT_FLOAT_EQ(seen.world.m[1], 0) << i;
    }
    SequenceManager_DestroyInstance(instance);
    SequenceManager_DestroySequence(sequence);
}

// An instance track's player that moves the root sequence's origin the
// first time it runs, as a script run by the track could.
CSequence* s_playerWorldMoved = nullptr;
void PlayerWorldMoveRoot(const SequenceWalk& walk, CSequence*, TrackEvalValues*, CSequenceBaseTrack* track, float) {
    s_playerWorldSeen.push_back({track, walk.world});
    if (s_playerWorldMoved != nullptr) s_playerWorldMoved->xOrigin = 40;
    s_playerWorldMoved = nullptr;
}

// The element's placement is taken once a step: a player deep in a nested
// sequence that moves the root's origin does not move the tracks walked
// after it in the same step, which see what they would without the move.
TEST(SequencePlayerWorld, APlayerBelowANestedSequenceLeavesTheStepsPlacement) {
    CSequence* nested = SequenceManager_NewSequence();
    nested->playbackMode = 1;
    nested->length = 10;
    CSequenceBaseTrack* inner = SequenceTrack_New(TRACK_INSTANCE);
    nested->firstTrack = inner;
    CSequence* root = SequenceManager_NewSequence();
    root->playbackMode = 1;
    root->length = 10;
    root->playbackSpeed = 1;
    root->playbackSpeedType = 1;
    root->xOrigin = 4;
    CSequenceBaseTrack* holder = SequenceTrack_New(TRACK_SEQUENCE);
    auto* map = new KeyChannelMap(1);
    auto* key = static_cast<CIndexTrackKey*>(TrackKey_New(KEY_SEQUENCE));
    key->channel = 0;
    key->index = nested->index;
    map->Insert(0, key);
    ASSERT_TRUE(holder->GetKeyframeStore()->AddKeyframe(false, false, map, 0, 10));
    CSequenceBaseTrack* after = SequenceTrack_New(TRACK_INSTANCE);
    CSequenceBaseTrack_AddSubTrack(after, PlayerWorldParameter(14, 7, 9));
    root->firstTrack = holder;
    holder->nextSibling = after;
    SequenceElementView element;
    element.x = 100;
    element.y = 50;

    const SequencePlayerHooks kept = g_SequencePlayerHooks;
    g_SequencePlayerHooks = SequencePlayerHooks{};
    // The same step twice, once with the nested player moving the root's
    // origin: the track after it must see the same world both times.
    Matrix44 seenAfter[2];
    for (int moving = 0; moving < 2; ++moving) {
        root->xOrigin = 4;
        CSequenceInstance* instance = SequenceManager_CreateInstance();
        instance->sequenceIndex = root->index;
        g_SequencePlayerHooks.updateInstanceTrack = moving ? PlayerWorldMoveRoot : PlayerWorldRecord;
        s_playerWorldMoved = moving ? root : nullptr;
        s_playerWorldSeen.clear();
        SequenceInstance_Update(instance, false, false, 60, &element);
        ASSERT_EQ(s_playerWorldSeen.size(), 2u) << moving;
        EXPECT_EQ(s_playerWorldSeen[0].track, inner);
        EXPECT_EQ(s_playerWorldSeen[1].track, after);
        seenAfter[moving] = s_playerWorldSeen[1].world;
        SequenceManager_DestroyInstance(instance);
    }
    g_SequencePlayerHooks = kept;
    EXPECT_EQ(root->xOrigin, 40);  // the move did happen
    for (int i = 0; i < 16; ++i) EXPECT_EQ(seenAfter[1].m[i], seenAfter[0].m[i]) << i;
    // The origin is in the placement at all: the step's world is not the
    // track's own position alone.
    EXPECT_NE(seenAfter[0].m[12], 100 + 7);
    SequenceManager_DestroySequence(root);
    SequenceManager_DestroySequence(nested);
}

}  // namespace
}  // namespace sequence_test
