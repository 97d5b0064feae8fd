// Sync groups through the engine's entry points on a device mixed by hand:
// the checks of adding a track in their order, a full group, the commands
// and the state they predict, the play position across loops, the debug
// record, and a group whose track file has gone. Most tests suspend the
// engine before making a group, so its thread stays parked and the test
// runs the group's passes itself between rendered blocks.
#include "tests/unit/audio/EngineLogRecorder.h"
#include "tests/unit/audio/OggFixtures.h"
#include "tests/unit/audio/SoundTestEngine.h"
#include "ZZAL/src/AudioAsset.h"
#include "ZZAL/src/AudioGroup.h"
#include "ZZAL/src/AudioThread.h"
#include "ZZAL/src/Audio_Assets.h"
#include "ZZAL/src/Audio_Groups.h"
#include "ZZAL/src/Audio_Main.h"
#include "ZZAL/src/Audio_SyncGroups.h"
#include "ZZAL/src/OggAudio.h"
#include "ZZAL/src/ZZALResult.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace sync_group_test {

// The block is a four-byte length in host byte order followed by the bytes of the file, so a
// 10-byte file becomes 14 bytes with 10 in front.
std::vector<uint8_t> BlockOf(const std::vector<uint8_t>& file) {
    std::vector<uint8_t> block(4 + file.size());
    uint32_t length = static_cast<uint32_t>(file.size());
    std::memcpy(block.data(), &length, 4);
    std::memcpy(block.data() + 4, file.data(), file.size());
    return block;
}

int32_t NewGroup(bool loop) {
    int32_t id = -1;
    EXPECT_EQ(ZZAL_SyncGroupCreate(loop, &id), 0);
    return id;
}

// Folds the result code and the track index into one number: a success gives the index, a failure
// -100 minus the code, so a refusal with code 4 reads as -104. An unknown group also reports
// success with track 0, so a result of 0 alone does not prove that a track was added.
int32_t Add(int32_t group, int32_t sound) {
    int32_t track = -7;
    int32_t result = ZZAL_SyncGroupAddAudio(group, sound, &track);
    return result == 0 ? track : -100 - result;
}

// ZZAL_SyncGroupDebug selects the group that the later debug calls read, and the selection
// outlasts this helper. Tests rely on that when they call ZZAL_SyncGroupDebugGetInfo afterwards
// without selecting again.
int32_t GroupSourceState(int32_t group) {
    SyncGroupDebugInfo info{};
    ZZAL_SyncGroupDebug(group);
    EXPECT_EQ(ZZAL_SyncGroupDebugGetInfo(&info), 0);
    return info.sourceState;
}

// The result code is ignored here; an output the call leaves unwritten reads as not playing.
bool Playing(int32_t group) {
    bool out = false;
    ZZAL_SyncGroupIsPlaying(group, &out);
    return out;
}

bool Paused(int32_t group) {
    bool out = false;
    ZZAL_SyncGroupIsPaused(group, &out);
    return out;
}

// The start value of -2 differs from the -1 the engine gives for an unknown group or one without a
// rate, so an unwritten output cannot pass for that answer.
float Position(int32_t group) {
    float out = -2.0f;
    EXPECT_EQ(ZZAL_SyncGroupGetTrackPos(group, &out), 0);
    return out;
}

// Members are destroyed in reverse order of declaration, so the engine goes first, then the
// blocks, then the fixtures. Keep the engine declared last. The deque matters too: push_back
// leaves its existing elements in place, so data pointers already given to the engine stay valid
// as more sounds are added.
class SyncGroups : public ::testing::Test {
protected:
    OggFixtures fixtures;
    std::deque<std::vector<uint8_t>> blocks;  // outlive the engine, whose threads read them
    SoundTestEngine engine;

    // Runs before the members are destroyed, also after a failed ASSERT, so a test that suspended
    // the engine never leaves it suspended for its destruction.
    void TearDown() override { ZZAL_EngineResume(); }

