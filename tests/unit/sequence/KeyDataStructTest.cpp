// Key data as scripts see it: each kind's class and prototype, defaults,
// conversions, the colour array, the text alignment word, curve references
// and the message list, with every message.
#include <gtest/gtest.h>

#include "Files/Sequence/AnimCurve.h"
#include "Files/Sequence/Keyframe.h"
#include "Files/Sequence/SequenceAsset.h"
#include "SequenceTestSupport.h"

namespace sequence_test {
namespace {

// Builds key data through the script builtin, drives it through its script properties, and checks
// both what a script reads back and the C++ fields underneath. The fixture registers the builtins
// and clears the last shown error before each test, so a message left by one test cannot satisfy a
// check in the next. Within a test, errors are matched by their text, and the error is cleared
// between steps where an older message could be mistaken for a new one. Refused writes are
// followed by a look at the old value, which has to survive them.
class KeyData : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterBuiltinsOnce();
        ClearShownError();
    }
    // The kind goes to the builtin as a real, as a script would pass it. EXPECT_TRUE records a
    // failure without stopping, so the object test is repeated before the cast and a failed
    // creation gives null.
    static CTrackKeyBase* New(int32_t kind) {
        RValue made = CallBuiltinNamed("sequence_keyframedata_new", {Real(kind)});
        EXPECT_TRUE(RValue_IsObject(&made)) << kind;
        return RValue_IsObject(&made) ? static_cast<CTrackKeyBase*>(made.obj) : nullptr;
    }
};

TEST_F(KeyData, EveryKindHasItsClassPrototypeAndDefaults) {
    struct Case {
        int32_t kind;
        const char* className;
        const char* property;
        double fresh;
    };
    // Each row checks one number-valued property, so kind 2 takes three rows. Kinds 4 and 6 are
    // left to the tests below, because a colour reads as an array and a string as text.
    const Case cases[] = {
        {1, "SequenceGraphicKeyframeData", "spriteIndex", -1},
        {2, "SequenceAudioKeyframeData", "playbackMode", 0},
        {2, "SequenceAudioKeyframeData", "soundIndex", -1},
        {2, "SequenceAudioKeyframeData", "emitterIndex", -1},
        {3, "SequenceRealKeyframeData", "value", 0},
        {5, "SequenceBoolKeyframeData", "value", 0},
        {7, "SequenceSequenceKeyframeData", "sequence", -1},
        {13, "SequenceSpriteFramesKeyframeData", "imageIndex", 0},
        {14, "SequenceInstanceKeyframeData", "objectIndex", -1},
        {15, "SequenceMessageEventKeyframeData", "channel", -1},
        {16, "SequenceKeyframeData", "channel", -1},
        {17, "SequenceTextKeyframeData", "fontIndex", -1},
        {18, "SequenceParticleKeyframeData", "particleSystemIndex", -1},
    };
    for (const Case& c : cases) {
        CTrackKeyBase* key = New(c.kind);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->objectKind, OBJKIND_TRACKKEY);
        EXPECT_STREQ(key->className, c.className);
        // The prototype is named after the class, for example SequenceRealKeyframeDataPrototype
        // for kind 3.
        EXPECT_EQ(std::string(key->prototype->className), std::string(c.className) + "Prototype");
        EXPECT_EQ(Number(Read(key, "channel")), -1) << c.className;
        EXPECT_EQ(Number(Read(key, c.property)), c.fresh) << c.className << "." << c.property;
    }
    // A particle key made after an instance key still has its own properties.
    CTrackKeyBase* particle = New(18);
    // The loop has already made kind 14, so a prototype shared between kinds would show
    // objectIndex here.
    EXPECT_EQ(particle->prototype->FindMember("objectIndex"), nullptr);
    EXPECT_NE(particle->prototype->FindMember("particleSystemIndex"), nullptr);
    EXPECT_EQ(Number(Read(New(16), "event")), -1) << "a moment's event member before preparing";
}

