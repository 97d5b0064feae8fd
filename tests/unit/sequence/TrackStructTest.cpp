// Tracks and sequences as scripts see them: classes and prototypes of the
// sixteen types, ids, tags, links, sub-track lists, the clip mask's
// children, the audio track's effect slots and the sequence's settings.
#include <gtest/gtest.h>

#include <cstdint>

#include "Files/Sequence/AnimCurve.h"
#include "Files/Sequence/Keyframe.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequenceAsset.h"
#include "Files/Sequence/SequenceInstance.h"
#include "Files/Sequence/SequenceTrack.h"
#include "Files/Sound/AudioBusStruct.h"
#include "Files/Sound/AudioEffectStruct.h"
#include "SequenceTestSupport.h"

namespace sequence_test {
namespace {

class Tracks : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterBuiltinsOnce();
        ClearShownError();
    }
    // Goes through the script builtin, so tests get a track as a script would. A refused type
    // gives back a number, which becomes null here.
    static CSequenceBaseTrack* New(int32_t type) {
        RValue made = CallBuiltinNamed("sequence_track_new", {Real(type)});
        return RValue_IsObject(&made) ? static_cast<CSequenceBaseTrack*>(made.obj) : nullptr;
    }
    // The tag holds the target's id and not a pointer, so a link can name a track that is made
    // later.
    static void Link(CSequenceBaseTrack* from, CSequenceBaseTrack* to) { from->AddTag(new TagLink(to->trackId)); }
};

// Each supported type is made in turn and checked against its class name, prototype name and
// whether it has a keyframe store. The type numbers have gaps, which the second loop tries along
// with both ends.
TEST_F(Tracks, EveryTypeHasItsClassPrototypeAndStore) {
    struct Case {
        int32_t type;
        const char* className;
        const char* prototypeName;
        bool store;
    };
    // Several types share the plain track class and differ only in their type number and store.
    // Types 8 to 11 have no store. The colour prototype's name lacks the word Track that the other
    // prototype names contain.
    const Case cases[] = {
        {1, "SequenceTrack", "SequenceTrackPrototype", true},
        {2, "SequenceTrack", "SequenceTrackPrototype", true},
        {3, "SequenceRealTrack", "SequenceRealTrackPrototype", true},
        {4, "SequenceColourTrack", "SequenceColourPrototype", true},
        {5, "SequenceTrack", "SequenceTrackPrototype", true},
        {6, "SequenceTrack", "SequenceTrackPrototype", true},
        {7, "SequenceTrack", "SequenceTrackPrototype", true},
        {8, "SequenceClipMaskTrack", "SequenceClipMaskTrackPrototype", false},
        {9, "SequenceTrack", "SequenceTrackPrototype", false},
        {10, "SequenceTrack", "SequenceTrackPrototype", false},
        {11, "SequenceTrack", "SequenceTrackPrototype", false},
        {13, "SequenceTrack", "SequenceTrackPrototype", true},
        {14, "SequenceTrack", "SequenceTrackPrototype", true},
        {17, "SequenceTrack", "SequenceTrackPrototype", true},
        {18, "SequenceTrack", "SequenceTrackPrototype", true},
        {19, "SequenceAudioEffectTrack", "SequenceAudioEffectTrackPrototype", true},
    };
    int32_t lastId = -1;
    for (const Case& c : cases) {
        CSequenceBaseTrack* track = New(c.type);
        ASSERT_NE(track, nullptr) << c.type;
        // The first track has no predecessor to compare with. After it, each builtin call must use
        // exactly one id, so nothing in this loop may create another track between two calls.
        if (lastId >= 0) {
            EXPECT_EQ(track->trackId, lastId + 1) << "consecutive ids";
        }
        lastId = track->trackId;
        EXPECT_EQ(SequenceTrack_FindById(track->trackId), track);
        EXPECT_EQ(Number(Read(track, "type")), c.type);
        EXPECT_STREQ(track->className, c.className);
        EXPECT_STREQ(track->prototype->className, c.prototypeName);
        EXPECT_EQ(track->GetKeyframeStore() != nullptr, c.store) << c.type;
        if (c.store) {
            EXPECT_STREQ(track->GetKeyframeStore()->className, "SequenceKeyframeStore");
        } else {
            // Without a store the property still reads, as -1, instead of giving an empty array.
            EXPECT_EQ(Number(Read(track, "keyframes")), -1);
        }
    }
    // 12, 15 and 16 are gaps inside the range, 0 and 20 lie just outside it. Each must report the
    // error and return -1.
    for (int32_t bad : {12, 15, 16, 0, 20}) {
        ClearShownError();
        RValue made = CallBuiltinNamed("sequence_track_new", {Real(bad)});
        EXPECT_EQ(Number(made), -1);
        EXPECT_EQ(Reported(), "Unsupported track type") << bad;
    }
}

