// Sound assets and audio groups through the engine's entry points: the
// index rule, registration, streams, data attachment, group loads on their
// thread, unloads, and the queues the runner drains.
#include "EngineLogRecorder.h"
#include "SoundTestEngine.h"
#include "ZZAL/src/AudioAsset.h"
#include "ZZAL/src/AudioGroup.h"
#include "ZZAL/src/AudioThread.h"
#include "ZZAL/src/Audio_Assets.h"
#include "ZZAL/src/Audio_Groups.h"
#include "ZZAL/src/Audio_Main.h"
#include "ZZAL/src/Audio_Queues.h"
#include "ZZAL/src/Audio_VoiceControls.h"
#include "ZZAL/src/Audio_Voices.h"
#include "ZZAL/src/ZZALCore.h"
#include "ZZAL/src/ZZALResult.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace sound_assets_test {

// Every test starts with an engine of its own and counts on empty tables: the first sound
// registered is index 0, the first stream 300000.
class SoundAssets : public ::testing::Test {
protected:
    SoundTestEngine engine;

    // Ticks until the group is loaded (the load thread runs meanwhile).
    void TickUntilLoaded(int32_t group) {
        // Bounded at 5000 rounds of a 1 ms sleep and a frame, so a load that never finishes fails
        // the test and does not hang it.
        for (int i = 0; i < 5000 && !g_AudioGroups.IsLoaded(group); ++i) {
            AudioThread_Sleep(1);
            engine.Frame();
        }
        // An ASSERT inside a helper leaves only the helper. The calling test records the failure
        // but carries on with its next line.
        ASSERT_TRUE(g_AudioGroups.IsLoaded(group));
    }
};

// Quotients 1 to 3 pick the other tables, every other one the game sounds,
// so the first instance id plus 5 is game sound 5 to the plain lookup.
TEST_F(SoundAssets, TheIndexRulePicksTheTableByTheHundredThousands) {
    // Six sounds take indices 0 to 5, and each name carries its index so that the rows below can
    // tell which slot was reached.
    for (int i = 0; i < 6; ++i) RegisterSound(("s" + std::to_string(i)).c_str(), 101, 0, i, 1.0f);
    int32_t bufferSound = -1, queue = -1, stream = -1;
    std::vector<uint8_t> pcm(8, 0);
    ASSERT_EQ(ZZAL_BufferSoundCreate(pcm.data(), 9, 0, 8000, 0, 8, 0, &bufferSound), 0);
    ASSERT_EQ(ZZAL_QueueCreate(0, 8000, 0, true, &queue), 0);
    ASSERT_EQ(ZZAL_StreamCreate("music.ogg", &stream), 0);
    EXPECT_EQ(bufferSound, 100000);
    EXPECT_EQ(queue, 200000);
    EXPECT_EQ(stream, 300000);
    // The index divided by 100000 picks the table and the remainder the slot. 400005 has quotient
    // 4, which has no table of its own, so it reads game sound 5, and 900002 reads game sound 2.
    // 300001 is slot 1 of the streams, where only slot 0 is filled.
    struct Case {
        int32_t index;
        const char* name;  // null: nothing found
    };
    const Case cases[] = {{5, "s5"}, {400005, "s5"}, {900002, "s2"}, {100000, "buffer sound: 100000"},
                          {300000, "music.ogg"}, {-1, nullptr}, {300001, nullptr}};
    for (const Case& c : cases) {
        AudioAsset* asset = Audio_FindAsset(c.index);
        if (!c.name) {
            EXPECT_EQ(asset, nullptr) << c.index;
            continue;
        }
        ASSERT_NE(asset, nullptr) << c.index;
        EXPECT_EQ(asset->name, c.name) << c.index;
    }
    // Recording starts after the rows above, so the two lines counted come from the two lookups
    // here: slot 7 of six game sounds and slot 3 of a single buffer sound.
    EngineLogRecorder log;
    EXPECT_EQ(Audio_FindAsset(7), nullptr);
    EXPECT_EQ(Audio_FindAsset(100003), nullptr);
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0].level, 3) << "a slot past a table logs the range error";
    int32_t count = 0;
    ASSERT_EQ(ZZAL_AudioGetNumAssets(&count), 0);
    // ZZAL_AudioGetAssets is given no size, so the array must already have room for the count
    // asked for just before.
    std::vector<int32_t> all(static_cast<size_t>(count));
    ZZAL_AudioGetAssets(all.data());
    // The indices come table by table: game sounds, buffer sounds, queues, then streams.
    EXPECT_EQ(all, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 100000, 200000, 300000}));
}