// The word holds alpha in the top byte, then blue, green and red in the low byte, while the array
// runs alpha, red, green, blue. Components are scaled by 255, truncated and masked to a byte, not
// clamped. The property answers to both spellings, color and colour.
TEST_F(KeyData, TheColourReadsAsAlphaRedGreenBlueAndTakesArraysOrWords) {
    CTrackKeyBase* key = New(4);
    auto* colour = static_cast<CCurveTrackKey*>(key);
    EXPECT_EQ(Numbers(Read(key, "color")), std::vector<double>({1, 1, 1, 1}));
    struct Case {
        std::vector<double> components;
        uint32_t word;
    };
    const Case cases[] = {
        {{0.5, 1, 0, 0}, 0x7F0000FFu},  // alpha 0.5 x 255 = 127.5 truncates to 127
        {{1, 1.5, 0, 0}, 0xFF00007Eu},  // 382 & 255 = 126
        {{0, 0, 0, 1}, 0x00FF0000u},
    };
    for (const Case& c : cases) {
        std::vector<RValue> items;
        for (double v : c.components) items.push_back(Real(v));
        Write(key, "colour", ArrayOf(items));
        EXPECT_EQ(colour->colour, c.word);
    }
    // This number is above the signed 32-bit maximum of 2147483647, so the conversion has to keep
    // the top bit for alpha to stay 0xFF.
    Write(key, "colour", Real(4278255360.0));  // 0xFF00FF00
    EXPECT_EQ(colour->colour, 0xFF00FF00u);
    EXPECT_EQ(Numbers(Read(key, "color")), std::vector<double>({1, 0, 1, 0}));
    EXPECT_EQ(Number(Read(key, "color", 2)), 1);
    Read(key, "color", 4);
    EXPECT_EQ(Reported(), "trying to access index 4 from an array with 4 elements");
    CAnimCurve* curve = AnimCurve_Create();
    Write(key, "curve", Object(curve));
    ClearShownError();
    // Three components are one too few. The refusal must come before anything is changed, so both
    // the word and the curve set just above are checked afterwards.
    Write(key, "colour", ArrayOf({Real(1), Real(1), Real(1)}));
    EXPECT_EQ(Reported(), "Invalid array passed to color property");
    EXPECT_EQ(colour->colour, 0xFF00FF00u);
    EXPECT_EQ(Read(key, "curve").obj, curve) << "a refused colour keeps the curve";
    AnimCurve_Destroy(curve);
}

TEST_F(KeyData, CurveReferencesByIndexOrEmbedded) {
    CTrackKeyBase* key = New(3);
    CAnimCurve* inTable = AnimCurve_Create();
    // Made with plain new, this curve never gets a table index, so the key has to hold the object
    // itself.
    auto* loose = new CAnimCurve();
    Write(key, "curve", Object(loose));
    EXPECT_EQ(Read(key, "curve").obj, loose) << "a curve in no table is held embedded";
    // Switching to an index must also let go of the embedded curve, or the key would carry two
    // references at once.
    Write(key, "curve", Real(inTable->index));
    EXPECT_EQ(Read(key, "curve").obj, inTable);
    EXPECT_EQ(static_cast<CCurveTrackKey*>(key)->embeddedCurve, nullptr);
    Write(key, "curve", Real(9999));
    EXPECT_EQ(Reported(), "Invalid curve passed to curve property of keyframe channel");
    EXPECT_EQ(Read(key, "curve").obj, inTable);
    Write(key, "value", Real(2.5));
    EXPECT_EQ(Number(Read(key, "value")), 2.5);
    EXPECT_EQ(Number(Read(key, "curve")), -1) << "a constant drops the curve";
    // Written straight to the field, this index bypasses the check that refused 9999, so the
    // getter has to cope with a bad index itself.
    static_cast<CCurveTrackKey*>(key)->curveIndex = 12345;
    EXPECT_EQ(Number(Read(key, "curve")), -1) << "an index outside the table";
    AnimCurve_Destroy(inTable);
}

TEST_F(KeyData, TextAlignmentWrapAndStrings) {
    CTrackKeyBase* key = New(17);
    // Each alignment has one byte: 300 & 255 = 44, and the overflow must not spill into the
    // vertical byte above it. With 1 and 2 the word is 1 + 2 * 256 = 0x201.
    Write(key, "alignmentH", Real(300));
    EXPECT_EQ(Read(key, "alignmentH").v32, 44);
    EXPECT_EQ(Read(key, "alignmentV").v32, 0);
    Write(key, "alignmentH", Real(1));
    Write(key, "alignmentV", Real(2));
    EXPECT_EQ(static_cast<CTextTrackKey*>(key)->alignment, 0x201);
    Write(key, "wrap", Real(0.7));
    EXPECT_EQ(Number(Read(key, "wrap")), 1);
    Write(key, "text", Str("one"));
    Write(key, "text", Str("two"));
    EXPECT_EQ(ReadText(key, "text"), "two");
    CTrackKeyBase* string = New(6);
    EXPECT_EQ(ReadText(string, "value"), "");
    Write(string, "value", Real(5));
    EXPECT_EQ(ReadText(string, "value"), "5");
    Read(string, "value", 0);
    EXPECT_EQ(Reported(), "trying to index a property which is not an array");
}