TEST_F(Tracks, NamesSetTheParameterAndTagsComeAndGoOnce) {
    CSequenceBaseTrack* track = New(3);
    // The name is matched without regard to case, and setting it also sets the parameter id that
    // evaluation goes by.
    Write(track, "name", Str("IMAGE_ANGLE"));
    EXPECT_EQ(Number(Read(track, "subType")), 8);
    Write(track, "name", Str("frame_size"));
    EXPECT_EQ(Number(Read(track, "subType")), 20);
    // An unknown name puts the id back to 0; keeping 20 from the name before would leave the track
    // driving the wrong parameter.
    Write(track, "name", Str("nothing of the table"));
    EXPECT_EQ(Number(Read(track, "subType")), 0);
    Write(track, "traits", Real(6));
    // Traits are written as a real and come back as an integer, so the kind is checked and not
    // just the number.
    EXPECT_EQ(Read(track, "traits").kind & KIND_MASK, KIND_INT32);

    Write(track, "visible", Boolean(true));
    // A track with no tag counts as visible and enabled, so only a false needs to be stored.
    EXPECT_EQ(track->tags, nullptr) << "true on a track without tags creates nothing";
    Write(track, "enabled", Boolean(false));
    Write(track, "enabled", Boolean(false));
    EXPECT_EQ(track->tags->count, 1) << "false twice: one tag";
    EXPECT_EQ(Number(Read(track, "enabled")), 0);
    Write(track, "enabled", Boolean(true));
    // Setting true removes the tag but leaves the emptied list in place, which is why its count
    // can still be read.
    EXPECT_EQ(track->tags->count, 0);
    EXPECT_EQ(Number(Read(track, "enabled")), 1);
    RunnerConsoleCapture capture;
    Write(track, "interpolation", Real(2));
    EXPECT_EQ(capture.text, "Trying to set interpolation property of track to out-of-bounds value 2.000000\n");
    // The refused value is not clamped to the nearest valid one: the property keeps what it had,
    // 0.
    EXPECT_EQ(Number(Read(track, "interpolation")), 0);
}

TEST_F(Tracks, LinksResolveLazilyToTheEndOfTheChain) {
    CSequenceBaseTrack* first = New(1);
    CSequenceBaseTrack* second = New(1);
    CSequenceBaseTrack* third = New(1);
    Link(first, second);
    Link(second, third);
    // Only the last track of the chain gets a keyframe, so finding it through the first proves
    // that both links were followed.
    ASSERT_TRUE(third->GetKeyframeStore()->AddKeyframe(false, false, new KeyChannelMap(1), 4, 1));
    // The two properties go different distances: linkedTrack stops at the next track, while
    // keyframes runs on to the end of the chain.
    EXPECT_EQ(Read(first, "linkedTrack").obj, second) << "one step";
    EXPECT_EQ(Objects(Read(first, "keyframes")), std::vector<ZZObjectBase*>({third->GetKeyframeStore()->keys[0]}));

    CSequenceBaseTrack* waiting = New(1);
    // Asks for the id the next track will get without using it up, so the link can be made before
    // its target exists.
    const int32_t futureId = SequenceTrack_NextId();
    waiting->AddTag(new TagLink(futureId));
    EXPECT_EQ(Number(Read(waiting, "linked")), 0) << "no track has that id yet";
    CSequenceBaseTrack* target = New(1);
    // If anything else had taken the id in between, the check below would be about another track,
    // so the test stops here.
    ASSERT_EQ(target->trackId, futureId);
    // The earlier read found nothing, and that result must not stick: the id is looked up again.
    EXPECT_EQ(Number(Read(waiting, "linked")), 1);

    // A chain that comes back on itself ends instead of going round.
    CSequenceBaseTrack* a = New(1);
    CSequenceBaseTrack* b = New(1);
    Link(a, b);
    Link(b, a);
    // The links go from a to b and back to a. The walk must stop and still give a store; which of
    // the two is left open.
    EXPECT_NE(CSequenceBaseTrack_GetFinalKeyframeStore(a), nullptr);
}

