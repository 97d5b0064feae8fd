// Voices through the engine's entry points: choice and stealing by
// priority, deferred and natural stops with their finished events, fades
// at tick steps, the refused plays and their log lines.
#include "EngineLogRecorder.h"
#include "SoundTestEngine.h"
#include "ZZAL/src/AudioNoise.h"
#include "ZZAL/src/Audio_Main.h"
#include "ZZAL/src/Audio_VoiceControls.h"
#include "ZZAL/src/Audio_Voices.h"
#include "ZZAL/src/ZZALCore.h"
#include "ZZAL/src/ZZALResult.h"
#include <gtest/gtest.h>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace sound_voices_test {

class SoundVoices : public ::testing::Test {
protected:
    SoundTestEngine engine;
    std::vector<uint8_t> longBlock = WavBlock(48000 * 10);  // 10 s
    std::vector<uint8_t> shortBlock = WavBlock(4800);       // 0.1 s
    int32_t longSound = ReadySound("long", longBlock, 10.0f);
    int32_t shortSound = ReadySound("short", shortBlock, 0.1f);

    // Every voice busy with the long sound at one priority; their ids.
    std::vector<int32_t> FillVoices(double priority) {
        std::vector<int32_t> ids;
        for (int i = 0; i < 128; ++i) ids.push_back(Play(PlainRequest(longSound, priority)));
        return ids;
    }
};

TEST_F(SoundVoices, FirstInstanceIdsCountFrom400001WithTheSlotTheyGet) {
    int32_t first = Play(PlainRequest(longSound));
    int32_t second = Play(PlainRequest(longSound));
    EXPECT_EQ(second, first + 1);
    EXPECT_GE(first, 400001);
    EXPECT_EQ(g_AudioVoices[0]->instanceId, first);
    EXPECT_EQ(g_AudioVoices[1]->instanceId, second);
    EXPECT_EQ(SourceStateOfSlot(0), ZZAL_PLAYING);
}

// A full mixer refuses an equal priority, and a higher one takes the first
// voice of the lowest priority, which ends as stopped.
TEST_F(SoundVoices, StealingTakesTheFirstVoiceBelowTheRequest) {
    std::vector<int32_t> ids = FillVoices(5.0);
    ASSERT_EQ(ids.back() - ids.front(), 127);
    EXPECT_EQ(Play(PlainRequest(longSound, 5.0)), -1);
    g_AudioVoices[7]->priority = 2.0f;  // the lowest now, though not the first
    int32_t stealer = Play(PlainRequest(longSound, 6.0));
    ASSERT_NE(stealer, -1);
    EXPECT_EQ(g_AudioVoices[7]->instanceId, stealer);
    int32_t next = Play(PlainRequest(longSound, 6.0));
    EXPECT_EQ(g_AudioVoices[0]->instanceId, next) << "among equal priorities the first in the array";
    engine.Frame();
    std::vector<std::string> expected = {std::to_string(ids[7]) + " 0 1", std::to_string(ids[0]) + " 0 1"};
    EXPECT_EQ(engine.PopEvents(), expected);
}

TEST_F(SoundVoices, AVoiceInADeferredStopIsTheFirstVictimEvenForPriorityZero) {
    std::vector<int32_t> ids = FillVoices(5.0);
    ZZAL_AudioStop(ids[3]);
    int32_t stealer = Play(PlainRequest(shortSound, 0.0));
    ASSERT_NE(stealer, -1);
    EXPECT_EQ(g_AudioVoices[3]->instanceId, stealer);
    EXPECT_EQ(g_AudioVoices[3]->assetIndex, shortSound);
}

// Voices the Ogg manager drives are off limits to a plain request.
TEST_F(SoundVoices, APlainRequestNeverStealsAnOggVoice) {
    FillVoices(1.0);
    for (const auto& voice : g_AudioVoices) voice->onOggManager = true;
    EXPECT_EQ(Play(PlainRequest(longSound, 50.0)), -1);
    g_AudioVoices[9]->onOggManager = false;
    EXPECT_NE(Play(PlainRequest(longSound, 50.0)), -1);
    EXPECT_EQ(g_AudioVoices[9]->priority, 50.0f);
    for (const auto& voice : g_AudioVoices) voice->onOggManager = false;
}