TEST_F(KeyData, MessageEventsAreReplacedOnlyByAWholeArrayOfStrings) {
    CTrackKeyBase* key = New(15);
    Write(key, "events", ArrayOf({Str("a"), Str("b")}));
    EXPECT_EQ(ReadText(key, "events", 1), "b");
    // The valid first entry must not be stored before the second is found to be a number; entries
    // are checked before the old list is replaced.
    Write(key, "events", ArrayOf({Str("a"), Real(5)}));
    EXPECT_EQ(Reported(), "Entry 1 in array passed to events property is not a string");
    EXPECT_EQ(static_cast<CMessageEventKey*>(key)->messageCount, 2) << "the old list stays";
    ClearShownError();
    Read(key, "events", 3);
    EXPECT_EQ(Reported(), "Trying to access entry 3 in an array with 2 elements");
    ClearShownError();
    Write(key, "events", Str("x"), 0);
    EXPECT_EQ(Reported(), "Can't currently set an individual element of the events property");
    // An empty array is a valid list and clears the messages, unlike the refused writes above.
    Write(key, "events", ArrayOf({}));
    EXPECT_EQ(static_cast<CMessageEventKey*>(key)->messageCount, 0);
}

TEST_F(KeyData, TheSequenceOfASequenceKeyIsATableSlot) {
    CTrackKeyBase* key = New(7);
    CSequence* sequence = SequenceManager_NewSequence();
    Write(key, "sequence", Object(sequence));
    EXPECT_EQ(Read(key, "sequence").obj, sequence);
    // These are the nearest values outside the valid slots, which run from 0 to the slot count
    // minus one.
    for (double bad : {-1.0, static_cast<double>(SequenceManager_SlotCount())}) {
        ClearShownError();
        Write(key, "sequence", Real(bad));
        EXPECT_EQ(Reported(), "Invalid sequence passed to sequence property of keyframe channel") << bad;
    }
    SequenceManager_DestroySequence(sequence);
}

TEST_F(KeyData, KeyframeChannelsReadSortedAndAreReplacedAsAWhole) {
    RValue made = CallBuiltinNamed("sequence_keyframe_new", {Real(1)});
    ASSERT_TRUE(RValue_IsObject(&made));
    ZZObjectBase* keyframe = made.obj;
    EXPECT_STREQ(keyframe->className, "SequenceKeyframe");
    std::vector<RValue> keys;
    for (int channel : {2, 0, 1}) {
        CTrackKeyBase* key = New(1);
        key->channel = channel;
        keys.push_back(Object(key));
    }
    Write(keyframe, "channels", ArrayOf(keys));
    std::vector<int32_t> channels;
    for (ZZObjectBase* key : Objects(Read(keyframe, "channels"))) channels.push_back(static_cast<CTrackKeyBase*>(key)->channel);
    EXPECT_EQ(channels, std::vector<int32_t>({0, 1, 2}));
    CTrackKeyBase* first = New(1);
    CTrackKeyBase* second = New(1);
    first->channel = second->channel = 0;
    // Both keys claim channel 0 and the later one wins. Channels 1 and 2 from the previous write
    // are gone too, since the array replaces the whole map.
    Write(keyframe, "channels", ArrayOf({Object(first), Object(second)}));
    EXPECT_EQ(Objects(Read(keyframe, "channels")), std::vector<ZZObjectBase*>({second}));
    // Had entries been applied one by one, first would have taken channel 0 before the number was
    // refused; second still being there shows that nothing was applied.
    Write(keyframe, "channels", ArrayOf({Object(first), Real(3)}));
    EXPECT_EQ(Reported(), "Entry 1 in array passed to channels property is not an keyframe channel");
    EXPECT_EQ(Objects(Read(keyframe, "channels")), std::vector<ZZObjectBase*>({second}));
    Write(keyframe, "frame", Real(2.5));
    Write(keyframe, "stretch", Boolean(true));
    EXPECT_EQ(Number(Read(keyframe, "frame")), 2.5);
    EXPECT_EQ(Number(Read(keyframe, "stretch")), 1);
}

}  // namespace
}  // namespace sequence_test