TEST_F(Tracks, SubTrackListsAndTheSequenceTrackListKeepTheirOrders) {
    CSequenceBaseTrack* group = New(11);
    CSequenceBaseTrack* t1 = New(1);
    CSequenceBaseTrack* t2 = New(1);
    CSequenceBaseTrack* t3 = New(1);
    Write(group, "tracks", ArrayOf({Object(t1), Object(t2), Object(t3)}));
    EXPECT_EQ(Objects(Read(group, "tracks")), std::vector<ZZObjectBase*>({t1, t2, t3}));
    EXPECT_EQ(t2->parent, group);
    // The new list replaces the old one, so t2 and t3 drop out as well. Of the three entries only
    // the first t1 is kept.
    Write(group, "tracks", ArrayOf({Object(t1), Object(t1), Object(group)}));
    EXPECT_EQ(Objects(Read(group, "tracks")), std::vector<ZZObjectBase*>({t1})) << "twice once, itself never";

    CSequence* sequence = SequenceManager_NewSequence();
    Write(sequence, "tracks", ArrayOf({Object(t1), Object(t2)}));
    // A sequence lists its tracks in the reverse of the order they were given, where the group
    // above kept it. Code that writes back what it read from a sequence therefore turns the order
    // round.
    EXPECT_EQ(Objects(Read(sequence, "tracks")), std::vector<ZZObjectBase*>({t2, t1}));
    Read(sequence, "tracks", 5);
    EXPECT_EQ(Reported(), "trying to access index 5 from an array with 2 elements");
    ClearShownError();
    // One bad entry refuses the whole array. The valid t3 before it must not get in, so the list
    // read afterwards is still the old one.
    Write(sequence, "tracks", ArrayOf({Object(t3), Real(1)}));
    EXPECT_EQ(Reported(), "Entry 1 in array passed to tracks property is not a track");
    EXPECT_EQ(Objects(Read(sequence, "tracks")), std::vector<ZZObjectBase*>({t2, t1}));
    ClearShownError();
    Read(sequence, "messageEventKeyframes", 0);
    EXPECT_EQ(Reported(), "trying to index a property which is not an array");
    SequenceManager_DestroySequence(sequence);
}

// The clip mask keeps subject and mask among its ordinary sub-tracks, so setting either one also
// changes what its track list shows.
TEST_F(Tracks, TheClipMaskReplacesItsMaskInPlace) {
    auto* clip = static_cast<CSequenceClipMaskTrack*>(New(8));
    CSequenceBaseTrack* subject = New(10);
    CSequenceBaseTrack* mask = New(9);
    CSequenceBaseTrack* other = New(1);
    Write(clip, "subject", Object(subject));
    EXPECT_EQ(Read(clip, "subject").obj, subject);
    EXPECT_EQ(subject->parent, clip);
    Write(clip, "mask", Object(mask));
    CSequenceBaseTrack_AddSubTrack(clip, other);
    // Each addition went to the front, so the newest track comes first and the subject, set first,
    // comes last.
    EXPECT_EQ(Objects(Read(clip, "tracks")), std::vector<ZZObjectBase*>({other, mask, subject}));
    CSequenceBaseTrack* newMask = New(9);
    Write(clip, "mask", Object(newMask));
    // The new mask takes the old one's place in the middle. Removing the old one and adding at the
    // front would have given newMask, other, subject.
    EXPECT_EQ(Objects(Read(clip, "tracks")), std::vector<ZZObjectBase*>({other, newMask, subject}));
    // The subject is a track of type 10, where the mask accepted above is of type 9, so it is
    // refused.
    Write(clip, "mask", Object(subject));
    EXPECT_EQ(Reported(), "Attempting to set mask track to an invalid value");
    EXPECT_EQ(Number(Read(New(8), "mask")), -1);
}

