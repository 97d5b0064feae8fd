// Sequences and curves read from game files the builder writes: the
// records' fields, snapped event frames, track order and tags, embedded
// curves, the preparation of event scripts, and damaged chunks refused
// without a read outside them.
#include <gtest/gtest.h>

#include <cstring>

#include "Files/Runner/GameImage.h"
#include "Files/Sequence/AnimCurve.h"
#include "Files/Sequence/Keyframe.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequenceAsset.h"
#include "Files/Sequence/SequenceTrack.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"
#include "SequenceTestSupport.h"
#include "tests/support/LoadedGameTest.h"

namespace sequence_test {
namespace {

// Runs small game descriptions, written as text in each test, through the builder and loader, then
// checks what arrives. On success a test looks objects up by name or index and follows their
// tracks, keyframe stores and channel maps, reading script properties through Read and Number. On
// refusal Load returns false and the test searches the captured output for the reason. Script
// names become methods in a separate step, Sequence_Prepare, so event members are checked after
// it. The built-ins are registered before each test because the end of a loaded game frees them.
class SequenceLoad : public LoadedGameTest {
protected:
    SequenceLoad() : LoadedGameTest(GameLoadOptions{}) {}
    void SetUp() override { RegisterBuiltinsOnce(); }
};

// Both scripts exit at once, as the test needs their names and not their effect: scr_step is bound
// to an event, scr_moment to a moment. The source also names no_such_script, which is left
// undefined on purpose.
constexpr const char* kScripts = R"(
[script scr_step]
    exit.i
[script scr_moment]
    exit.i
)";

TEST_F(SequenceLoad, TheRecordsFieldsEventKeyframesAndTracksArrive) {
    ASSERT_TRUE(Load(std::string(kScripts) + R"(
[curve crv_ramp]
channel = "x" linear 16
point = 0 0
point = 1 10
[sequence seq_main]
mode = 1
speed = 30
speedtype = 0
length = 100
origin = 10 -4
volume = 0.5
message = 99.9999 7 0 "near" "the" "end"
message = 99.9997 0 0 "kept"
message = 100 0 0 "end"
message = 5 0 0 "first"
message = 5 0 0 "second"
moment = 20 0 0 scr_moment
moment = 30 0 0
event = 3 scr_step
event = 1 no_such_script
track = t1 GraphicTrack "one"
track = t2 TextTrack "two" subtype=9 traits=3 applyonce=1
key = t2 0 10
data = 0 "hello" 2 0x201 4
track = t3 RealTrack "three" interpolation=1
key = t3 0 10 stretch
data = 0 2.5 embed=crv_ramp
key = t3 0 4
data = 1 9
tag = t1 invisible
tag = t1 disable
tag = t3 kind 5
track = g GroupTrack "group"
track = c1 BoolTrack "child one" parent=g
track = c2 StringTrack "child two" parent=g
key = c2 1 1
data = 0 "text"
)"));
    CSequence* sequence = SequenceManager_FindSequence("seq_main");
    ASSERT_NE(sequence, nullptr);
    EXPECT_TRUE(sequence->fromFile);
    // The only sequence in the source, so it takes the first index.
    EXPECT_EQ(sequence->index, 0);
    EXPECT_EQ(sequence->playbackMode, 1);
    EXPECT_EQ(sequence->playbackSpeed, 30);
    EXPECT_EQ(sequence->playbackSpeedType, 0);
    EXPECT_EQ(sequence->xOrigin, 10);
    EXPECT_EQ(sequence->yOrigin, -4);
    EXPECT_EQ(sequence->volume, 0.5f);

    const CKeyFrameStore* messages = sequence->messageEvents;
    std::vector<float> frames;
    // The source lists its messages out of frame order, so this also checks that the store is
    // sorted by frame. Five messages leave three keyframes: the two at 5 collapse into one, and so
    // do 99.9999 and 100, while 99.9997 is far enough from 100 to stay as it is.
    for (int32_t i = 0; i < messages->count; ++i) frames.push_back(messages->keys[i]->frame);
    EXPECT_EQ(frames, (std::vector<float>{5, 99.9997f, 100})) << "99.9999 snapped onto the existing 100, refused";
    EXPECT_EQ(messages->keys[0]->length, 0) << "event keyframes have no length";
    // The channel map is a hash table, so channel 0 need not sit in entry 0. Find turns the
    // channel number into the entry's position.
    auto* first = static_cast<CMessageEventKey*>(messages->keys[0]->channels->entries[messages->keys[0]->channels->Find(0)].value);
    EXPECT_STREQ(first->messages[0], "first") << "the duplicate frame keeps the first";

    std::vector<std::string> names;
    // Tracks come out in the reverse of their order in the source: t1, t2, t3, g becomes group,
    // three, two, one. The children of g are reversed in the same way below.
    for (ZZObjectBase* track : Objects(Read(sequence, "tracks"))) names.push_back(static_cast<CSequenceBaseTrack*>(track)->name);
    EXPECT_EQ(names, (std::vector<std::string>{"group", "three", "two", "one"}));
    CSequenceBaseTrack* group = sequence->firstTrack;
    names.clear();
    for (ZZObjectBase* track : Objects(Read(group, "tracks"))) names.push_back(static_cast<CSequenceBaseTrack*>(track)->name);
    EXPECT_EQ(names, (std::vector<std::string>{"child two", "child one"}));
    EXPECT_EQ(group->firstChild->parent, group);

    // With the order reversed, the last track is the first one listed, t1, which carries the
    // invisible and disable tags.
    CSequenceBaseTrack* one = sequence->lastTrack;
    EXPECT_EQ(Number(Read(one, "visible")), 0);
    EXPECT_EQ(Number(Read(one, "enabled")), 0);
    CSequenceBaseTrack* two = one->prevSibling;
    EXPECT_EQ(Number(Read(two, "subType")), 9) << "as stored, not from the name";
    EXPECT_EQ(Read(two, "traits").v32, 3);
    EXPECT_TRUE(two->applyOnce);
    // Entry 0 is a starting value that may be an unused slot. The loop replaces it with the entry
    // whose hash is nonzero, and since this keyframe holds one channel, that is the text key.
    auto* text = static_cast<CTextTrackKey*>(two->GetKeyframeStore()->keys[0]->channels->entries[0].value);
    for (int32_t i = 0; i < two->GetKeyframeStore()->keys[0]->channels->capacity; ++i)
        if (two->GetKeyframeStore()->keys[0]->channels->entries[i].hash) text = static_cast<CTextTrackKey*>(two->GetKeyframeStore()->keys[0]->channels->entries[i].value);
    EXPECT_STREQ(text->text, "hello");
    // The word must not be read as a plain nonzero test, which would give true here.
    EXPECT_FALSE(text->wrap) << "a wrap word of 2";
    // One stored word, 0x201, supplies both alignments: its low byte gives 1 for the horizontal
    // and the next byte gives 2 for the vertical.
    EXPECT_EQ(Read(text, "alignmentH").v32, 1);
    EXPECT_EQ(Read(text, "alignmentV").v32, 2);
    EXPECT_EQ(text->fontIndex, 4);

    auto* three = static_cast<CSequenceParameterTrack*>(group->nextSibling);
    EXPECT_EQ(three->interpolation, 1);
    ASSERT_NE(three->tags, nullptr) << "a tag entry of kind 5 still makes the map";
    EXPECT_EQ(three->tags->count, 0);
    ASSERT_EQ(three->GetKeyframeStore()->count, 1) << "two keyframes at frame 0: the first";
    // The length 10, the stretch flag and the value 2.5 all belong to the first of the two
    // keyframes. The refused one had length 4 and held 9 on channel 1.
    Keyframe* keyframe = three->GetKeyframeStore()->keys[0];
    EXPECT_TRUE(keyframe->stretch);
    EXPECT_EQ(keyframe->length, 10);
    auto* real = static_cast<CCurveTrackKey*>(keyframe->channels->entries[keyframe->channels->Find(0)].value);
    EXPECT_EQ(Number(Read(real, "value")), 2.5);
    auto* embedded = static_cast<CAnimCurve*>(Read(real, "curve").obj);
    ASSERT_NE(embedded, nullptr);
    EXPECT_FALSE(AnimCurve_InTable(embedded)) << "key data curves are in no table";
    // This 2.5 comes from the curve and not from the key's own value: the ramp runs from (0, 0) to
    // (1, 10), so a quarter of the way along it is 0.25 * 10.
    EXPECT_FLOAT_EQ(embedded->channels[0]->Evaluate(0.25f), 2.5f);

    // Preparing: the step event is a method, the others stay -1; the moment's name became its event.
    EXPECT_EQ(sequence->eventEntryCount, 2);
    // The missing script does not make preparation fail. Its entry is still counted in the 2
    // above, but no method is made for it.
    ASSERT_TRUE(Sequence_Prepare());
    EXPECT_EQ(Read(sequence, "event_step").obj != nullptr && RValue_IsObject(sequence->FindMember("event_step")), true);
    EXPECT_EQ(sequence->FindMember("event_step")->obj->objectKind, OBJKIND_METHOD);
    for (const char* member : {"event_create", "event_destroy", "event_clean_up", "event_step_begin", "event_step_end",
                               "event_async_system", "event_broadcast_message"})
        EXPECT_EQ(Number(*sequence->FindMember(member)), -1) << member;
    const CKeyFrameStore* moments = sequence->moments;
    ASSERT_EQ(moments->count, 2);
    // Moments are in frame order, so keyframe 0 is the one at 20 with a script name and keyframe 1
    // is the one at 30 without.
    auto* named = static_cast<CMomentEventKey*>(moments->keys[0]->channels->entries[moments->keys[0]->channels->Find(0)].value);
    auto* unnamed = static_cast<CMomentEventKey*>(moments->keys[1]->channels->entries[moments->keys[1]->channels->Find(0)].value);
    // Preparation uses the name up: the pointer is null afterwards and the method stands in the
    // event member instead.
    EXPECT_EQ(named->eventName, nullptr);
    EXPECT_EQ(named->FindMember("event")->obj->objectKind, OBJKIND_METHOD);
    EXPECT_EQ(Number(*unnamed->FindMember("event")), -1);
}

TEST_F(SequenceLoad, TheSnappedFrameIsWrittenBackIntoTheImage) {
    ASSERT_TRUE(Load(R"(
[sequence seq_snap]
length = 100
message = 99.9999 7 0 "a"
)"));
    // The keyframe header follows the record's nine words and the keyframe count.
    const CSequence* sequence = SequenceManager_FindSequence("seq_snap");
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(sequence->messageEvents->keys[0]->frame, 100);
    // The source asked for frame 99.9999 and length 7, so a header with exactly 100 and 0 can be
    // there only if the loader stored its corrected values in the image. As a float 99.9999
    // differs from 100, which makes the exact comparison meaningful.
    bool found = false;
    for (uint8_t* p = GameImage; p + 8 <= GameImageEnd; p += 4)
        if (ReadF32LE(p) == 100.0f && ReadU32LE(p + 4) == 0 && ReadU32LE(p + 12) == 0 && ReadU32LE(p + 16) == 1) found = true;
    EXPECT_TRUE(found) << "frame 100 and length 0 in the file image";
}

TEST_F(SequenceLoad, CurvesOfTheChunkKeepTheSlotOfTheirPosition) {
    ASSERT_TRUE(Load(R"(
[curve none]
[curve crv_a]
channel = "x" linear 16
point = 0 0
point = 0.5 1
point = 1 0
channel = "y" bezier 8
point = 0 0 0 0 0.25 1
point = 1 1 -0.25 -1 0 0
point = 2 2
[curve crv_b]
[sequence seq_with_curves]
track = t RealTrack "r"
curve = t crv_a
curve = t none
)"));
    // The "none" entry takes position 0 without making a curve, so crv_a is 1 and crv_b is 2.
    // Closing the gap would shift every index that refers to a curve by position.
    ASSERT_TRUE(AnimCurve_Exists(1));
    EXPECT_EQ(AnimCurve_Find("crv_a"), 1);
    EXPECT_EQ(AnimCurve_Find("crv_b"), 2);
    CAnimCurve* a = AnimCurve_Get(1);
    EXPECT_TRUE(a->fromFile);
    ASSERT_EQ(a->channelCount, 2);
    EXPECT_EQ(a->channels[0]->pointCount, 3);
    // A bezier point is written as x, value, in handle, out handle, so -0.25 is the third number
    // of the second point.
    EXPECT_EQ(a->channels[1]->points[1]->inHandleX, -0.25f);
    EXPECT_EQ(a->channels[1]->iterations, 8);
    // The track's embedded curve took the first free slot.
    CSequenceBaseTrack* track = SequenceManager_FindSequence("seq_with_curves")->firstTrack;
    // The track lists two curves, but the "none" one adds nothing to the count.
    ASSERT_EQ(track->embeddedCurveCount, 1);
    EXPECT_EQ(track->embeddedCurves[0]->index, 0);
    EXPECT_EQ(CSequenceBaseTrack_FindEmbeddedCurve(track, 0), track->embeddedCurves[0]);
    EXPECT_FALSE(track->embeddedCurves[0]->fromFile);
}

TEST_F(SequenceLoad, DamagedChunksAreRefused) {
    struct Case {
        const char* what;
        std::string source;
        // A fragment of the message this damage must produce.
        const char* line;
    };
    // The chain has 71 levels, t0 and 70 nested below it, which takes it past the limit of 64.
    std::string deep = "[sequence seq_deep]\ntrack = t0 GroupTrack \"0\"\n";
    for (int i = 1; i <= 70; ++i)
        deep += "track = t" + std::to_string(i) + " GroupTrack \"x\" parent=t" + std::to_string(i - 1) + "\n";
    // The first cases damage a value in an otherwise ordinary sequence; those with an exact chunk
    // spell out the raw words. There the second word is the record count, and a bad count is
    // reported in decimal, so 0x7FFFFFFF appears as 2147483647.
    const Case cases[] = {
        {"an unknown track type", "[sequence s]\ntrack = t \"QXMysteryTrack\" \"m\"\n", "unknown track type \"QXMysteryTrack\""},
        {"a NaN frame", "[sequence s]\ntrack = t GraphicTrack \"g\"\nkey = t nan 1\n", "keyframe at frame nan"},
        {"a negative length", "[sequence s]\nmessage = 3 -1 0 \"m\"\n", "keyframe at frame 3 with length -1"},
        {"a NaN sequence length", "[sequence s]\nlength = nan\n", "has length nan"},
        {"tracks nested without end", deep, "tracks nested deeper than 64"},
        {"a sequence count past the chunk", "[chunk SEQN exact]\nu32 0 1000\n", "SEQN chunk: a count of 1000"},
        {"a record offset outside the chunk", "[chunk SEQN exact]\nu32 0 1 0x7FFFFFF0\n", "record offset"},
        {"a track count past the record",
         "[chunk SEQN exact]\nu32 0 1\noffset rec\nlabel rec\nu32 0 0\nf32 1\nu32 0\nf32 10\nu32 0 0\nf32 1\nu32 0 0x7FFFFFFF\n",
         "a count of 2147483647"},
        {"a name outside the file", "[chunk SEQN exact]\nu32 0 1\noffset rec\nlabel rec\nu32 0x7FFFFFF0\n", "text reference"},
        {"a curve count past the chunk", "[chunk ACRV exact]\nu32 0 2 8\n", "ACRV chunk"},
        {"a point count past the chunk",
         "[chunk ACRV exact]\nu32 0 1\noffset c\nlabel c\nu32 0 0 1\nu32 0 0 16 100000\n", "a count of 100000"},
        {"a record cut short", "[chunk SEQN exact]\nu32 0 1\noffset rec\nlabel rec\nu32 0 0\n", "record runs past the end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Load(c.source));
        EXPECT_NE(output.find("Damaged game file: "), std::string::npos) << output;
        // Checking the fragment as well as the failure shows that the file was refused for the
        // reason under test and not by some other check.
        EXPECT_NE(output.find(c.line), std::string::npos) << output;
    }
}

TEST_F(SequenceLoad, ASpriteCarriesItsOwnSequenceWithItsFramesAndMessages) {
    ASSERT_TRUE(Load(R"(
[sequence seq_frames]
speed = 12
speedtype = 1
length = 6
origin = 3 5
message = 2 0 0 "step" "jump"
track = f SpriteFramesTrack "frames"
key = f 0 2
data = 0 0
key = f 2 4
data = 0 1
[sprite spr_plain]
size = 4 4
layout = 3
speed = 30 0
[sprite spr_seq]
size = 4 4
layout = 3
origin = 1 1
speed = 30 0
sequence = seq_frames
)"));
    CSprite* sprite = Sprite_Get(Sprite_Find("spr_seq"));
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->sequence, nullptr);
    EXPECT_TRUE(sprite->hasSequence);
    EXPECT_EQ(sprite->xOrigin, 3) << "the origin of the sequence, not of the record";
    EXPECT_EQ(sprite->yOrigin, 5);
    EXPECT_FALSE(SequenceManager_InTable(sprite->sequence)) << "a sprite's sequence is in no table";
    int32_t count = 0;
    const SpriteFrameKey* keys = Sequence_SpriteFrameKeys(sprite, &count);
    ASSERT_EQ(count, 2);
    // The times and lengths are those of the track's keyframes, so the second is the one written
    // as "key = f 2 4".
    EXPECT_EQ(keys[1].time, 2);
    EXPECT_EQ(keys[1].length, 4);
    EXPECT_EQ(Sequence_SpriteFrameKeys(Sprite_Get(Sprite_Find("spr_plain")), &count), nullptr);
    // The count held 2 from the call before, so this shows that a sprite without a sequence has it
    // set to 0 and not left alone.
    EXPECT_EQ(count, 0);

    RValue info = CallBuiltinNamed("sprite_get_info", {Real(Sprite_Find("spr_seq"))});
    ASSERT_TRUE(RValue_IsObject(&info));
    // The sequence's speed of 12 wins over the 30 in the sprite's own record; the plain sprite,
    // checked last, reports its 30.
    EXPECT_EQ(PropertyCell(info.obj, "frame_speed")->real, 12);
    EXPECT_EQ(PropertyCell(info.obj, "frame_type")->real, 1);
    const RValue* frameInfo = PropertyCell(info.obj, "frame_info");
    ASSERT_TRUE(RValue_IsArray(frameInfo));
    ASSERT_EQ(frameInfo->arr->length, 2);
    ZZObjectBase* second = frameInfo->arr->items[1].obj;
    EXPECT_EQ(PropertyCell(second, "frame")->real, 2);
    EXPECT_EQ(PropertyCell(second, "duration")->real, 4);
    EXPECT_EQ(PropertyCell(second, "image_index")->real, 1);
    const RValue* messages = PropertyCell(info.obj, "messages");
    ASSERT_TRUE(RValue_IsArray(messages));
    // One message keyframe with two strings gives two entries, so "jump" is entry 1 although both
    // share frame 2.
    ASSERT_EQ(messages->arr->length, 2);
    EXPECT_EQ(Text(*PropertyCell(messages->arr->items[1].obj, "message")), "jump");
    RValue plain = CallBuiltinNamed("sprite_get_info", {Real(Sprite_Find("spr_plain"))});
    // The member is still present on a plain sprite, as PropertyCell expects to find a cell; its
    // value is undefined.
    EXPECT_TRUE(RValue_IsUndefined(PropertyCell(plain.obj, "frame_info")));
    EXPECT_TRUE(RValue_IsUndefined(PropertyCell(plain.obj, "messages")));
    EXPECT_EQ(PropertyCell(plain.obj, "frame_speed")->real, 30);
}

TEST_F(SequenceLoad, AnEmptyChunkLeavesTheTablesEmpty) {
    // A count of zero is a valid chunk, so loading succeeds, unlike the counts that run past their
    // chunk.
    ASSERT_TRUE(Load("[chunk SEQN]\nu32 0 0\n[chunk ACRV]\nu32 0 0\n"));
    std::vector<int32_t> ids;
    Sequence_ListIds(ids);
    AnimCurve_ListIds(ids);
    EXPECT_TRUE(ids.empty());
}

}  // namespace
}  // namespace sequence_test