TEST_F(SoundAssets, KindsGiveTheirFlagsAndOnlyStreamsReportType1) {
    struct Case {
        int32_t kind;
        bool streamed, compressed, decompressOnLoad;
    };
    // The rows sit on the edges of the kinds. 1, 99 and 100 are streamed and compressed, 102 is
    // only compressed and 103 is unpacked on load. 101 and the values outside, such as 0, -3, 104
    // and 500, set no flag.
    const Case cases[] = {{-3, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 0}, {99, 1, 1, 0}, {100, 1, 1, 0},
                          {101, 0, 0, 0}, {102, 0, 1, 0}, {103, 0, 0, 1}, {104, 0, 0, 0}, {500, 0, 0, 0}};
    for (const Case& c : cases) {
        int32_t index = RegisterSound(("kind" + std::to_string(c.kind)).c_str(), c.kind, 0, 0, 1.0f);
        const AudioAsset& asset = *Audio_FindAsset(index);
        EXPECT_EQ(asset.streamed, c.streamed) << c.kind;
        EXPECT_EQ(asset.compressed, c.compressed) << c.kind;
        EXPECT_EQ(asset.decompressOnLoad, c.decompressOnLoad) << c.kind;
        int32_t type = -1;
        EXPECT_EQ(ZZAL_AudioGetType(index, &type), 0);
        // Only streaming changes the reported type: kind 102 is compressed and still reports 0.
        EXPECT_EQ(type, c.streamed ? 1 : 0) << c.kind;
    }
}

TEST_F(SoundAssets, NamesKeepTheirFirstIndexAndQueriesGiveTheirCodes) {
    int32_t first = RegisterSound("boom", 101, 0, 0, 2.5f);
    // A repeated name is accepted and gets an index of its own, but a lookup by name keeps giving
    // the first one.
    int32_t second = RegisterSound("boom", 101, 0, 1, 1.0f);
    ASSERT_EQ(second, first + 1);
    int32_t found = -1;
    EXPECT_EQ(ZZAL_AudioGetIndexByName("boom", &found), 0);
    EXPECT_EQ(found, first);
    EXPECT_EQ(ZZAL_AudioGetIndexByName("nothing", &found), 7);
    EXPECT_STREQ(ZZAL_GetLastError(), "Name did not map to an existing audio asset\n");
    const char* name = nullptr;
    EXPECT_EQ(ZZAL_AudioGetName(second, &name), 0);
    EXPECT_STREQ(name, "boom");
    // A free slot of the game sounds is not an error for the name query, which succeeds with a
    // null name. The length query below answers 5 for such a slot, and both give 6 for 450000.
    EXPECT_EQ(ZZAL_AudioGetName(40, &name), 0);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(ZZAL_AudioGetName(450000, &name), 6);
    float length = 0;
    EXPECT_EQ(ZZAL_AudioGetLength(first, &length), 0);
    EXPECT_EQ(length, 2.5f);
    EXPECT_EQ(ZZAL_AudioGetLength(77, &length), 5);
    EXPECT_STREQ(ZZAL_GetLastError(), "Index did not map to an existing audio asset\n");
    EXPECT_EQ(ZZAL_AudioGetLength(450000, &length), 6);
    EXPECT_EQ(ZZAL_AudioGetLength(first, nullptr), 3);
    // Preset to a non-null text so that the check proves the call wrote null: a sound that is no
    // stream has no file path, yet the query succeeds.
    const char* path = "x";
    EXPECT_EQ(ZZAL_AudioGetFilePath(first, &path), 0);
    EXPECT_EQ(path, nullptr);
    int32_t index = 0;
    EXPECT_EQ(ZZAL_AudioRegisterAsset(nullptr, &index), 3);
}