TEST_F(Tracks, ANinthAudioEffectFindsNoSlot) {
    auto* audio = static_cast<CSequenceAudioTrack*>(New(2));
    // The track is given its bus by hand, since the slots being tested belong to the bus.
    audio->bus = new AudioBusStruct(-1);
    std::vector<AudioEffectStruct*> effects;
    for (int i = 0; i < 9; ++i) effects.push_back(new AudioEffectStruct(2, nullptr));
    for (int i = 0; i < 8; ++i) audio->PushEffect(effects[static_cast<size_t>(i)]);
    // Every push goes in at slot 0 and moves the others up by one, so after eight pushes slot 0
    // holds effects[7] and slot 7 holds effects[0].
    for (int slot = 0; slot < 8; ++slot) EXPECT_EQ(audio->bus->GetEffect(slot), effects[static_cast<size_t>(7 - slot)]);
    ClearShownError();
    audio->PushEffect(effects[8]);
    EXPECT_EQ(Reported(), "Failed to push effect to bus. Audio tracks cannot hold more than 8 audio effect tracks");
}

TEST_F(Tracks, SequenceSettingsKeepTheirRanges) {
    CSequence* sequence = SequenceManager_NewSequence();
    struct Case {
        const char* property;
        double value;
        double stored;
        const char* console;
    };
    // All rows write to the same sequence, so their order counts: 2.9 is truncated to 2, and the
    // two refused loop modes after it must leave that 2. Modes out of range are refused with a
    // console line, while a negative length or volume silently becomes 0. NaN needs its own row
    // because a plain test for less than zero is false for it.
    const Case cases[] = {
        {"loopmode", 2.9, 2, ""},
        {"loopmode", 3, 2, "Trying to set loopmode property of sequence to out-of-bounds value 3.000000\n"},
        {"loopmode", -1, 2, "Trying to set loopmode property of sequence to out-of-bounds value -1.000000\n"},
        {"playbackSpeedType", 2, 0, "Trying to set playbackSpeedType property of sequence to out-of-bounds value 2.000000\n"},
        {"length", -5, 0, ""},
        {"volume", -1, 0, ""},
        {"volume", NAN, 0, ""},
        {"xorigin", 12.5, 12.5, ""},
    };
    for (const Case& c : cases) {
        // A capture for each row, so a row that should print nothing cannot pass or fail on an
        // earlier row's text.
        RunnerConsoleCapture capture;
        Write(sequence, c.property, Real(c.value));
        EXPECT_EQ(Number(Read(sequence, c.property)), c.stored) << c.property << " " << c.value;
        EXPECT_EQ(capture.text, c.console);
    }
    EXPECT_EQ(Number(Read(sequence, "event_destroy")), -1);
    SequenceManager_DestroySequence(sequence);
}

TEST_F(Tracks, TheBuiltinsFindTestAndDestroy) {
    // Starts from an empty table, because the checks below count on the first sequence getting
    // index 0.
    Sequence_FreeAll();
    RValue made = CallBuiltinNamed("sequence_create", {});
    ASSERT_TRUE(RValue_IsObject(&made));
    auto* sequence = static_cast<CSequence*>(made.obj);
    sequence->SetName("seq_named");
    CSequence* fromFile = SequenceManager_NewSequence();
    // Marks the sequence as one that came with the game's data, which sequence_destroy must refuse
    // to delete.
    fromFile->fromFile = true;
    EXPECT_EQ(CallBuiltinNamed("sequence_get", {Str("seq_named")}, {.freeArgs = true}).obj, sequence);
    EXPECT_EQ(Number(CallBuiltinNamed("sequence_exists", {Str("seq_named")}, {.freeArgs = true})), 0) << "no lookup by name";
    EXPECT_EQ(Number(CallBuiltinNamed("sequence_exists", {Real(0)})), 1);
    CallBuiltinNamed("sequence_destroy", {Object(fromFile)}, {.clearShownError = true});
    EXPECT_EQ(Reported(), "sequence_destroy() - can't delete a sequence created in the IDE");
    EXPECT_TRUE(SequenceManager_InTable(fromFile));
    CallBuiltinNamed("sequence_destroy", {Object(sequence)}, {.clearShownError = true});
    EXPECT_EQ(Reported(), "");
    EXPECT_EQ(Number(CallBuiltinNamed("sequence_exists", {Object(sequence)})), 0);
    RValue again = CallBuiltinNamed("sequence_create", {});
    // The other sequence is still in the table, so index 0 can only be the slot freed by the
    // destroy above, used again before the table grows.
    EXPECT_EQ(static_cast<CSequence*>(again.obj)->index, 0) << "the freed slot";
    CallBuiltinNamed("sequence_get", {Real(55)}, {.clearShownError = true});
    EXPECT_EQ(Reported(), "sequence_get() - specified sequence not valid");
    RValue objects = CallBuiltinNamed("sequence_get_objects", {Object(fromFile)});
    EXPECT_TRUE(RValue_IsArray(&objects) && objects.arr->length == 0);

    struct CountCase {
        const char* name;
        const char* message;
    };
    // Every builtin here is called with two arguments where it wants one. Some messages spell the
    // function without its first underscore, as in sequencetrack_new, and the texts are compared
    // exactly.
    const CountCase counts[] = {
        {"animcurve_get", "animcurve_get() - requires a curve ID"},
        {"sequence_get", "sequence_get() - requires a sequence ID"},
        {"sequence_keyframedata_new", "sequencekeyframedata_new() - requires a type parameter"},
        {"sequence_keyframe_new", "sequencekeyframe_new() - requires a type parameter"},
        {"sequence_track_new", "sequencetrack_new() - requires a type parameter"},
        {"sequence_destroy", "sequence_destroy() - requires a sequence ID or object"},
        {"animcurve_exists", "animcurve_exists() - requires an animcurve ID or struct"},
    };
    for (const CountCase& c : counts) {
        ClearShownError();
        RValue none = CallBuiltinNamed(c.name, {Real(1), Real(2)});
        EXPECT_EQ(Reported(), c.message);
        EXPECT_EQ(Number(none), -1) << c.name;
    }
    // 19 is a valid track type in the table of types but not a keyframe type, so the two sets of
    // numbers must not share one check.
    CallBuiltinNamed("sequence_keyframe_new", {Real(19)}, {.clearShownError = true});
    EXPECT_EQ(Reported(), "Unsupported keyframe type");
    Sequence_FreeAll();
}

