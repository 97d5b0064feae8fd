// The "SequenceEvalNode" properties: the transform setters rebuild the
// matrix as origin, scale, rotation, position; the colour, matrix and
// per-track properties with their index rules and messages.
#include <cmath>

#include "Files/Sequence/SequenceTrack.h"
#include "Files/Sequence/TrackEvalNode.h"
#include "tests/unit/sequence/SequenceTestSupport.h"

namespace sequence_test {
namespace {

// Writes evaluation node properties by their script names and compares the node's stored values,
// flags and reported messages with what is expected. The fixture gives each test a new node, whose
// matrix starts as this identity and whose flags start at zero. Successful writes are checked by
// the elements and flag bits they change, refused ones by their message and by the node staying as
// it was.
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

class NodeProperties : public testing::Test {
protected:
    // Clears the shown error too, so a message left by an earlier test cannot be taken for one of
    // this test's.
    void SetUp() override {
        RegisterBuiltinsOnce();
        ClearShownError();
        node = new TrackEvalNode();
    }
    TrackEvalNode* node = nullptr;
};

TEST_F(NodeProperties, TransformSettersRebuildTheMatrixAndMarkTheirParameter) {
    struct Step {
        const char* name;
        double value;
    };
    // Only the elements listed in changed differ from the identity. With scaley 3 and yorigin 1,
    // element 13 is -3 and not -1, because the origin is subtracted before the scale applies; posx
    // 5 after a rotation of 90 stays 5, because position comes last. Both origin axes share bit 16
    // of the set flags, and only the origin setters add an override flag.
    struct Case {
        std::vector<Step> steps;
        int changed[5];  // indices of the matrix that differ from the identity, -1 for none
        float want[5];
        uint64_t bits;
        uint8_t overrides;
    };
    const float c90 = std::cos(90 * 3.14159265f / 180), s90 = std::sin(90 * 3.14159265f / 180);
    const Case cases[] = {
        {{{"posx", 10}}, {12, -1, -1, -1, -1}, {10}, 1ull << 14, 0},
        {{{"xorigin", 2}}, {12, -1, -1, -1, -1}, {-2}, 1ull << 16, kNodeXOriginSet},
        {{{"rotation", 90}, {"posx", 5}}, {0, 1, 4, 5, 12}, {c90, -s90, s90, c90, 5}, (1ull << 8) | (1ull << 14), 0},
        {{{"scaley", 3}, {"yorigin", 1}}, {5, 13, -1, -1, -1}, {3, -3}, (1ull << 15) | (1ull << 16), kNodeYOriginSet},
    };
    for (const Case& c : cases) {
        // A new node for each case, since the flags add up over writes and are compared exactly.
        TrackEvalNode* fresh = new TrackEvalNode();
        for (const Step& s : c.steps) Write(fresh, s.name, Real(s.value));
        SCOPED_TRACE(c.steps.front().name);
        float want[16];
        std::copy(kIdentity, kIdentity + 16, want);
        for (int i = 0; i < 5; ++i)
            if (c.changed[i] >= 0) want[c.changed[i]] = c.want[i];
        // A tolerance is needed because the float cosine of 90 degrees is not exactly zero.
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(fresh->values.matrix.m[i], want[i], 1e-6) << "element " << i;
        EXPECT_EQ(fresh->values.setFlags, c.bits);
        EXPECT_EQ(fresh->values.overrideFlags, c.overrides);
        RValue matrix = Read(fresh, "matrix");
        EXPECT_EQ(Numbers(matrix).size(), 16u);
        RValue_Free(&matrix);
    }
}

TEST_F(NodeProperties, ColourTakesAPackedNumberOrAnArrayShownAlphaFirst) {
    // Alpha sits in the top byte and the first colour part in bits 16 to 23, so the array read
    // back is 64/255, 1, 0, 0. Both spellings of the name reach the same value.
    Write(node, "colormultiply", Real((64u << 24) | (255u << 16)));
    RValue shown = Read(node, "colourmultiply");
    const std::vector<double> got = Numbers(shown);
    RValue_Free(&shown);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_NEAR(got[0], 64 / 255.0, 1e-6);
    EXPECT_EQ(got[1], 1);
    EXPECT_EQ(got[2], 0);
    EXPECT_EQ(got[3], 0);
    EXPECT_EQ(node->values.setFlags, 1ull << 10);
    // An opaque word is above the largest int32: alpha 1, not a saturated 0x80.
    Write(node, "colouradd", Real(0xFF8040C0u));
    // Storage keeps alpha last, at index 3, whereas scripts see it first.
    EXPECT_EQ(node->values.colourAdd[3], 1.0f);
    EXPECT_EQ(node->values.colourAdd[0], 0x80 / 255.0f);
    EXPECT_EQ(node->values.colourAdd[2], 0xC0 / 255.0f);
    // Script index 0 is alpha, so this changes stored element 3 and leaves the 1.0 in element 0.
    Write(node, "colormultiply", Real(0.5), 0);
    EXPECT_EQ(node->values.colourMultiply[3], 0.5f);
    EXPECT_EQ(node->values.colourMultiply[0], 1.0f);
    Write(node, "coloradd", ArrayOf({Real(1), Real(0.25), Real(0.5), Real(0.75)}));
    EXPECT_EQ(node->values.colourAdd[0], 0.25f);
    EXPECT_EQ(node->values.colourAdd[3], 1.0f);
    EXPECT_EQ(node->values.setFlags, (1ull << 10) | (1ull << 9));
}

TEST_F(NodeProperties, IndexErrorsAndInvalidArraysChangeNothing) {
    struct Case {
        const char* name;
        bool write;
        RValue value;
        // NO_INDEX addresses the whole property. Other numbers are checked as element indices, -1
        // included, which is why writing colormultiply at -1 reports an index error.
        int32_t index;
        const char* message;
    };
    // Write takes (and releases) each value.
    const Case cases[] = {
        {"matrix", false, Real(0), 16, "trying to access index 16 from an array with 16 elements"},
        {"matrix", true, Real(1), 16, "Trying to access index 16 from an array with 16 elements"},
        {"matrix", true, ArrayOf({Real(1), Real(2)}), NO_INDEX, "Invalid array passed to matrix property"},
        {"colormultiply", false, Real(0), 4, "trying to access index 4 from an array with 4 elements"},
        {"colormultiply", true, Real(1), -1, "Trying to access index -1 from an array with 4 elements"},
        {"colormultiply", true, ArrayOf({Real(1)}), NO_INDEX, "Invalid array passed to colorMultiply property"},
        {"coloradd", true, ArrayOf({Real(1)}), NO_INDEX, "Invalid array passed to colorAdd property"},
        {"posx", false, Real(0), 1, "trying to index a property which is not an array"},
        {"activeTracks", false, Real(0), 0, "trying to access index 0 from an array with 0 elements"},
    };
    for (const Case& c : cases) {
        // Without this, a case that reported nothing could pass on the message of the case before
        // it.
        ClearShownError();
        if (c.write) {
            Write(node, c.name, c.value, c.index);
        } else {
            RValue ignored = Read(node, c.name, c.index);
            RValue_Free(&ignored);
        }
        EXPECT_EQ(Reported(), c.message) << c.name;
    }
    // Checked once after all the cases: a refused write must not mark its parameter as set either.
    EXPECT_EQ(node->values.setFlags, 0u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(node->values.matrix.m[i], kIdentity[i]);
    EXPECT_EQ(node->values.colourMultiply[3], 1.0f);
}

// The type of the node's track decides which stored numbers can be read. Sprite 7 reads as -1 on
// an audio track and as 7 on a graphic one, where instance 12 reads as -4.
TEST_F(NodeProperties, TrackWordsGiveTheirDefaultOnOtherTracks) {
    CSequenceBaseTrack* audio = SequenceTrack_New(TRACK_AUDIO);
    CSequenceBaseTrack* graphic = SequenceTrack_New(TRACK_GRAPHIC);
    node->values.spriteIndex = 7;
    node->values.instanceId = 12;
    node->values.soundIndex = 3;
    node->track = audio;
    EXPECT_EQ(Number(Read(node, "spriteIndex")), -1);
    EXPECT_EQ(Number(Read(node, "soundIndex")), 3);
    node->track = graphic;
    EXPECT_EQ(Number(Read(node, "spriteIndex")), 7);
    EXPECT_EQ(Number(Read(node, "instanceID")), -4);
    EXPECT_EQ(Number(Read(node, "sequenceID")), -1);
    // With no track, both the track and the parent read as the number -1, not as an object.
    node->track = nullptr;
    EXPECT_EQ(Number(Read(node, "track")), -1);
    EXPECT_EQ(Number(Read(node, "parent")), -1);
}

}  // namespace
}  // namespace sequence_test