    static void DefaultGroup() {
        // Compressed calls this for each sound, so a second call must do nothing. Making the
        // default group first also keeps id 0 from going to a group that a test creates.
        if (g_AudioGroups.Find(0)) return;
        int32_t id = -1;
        ZZAL_GroupCreate("audiogroup_default", &id);
    }

    // A game sound kept compressed (kind 102) of the audio group, prepared.
    int32_t Compressed(const char* name, const std::string& format, const std::string& effects, int32_t groupId = 0) {
        DefaultGroup();
        blocks.push_back(BlockOf(OggFixtures::Read(fixtures.Encode(name, format, effects))));
        int32_t index = RegisterSound(name, 102, groupId, static_cast<int32_t>(g_AudioAssets.sounds.size()), 1.0f);
        AudioAsset* asset = Audio_FindAsset(index);
        ZZAL_AudioAttachData(groupId, asset->groupDataIndex, blocks.back().data());
        // Only sounds of the default group are prepared here. A sound of another group has its
        // data attached but stays unprepared, which gives the "group not loaded" case its subject
        // and leaves the loading to ZZAL_GroupLoad.
        if (groupId == 0) asset->Prepare();
        return index;
    }

    // One pass of the group's work between two rendered frames.
    void FrameAndPass(int32_t group) {
        // The frame comes first, so that the pass sees the queue as the rendered block left it.
        // The group must exist, as the lookup result is used unchecked, and the engine must be
        // suspended: otherwise the group's own thread would run passes at the same time.
        engine.Frame();
        g_OggAudio.SyncGroup(group)->RunPass();
    }
};