TEST_F(Tracks, TheCurveBuiltinsLookUpChannelsAndEvaluate) {
    Sequence_FreeAll();
    RValue made = CallBuiltinNamed("animcurve_create", {});
    auto* curve = static_cast<CAnimCurve*>(made.obj);
    RValue channel = CallBuiltinNamed("animcurve_channel_new", {});
    // The start point is left at its defaults and only the end point is moved to position 1 with
    // value 10, so the curve is a straight line from 0 to 10.
    RValue start = CallBuiltinNamed("animcurve_point_new", {});
    RValue end = CallBuiltinNamed("animcurve_point_new", {});
    Write(end.obj, "posx", Real(1));
    Write(end.obj, "value", Real(10));
    Write(channel.obj, "points", ArrayOf({start, end}));
    Write(channel.obj, "name", Str("x"));
    Write(curve, "channels", ArrayOf({channel}));
    EXPECT_EQ(CallBuiltinNamed("animcurve_get_channel", {Object(curve), Str("x")}, {.freeArgs = true}).obj, channel.obj);
    // A name that is not found quietly gives -1, whereas an index out of range further down is
    // reported as an error.
    EXPECT_EQ(Number(CallBuiltinNamed("animcurve_get_channel", {Object(curve), Str("missing")}, {.clearShownError = true, .freeArgs = true})), -1);
    EXPECT_EQ(Reported(), "");
    EXPECT_EQ(Number(CallBuiltinNamed("animcurve_get_channel_index", {Object(curve), Str("x")}, {.freeArgs = true})), 0);
    // The index look-up takes only a name, although animcurve_get_channel also accepts a number.
    // Its message carries the other function's name.
    CallBuiltinNamed("animcurve_get_channel_index", {Object(curve), Real(0)}, {.clearShownError = true});
    EXPECT_EQ(Reported(), "animcurve_get_channel() - second parameter must be channel name");
    CallBuiltinNamed("animcurve_get_channel", {Object(curve), Real(3)}, {.clearShownError = true});
    EXPECT_EQ(Reported(), "animcurve_get_channel() - specified channel index out of range");
    // A quarter of the way along the line from 0 to 10 is 2.5.
    EXPECT_EQ(Number(CallBuiltinNamed("animcurve_channel_evaluate", {channel, Real(0.25)})), 2.5);
    // The curve itself is passed where one of its channels is wanted: the call reports an error
    // and returns 0, not the -1 of the look-ups.
    RValue wrong = CallBuiltinNamed("animcurve_channel_evaluate", {Object(curve), Real(0.25)}, {.clearShownError = true});
    EXPECT_EQ(Reported(), "animcurvechannel_evaluate() - first parameter is not valid animation curve channel");
    EXPECT_EQ(Number(wrong), 0);
    EXPECT_EQ(Number(CallBuiltinNamed("animcurve_exists", {Object(curve)})), 1);
    CallBuiltinNamed("animcurve_destroy", {Object(curve)});
    EXPECT_EQ(Number(CallBuiltinNamed("animcurve_exists", {Object(curve)})), 0);
    Sequence_FreeAll();
}

}  // namespace
}  // namespace sequence_test

