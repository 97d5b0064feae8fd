// The Ogg manager with its decoder threads running on the engine's silent
// device: the pool's reach, commands and the state they predict, errors
// printed by the main thread, and streams that end or are shut down.
#include "tests/unit/audio/EngineLogRecorder.h"
#include "tests/unit/audio/OggFixtures.h"
#include "ZZAL/src/Audio_Main.h"
#include "ZZAL/src/OggAudio.h"
#include "ZZAL/src/ZZALCore.h"
#include <gtest/gtest.h>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace ogg_manager_test {

// Polls until the condition holds; gives up after a long while so that a
// fault fails the test instead of hanging it.
template <typename Condition>
bool Eventually(Condition condition) {
    for (int i = 0; i < 20000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

struct Sound : OggSound {
    std::vector<uint8_t> bytes;
    explicit Sound(std::vector<uint8_t> image, const char* soundName = "fixture") : bytes(std::move(image)) {
        name = soundName;
        oggImage = bytes.data();
        oggImageLength = static_cast<int32_t>(bytes.size());
    }
    // A decoder thread may still be opening or reading the image: the pool
    // stops before the bytes go, as the engine stops it before its assets.
    ~Sound() { g_OggAudio.Shutdown(); }
};

OggVoice VoiceOn(int32_t channel, bool loop = false) {
    OggVoice voice;
    voice.sourceSlot = channel;
    voice.loop = loop;
    return voice;
}

int32_t SourceState(int32_t channel) {
    int32_t state = 0;
    zzalGetSourcei(g_AudioSourceNames[channel], ZZAL_SOURCE_STATE, &state);
    return state;
}

size_t QueuedCommands(int32_t channel) {
    int32_t slot = 0;
    COggThread* thread = g_OggAudio.GetSlot(channel, &slot);
    AudioMutexLock hold(thread->lock);
    return thread->Channel(slot)->commands.size();
}

// Which of the channels that play Ogg voices the update finds ended.
std::set<int32_t> EndedChannels(const std::set<int32_t>& playing) {
    std::set<int32_t> ended;
    g_OggAudio.Update(g_AudioConfig.sourceCount, [&](int32_t c) { return playing.count(c) == 1; },
                      [&](int32_t c) { ended.insert(c); });
    return ended;
}

class OggManager : public ::testing::Test {
protected:
    void SetUp() override {
        g_AudioConfig = AudioEngineConfig{};
        ASSERT_EQ(ZZAL_Init(), 0);
    }
    void TearDown() override {
        ZZAL_EngineResume();
        ZZAL_Shutdown();
    }
    OggFixtures files;
};

// Voice counts that are not a multiple of four leave voices outside the
// decoder pool: an Ogg play there is refused instead of never ending.
TEST_F(OggManager, PoolCoversTheLargestMultipleOfFourAndRefusesTheRest) {
    struct Case {
        int32_t sources;
        int32_t total;
    };
    const Case cases[] = {{130, 128}, {6, 4}, {10, 8}};
    Sound sound(OggFixtures::Read(files.Encode("tone", "-r 44100 -c 1", "synth 0.1 sine 440")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sources);
        Audio_DeleteSources();
        Audio_CreateSources(c.sources);
        EXPECT_EQ(g_OggAudio.ChannelTotal(), c.total);
        OggVoice last = VoiceOn(c.total - 1);
        EXPECT_EQ(g_OggAudio.PlaySound(&sound, &last, -1), (c.total - 1) / 4);
        for (int32_t outside = c.total; outside < c.sources; ++outside) {
            EngineLogRecorder log;
            OggVoice voice = VoiceOn(outside);
            EXPECT_EQ(g_OggAudio.PlaySound(&sound, &voice, -1), -1);
            ASSERT_EQ(log.Lines().size(), 1u);
            EXPECT_EQ(log.Lines()[0].level, 2);
            EXPECT_EQ(g_OggAudio.GetState(outside), 0);
        }
    }
}

TEST_F(OggManager, CommandsPredictTheStateAndRunInOrder) {
    Sound sound(OggFixtures::Read(files.Encode("tone", "-r 44100 -c 2", "synth 2 sine 440 sine 660")));
    OggVoice voice = VoiceOn(4);
    EXPECT_EQ(g_OggAudio.GetState(4), 0);  // starts thread 0
    {
        EngineLogRecorder log;
        ZZAL_EngineSuspend();
        EXPECT_EQ(log.LevelOf("Ogg thread 0 suspended\n"), 5);
    }
    g_OggAudio.StopSound(4);
    EXPECT_EQ(QueuedCommands(4), 0u) << "a stop on a stopped slot queues nothing";
    EXPECT_EQ(g_OggAudio.PlaySound(&sound, &voice, -1), 1);
    EXPECT_EQ(g_OggAudio.GetState(4), 1);
    g_OggAudio.Pause_Sound(4);  // still queued behind the play
    EXPECT_EQ(g_OggAudio.GetState(4), 2);
    g_OggAudio.Resume_Sound(4, &voice);
    EXPECT_EQ(g_OggAudio.GetState(4), 1);
    g_OggAudio.Pause_Sound(4);
    EXPECT_EQ(QueuedCommands(4), 4u);

    // All four run in the next pass, in order: the stream ends up paused.
    ZZAL_EngineResume();
    ASSERT_TRUE(Eventually([] { return QueuedCommands(4) == 0; }));
    EXPECT_EQ(SourceState(4), ZZAL_PAUSED);
    EXPECT_EQ(g_OggAudio.GetState(4), 2);

    // A paused source resumes at once; the thread's reported state stays.
    g_OggAudio.Resume_Sound(4, &voice);
    EXPECT_EQ(SourceState(4), ZZAL_PLAYING);
    EXPECT_EQ(g_OggAudio.GetState(4), 2);

    g_OggAudio.StopSound(4);
    EXPECT_EQ(g_OggAudio.GetState(4), 0);
    ASSERT_TRUE(Eventually([] { return EndedChannels({4}).count(4) == 1; }));
    EXPECT_EQ(SourceState(4), ZZAL_STOPPED);
}

TEST_F(OggManager, DecoderErrorsArePrintedByTheMainThread) {
    Sound garbage(std::vector<uint8_t>(4096, 0x5A));
    const int code = TremorOpenCode(garbage.bytes);
    OggVoice voice = VoiceOn(1);
    EngineLogRecorder log;
    EXPECT_EQ(g_OggAudio.PlaySound(&garbage, &voice, -1), 0);
    ASSERT_TRUE(Eventually([] { return EndedChannels({1}).count(1) == 1; }));
    // The update that finds the stream ended has printed its reason first.
    std::vector<EngineLogRecorder::Line> lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u) << log.Text();
    EXPECT_EQ(lines[0].level, 2);
    EXPECT_EQ(lines[0].text, "Error (thread index 1): ");
    EXPECT_EQ(lines[1].level, 2);
    EXPECT_EQ(lines[1].text, "ov_open_callbacks returned " + std::to_string(code) + " -> " + ogg_error_name(code) + "\n");
    EXPECT_EQ(code, -132);
}

// Played from memory and from a file, a stream ends by itself, and the update
// reports it; a missing file ends the play with its reason.
TEST_F(OggManager, StreamsEndAndAreReported) {
    std::string path = files.Encode("tone", "-r 22050 -c 1", "synth 0.3 sine 440");
    Sound memory(OggFixtures::Read(path));
    Sound file({}, "file");
    file.streamed = true;
    file.filePath = path;
    Sound missing({}, "missing");
    missing.streamed = true;
    missing.filePath = path + ".not-there";
    EngineLogRecorder log;
    OggVoice voices[] = {VoiceOn(2), VoiceOn(3), VoiceOn(6)};
    EXPECT_EQ(g_OggAudio.PlaySound(&memory, &voices[0], -1), 0);
    EXPECT_EQ(g_OggAudio.PlaySound(&file, &voices[1], -1), 0);
    EXPECT_EQ(g_OggAudio.PlaySound(&missing, &voices[2], -1), 1);
    std::set<int32_t> ended;
    ASSERT_TRUE(Eventually([&] {
        for (int32_t c : EndedChannels({2, 3, 6})) ended.insert(c);
        return ended.size() == 3;
    }));
    EXPECT_EQ(ended, (std::set<int32_t>{2, 3, 6}));
    EXPECT_NE(log.Text().find("Failed to open " + missing.filePath + "\n"), std::string::npos) << log.Text();
    EXPECT_EQ(memory.sampleRate.load(), 22050);
    EXPECT_EQ(file.channels.load(), 1);

    Sound unnamed({}, "unnamed");
    unnamed.streamed = true;
    EXPECT_EQ(g_OggAudio.PlaySound(&unnamed, &voices[0], -1), -1);
    EXPECT_EQ(log.LevelOf("COggAudio::PlaySound- could not find audio file for sound unnamed\n"), 2);
}

// A shutdown closes the streams still playing and joins every thread, also
// while the engine is suspended.
TEST_F(OggManager, ShutdownStopsLoopingStreams) {
    Sound sound(OggFixtures::Read(files.Encode("tone", "-r 44100 -c 2", "synth 0.2 sine 440 sine 660")));
    for (int32_t channel = 0; channel < 8; ++channel) {
        OggVoice voice = VoiceOn(channel, true);
        g_OggAudio.PlaySound(&sound, &voice, -1);
    }
    ASSERT_TRUE(Eventually([] { return SourceState(7) == ZZAL_PLAYING; }));
    ZZAL_EngineSuspend();
    g_OggAudio.Shutdown();
    for (int32_t channel = 0; channel < 8; ++channel) EXPECT_EQ(SourceState(channel), ZZAL_STOPPED);
    EXPECT_EQ(g_OggAudio.GetState(0), 0);
}

}  // namespace ogg_manager_test
