#include "EngineLogRecorder.h"
#include "ZZAL/src/ALCdevice.h"
#include "ZZAL/src/AudioDeviceSwitch.h"
#include "ZZAL/src/Audio_Main.h"
#include "ZZAL/src/ZZALCore.h"
#include "ZZAL/src/ZZALResult.h"
#include <gtest/gtest.h>
#include <cstdint>
#include <string>

namespace audio_lifecycle_test {

int32_t SourceCount() {
    int32_t count = -1;
    EXPECT_EQ(ZZAL_EngineGetNumSources(&count), 0);
    return count;
}

// The configuration outlives a shutdown (each start raises the voice limit
// to the source count); every test starts from the one a new process has.
void StartFresh() {
    g_AudioConfig = AudioEngineConfig{};
    ASSERT_EQ(ZZAL_Init(), 0);
}

class AudioLifecycle : public ::testing::Test {
protected:
    void SetUp() override { StartFresh(); }
    void TearDown() override { ZZAL_Shutdown(); }
};

// Without a sound server and without a sound device the chain says so at
// each step and ends on the silent device, which still plays at 48 kHz.
TEST(AudioLifecycleStart, FallsBackToTheSilentDevice) {
    EngineLogRecorder log;
    StartFresh();
    const std::string text = log.Text();
    const char* steps[] = {
        "Warning: Could not initialise audio output device. Attempting to initialise fallback device.\n",
        "Warning: Automatic audio device switching is unavailable\n",
        "Warning: Could not initialize audio output device. Falling back to dummy device.\n",
        "Note: No audio will be heard.\n",
    };
    size_t at = 0;
    for (const char* step : steps) {
        size_t found = text.find(step, at);
        EXPECT_NE(found, std::string::npos) << "missing or out of order: " << step << "in:\n" << text;
        if (found != std::string::npos) at = found;
        EXPECT_EQ(log.LevelOf(step), 3) << step;
    }
    int32_t rate = 0;
    EXPECT_EQ(ZZAL_EngineGetSampleRate(&rate), 0);
    EXPECT_EQ(rate, 48000);
    EXPECT_EQ(ZZAL_EngineGetOutputChannels(), 2);
    EXPECT_EQ(ZZAL_EngineGetDeviceFormat(), 48000u | (uint64_t{2} << 32));
    EXPECT_STREQ(ZZAL_EngineGetOutputDeviceName(), "ZZOpenAL Device");
    EXPECT_EQ(SourceCount(), 128);
    EXPECT_EQ(g_AudioConfig.voiceLimit, 128);
    EXPECT_EQ(ZZAL_Shutdown(), 0);
}

// Requests give n + n mod 4 sources for n = max(request, 2); a count equal
// to the current one changes and logs nothing.
TEST_F(AudioLifecycle, VoiceCountGivesSources) {
    struct Case {
        int32_t requested;
        int32_t sources;
        bool logged;
    };
    const Case cases[] = {{1, 4, true}, {2, 4, false}, {3, 6, true}, {4, 4, true}, {5, 6, true},
                          {6, 8, true}, {7, 10, true}, {128, 128, true}, {128, 128, false}};
    for (const Case& c : cases) {
        EngineLogRecorder log;
        EXPECT_EQ(ZZAL_EngineSetNumVoices(c.requested), 0);
        EXPECT_EQ(SourceCount(), c.sources) << "request " << c.requested;
        EXPECT_EQ(g_AudioConfig.sourceCount, c.sources);
        EXPECT_EQ(g_AudioConfig.voiceLimit, c.sources);
        std::string line = "Audio setting channel count to " + std::to_string(c.sources) + "\n";
        EXPECT_EQ(log.LevelOf(line), c.logged ? 4 : -1) << "request " << c.requested << " log:\n" << log.Text();
        if (!c.logged) {
            EXPECT_EQ(log.Text(), "") << "request " << c.requested;
        }
    }
}

// The count is held at 1024 sources, however large the request (the
// rounding of n + n mod 4 would pass the int range); a request above it is
// said in a warning, also when the count stays.
TEST_F(AudioLifecycle, VoiceCountIsHeldAtItsLimit) {
    struct Case {
        int32_t requested;
        int32_t sources;
        bool warned;
    };
    const Case cases[] = {{2147483647, 1024, true}, {1021, 1022, false}, {1023, 1024, false},
                          {1025, 1024, true},       {5000, 1024, true},  {INT32_MIN, 4, false}};
    for (const Case& c : cases) {
        EngineLogRecorder log;
        EXPECT_EQ(ZZAL_EngineSetNumVoices(c.requested), 0);
        EXPECT_EQ(SourceCount(), c.sources) << "request " << c.requested;
        EXPECT_EQ(g_AudioConfig.voiceLimit, c.sources) << "request " << c.requested;
        std::string warning = "Warning: Audio channel count " + std::to_string(c.requested) +
                              " is above the limit of 1024; 1024 channels are used\n";
        EXPECT_EQ(log.LevelOf(warning), c.warned ? 3 : -1) << "request " << c.requested << " log:\n" << log.Text();
    }
}

// While suspended the tick does nothing: not even a pending device switch
// or the tick time moves. Resumed, the next tick does both.
TEST_F(AudioLifecycle, SuspendedTickDoesNothing) {
    ALCcontext_struct* context = zzalcGetCurrentContext();
    ASSERT_NE(context, nullptr);
    ALCdevice_struct* before = zzalcGetContextsDevice(context);
    ASSERT_EQ(ZZAL_Tick(), 0);
    zzalSetTickTime(1);
    EngineLogRecorder log;
    EXPECT_EQ(ZZAL_EngineSuspend(), 0);
    EXPECT_EQ(log.LevelOf("Suspending Audio...\n"), 4);
    EXPECT_EQ(log.LevelOf("Audio Suspended\n"), 4);
    EXPECT_TRUE(ZZAL_EngineIsSuspended());
    AudioDeviceSwitch_Request();
    EXPECT_EQ(ZZAL_Tick(), 0);
    EXPECT_EQ(zzalGetTickTime(), 1);
    EXPECT_EQ(zzalcGetContextsDevice(context), before);
    EXPECT_EQ(ZZAL_EngineResume(), 0);
    EXPECT_FALSE(ZZAL_EngineIsSuspended());
    log.Clear();
    EXPECT_EQ(ZZAL_Tick(), 0);
    EXPECT_NE(zzalGetTickTime(), 1);
    // The output was opened again: the chain ran once more, and the new
    // device knows it replaces another.
    EXPECT_NE(log.Text().find("Note: No audio will be heard.\n"), std::string::npos) << log.Text();
    ALCdevice_struct* after = zzalcGetContextsDevice(context);
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(after->resync.load());
    EXPECT_FALSE(AudioDeviceSwitch_IsFirstDevice());
}

// A second start without a shutdown keeps the context and its device and
// makes the sources again, one more than the voice limit.
TEST_F(AudioLifecycle, SecondStartKeepsTheOutput) {
    ALCcontext_struct* context = zzalcGetCurrentContext();
    ALCdevice_struct* device = zzalcGetContextsDevice(context);
    ASSERT_EQ(ZZAL_Init(), 0);
    EXPECT_EQ(zzalcGetCurrentContext(), context);
    EXPECT_EQ(zzalcGetContextsDevice(context), device);
    EXPECT_EQ(SourceCount(), 129);
}

// The shutdown runs after a fatal error, at the end and at teardown: every
// run after the first finds nothing left and still succeeds.
TEST(AudioLifecycleShutdown, RunsThreeTimes) {
    StartFresh();
    EXPECT_EQ(ZZAL_Shutdown(), 0);
    EXPECT_EQ(ZZAL_Shutdown(), 0);
    EXPECT_EQ(ZZAL_Shutdown(), 0);
    EXPECT_EQ(zzalcGetCurrentContext(), nullptr);
    EXPECT_EQ(g_AudioSourceNames, nullptr);
    int32_t out = 0;
    EXPECT_EQ(ZZAL_EngineGetSampleRate(&out), 2);
    EXPECT_STREQ(ZZAL_GetLastError(), "Audio output device has not been initialised\n");
    EXPECT_EQ(ZZAL_EngineGetNumSources(&out), 2);
    EXPECT_STREQ(ZZAL_GetLastError(), "Audio context has not been initialised\n");
    ZZALSourceInfo info{};
    EXPECT_EQ(ZZAL_EngineGetSourceInfo(&info), 2);
    EXPECT_STREQ(ZZAL_GetLastError(), "The audio context has not been initialised\n");
    EXPECT_EQ(ZZAL_EngineGetDeviceFormat(), 0u);
    EXPECT_EQ(ZZAL_EngineGetOutputChannels(), 0);
    EXPECT_EQ(ZZAL_EngineGetOutputDeviceName(), nullptr);
    EXPECT_EQ(ZZAL_Tick(), 0);
    EXPECT_EQ(ZZAL_DevicePause(), 0);
    EXPECT_EQ(ZZAL_DeviceResume(), 0);
}

TEST(AudioLifecycleQueries, NullOutAndConversions) {
    EXPECT_EQ(ZZAL_EngineIsAvailable(nullptr), 3);
    EXPECT_EQ(ZZAL_EngineGetSampleRate(nullptr), 3);
    EXPECT_EQ(ZZAL_EngineGetNumSources(nullptr), 3);
    EXPECT_EQ(ZZAL_EngineGetSourceInfo(nullptr), 3);
    EXPECT_EQ(ZZAL_LinearToDecibels(nullptr, 1), 3);
    EXPECT_EQ(ZZAL_DecibelsToLinear(nullptr, 1), 3);
    EXPECT_STREQ(ZZAL_GetLastError(), "A given parameter was nullptr\n");
    bool available = false;
    EXPECT_EQ(ZZAL_EngineIsAvailable(&available), 0);
    EXPECT_TRUE(available);
    double value = -1;
    EXPECT_EQ(ZZAL_LinearToDecibels(&value, 1.0), 0);
    EXPECT_DOUBLE_EQ(value, 0.0);
    EXPECT_EQ(ZZAL_DecibelsToLinear(&value, 20.0), 0);
    EXPECT_DOUBLE_EQ(value, 10.0);
    EXPECT_EQ(ZZAL_PumpStreams(), 0);
}

// The debug view's records: one per source, "none" without a buffer.
TEST_F(AudioLifecycle, SourceInfoDescribesEverySource) {
    ASSERT_EQ(ZZAL_EngineSetNumVoices(2), 0);
    ZZALSourceInfo info[4];
    ASSERT_EQ(ZZAL_EngineGetSourceInfo(info), 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(info[i].name, static_cast<int32_t>(g_AudioSourceNames[i]));
        EXPECT_EQ(info[i].bufferName, -1);
        EXPECT_STREQ(info[i].bufferLabel, "none");
        EXPECT_EQ(info[i].state, 0);
        EXPECT_EQ(info[i].gain, 65535);
        EXPECT_EQ(info[i].fractionPlayed, 0.0f);
    }
}

}  // namespace audio_lifecycle_test