// A destroyed stream is gone for every query, and its index is never given out again.
TEST_F(SoundAssets, ADestroyedStreamGives5ForeverAndItsIndexIsNotReused) {
    int32_t stream = -1;
    ASSERT_EQ(ZZAL_StreamCreate("a.ogg", &stream), 0);
    EXPECT_EQ(ZZAL_StreamDestroy(stream), 0);
    int32_t type = 0;
    float length = 0;
    const char* path = nullptr;
    EXPECT_EQ(ZZAL_AudioGetType(stream, &type), 5);
    EXPECT_EQ(ZZAL_AudioGetLength(stream, &length), 5);
    EXPECT_EQ(ZZAL_AudioGetFilePath(stream, &path), 5);
    // The second destroy fails like one of an index that never existed, so callers cannot release
    // a stream twice unnoticed.
    EXPECT_EQ(ZZAL_StreamDestroy(stream), 5);
    EXPECT_STREQ(ZZAL_GetLastError(), "Index did not map to an existing audio stream\n");
    int32_t next = -1;
    ASSERT_EQ(ZZAL_StreamCreate("b.ogg", &next), 0);
    // The destroyed slot stays empty and the next stream takes the one after it, so an old index
    // can never come to mean a different stream.
    EXPECT_EQ(next, stream + 1);
    // An index outside the stream table is refused with the same code.
    EXPECT_EQ(ZZAL_StreamDestroy(5), 5);
    EXPECT_EQ(ZZAL_StreamCreate("c.ogg", nullptr), 3);
}

// New data for a sound drops its buffer; it plays again once prepared.
TEST_F(SoundAssets, AttachingDataDeletesTheBufferUntilThePreparationRuns) {
    std::vector<uint8_t> block = WavBlock(4800);
    int32_t sound = ReadySound("snd", block, 0.1f);
    // The buffer's name is kept here because attaching new data resets the asset's field to -1,
    // and the old name is needed to show that the buffer itself is gone.
    uint32_t buffer = static_cast<uint32_t>(Audio_FindAsset(sound)->buffer);
    ASSERT_TRUE(zzalIsBuffer(buffer));
    EXPECT_EQ(ZZAL_AudioAttachData(0, Audio_FindAsset(sound)->groupDataIndex, block.data()), 0);
    EXPECT_FALSE(zzalIsBuffer(buffer));
    EXPECT_EQ(Audio_FindAsset(sound)->buffer, -1);
    // Attaching does not build a new buffer, so a play request in between is turned down with -1.
    EXPECT_EQ(Play(PlainRequest(sound)), -1);
    // Builds buffers for the sounds of group 0 from the attached data, after which the same
    // request succeeds.
    Audio_PrepareGroupAssets(0);
    EXPECT_NE(Play(PlainRequest(sound)), -1);
    // The group exists but has no sound with data index 99, so the data finds no owner.
    EXPECT_EQ(ZZAL_AudioAttachData(0, 99, block.data()), 5);
    EXPECT_STREQ(ZZAL_GetLastError(),
                 "An audio asset from the given audio group with the given index could not be found\n");
}

TEST_F(SoundAssets, ABrokenWavImageLeavesTheSoundUnplayable) {
    std::vector<uint8_t> block = WavBlock(100);
    block.resize(20);  // the length word still claims the whole image
    // The first four bytes are the image's length, lowest byte first. Setting them to 16, 0, 0, 0
    // makes the length 16, which matches the 20 bytes left: 4 for the length and 16 of the image,
    // too few for a whole WAV header.
    block[0] = 16;
    block[1] = block[2] = block[3] = 0;
    // Must exist before ReadySound, since the failure is logged while the sound is being prepared.
    EngineLogRecorder log;
    int32_t sound = ReadySound("broken", block, 0.1f);
    EXPECT_EQ(log.LevelOf("Error: Failed to create AL buffer from file image\n"), 2);
    EXPECT_EQ(Play(PlainRequest(sound)), -1);
}