TEST_F(SyncGroups, AddingATrackChecksInOrder) {
    ZZAL_EngineSuspend();
    const int32_t stereo48 = Compressed("stereo48", "-r 48000 -c 2", "synth 0.5 sine 440 sine 660");
    const int32_t stereo44 = Compressed("stereo44", "-r 44100 -c 2", "synth 0.5 sine 440 sine 660");
    const int32_t mono48 = Compressed("mono48", "-r 48000 -c 1", "synth 0.5 sine 440");
    const int32_t wide48 = Compressed("wide48", "-r 48000 -c 3", "synth 0.5 sine 440 sine 550 sine 660");
    int32_t unloadedGroup = -1;
    ZZAL_GroupCreate("audiogroup_music", &unloadedGroup);
    const int32_t unloaded = Compressed("unloaded", "-r 48000 -c 2", "synth 0.5 sine 440 sine 660", unloadedGroup);
    blocks.push_back(WavBlock(4800, 2, 44100));
    // This sound is at 44100 Hz, so it would fail the rate check against the 48000 Hz group as
    // well. Getting the uncompressed message instead shows which check comes first.
    const int32_t wav44 = ReadySound("wav44", blocks.back(), 0.1f);

    const int32_t group = NewGroup(false);
    ASSERT_EQ(Add(group, stereo48), 0) << "the first track fixes 48000 Hz stereo";
    struct Case {
        const char* what;
        int32_t sound;
        int32_t result;
        const char* error;
        const char* note;
    };
    const Case cases[] = {
        {"no asset", 12345, 5, "Index did not map to an existing audio asset\n", nullptr},
        {"uncompressed, whatever its rate", wav44, 4, "Cannot play uncompressed sounds in an audio sync group\n", nullptr},
        {"group not loaded", unloaded, 4, "Audio group for asset has not been loaded\n", nullptr},
        {"other rate", stereo44, 4, "Cannot mix assets of differing sample rates in a sync group.\n",
         "Note: Sync group 0 uses assets with a sample rate of 48000Hz, but asset stereo44 has a sample rate of 44100Hz\n"},
        {"other channels", mono48, 4, "Cannot mix assets of differing channel formats in a sync group.\n",
         "Note: Sync group 0 uses assets with 2 channel(s), but asset mono48 has 1 channel(s)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EngineLogRecorder log;
        int32_t track = -7;
        EXPECT_EQ(ZZAL_SyncGroupAddAudio(group, c.sound, &track), c.result);
        EXPECT_STREQ(ZZAL_GetLastError(), c.error);
        // The sentinel -7 survives, so a refused add leaves the caller's track index untouched.
        EXPECT_EQ(track, -7);
        if (c.note) {
            EXPECT_EQ(log.LevelOf(c.note), 2) << log.Text();
        }
    }
    EXPECT_EQ(ZZAL_SyncGroupAddAudio(group, stereo48, nullptr), 3);
    // The index is 1 right after the first track's 0, so neither the refusals above nor the call
    // with a null output took up a track. It also shows that one sound may be added twice.
    EXPECT_EQ(Add(group, stereo48), 1);

    // A mono first track makes a mono group; more than two channels never mix.
    const int32_t mono = NewGroup(true);
    EXPECT_EQ(Add(mono, mono48), 0);
    EXPECT_EQ(Add(mono, stereo48), -104);
    const int32_t wide = NewGroup(false);
    // Refused although the group is still empty, so the limit of two channels does not depend on a
    // first track. This is the third group, id 2, which makes 3 the first unused id in the loop
    // below.
    EXPECT_EQ(Add(wide, wide48), -104);
    EXPECT_STREQ(ZZAL_GetLastError(), "Cannot play sounds of more than 2 channels in an audio sync group\n");

    // An id naming no group adds nothing and gives track 0.
    for (int32_t unknown : {-1, 3, 99}) EXPECT_EQ(Add(unknown, stereo48), 0) << unknown;
}

TEST_F(SyncGroups, AFullGroupRefusesTheTrackWithTheCapacityMessage) {
    ZZAL_EngineSuspend();
    const int32_t sound = Compressed("tone", "-r 44100 -c 1", "synth 0.2 sine 440");
    const int32_t group = NewGroup(false);
    // The same sound fills the whole group: duplicates count as separate tracks, with indices 0 to
    // 31. The next add is the 33rd.
    for (int32_t i = 0; i < 32; ++i) ASSERT_EQ(Add(group, sound), i);
    EngineLogRecorder log;
    int32_t track = -7;
    EXPECT_EQ(ZZAL_SyncGroupAddAudio(group, sound, &track), 1);
    EXPECT_EQ(track, -7);
    EXPECT_EQ(log.LevelOf("Error: Audio sync groups cannot contain more than 32 tracks.\n"), 2) << log.Text();
    EXPECT_STREQ(ZZAL_GetLastError(), "Error: Audio sync groups cannot contain more than 32 tracks.\n");
    int32_t count = 0;
    ZZAL_SyncGroupDebug(group);
    ZZAL_SyncGroupDebugGetTrackCount(&count);
    EXPECT_EQ(count, 32);
}

TEST_F(SyncGroups, CommandsPredictTheStateAndLandInTheNextPass) {
    ZZAL_EngineSuspend();
    const int32_t sound = Compressed("tone", "-r 48000 -c 2", "synth 2 sine 440 sine 660");
    const int32_t group = NewGroup(false);

    ZZAL_SyncGroupStart(group);
    EXPECT_FALSE(Playing(group)) << "a group without tracks does not start";
    ASSERT_EQ(Add(group, sound), 0);
    ZZAL_SyncGroupPause(group);
    ZZAL_SyncGroupResume(group);
    ZZAL_SyncGroupStop(group);
    EXPECT_FALSE(Playing(group)) << "nothing to pause, resume or stop yet";

    ZZAL_SyncGroupStart(group);
    ZZAL_SyncGroupStart(group);  // already starting: nothing more
    // The start is still only queued here. Playing answers from the state the commands predict,
    // while the debug record's source state waits for a pass to carry the command out.
    EXPECT_TRUE(Playing(group));
    EXPECT_FALSE(Paused(group));
    EXPECT_EQ(GroupSourceState(group), 0) << "initial until the thread's pass";
    FrameAndPass(group);
    EXPECT_EQ(GroupSourceState(group), 1);
    SyncGroupDebugInfo info{};
    ZZAL_SyncGroupDebugGetInfo(&info);
    EXPECT_EQ(info.queuedBuffers, 2) << "the second start queued nothing more";

    struct Step {
        void (*command)(int32_t);
        int32_t sourceState;  // 1 playing, 2 paused, 3 stopped
        bool playing, paused;
    };
    // The engine's functions return a result code, so they do not fit the void pointer in Step.
    // These lambdas drop the code, and as they capture nothing they convert to plain function
    // pointers.
    auto pause = [](int32_t g) { ZZAL_SyncGroupPause(g); };
    auto resume = [](int32_t g) { ZZAL_SyncGroupResume(g); };
    auto stop = [](int32_t g) { ZZAL_SyncGroupStop(g); };
    // A paused group still counts as playing; only the stop clears both flags.
    const Step steps[] = {{pause, 2, true, true}, {resume, 1, true, false}, {stop, 3, false, false}};
    for (const Step& step : steps) {
        step.command(group);
        // The flags are checked before and after the pass, so the prediction must be right at once
        // and must still hold when the command has landed.
        EXPECT_EQ(Playing(group), step.playing);
        EXPECT_EQ(Paused(group), step.paused);
        FrameAndPass(group);
        EXPECT_EQ(GroupSourceState(group), step.sourceState);
        EXPECT_EQ(Playing(group), step.playing);
        EXPECT_EQ(Paused(group), step.paused);
    }
    ZZAL_SyncGroupDebugGetInfo(&info);
    EXPECT_EQ(info.queuedBuffers, 0);
    EXPECT_EQ(info.decodedFrames, 0) << "a stop rewinds the tracks";

    // Commands queued together all run in one pass, in order.
    ZZAL_SyncGroupStart(group);
    ZZAL_SyncGroupPause(group);
    ZZAL_SyncGroupResume(group);
    ZZAL_SyncGroupPause(group);
    // Had the pass taken only the first command, the source would be playing (1). Ending at paused
    // (2) needs the last pause to have run after the resume.
    FrameAndPass(group);
    EXPECT_EQ(GroupSourceState(group), 2);
    EXPECT_TRUE(Paused(group));
}

// Tracks of 0.5 s and 0.3 s looping in one group: each loops at its own
// length, and the position rises between wraps at the longest track.
TEST_F(SyncGroups, ALoopingGroupWrapsAtItsLongestTrack) {
    ZZAL_EngineSuspend();
    const int32_t longer = Compressed("longer", "-r 48000 -c 1", "synth 0.5 sine 440");
    const int32_t shorter = Compressed("shorter", "-r 48000 -c 1", "synth 0.3 sine 660");
    const int32_t group = NewGroup(true);
    EXPECT_EQ(Position(group), -1.0f) << "no rate before the first track";
    ASSERT_EQ(Add(group, longer), 0);
    ASSERT_EQ(Add(group, shorter), 1);
    ZZAL_SyncGroupStart(group);
    FrameAndPass(group);

    std::vector<float> positions;
    // A frame is 1/60 s, so the position moves about 0.017 s between readings. That leaves the
    // bounds of 0.45 and 0.05 around a wrap about three frames of slack. Wrapping at the shorter
    // track would drop from about 0.3 and fail the first bound.
    for (int frame = 0; frame < 150; ++frame) {  // 2.5 s
        FrameAndPass(group);
        positions.push_back(Position(group));
    }
    int wraps = 0;
    for (size_t i = 0; i < positions.size(); ++i) {
        EXPECT_GE(positions[i], 0.0f) << i;
        EXPECT_LE(positions[i], 0.5f) << i;
        if (i > 0 && positions[i] < positions[i - 1]) {
            ++wraps;
            EXPECT_GT(positions[i - 1], 0.45f) << "wrapped early at " << i;
            EXPECT_LT(positions[i], 0.05f) << i;
        }
    }
    // 2.5 s over a 0.5 s loop gives five wraps at most; the fifth falls at the very end of the run
    // and may not be seen.
    EXPECT_GE(wraps, 4);
    EXPECT_LE(wraps, 5);

    SyncGroupDebugInfo info{};
    SyncGroupTrackDebugInfo tracks[2]{};
    // The caller supplies the array for the track records, so it needs room for both tracks of the
    // group.
    info.tracks = tracks;
    ZZAL_SyncGroupDebug(group);
    ASSERT_EQ(ZZAL_SyncGroupDebugGetInfo(&info), 0);
    EXPECT_EQ(info.trackCount, 2);
    // Totals are in frames: 0.5 s at 48000 Hz is 24000, and 0.3 s is 14400.
    EXPECT_EQ(tracks[0].trackTotal, 24000);
    EXPECT_EQ(tracks[1].trackTotal, 14400);
    EXPECT_STREQ(tracks[1].name, "shorter");
    EXPECT_EQ(tracks[1].sampleRate, 48000);
    EXPECT_EQ(tracks[1].channels, 1);
    EXPECT_EQ(info.underruns, 0);
    ZZAL_SyncGroupStop(group);
    FrameAndPass(group);
    EXPECT_FALSE(Playing(group));
}

// A track whose gain is 0 adds nothing; the tracks are summed sample by sample.
TEST_F(SyncGroups, TracksAreMixedWithTheirAssetGains) {
    ZZAL_EngineSuspend();
    // A gain of -8 dB scales a full sine to 10^(-8/20), about 0.398. Two of them in phase peak
    // near 0.796, still below full scale, so clipping cannot spoil the ratio measured at the end.
    const int32_t a = Compressed("a", "-r 48000 -c 1", "synth 1 sine 440 gain -8");
    const int32_t b = Compressed("b", "-r 48000 -c 1", "synth 1 sine 440 gain -8");
    const int32_t group = NewGroup(false);
    ASSERT_EQ(Add(group, a), 0);
    ASSERT_EQ(Add(group, b), 1);
    Audio_FindAsset(b)->gain.Set(0, 0.0f);
    // The new gain has to reach the group before the start. The loop below keeps the highest peak,
    // so even one block mixed with the old gain would raise the result to about 0.8.
    g_OggAudio.UpdateSyncGroups();
    ZZAL_SyncGroupStart(group);
    FrameAndPass(group);
    double alone = 0.0;
    // Twenty frames are a third of a second, long enough for well over a hundred periods of 440 Hz
    // and short enough that the one-second tracks do not end.
    for (int frame = 0; frame < 20; ++frame) {
        FrameAndPass(group);
        for (float s : engine.LastBlock()) alone = std::max(alone, std::fabs(static_cast<double>(s)));
    }
    SyncGroupDebugInfo info{};
    SyncGroupTrackDebugInfo tracks[2]{};
    info.tracks = tracks;
    ZZAL_SyncGroupDebug(group);
    ZZAL_SyncGroupDebugGetInfo(&info);
    EXPECT_FALSE(tracks[0].silent);
    EXPECT_TRUE(tracks[1].silent);

    ZZAL_SyncGroupStop(group);
    // This pass carries out the stop, which rewinds both tracks, so the second measurement starts
    // from the top like the first.
    FrameAndPass(group);
    Audio_FindAsset(b)->gain.Set(0, 1.0f);
    g_OggAudio.UpdateSyncGroups();
    ZZAL_SyncGroupStart(group);
    FrameAndPass(group);
    double both = 0.0;
    for (int frame = 0; frame < 20; ++frame) {
        FrameAndPass(group);
        for (float s : engine.LastBlock()) both = std::max(both, std::fabs(static_cast<double>(s)));
    }
    EXPECT_NEAR(alone, 0.398, 0.03);
    EXPECT_NEAR(both / alone, 2.0, 0.02) << "two equal tracks in phase double the peak";
}

// With its thread running, a group whose stream file vanished before the
// start gives up; the next tick prints why and frees its slot.
TEST_F(SyncGroups, ATrackThatCannotOpenEndsTheGroup) {
    std::string path = fixtures.Encode("gone", "-r 44100 -c 1", "synth 0.2 sine 440");
    int32_t stream = -1;
    ASSERT_EQ(ZZAL_StreamCreate(path.c_str(), &stream), 0);
    // Takes slot 0, so that the failing group gets id 1. The log's thread index and the slot
    // checks at the end depend on it.
    const int32_t keep = NewGroup(false);
    const int32_t group = NewGroup(false);
    ASSERT_EQ(group, 1);
    ASSERT_EQ(Add(group, stream), 0);
    // Removed only after the add has succeeded, so the failure falls to the group's thread when it
    // opens the file.
    std::remove(path.c_str());
    EngineLogRecorder log;
    ZZAL_SyncGroupStart(group);
    bool gone = false;
    // The group fails on its own thread, so the test polls while rendering frames. The limit of
    // 3000 tries turns a group that never ends into a failed assertion instead of a hang.
    for (int i = 0; i < 3000 && !gone; ++i) {
        AudioThread_Sleep(1);
        engine.Frame();
        gone = g_OggAudio.SyncGroup(group) == nullptr;
    }
    ASSERT_TRUE(gone);
    std::vector<EngineLogRecorder::Line> lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u) << log.Text();
    EXPECT_EQ(lines[0].text, "Error (thread index 1): ");
    EXPECT_EQ(lines[1].text, "Failed to open " + path + "\nfailed to open stream file!");
    EXPECT_FALSE(Playing(group));
    EXPECT_EQ(Position(group), -1.0f);
    EXPECT_EQ(NewGroup(false), 1) << "the freed slot is the lowest free one";
    ZZAL_SyncGroupDestroy(keep);
    // Group 1 is in use again and slot 0 has just been freed, so the new group must get 0.
    EXPECT_EQ(NewGroup(true), 0);
}

