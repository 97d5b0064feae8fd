// Parameter tracks read at a head (hold and linear interpolation, colour
// holds, clamping outside the points) and what a track's parameter children
// write into its evaluation node (which track wins, the origin reset, a
// packed colour), and the node matrix.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "Files/Sequence/SequenceEvaluate.h"
#include "Files/Sequence/SequenceTrack.h"
#include "Files/Sequence/TrackEvalNode.h"

namespace sequence_test {
namespace {

struct Key {
    float frame, length;
    float value;           // real keys, channel 0
    uint32_t colour = 0;   // colour keys
    float second = 0;      // real keys, channel 1
};

CSequenceParameterTrack* TrackOf(int32_t type, int32_t interpolation, std::initializer_list<Key> keys,
                                 int32_t subType = 0) {
    auto* track = static_cast<CSequenceParameterTrack*>(SequenceTrack_New(type));
    track->interpolation = interpolation;
    track->subType = subType;
    for (const Key& k : keys) {
        auto* map = new KeyChannelMap(2);
        auto* first = new CCurveTrackKey(type == TRACK_COLOUR ? KEY_COLOUR : KEY_REAL);
        first->channel = 0;
        first->value = k.value;
        first->colour = k.colour;
        map->Insert(0, first);
        if (type == TRACK_REAL) {
            auto* second = new CCurveTrackKey(KEY_REAL);
            second->channel = 1;
            second->value = k.second;
            map->Insert(1, second);
        }
        EXPECT_TRUE(track->keyframes->AddKeyframe(false, false, map, k.frame, k.length));
    }
    return track;
}

float ValueAt(CSequenceParameterTrack* track, int32_t channel, float head) {
    float out = -99;
    EXPECT_TRUE(ParameterTrack_GetValue(track, channel, &out, head, 100));
    return out;
}

TEST(SequenceEvaluate, RealChannelsHoldInterpolateAndClamp) {
    CSequenceParameterTrack* linear = TrackOf(TRACK_REAL, 1, {{0, 1, 0}, {10, 1, 10}});
    CSequenceParameterTrack* stepped = TrackOf(TRACK_REAL, 0, {{0, 1, 0}, {10, 1, 10}});
    // A key longer than a frame holds its value over its span first.
    CSequenceParameterTrack* held = TrackOf(TRACK_REAL, 1, {{0, 4, 5}, {10, 1, 10}});
    struct {
        CSequenceParameterTrack* track;
        float head, want;
    } cases[] = {
        {linear, 5, 5},   {linear, 2.5f, 2.5f}, {linear, -3, 0}, {linear, 20, 10},
        {stepped, 5, 0},  {stepped, 10, 10},    {held, 3, 5},    {held, 7, 7.5f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(ValueAt(c.track, 0, c.head), c.want) << "head " << c.head;
    float untouched = 42;
    CSequenceParameterTrack* empty = TrackOf(TRACK_REAL, 1, {});
    EXPECT_FALSE(ParameterTrack_GetValue(empty, 0, &untouched, 5, 100));
    EXPECT_EQ(untouched, 42);
    linear->SetFlagTag(TAG_DISABLE, false);  // "enabled" set to false adds the tag
    EXPECT_FALSE(ParameterTrack_GetValue(linear, 0, &untouched, 5, 100));
}

TEST(SequenceEvaluate, ColourHoldsEndOneFrameEarlier) {
    // Red (0xFF0000FF with red in the low byte) held over frames 0..4, then
    // linear to blue at frame 10: the hold ends at frame 3, so the colour is
    // half way at 6.5.
    CSequenceParameterTrack* colour = TrackOf(TRACK_COLOUR, 1, {{0, 4, 0, 0xFF0000FFu}, {10, 1, 0, 0xFFFF0000u}});
    uint32_t out = 0;
    ASSERT_TRUE(ParameterTrack_GetColour(colour, &out, 3, 100));
    EXPECT_EQ(out, 0xFF0000FFu);
    ASSERT_TRUE(ParameterTrack_GetColour(colour, &out, 6.5f, 100));
    EXPECT_EQ(out & 0xFF, 127u);
    EXPECT_EQ((out >> 16) & 0xFF, 127u);
}

TEST(SequenceEvaluate, ParameterChildrenWriteTheNode) {
    auto* graphic = SequenceTrack_New(TRACK_GRAPHIC);
    // Pushed to the front: the list reads later-added first.
    CSequenceBaseTrack_AddSubTrack(graphic, TrackOf(TRACK_REAL, 0, {{0, 1, 7, 0, 8}}, 14));
    CSequenceBaseTrack_AddSubTrack(graphic, TrackOf(TRACK_REAL, 0, {{0, 1, 3, 0, 4}}, 14));
    CSequenceBaseTrack_AddSubTrack(graphic, TrackOf(TRACK_COLOUR, 0, {{0, 1, 0, 0x80FF0000u}}, 10));
    TrackEvalValues values;
    values.xorigin = 6;
    Sequence_EvaluateTrackParameters(graphic, &values, 0xFFFFFFFFu, 0, 100);
    // Two plain position tracks: the later one in list order wins.
    EXPECT_EQ(values.posx, 7);
    EXPECT_EQ(values.posy, 8);
    EXPECT_EQ(values.xorigin, 0) << "the origin starts again at every evaluation";
    EXPECT_FLOAT_EQ(values.colourMultiply[0], 0);
    EXPECT_FLOAT_EQ(values.colourMultiply[1], 0);
    EXPECT_FLOAT_EQ(values.colourMultiply[2], 1);
    EXPECT_NEAR(values.colourMultiply[3], 0.50196, 1e-5);
    EXPECT_EQ(values.setFlags, (1ull << 14) | (1ull << 10));

    // Two apply-once position tracks: the first one wins, and holds.
    auto* once = SequenceTrack_New(TRACK_GRAPHIC);
    CSequenceBaseTrack* second = TrackOf(TRACK_REAL, 0, {{0, 1, 7, 0, 8}}, 14);
    CSequenceBaseTrack* first = TrackOf(TRACK_REAL, 0, {{0, 1, 3, 0, 4}}, 14);
    second->applyOnce = first->applyOnce = true;
    CSequenceBaseTrack_AddSubTrack(once, second);
    CSequenceBaseTrack_AddSubTrack(once, first);
    TrackEvalValues held;
    Sequence_EvaluateTrackParameters(once, &held, 0xFFFFFFFFu, 0, 100);
    EXPECT_EQ(held.posx, 3);
    EXPECT_TRUE(held.holdMask & (1ull << 14));
}

TEST(SequenceEvaluate, NodeMatrixComposesOriginScaleRotationPosition) {
    Matrix44 m;
    Matrix_Identity(&m);
    Matrix_ApplyTransform2D(&m, 10, 0, 1, 1, 0, 0, 0);
    EXPECT_FLOAT_EQ(m.m[12], 10);
    Matrix_Identity(&m);
    Matrix_ApplyTransform2D(&m, 0, 0, 1, 1, 0, 2, 0);
    EXPECT_FLOAT_EQ(m.m[12], -2);
    // Rotated by 90 degrees, then moved: the move is not turned.
    Matrix_Identity(&m);
    Matrix_ApplyTransform2D(&m, 5, 0, 1, 1, 90, 0, 0);
    EXPECT_FLOAT_EQ(m.m[12], 5);
    EXPECT_NEAR(m.m[0], 0, 1e-6);
    EXPECT_NEAR(m.m[1], -1, 1e-6);
}

// The node matrix written in one pass against the chain that defines it,
// A (minus the origin) x S x R x T built from separate matrices and
// multiplied in that order, element by element, and the same transform
// applied onto a matrix that is not the identity against M times that
// chain, to the bit: whole, fractional and negative values, zero and signed-zero
// turns, and zero scales.
TEST(SequenceEvaluate, OnePassNodeMatrixIsTheChains) {
    auto translation = [](float x, float y) {
        Matrix44 t;
        Matrix_Identity(&t);
        t.m[12] = x;
        t.m[13] = y;
        return t;
    };
    auto chain = [&](float x, float y, float sx, float sy, float degrees, float ox, float oy) {
        Matrix44 scale, rotation, as, asr, asrt;
        Matrix_Identity(&scale);
        scale.m[0] = sx;
        scale.m[5] = sy;
        Matrix_BuildRotationZ(&rotation, degrees);
        const Matrix44 origin = translation(-ox, -oy), position = translation(x, y);
        Matrix_Multiply(&as, &origin, &scale);
        Matrix_Multiply(&asr, &as, &rotation);
        Matrix_Multiply(&asrt, &asr, &position);
        return asrt;
    };
    std::mt19937 rng(9001);
    std::uniform_real_distribution<float> any(-300, 300), scale(-3, 3);
    const float turns[] = {0.0f, -0.0f, 90, -90, 180, 33.5f};
    for (int i = 0; i < 600; ++i) {
        const float x = i % 3 == 0 ? std::trunc(any(rng)) : any(rng), y = any(rng);
        const float sx = i % 7 == 0 ? 0 : scale(rng), sy = i % 5 == 0 ? 1 : scale(rng);
        const float degrees = i % 2 == 0 ? turns[i / 2 % 6] : any(rng);
        const float ox = i % 4 == 0 ? 0 : any(rng), oy = any(rng);
        const Matrix44 expected = chain(x, y, sx, sy, degrees, ox, oy);
        Matrix44 onePass;
        Matrix_SetTransform2D(&onePass, x, y, sx, sy, degrees, ox, oy);
        Matrix44 parent = translation(any(rng), any(rng));
        parent.m[0] = scale(rng);
        parent.m[5] = scale(rng);
        Matrix44 applied = parent, onto;
        Matrix_ApplyTransform2D(&applied, x, y, sx, sy, degrees, ox, oy);
        Matrix_Multiply(&onto, &parent, &expected);
        for (int e = 0; e < 16; ++e) {
            // Equal as numbers: a zero term may keep a sign the chain's sums
            // of products drop (-0 for +0), as the closed form always has.
            EXPECT_EQ(onePass.m[e], expected.m[e])
                << "case " << i << " element " << e << ": " << onePass.m[e] << " against " << expected.m[e];
            EXPECT_EQ(std::bit_cast<uint32_t>(applied.m[e]), std::bit_cast<uint32_t>(onto.m[e]))
                << "case " << i << " element " << e << " onto a parent";
        }
    }
}

}  // namespace
}  // namespace sequence_test