// Group 0 counts as loaded and cannot be unloaded; another group loads on
// its thread, reads progress 0 until loaded, refuses a second load and an
// unload while loading, and reports its load and its freed block in order.
TEST_F(SoundAssets, GroupsLoadOnTheirThreadAndUnloadOnceSilent) {
    int32_t g0 = -1, g1 = -1, g2 = -1;
    ASSERT_EQ(ZZAL_GroupCreate("audiogroup_default", &g0), 0);
    ASSERT_EQ(ZZAL_GroupCreate("music", &g1), 0);
    ASSERT_EQ(ZZAL_GroupCreate("voices", &g2), 0);
    // Ids follow the order of creation, and group 0 gets its special treatment through being the
    // first.
    EXPECT_EQ(std::vector<int32_t>({g0, g1, g2}), std::vector<int32_t>({0, 1, 2}));
    double progress = -1;
    ZZAL_GroupGetLoadProgress(0, &progress);
    EXPECT_EQ(progress, 100.0);
    EXPECT_EQ(ZZAL_GroupUnload(0), 4);
    EXPECT_STREQ(ZZAL_GetLastError(), "Failed to unload audio group\n");
    EXPECT_EQ(ZZAL_GroupLoad(1, nullptr), 4) << "a group without sounds";

    std::vector<uint8_t> a = WavBlock(48000), b = WavBlock(4800);
    int32_t soundA = RegisterSound("a", 101, 1, 0, 1.0f);
    int32_t soundB = RegisterSound("b", 101, 2, 0, 0.1f);
    // The data is attached before the load, since the load thread works on the sounds that are
    // registered in the group with their data.
    ZZAL_AudioAttachData(1, 0, a.data());
    ZZAL_AudioAttachData(2, 0, b.data());
    int32_t count = 0;
    ZZAL_GroupGetNumAssets(1, &count);
    EXPECT_EQ(count, 1);
    EngineLogRecorder log;
    // The block passed here is the pointer that the freed queue hands back after the unload, so it
    // must stay valid until then.
    ASSERT_EQ(ZZAL_GroupLoad(2, b.data()), 0);
    ASSERT_EQ(ZZAL_GroupLoad(1, a.data()), 0);
    EXPECT_EQ(ZZAL_GroupLoad(1, a.data()), 4) << "a second load while loading";
    EXPECT_EQ(ZZAL_GroupUnload(1), 4) << "an unload while loading";
    int32_t state = -1;
    ZZAL_GroupGetState(1, &state);
    // The load thread may be done by now, so progress 0 is expected only if the state still reads
    // as loading.
    if (state == kAudioGroupLoading) {
        ZZAL_GroupGetLoadProgress(1, &progress);
        EXPECT_EQ(progress, 0.0);
    }
    TickUntilLoaded(1);
    TickUntilLoaded(2);
    EXPECT_EQ(ZZAL_GroupLoad(1, a.data()), 4) << "a load of a loaded group";
    ZZAL_GroupGetLoadProgress(1, &progress);
    EXPECT_EQ(progress, 100.0);
    EXPECT_EQ(log.LevelOf("Audio group 1 -> Loading...\n"), 5);
    EXPECT_EQ(log.LevelOf("Audio group 1 -> Loaded\n"), 5);

    int32_t loaded[2] = {-1, -1};
    ZZAL_PopGroupLoadedEvent(&loaded[0]);
    ZZAL_PopGroupLoadedEvent(&loaded[1]);
    // The two loads run at the same time and either may finish first. Both orders are accepted,
    // but each group must be reported once.
    EXPECT_TRUE((loaded[0] == 2 && loaded[1] == 1) || (loaded[0] == 1 && loaded[1] == 2));
    int32_t none = 0;
    // An empty queue answers 8, which is how a caller draining it knows to stop.
    EXPECT_EQ(ZZAL_PopGroupLoadedEvent(&none), 8);

    // Both groups have a sound playing when they are unloaded, so each unload has to wait for its
    // voice to end.
    int32_t playing = Play(PlainRequest(soundA));
    ASSERT_NE(playing, -1);
    EXPECT_NE(Play(PlainRequest(soundB)), -1);
    ASSERT_EQ(ZZAL_GroupUnload(2), 0);
    // Three frames are enough for the fade, so group 2 is finished before group 1 starts to
    // unload. This fixes the order of the freed blocks checked below.
    for (int i = 0; i < 3; ++i) engine.Frame();
    ASSERT_EQ(ZZAL_GroupUnload(1), 0);
    ZZAL_GroupGetState(1, &state);
    EXPECT_EQ(state, kAudioGroupUnloading);
    // After two frames the group is still unloading; the third frame ends the fade and completes
    // the unload.
    engine.Frame();
    engine.Frame();
    ZZAL_GroupGetState(1, &state);
    EXPECT_EQ(state, kAudioGroupUnloading) << "its sound still fades out";
    engine.Frame();
    ZZAL_GroupGetState(1, &state);
    EXPECT_EQ(state, kAudioGroupUnloaded);
    EXPECT_EQ(Audio_FindAsset(soundA)->buffer, -1);
    const uint8_t* freed[3] = {};
    ZZAL_PopFreedBuffer(&freed[0]);
    ZZAL_PopFreedBuffer(&freed[1]);
    EXPECT_EQ(ZZAL_PopFreedBuffer(&freed[2]), 8);
    // The block of group 2 comes first because its unload finished first.
    EXPECT_EQ(freed[0], b.data());
    EXPECT_EQ(freed[1], a.data());
    EXPECT_EQ(Play(PlainRequest(soundA)), -1);
}