// The group's own thread plays, pauses, resumes and stops while the test
// mixes: what TSan sees of the two threads.
TEST_F(SyncGroups, TheGroupThreadFollowsTheCommands) {
    // The engine is not suspended here, so the group's thread runs the passes itself and
    // FrameAndPass must not be used. The three-second track leaves the position ample room to rise
    // between the two readings without wrapping.
    const int32_t sound = Compressed("tone", "-r 48000 -c 1", "synth 3 sine 440");
    const int32_t group = NewGroup(true);
    ASSERT_EQ(Add(group, sound), 0);
    // Frames at about their own pace, so that the thread keeps ahead.
    auto waitFor = [&](int32_t state) {
        // At 16 ms a try this waits at least 8 s before giving up. The state is read before the
        // first sleep, so a state already reached costs no frame.
        for (int i = 0; i < 500; ++i) {
            if (GroupSourceState(group) == state) return true;
            AudioThread_Sleep(16);
            engine.Frame();
        }
        return false;
    };
    ZZAL_SyncGroupStart(group);
    ASSERT_TRUE(waitFor(1));
    float before = Position(group);
    for (int i = 0; i < 10; ++i) {
        AudioThread_Sleep(16);
        engine.Frame();
    }
    EXPECT_GT(Position(group), before);
    ZZAL_SyncGroupPause(group);
    EXPECT_TRUE(waitFor(2));
    ZZAL_SyncGroupResume(group);
    EXPECT_TRUE(waitFor(1));
    ZZAL_SyncGroupStop(group);
    EXPECT_TRUE(waitFor(3));
    EXPECT_FALSE(Playing(group));
    ZZAL_SyncGroupStart(group);
    EXPECT_TRUE(waitFor(1)) << "a stopped group starts again from the top";
    ZZAL_SyncGroupDestroy(group);
    // The lookup gives null straight after the destroy of a playing group, with no frame needed in
    // between.
    EXPECT_EQ(g_OggAudio.SyncGroup(group), nullptr);
}

