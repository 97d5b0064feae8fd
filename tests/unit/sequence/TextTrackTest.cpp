// Text tracks: the layout and effect parameters their parameter tracks write
// into the node, the player's effect switches, and the node properties that
// read and write them only on text tracks.
#include <gtest/gtest.h>

#include "Files/Sequence/SequenceEvaluate.h"
#include "Files/Sequence/SequenceTextTrack.h"
#include "Files/Sequence/SequenceTrack.h"
#include "Files/Sequence/TrackEvalNode.h"
#include "Files/Sequence/TrackKeys.h"
#include "tests/unit/sequence/SequenceTestSupport.h"

namespace sequence_test {
namespace {

// A parameter track of one keyframe at frame 0 holding its value (a colour
// track's word, a real track's channels 0 and 1).
CSequenceParameterTrack* TextParameter(int32_t type, int32_t id, float first, float second = 0, uint32_t colour = 0) {
    auto* track = static_cast<CSequenceParameterTrack*>(SequenceTrack_New(type));
    track->subType = id;
    // Both channels go into one map, so the track has a single keyframe. Channel 1 exists only on
    // a real track and is 0 unless the caller gives it, while a colour track carries its word in
    // channel 0.
    auto* map = new KeyChannelMap(2);
    auto* a = new CCurveTrackKey(type == TRACK_COLOUR ? KEY_COLOUR : KEY_REAL);
    a->channel = 0;
    a->value = first;
    a->colour = colour;
    map->Insert(0, a);
    if (type == TRACK_REAL) {
        auto* b = new CCurveTrackKey(KEY_REAL);
        b->channel = 1;
        b->value = second;
        map->Insert(1, b);
    }
    // The keyframe starts at frame 0 and is 10 long, so a head of 1, 2 or 3 lies inside it. The
    // map and its keys are handed over here, and the helper neither keeps nor deletes them.
    EXPECT_TRUE(track->keyframes->AddKeyframe(false, false, map, 0, 10));
    return track;
}

// A text track with one keyframe over frames 0..9.
CSequenceBaseTrack* TextTrack() {
    CSequenceBaseTrack* track = SequenceTrack_New(TRACK_TEXT);
    auto* map = new KeyChannelMap(1);
    auto* key = new CTextTrackKey();
    key->channel = 0;
    map->Insert(0, key);
    CKeyFrameStore* store = track->GetKeyframeStore();
    EXPECT_NE(store, nullptr);
    // EXPECT_NE records a failure but lets the function run on, and the ASSERT forms cannot be
    // used in a function that returns a value, so this test keeps a missing store from being
    // dereferenced.
    if (store != nullptr) {
        EXPECT_TRUE(store->AddKeyframe(false, false, map, 0, 10));
    }
    return track;
}

// One evaluation must bring several sub-tracks' values into the node, each by the track's subType.
// The ids double as bit numbers in setFlags, which is how later code can tell a written value from
// a default.
TEST(SequenceTextTrack, ParameterTracksWriteLayoutAndEffects) {
    CSequenceBaseTrack* text = TextTrack();
    // Pushed to the front, so the last added is evaluated first.
    CSequenceBaseTrack_AddSubTrack(text, TextParameter(TRACK_REAL, 20, 100, 50));
    CSequenceBaseTrack_AddSubTrack(text, TextParameter(TRACK_REAL, 22, 4));
    CSequenceBaseTrack_AddSubTrack(text, TextParameter(TRACK_REAL, 24, 0.25f));
    // Alpha 0x80, blue 0xFF (red in the low byte).
    CSequenceBaseTrack_AddSubTrack(text, TextParameter(TRACK_COLOUR, 25, 0, 0, 0x80FF0000u));
    CSequenceBaseTrack_AddSubTrack(text, TextParameter(TRACK_REAL, 32, 3, -2));
    // A row that needs a colour track ignores a real one.
    CSequenceBaseTrack_AddSubTrack(text, TextParameter(TRACK_REAL, 30, 1));
    TrackEvalValues v;
    // The head is at frame 2, inside every keyframe added above, so each sub-track has a value to
    // offer.
    Sequence_EvaluateTrackParameters(text, &v, 0xFFFFFFFFu, 2, 100);
    // Each accepted id raises its own bit. Bit 30 must be missing, because that row got a real
    // track instead of a colour track. The constants are 64 bits wide since id 32 would not fit in
    // a 32-bit shift.
    EXPECT_EQ(v.setFlags, (1ull << 20) | (1ull << 22) | (1ull << 24) | (1ull << 25) | (1ull << 32));
    EXPECT_FLOAT_EQ(v.frameSizeX, 100);
    EXPECT_FLOAT_EQ(v.frameSizeY, 50);
    EXPECT_FLOAT_EQ(v.lineSpacing, 4);
    EXPECT_FLOAT_EQ(v.textEffect.thickness, 0.25f);
    // Only the low 24 bits are compared, because the alpha is kept apart in coreAlpha: the word
    // 0x80FF0000 splits into colour 0xFF0000 and alpha 0x80, which is 128 / 255 or about 0.502.
    EXPECT_EQ(v.textEffect.coreColour & 0xFFFFFFu, 0xFF0000u);
    EXPECT_NEAR(v.textEffect.coreAlpha, 128 / 255.0, 1e-6);
    EXPECT_FLOAT_EQ(v.textEffect.dropShadowOffsetX, 3);
    EXPECT_FLOAT_EQ(v.textEffect.dropShadowOffsetY, -2);
    EXPECT_EQ(v.textEffect.outlineColour, 0xFF000000u) << "the real track's value was not taken";
}

TEST(SequenceTextTrack, TheGlowEndATrackSetTurnsGlowOn) {
    CSequenceBaseTrack* text = TextTrack();
    CSequenceBaseTrack_AddSubTrack(text, TextParameter(TRACK_REAL, 27, 32));
    TrackEvalValues v;
    // The order matters: the evaluation writes the glow end and raises bit 27, and the update then
    // derives the switches from those values and bits.
    Sequence_EvaluateTrackParameters(text, &v, 0xFFFFFFFFu, 1, 100);
    Sequence_UpdateTextTrack(&v, text, 1, 100);
    // The glow start was never written, so the glow can only have come from the end value of 32.
    EXPECT_EQ(v.textEffect.glowStart, 0);
    EXPECT_TRUE(v.textEffect.glowEnable);
    EXPECT_TRUE(v.textEffect.effectsEnabled);
    // No bit of the outline or the shadow was raised, so both stay off although the default
    // outline distance would show an outline if it had been set.
    EXPECT_FALSE(v.textEffect.outlineEnable);
    EXPECT_FALSE(v.textEffect.dropShadowEnable);
}

// A switch needs both a raised bit and a value that would be visible. Each row starts from default
// values, applies its change and raises the bits by hand, so no parameter track is involved.
TEST(SequenceTextTrack, EffectSwitchesFollowWhatWasSet) {
    struct Case {
        const char* what;
        uint64_t set;
        void (*change)(FontEffects&);
        bool effects, glow, outline, shadow;
    };
    // The rows mostly come in pairs, one with a value that shows nothing and one that does. Bit 29
    // with the untouched outline distance turns the outline on, while the first row has the same
    // distance without the bit and stays off. Thickness and core colour turn on the effects as a
    // whole but none of the three named switches.
    const Case cases[] = {
        {"nothing set, defaults that would show", 0, [](FontEffects&) {}, false, false, false, false},
        {"thickness 0", 1ull << 24, [](FontEffects&) {}, false, false, false, false},
        {"thickness 2", 1ull << 24, [](FontEffects& e) { e.thickness = 2; }, true, false, false, false},
        {"white opaque core", 1ull << 25, [](FontEffects&) {}, false, false, false, false},
        {"cyan core", 1ull << 25, [](FontEffects& e) { e.coreColour = 0xFFFFFF00u; }, true, false, false, false},
        {"half-transparent core", 1ull << 25, [](FontEffects& e) { e.coreAlpha = 0.5f; }, true, false, false, false},
        {"glow start 0", 1ull << 26, [](FontEffects&) {}, false, false, false, false},
        {"glow start 4", 1ull << 26, [](FontEffects& e) { e.glowStart = 4; }, true, true, false, false},
        {"outline distance 1", 1ull << 29, [](FontEffects&) {}, true, false, true, false},
        {"outline distance 0", 1ull << 29, [](FontEffects& e) { e.outlineDistance = 0; }, false, false, false, false},
        {"shadow softness 0", 1ull << 31, [](FontEffects&) {}, false, false, false, false},
        {"shadow softness 5", 1ull << 31, [](FontEffects& e) { e.dropShadowSoftness = 5; }, true, false, false, true},
        {"shadow offset 0, 3", 1ull << 32, [](FontEffects& e) { e.dropShadowOffsetY = 3; }, true, false, false, true},
        {"only a shadow colour", 1ull << 33, [](FontEffects&) {}, false, false, false, false},
    };
    CSequenceBaseTrack* text = TextTrack();
    for (const Case& c : cases) {
        // Values made anew for each row keep one row's change from leaking into the next.
        TrackEvalValues v;
        c.change(v.textEffect);
        v.textEffect.effectsEnabled = true;  // the player decides afresh
        v.setFlags = c.set;
        // Head 3 is inside the track's only keyframe, which the update needs before it touches the
        // switches.
        Sequence_UpdateTextTrack(&v, text, 3, 100);
        EXPECT_EQ(v.textEffect.effectsEnabled, c.effects) << c.what;
        EXPECT_EQ(v.textEffect.glowEnable, c.glow) << c.what;
        EXPECT_EQ(v.textEffect.outlineEnable, c.outline) << c.what;
        EXPECT_EQ(v.textEffect.dropShadowEnable, c.shadow) << c.what;
    }
    // Without a keyframe at the head the switches stay as they are.
    TrackEvalValues outside;
    outside.textEffect.effectsEnabled = true;
    // Head 50 is past the keyframe's last frame, 9, so the true set above must survive even though
    // no bits are raised.
    Sequence_UpdateTextTrack(&outside, text, 50, 100);
    EXPECT_TRUE(outside.textEffect.effectsEnabled);
}

// The same property calls run against two nodes that differ in their track's type, so a test can
// show that a text property takes effect on one and is ignored on the other.
class TextNodeProperties : public testing::Test {
protected:
    void SetUp() override {
        RegisterBuiltinsOnce();
        ClearShownError();
        text = new TrackEvalNode();
        text->track = SequenceTrack_New(TRACK_TEXT);
        graphic = new TrackEvalNode();
        graphic->track = SequenceTrack_New(TRACK_GRAPHIC);
    }
    TrackEvalNode* text = nullptr;
    TrackEvalNode* graphic = nullptr;
};

TEST_F(TextNodeProperties, NumbersAndSwitchesOnTextTracksOnly) {
    struct Case {
        const char* name;
        double value;
        uint64_t bit;
        // What a track of another type reads back whatever was written: -1 for the sizes and
        // spacings, 0 for the effect values.
        double otherDefault;
    };
    // The two halves of a pair share one bit, 20 for the frame size and 32 for the shadow offset.
    // The two switches have bit 0 in this table because writing them must raise no flag at all.
    const Case cases[] = {
        {"frameSizeX", 120, 1ull << 20, -1},     {"frameSizeY", 40, 1ull << 20, -1},
        {"characterSpacing", 2, 1ull << 21, -1}, {"lineSpacing", 3, 1ull << 22, -1},
        {"paragraphSpacing", 5, 1ull << 23, -1}, {"thickness", 0.5, 1ull << 24, 0},
        {"glowStart", 6, 1ull << 26, 0},         {"glowEnd", 20, 1ull << 27, 0},
        {"outlineDist", 2, 1ull << 29, 0},       {"shadowSoftness", 7, 1ull << 31, 0},
        {"shadowOffsetX", 4, 1ull << 32, 0},     {"shadowOffsetY", -4, 1ull << 32, 0},
        {"glowEnabled", 1, 0, 0},                {"dropShadowEnabled", 1, 0, 0},
    };
    for (const Case& c : cases) {
        // Cleared for each row so that the comparison below sees just the bit this write raised,
        // not those gathered from earlier rows.
        text->values.setFlags = graphic->values.setFlags = 0;
        Write(text, c.name, Real(c.value));
        Write(graphic, c.name, Real(c.value));
        EXPECT_EQ(Number(Read(text, c.name)), c.value) << c.name;
        EXPECT_EQ(text->values.setFlags, c.bit) << c.name;
        EXPECT_EQ(Number(Read(graphic, c.name)), c.otherDefault) << c.name;
        EXPECT_EQ(graphic->values.setFlags, 0u) << c.name << " on a graphic track";
    }
    // The field is looked at directly, since the property read gives its fixed default on a
    // graphic track and would hide a value that had been stored.
    EXPECT_EQ(graphic->values.textEffect.thickness, 0) << "nothing written on other tracks";
    ClearShownError();
    // Indexing a plain number is an error that still yields a value, 0, rather than the 0.5
    // written earlier.
    EXPECT_EQ(Number(Read(text, "thickness", 1)), 0);
    EXPECT_EQ(Reported(), "trying to index a property which is not an array");
}

TEST_F(TextNodeProperties, ColoursTakeAPackedNumberAnArrayOrOneComponent) {
    // The script's word has red in its third byte, and the node keeps red in the lowest:
    // 0x40FF0000 becomes colour 0xFF with alpha 64 / 255.
    Write(text, "coreColor", Real((64u << 24) | (255u << 16)));  // 0xAARRGGBB: red
    EXPECT_EQ(text->values.textEffect.coreColour, 0xFFu);
    EXPECT_NEAR(text->values.textEffect.coreAlpha, 64 / 255.0, 1e-6);
    // The value was written as coreColor and is read as coreColour, so both spellings must reach
    // the same field. The array runs alpha, red, green, blue, and its numbers are copied out
    // before it is freed.
    RValue shown = Read(text, "coreColour");
    const std::vector<double> got = Numbers(shown);
    RValue_Free(&shown);
    // An ASSERT, because the lines below index all four elements.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_NEAR(got[0], 64 / 255.0, 1e-6);
    EXPECT_EQ(got[1], 1);
    EXPECT_EQ(got[2], 0);
    EXPECT_EQ(got[3], 0);
    // An opaque word is above the largest int32: it keeps its alpha byte
    // and colour bytes rather than saturating.
    Write(text, "coreColour", Real(0xFF8040C0u));
    EXPECT_EQ(text->values.textEffect.coreColour, 0x80u | (0x40u << 8) | (0xC0u << 16));
    EXPECT_EQ(text->values.textEffect.coreAlpha, 1.0f);
    // Alpha comes first in the array, so this is opaque with red 0, green 0.5 and blue 1.
    // Components are truncated, not rounded: 0.5 x 255 = 127.5 gives 127.
    Write(text, "glowColour", ArrayOf({Real(1), Real(0), Real(0.5), Real(1)}));
    EXPECT_EQ(text->values.textEffect.glowColour, (127u << 8) | (255u << 16));
    Write(text, "glowColor", Real(0.2), 1);  // red: trunc(0.2 x 255) = 51
    EXPECT_EQ(text->values.textEffect.glowColour, 51u | (127u << 8) | (255u << 16));
    // Index 0 is the alpha, which lives in a float of its own. 0.25 is exact in binary, so the
    // checks can ask for equality.
    Write(text, "shadowColor", Real(0.25), 0);
    EXPECT_EQ(text->values.textEffect.dropShadowAlpha, 0.25f);
    EXPECT_EQ(Number(Read(text, "shadowColour", 0)), 0.25);
    // Nothing cleared the flags on the way, so they hold the core, glow and shadow colours. The
    // shadow's bit came from a write of one component, which counts as setting the colour.
    EXPECT_EQ(text->values.setFlags, (1ull << 25) | (1ull << 28) | (1ull << 33));

    // Taken before the refused writes, so the end of this block can show that none of them changed
    // the colour or raised bit 30.
    const uint32_t before = text->values.textEffect.outlineColour;
    ClearShownError();
    // Index 4 is the first one past the four components. The message for a write starts with a
    // capital and the one for a read does not, so the two texts are not interchangeable.
    Write(text, "outlineColor", Real(1), 4);
    EXPECT_EQ(Reported(), "Trying to access index 4 from an array with 4 elements");
    ClearShownError();
    Write(text, "outlineColour", ArrayOf({Real(1), Real(1)}));
    EXPECT_FALSE(Reported().empty()) << "an array of two is refused";
    ClearShownError();
    EXPECT_EQ(Number(Read(text, "outlineColor", 5)), 0);
    EXPECT_EQ(Reported(), "trying to access index 5 from an array with 4 elements");
    EXPECT_EQ(text->values.textEffect.outlineColour, before);
    EXPECT_EQ(text->values.setFlags & (1ull << 30), 0u);

    // A colour on a graphic track reads as an array of four zeros, not as a single number, so a
    // script that indexes the result still works.
    Write(graphic, "coreColor", Real(0x4000FF00));
    EXPECT_EQ(graphic->values.setFlags, 0u);
    RValue zeros = Read(graphic, "coreColor");
    EXPECT_EQ(Numbers(zeros), (std::vector<double>{0, 0, 0, 0}));
    RValue_Free(&zeros);
}

}  // namespace
}  // namespace sequence_test