TEST_F(SoundAssets, GroupQueriesOfMissingGroupsGive5) {
    int32_t state = 0;
    float gain = 0;
    EXPECT_EQ(ZZAL_GroupGetState(9, &state), 5);
    EXPECT_STREQ(ZZAL_GetLastError(), "Index did not map to an existing audio group\n");
    EXPECT_EQ(ZZAL_GroupGetGain(9, &gain), 5);
    EXPECT_EQ(ZZAL_GroupSetGain(9, 0, 1.0f), 5);
    EXPECT_EQ(ZZAL_GroupDestroy(9), 5);
    // The null output is reported before the missing group, so the code is 3 and not 5.
    EXPECT_EQ(ZZAL_GroupGetState(9, nullptr), 3);
    const char* name = "x";
    // As with sounds, asking for the name of a missing group succeeds and gives null.
    EXPECT_EQ(ZZAL_GroupGetName(9, &name), 0);
    EXPECT_EQ(name, nullptr);
}

// A voice hears its sound's group gain while the group exists and gain 1
// once it is destroyed; destroying one group leaves the others by their ids.
TEST_F(SoundAssets, AVoiceHearsItsGroupsGainUntilTheGroupIsDestroyed) {
    std::vector<uint8_t> block = WavBlock(48000);
    const int32_t sound = ReadySound("in_group_0", block, 1.0f);
    int32_t music = -1, voices = -1;
    ASSERT_EQ(ZZAL_GroupCreate("music", &music), 0);
    ASSERT_EQ(ZZAL_GroupCreate("voices", &voices), 0);
    const int32_t id = Play(PlainRequest(sound));
    ASSERT_NE(id, -1);
    ZZAL_GroupSetGain(0, 0, 0.5f);
    // A different gain on a group the voice does not belong to, so that applying the wrong group
    // would show up in the result.
    ZZAL_GroupSetGain(voices, 0, 0.25f);
    // The steps run in order and build on each other. The heard gain is the voice's 0.8 times the
    // group's: 0.8 * 0.5 = 0.4 while group 0 exists, and 0.8 * 1 = 0.8 once it is destroyed.
    const struct {
        const char* step;
        int32_t destroy;  // -1: none
        float heard;
        std::vector<int32_t> groupsFound;
    } steps[] = {
        {"group 0 at 0.5", -1, 0.4f, {0, 1, 2}},
        {"another group destroyed", music, 0.4f, {0, 2}},
        {"its own group destroyed", 0, 0.8f, {2}},
    };
    for (const auto& step : steps) {
        if (step.destroy >= 0) {
            ASSERT_EQ(ZZAL_GroupDestroy(step.destroy), 0) << step.step;
        }
        // The gain is set anew in each step so that the source's gain is worked out again with the
        // groups as they now are.
        ZZAL_AudioSetGain(id, 0, 0.8f);
        EXPECT_EQ(SourceGainOfSlot(0), step.heard) << step.step;
        std::vector<int32_t> found;
        // Asks for one id more than was ever created. A result of 0 marks a group that exists, so
        // the list shows which ids survive a destroy.
        for (int32_t group = 0; group < 4; ++group) {
            float gain = -1;
            if (ZZAL_GroupGetGain(group, &gain) == 0) found.push_back(group);
        }
        EXPECT_EQ(found, step.groupsFound) << step.step;
    }
    float gain = -1;
    // The last group still answers to its first id, with its gain unchanged, after the two groups
    // before it are gone.
    ZZAL_GroupGetGain(voices, &gain);
    EXPECT_EQ(gain, 0.25f);
}

// The group table empties at shutdown and ids count from 0 again, so a
// restarted engine has its default group 0 back.
TEST(SoundGroupRestart, GroupIdsStartAt0AfterAShutdown) {
    {
        // This engine is destroyed at the end of the block, which is the shutdown the test is
        // about.
        SoundTestEngine engine;
        int32_t id = -1;
        ZZAL_GroupCreate("audiogroup_default", &id);
        ZZAL_GroupCreate("music", &id);
        EXPECT_EQ(id, 1);
    }
    SoundTestEngine engine;
    int32_t count = -1, id = -1;
    ZZAL_GroupGetCount(&count);
    // Checked before any group is created, so that a group left over from the first engine would
    // be seen.
    EXPECT_EQ(count, 0);
    ASSERT_EQ(ZZAL_GroupCreate("audiogroup_default", &id), 0);
    EXPECT_EQ(id, 0);
}

}  // namespace sound_assets_test