// The group decodes from the audio group's data, also when it starts again
// later: an unload waits until no sync group holds one of its sounds.
TEST_F(SyncGroups, AnAudioGroupStaysLoadedWhileASyncGroupHoldsItsSound) {
    DefaultGroup();
    int32_t music = -1;
    ZZAL_GroupCreate("audiogroup_music", &music);
    const int32_t sound = Compressed("music", "-r 44100 -c 1", "synth 0.3 sine 440", music);
    ASSERT_EQ(ZZAL_GroupLoad(music, blocks.back().data()), 0);
    int32_t state = -1;
    for (int i = 0; i < 3000 && state != kAudioGroupLoaded; ++i) {
        AudioThread_Sleep(1);
        engine.Frame();
        ZZAL_GroupGetState(music, &state);
    }
    ASSERT_EQ(state, kAudioGroupLoaded);
    const int32_t group = NewGroup(false);
    // The group is never started: holding the sound as a track is enough to delay the unload.
    ASSERT_EQ(Add(group, sound), 0);
    ASSERT_EQ(ZZAL_GroupUnload(music), 0);
    // The unload is accepted at once but does not finish. Several frames here, against the single
    // one that suffices after the destroy, show that the sync group is what holds it back.
    for (int i = 0; i < 5; ++i) engine.Frame();
    ZZAL_GroupGetState(music, &state);
    EXPECT_EQ(state, kAudioGroupUnloading);
    ZZAL_SyncGroupDestroy(group);
    engine.Frame();
    ZZAL_GroupGetState(music, &state);
    EXPECT_EQ(state, kAudioGroupUnloaded);
}