// A stop by asset silences every voice of it at once, stops the sources on
// the second tick, and yields one was-stopped event per instance; the
// other asset plays on.
TEST_F(SoundVoices, StopByAssetFadesEveryInstanceAndStopsTheSourcesTwoTicksLater) {
    int32_t a = Play(PlainRequest(longSound));
    int32_t b = Play(PlainRequest(longSound));
    int32_t other = Play(PlainRequest(shortSound));
    engine.Frame();
    EXPECT_EQ(ZZAL_AudioStop(longSound), 0);
    EXPECT_EQ(SourceGainOfSlot(0), 0.0f);
    EXPECT_EQ(SourceGainOfSlot(1), 0.0f);
    float gain = 0;
    EXPECT_EQ(ZZAL_AudioGetGain(a, &gain), 6) << "a fading instance is not found";
    engine.Frame();
    EXPECT_EQ(SourceStateOfSlot(0), ZZAL_PLAYING);
    std::vector<std::string> expected = {std::to_string(a) + " 0 1", std::to_string(b) + " 0 1"};
    EXPECT_EQ(engine.PopEvents(), expected);
    engine.Frame();
    EXPECT_EQ(SourceStateOfSlot(0), ZZAL_STOPPED);
    EXPECT_EQ(SourceStateOfSlot(1), ZZAL_STOPPED);
    EXPECT_FALSE(g_AudioVoices[0]->active);
    bool playing = false;
    EXPECT_EQ(ZZAL_AudioIsPlaying(other, &playing), 0);
    EXPECT_TRUE(playing);
    EXPECT_EQ(engine.PopEvents(), std::vector<std::string>{}) << "one event per instance";
}

TEST_F(SoundVoices, ANaturalEndGivesOneEventNotStoppedAndFreesTheVoice) {
    int32_t id = Play(PlainRequest(shortSound));
    std::vector<std::string> events;
    for (int frame = 0; frame < 12 && events.empty(); ++frame) {
        engine.Frame();
        events = engine.PopEvents();
    }
    EXPECT_EQ(events, std::vector<std::string>{std::to_string(id) + " 1 0"});
    engine.Frame();
    EXPECT_FALSE(g_AudioVoices[0]->active);
    EXPECT_EQ(engine.PopEvents(), std::vector<std::string>{});
    EXPECT_EQ(Play(PlainRequest(longSound)), id + 1);
    EXPECT_EQ(g_AudioVoices.size(), 1u) << "the freed voice is used again";
}

// The fader follows the steady clock and lands on its target at the first
// tick at or after its end; the source hears each tick's value.
TEST_F(SoundVoices, AFadeOf1000MsFallsLinearlyAndLandsOnTheFirstTickAtOrAfterItsEnd) {
    int32_t id = Play(PlainRequest(longSound));
    int64_t start = engine.Now();
    ASSERT_EQ(ZZAL_AudioSetGain(id, 1000, 0.0f), 0);
    for (int tick = 1; tick <= 61; ++tick) {
        engine.Frame();
        float gain = -1;
        ASSERT_EQ(ZZAL_AudioGetGain(id, &gain), 0);
        double elapsedMs = static_cast<double>(engine.Now() - start) / 1e6;
        double expected = elapsedMs >= 1000.0 ? 0.0 : 1.0 - elapsedMs / 1000.0;
        EXPECT_NEAR(gain, expected, 1e-4) << "tick " << tick;
        if (tick == 59) {
            EXPECT_GT(gain, 0.0f);
        }
        if (tick == 60) {
            EXPECT_EQ(gain, 0.0f) << "60 ticks are 1000.00002 ms";
        }
        EXPECT_EQ(SourceGainOfSlot(0), gain) << "tick " << tick;
    }
}