namespace sequence_test {
namespace {

// The table's look-up gives a slot's sequence, and null outside the table
// and for a slot its sequence was destroyed from.
TEST_F(Tracks, TheSequenceTableGivesNullOutsideItAndForEmptiedSlots) {
    CSequence* kept = SequenceManager_NewSequence();
    CSequence* destroyed = SequenceManager_NewSequence();
    // The indices are read while both sequences exist, since the destroyed one must not be touched
    // afterwards.
    const int32_t keptIndex = kept->index, destroyedIndex = destroyed->index;
    SequenceManager_DestroySequence(destroyed);
    // Indices run from 0, so the slot count is itself the first index outside the table.
    const int32_t slots = SequenceManager_SlotCount();
    struct Case {
        int32_t index;
        CSequence* found;
    };
    // Besides the two real slots, the rows try the values next to each end of the table and the
    // extremes of int32, where a bounds check that adds or subtracts first could overflow.
    const Case cases[] = {{keptIndex, kept}, {destroyedIndex, nullptr}, {-1, nullptr},        {INT32_MIN, nullptr},
                          {slots, nullptr},  {slots + 1, nullptr},      {INT32_MAX, nullptr}};
    for (const Case& c : cases) EXPECT_EQ(SequenceManager_GetSequence(c.index), c.found) << c.index;
    SequenceManager_DestroySequence(kept);
    EXPECT_EQ(SequenceManager_GetSequence(keptIndex), nullptr);
}

TEST_F(Tracks, AnInstanceClampsItsHeadAndChecksItsSequence) {
    CSequence* sequence = SequenceManager_NewSequence();
    // The length is the upper limit the head position is clamped to in the rows below.
    sequence->length = 100;
    auto* instance = new CSequenceInstance();
    EXPECT_STREQ(instance->className, "SequenceInstance");
    struct Case {
        const char* property;
        RValue value;
        double stored;
        std::string console;
    };
    // The rows build on each other. The first gives the instance its sequence, and the two refused
    // ones after it must leave that in place. The head rows then clamp 250 to 100 and -3 to 0. A
    // direction keeps only its sign, so -0.5 becomes -1, and 0 has no sign and changes nothing.
    const Case cases[] = {
        {"sequence", Real(sequence->index), static_cast<double>(sequence->index),
         "setting sequence ID " + std::to_string(sequence->index) + "!!!\n"},
        {"sequence", Real(-4), static_cast<double>(sequence->index), "sequence property - specified sequence does not exist\n"},
        {"sequence", Object(sequence->messageEvents), static_cast<double>(sequence->index),
         "sequence property - specified object is not a sequence\n"},
        {"headPosition", Real(250), 100, ""},
        {"headPosition", Real(-3), 0, ""},
        {"headDirection", Real(-0.5), -1, ""},
        {"headDirection", Real(0), -1, ""},
        {"volume", Real(-2), 0, ""},
        {"elementID", Real(0), -1, ""},
    };
    for (const Case& c : cases) {
        RunnerConsoleCapture capture;
        // The elementID row is only read, to check that it is -1 on an instance that belongs to no
        // element.
        if (std::string(c.property) != "elementID") Write(instance, c.property, c.value);
        RValue read = Read(instance, c.property);
        // The sequence property can read back as an object, which is compared by its table index
        // so that one numeric column serves all rows.
        const double got = RValue_IsObject(&read) ? static_cast<CSequence*>(read.obj)->index : Number(read);
        EXPECT_EQ(got, c.stored) << c.property;
        EXPECT_EQ(capture.text, c.console) << c.property;
    }
    EXPECT_EQ(instance->previousHeadPosition, 0) << "the head set both positions";
    SequenceManager_DestroySequence(sequence);
}

}  // namespace
}  // namespace sequence_test
