// A sprite that carries its own sequence: the frame its sprite-frames track
// shows at a playhead, the playhead an image index stands for, and the
// integral of an animated image speed that tracks play such sprites by.
// Expected values are worked out by hand from the rules each case names.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Files/Sequence/ChannelIntegral.h"
#include "Files/Sequence/Keyframe.h"
#include "Files/Sequence/SequenceAsset.h"
#include "Files/Sequence/SequenceEvaluate.h"
#include "Files/Sequence/SequenceTrack.h"
#include "Files/Sequence/SpriteSequencePlayhead.h"
#include "Files/Sequence/TrackEvalNode.h"
#include "Files/Sequence/TrackKeys.h"

namespace sequence_test {
namespace {

struct PlayheadFrameKey {
    float frame, length;
    int32_t shows;
};

// A sequence whose first track is a sprite-frames track of these keyframes.
CSequence* PlayheadSequence(std::initializer_list<PlayheadFrameKey> keys) {
    CSequence* sequence = SequenceManager_NewSequence();
    sequence->playbackMode = 1;
    sequence->length = 8;
    CSequenceBaseTrack* track = SequenceTrack_New(TRACK_SPRITEFRAMES);
    for (const PlayheadFrameKey& k : keys) {
        auto* map = new KeyChannelMap(1);
        auto* key = new CIndexTrackKey(KEY_SPRITEFRAMES);
        key->channel = 0;
        key->index = k.shows;
        map->Insert(0, key);
        EXPECT_TRUE(track->GetKeyframeStore()->AddKeyframe(false, false, map, k.frame, k.length));
    }
    sequence->firstTrack = track;
    return sequence;
}

TEST(SpriteSequencePlayhead, FrameShownAtTheHead) {
    // Keyframes at 0 and 2, two frames long, showing frames 0 and 3.
    CSequence* two = PlayheadSequence({{0, 2, 0}, {2, 2, 3}});
    // One keyframe at 0 of length 4 showing frame 2.
    CSequence* one = PlayheadSequence({{0, 4, 2}});
    struct {
        CSequence* sequence;
        float head, want;
    } cases[] = {
        {two, 0, 0},
        {two, 1, 1.5f},   // between the starts: 0 + (3 - 0) * 1/2
        {two, 3, 3.5f},   // the last keyframe: one frame further over its span
        {two, 5, -1},     // no keyframe holds the head
        {two, 4, 3},      // on the end of the last keyframe, the sequence's end: its frame
        {one, 2, 2.5f},
        {one, 4, -1},     // the end of the last keyframe, but not the sequence's
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(Sequence_EvaluateRealLinear(c.sequence->firstTrack, c.head, c.sequence == two ? 4 : 8),
                        c.want)
            << "head " << c.head;
    EXPECT_FLOAT_EQ(Sequence_EvaluateRealLinear(nullptr, 1, 4), -1);
}

TEST(SpriteSequencePlayhead, PlayheadOfAnImageIndex) {
    CSequence* four = PlayheadSequence({{0, 1, 0}, {1, 1, 1}, {2, 1, 2}, {3, 1, 3}});
    CSequence* two = PlayheadSequence({{0, 2, 0}, {2, 2, 3}});
    CSequence* none = SequenceManager_NewSequence();
    constexpr double kEpsilon = 0.00001;
    struct {
        CSequence* sequence;
        float index;
        int32_t frames;
        float want;
    } cases[] = {
        {four, 3, 4, 3},
        {four, 1.5f, 4, 1.5f},
        {four, -1, 4, 3},             // a negative index counts from the end: 0.75 of the way
        {four, 6, 4, 2},              // past the frames: 6 of 4 is halfway again
        {four, 2.999999f, 4, 3},      // within the epsilon of the next keyframe: its start
        {two, 1, 4, 1},               // 1 of 4 frames: a quarter through 2 keyframes, key 0 halfway
        {two, 3, 4, 3},               // three quarters: key 1 halfway
        {two, 2, 0, 0},               // a sprite without frames stands for the first keyframe
        {none, 2.5f, 4, 2.5f},        // no sprite-frames track: the index itself
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(Sequence_PlayheadForImageIndex(c.sequence, c.index, c.frames, kEpsilon), c.want)
            << "index " << c.index << " of " << c.frames;
}

TEST(SpriteSequencePlayhead, PlayheadOfAKeyframeIndex) {
    CSequence* two = PlayheadSequence({{0, 2, 0}, {2, 2, 3}});
    struct {
        float index;
        bool found;
        float want;
    } cases[] = {
        {0, true, 0},
        {1.5f, true, 3},     // keyframe 1, halfway into its length 2
        {-0.5f, true, 3},    // wraps into the keyframe count: 1.5
        {2.25f, true, 0.5f}, // 0.25 into keyframe 0
        {NAN, false, 0},
        {INFINITY, false, 0},
    };
    for (const auto& c : cases) {
        float playhead = -7;
        EXPECT_EQ(Sequence_PlayheadOfKeyframeIndex(two, c.index, &playhead), c.found) << c.index;
        EXPECT_FLOAT_EQ(playhead, c.found ? c.want : -7) << c.index;
    }
    float playhead = -7;
    EXPECT_FALSE(Sequence_PlayheadOfKeyframeIndex(SequenceManager_NewSequence(), 1, &playhead));
}

TEST(SequenceImageSpeed, IntegralOfAChannel) {
    const std::vector<ChannelPoint> ramp = {{0, 1}, {10, 3}};
    const std::vector<ChannelPoint> late = {{4, 2}, {8, 2}};
    const std::vector<ChannelPoint> single = {{3, 2}};
    const std::vector<ChannelPoint> early = {{0, 1}, {2, 1}};
    const std::vector<ChannelPoint> negative = {{0, -1}, {1, -1}};
    struct {
        const std::vector<ChannelPoint>* points;
        int32_t interpolation;
        float start, head, want;
    } cases[] = {
        {&ramp, 1, 0, 10, 20},        // the trapezoid 10 * (1 + 3) / 2
        {&ramp, 1, 5, 10, 12.5f},     // from the value 2 at 5: 2 * 5 + 0.5 * 0.2 * 25
        {&ramp, 1, 0, 15, 35},        // 20, then 5 more at the last value 3
        {&ramp, 0, 0, 10, 10},        // stepped: the first value over the segment
        {&ramp, 0, 0, 15, 25},
        {&ramp, 1, 4, 4, 0},          // the head not past the start
        {&ramp, 1, 6, 2, 0},
        {&late, 0, 0, 6, 12},         // before the first point its value: 4 * 2, then 2 * 2
        {&single, 1, 1, 5, 8},        // one point: its value all along
        {&early, 1, 5, 8, 3},         // a start beyond the last point: only from the start on
        {&negative, 1, 0, 1, 0},      // never below 0
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(ChannelPoints_Integrate(*c.points, c.interpolation, c.start, c.head), c.want)
            << "from " << c.start << " to " << c.head;
}

// An image speed track under an instance or graphic track gives the node
// how far the speed has moved since the track's keyframe began.
TEST(SequenceImageSpeed, SpeedFramesSinceTheKeyframe) {
    auto speedTrack = [] {
        auto* speed = static_cast<CSequenceParameterTrack*>(SequenceTrack_New(TRACK_REAL));
        speed->subType = 17;
        speed->interpolation = 1;
        for (float frame : {0.0f, 4.0f}) {
            auto* map = new KeyChannelMap(1);
            auto* key = new CCurveTrackKey(KEY_REAL);
            key->channel = 0;
            key->value = frame == 0 ? 1 : 3;
            map->Insert(0, key);
            EXPECT_TRUE(speed->keyframes->AddKeyframe(false, false, map, frame, 1));
        }
        return speed;
    };
    auto keyed = [&](int32_t type, float frame, float length) {
        CSequenceBaseTrack* track = SequenceTrack_New(type);
        auto* map = new KeyChannelMap(1);
        auto* key = new CIndexTrackKey(type == TRACK_GRAPHIC ? KEY_GRAPHIC : KEY_INSTANCE);
        key->channel = 0;
        key->index = 0;
        map->Insert(0, key);
        EXPECT_TRUE(track->GetKeyframeStore()->AddKeyframe(false, false, map, frame, length));
        CSequenceBaseTrack_AddSubTrack(track, speedTrack());
        return track;
    };
    CSequenceBaseTrack* instance = keyed(TRACK_INSTANCE, 0, 20);
    CSequenceBaseTrack* graphic = keyed(TRACK_GRAPHIC, 2, 10);
    CSequenceBaseTrack* shortKey = keyed(TRACK_INSTANCE, 0, 5);
    CSequenceBaseTrack* group = SequenceTrack_New(TRACK_GROUP);
    CSequenceBaseTrack_AddSubTrack(group, speedTrack());
    struct {
        CSequenceBaseTrack* track;
        float head, want;
    } cases[] = {
        // The speed is 1 + x/2 up to 4, then 3: h + h^2/4, then 8 + 3(h - 4).
        {instance, 2, 3},
        {instance, 6, 14},
        {graphic, 6, 11},     // from its keyframe's start at 2: 14 - 3
        {shortKey, 7, -1},    // no keyframe at the head
        {group, 6, 0.5f},     // other tracks leave the value as it was
    };
    for (const auto& c : cases) {
        TrackEvalValues values;
        values.speedFrames = 0.5f;
        Sequence_EvaluateTrackParameters(c.track, &values, 0xFFFFFFFFu, c.head, 20);
        EXPECT_FLOAT_EQ(values.speedFrames, c.want) << "type " << c.track->type << " head " << c.head;
        EXPECT_TRUE(values.overrideFlags & kNodeImageSpeedSet);
    }
}

}  // namespace
}  // namespace sequence_test