TEST_F(SoundVoices, AFadeOfZeroOrNegativeTimeAppliesAtOnce) {
    for (int32_t time : {0, -5}) {
        int32_t id = Play(PlainRequest(longSound));
        ASSERT_EQ(ZZAL_AudioSetGain(id, time, 0.25f), 0);
        float gain = 0;
        ZZAL_AudioGetGain(id, &gain);
        EXPECT_EQ(gain, 0.25f) << time;
    }
}

// Refused plays give -1 with the reason at level 2, and no voice.
TEST_F(SoundVoices, RefusedPlaysLogTheirReason) {
    int32_t groupOne = RegisterSound("grouped", 101, 1, 0, 1.0f);
    struct Case {
        AudioPlayRequest request;
        std::string line;
    };
    AudioPlayRequest onEmitter = PlainRequest(longSound);
    onEmitter.kind = 2;
    onEmitter.emitter = 3;
    const Case cases[] = {
        {PlainRequest(77), "Error: No sound found for asset index 77\n"},
        {PlainRequest(-4), "Error: No sound found for asset index -4\n"},
        {PlainRequest(groupOne), "Error: Audio group for grouped (1) is not loaded\n"},
        {onEmitter, "Error: No emitter found for index 3\n"},
    };
    for (const Case& c : cases) {
        EngineLogRecorder log;
        EXPECT_EQ(Play(c.request), -1) << c.line;
        EXPECT_EQ(log.LevelOf(c.line), 2) << log.Text();
    }
    EXPECT_TRUE(g_AudioVoices.empty());
    int32_t id = 0;
    EXPECT_EQ(ZZAL_AudioPlay(nullptr, &id), 3);
    EXPECT_EQ(ZZAL_AudioPlay(&cases[0].request, nullptr), 3);
}

// The core refuses a NaN gain or pitch and the source keeps its own, so
// the voice plays and ends like any other.
TEST_F(SoundVoices, NanGainAndPitchInARequestStillEnd) {
    AudioPlayRequest request = PlainRequest(shortSound);
    request.gain = NAN;
    request.pitch = NAN;
    int32_t id = Play(request);
    ASSERT_NE(id, -1);
    std::vector<std::string> events;
    for (int frame = 0; frame < 12 && events.empty(); ++frame) {
        engine.Frame();
        events = engine.PopEvents();
    }
    EXPECT_EQ(events, std::vector<std::string>{std::to_string(id) + " 1 0"});
}

// Ids never wrap into the asset indices: at the top plays are refused.
TEST_F(SoundVoices, TheInstanceIdCounterNeverOverflows) {
    int32_t saved = g_AudioNextInstanceId;
    g_AudioNextInstanceId = INT32_MAX - 1;
    EXPECT_EQ(Play(PlainRequest(longSound)), INT32_MAX - 1);
    EXPECT_EQ(Play(PlainRequest(longSound)), -1);
    EXPECT_EQ(g_AudioNextInstanceId, INT32_MAX);
    g_AudioNextInstanceId = saved;
}

TEST_F(SoundVoices, StopsOfUnknownIdsDoNothingAndPopsReportEmptiness) {
    EXPECT_EQ(ZZAL_AudioStop(499999), 0);
    EXPECT_EQ(ZZAL_AudioStop(55), 0);
    AudioStoppedEvent event{};
    EXPECT_EQ(ZZAL_PopStoppedEvent(&event), 8);
    EXPECT_EQ(ZZAL_PopStoppedEvent(nullptr), 3);
}

// A voice count change ends every recorded play as stopped.
TEST_F(SoundVoices, AVoiceCountChangeFinishesEveryPlayAsStopped) {
    int32_t a = Play(PlainRequest(longSound));
    int32_t b = Play(PlainRequest(shortSound));
    ASSERT_EQ(ZZAL_EngineSetNumVoices(8), 0);
    EXPECT_TRUE(g_AudioVoices.empty());
    std::vector<std::string> expected = {std::to_string(a) + " 0 1", std::to_string(b) + " 1 1"};
    EXPECT_EQ(engine.PopEvents(), expected);
    EXPECT_NE(Play(PlainRequest(longSound)), -1);
}

}  // namespace sound_voices_test