TEST_F(SyncGroups, UnknownIdsAndNullOutputs) {
    // No group exists in this test, so 0 is as unknown as the negative id and the one further up.
    for (int32_t id : {-5, 0, 7}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(ZZAL_SyncGroupStart(id), 0);
        EXPECT_EQ(ZZAL_SyncGroupStop(id), 0);
        EXPECT_EQ(ZZAL_SyncGroupPause(id), 0);
        EXPECT_EQ(ZZAL_SyncGroupResume(id), 0);
        EXPECT_EQ(ZZAL_SyncGroupDestroy(id), 0);
        EXPECT_FALSE(Playing(id));
        EXPECT_FALSE(Paused(id));
        EXPECT_EQ(Position(id), -1.0f);
        EXPECT_EQ(ZZAL_SyncGroupDebug(id), 0);
        // Starts at -1 so that the 0 expected below must have been written by the call.
        int32_t count = -1;
        EXPECT_EQ(ZZAL_SyncGroupDebugGetTrackCount(&count), 0);
        EXPECT_EQ(count, 0);
        SyncGroupDebugInfo info{};
        // Selecting an unknown id succeeds; the error appears only when the record is read.
        EXPECT_EQ(ZZAL_SyncGroupDebugGetInfo(&info), 5);
        EXPECT_STREQ(ZZAL_GetLastError(), "Index does not map to an existing audio sync group\n");
    }
    EXPECT_EQ(ZZAL_SyncGroupCreate(true, nullptr), 3);
    // Group 0 does not exist, and with a valid output that gives result 0. The 3 here shows that
    // the null output is checked before the id.
    EXPECT_EQ(ZZAL_SyncGroupGetTrackPos(0, nullptr), 3);
    EXPECT_EQ(ZZAL_SyncGroupIsPlaying(0, nullptr), 3);
    EXPECT_EQ(ZZAL_SyncGroupIsPaused(0, nullptr), 3);
    EXPECT_EQ(ZZAL_SyncGroupDebugGetInfo(nullptr), 3);
    EXPECT_EQ(ZZAL_SyncGroupDebugGetTrackCount(nullptr), 3);
}

}  // namespace sync_group_test
