#include "ZZAL/src/ALCdevice.h"
#include "ZZAL/src/AudioClock.h"
#include "ZZAL/src/Audio_Main.h"
#include "ZZAL/src/ZZALCore.h"
#include "ZZAL/src/ZZALMix.h"
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace null_device_clock_test {

std::atomic<int64_t> g_nowNs{1000000000};
std::atomic<int> g_clockReads{0};
int64_t FakeNow() {
    ++g_clockReads;
    return g_nowNs.load();
}

// The device's thread reads the clock when it starts and then in every
// round; until it has, moving the clock would move its start as well.
bool WaitForTheTimerThread() {
    for (int i = 0; i < 5000 && g_clockReads.load() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return g_clockReads.load() >= 2;
}

// Moves the clock to `now` and waits until the silent device's thread has
// mixed the block that became due then (it stamps the block's end with the
// clock). False when it never does.
bool StepTo(int64_t now) {
    g_nowNs.store(now);
    for (int i = 0; i < 5000; ++i) {
        if (zzalGetLastBlockTime() == now) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

int32_t StateOf(uint32_t source) {
    int32_t state = 0;
    zzalGetSourcei(source, ZZAL_SOURCE_STATE, &state);
    return state;
}

// On a machine without any sound system a one-second sound still ends one
// second after it started, give or take one block of 1600 frames: the
// silent device mixes a block each time 1600 frames of time have passed.
TEST(NullDeviceClock, AOneSecondSoundEndsAfterOneSecond) {
    g_nowNs.store(1000000000);
    AudioClock_SetNowFunction(FakeNow);
    zzalSetLastBlockTime(0);
    g_AudioConfig = AudioEngineConfig{};
    g_clockReads.store(0);
    ASSERT_EQ(ZZAL_Init(), 0);
    ALCdevice_struct* device = zzalcGetContextsDevice(zzalcGetCurrentContext());
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(device->updateSize, 1600);
    ASSERT_TRUE(WaitForTheTimerThread());
    ASSERT_EQ(ZZAL_Tick(), 0);

    std::vector<int16_t> second(48000, 1000);
    uint32_t buffer = 0;
    zzalGenBuffers(1, &buffer);
    zzalBufferData(buffer, ZZAL_FORMAT_MONO16, second.data(), 96000, 48000);
    uint32_t source = g_AudioSourceNames[0];
    zzalSourcei(source, ZZAL_BUFFER, static_cast<int32_t>(buffer));
    zzalSourcePlay(source);
    ASSERT_EQ(zzalGetError(), 0);
    ASSERT_EQ(StateOf(source), ZZAL_PLAYING);

    // Each step is a little more than one block (33333.33 us), so exactly
    // one block falls due per step.
    const int64_t start = g_nowNs.load();
    int endedAfterBlocks = -1;
    for (int block = 1; block <= 40 && endedAfterBlocks < 0; ++block) {
        ASSERT_TRUE(StepTo(start + block * int64_t{33333334})) << "block " << block << " was never mixed";
        if (StateOf(source) == ZZAL_STOPPED) endedAfterBlocks = block;
    }
    EXPECT_GE(endedAfterBlocks * 1600, 48000 - 1600);
    EXPECT_LE(endedAfterBlocks * 1600, 48000 + 1600);

    ZZAL_Shutdown();
    AudioClock_SetNowFunction(nullptr);
    zzalSetLastBlockTime(0);
}

}  // namespace null_device_clock_test
