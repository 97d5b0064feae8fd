// The device thread mixes while the engine's thread plays and changes
// sources: the locks and the shared flags keep both sides consistent (this
// test is run under ThreadSanitizer too).
#include "tests/unit/audio/AudioTestEngine.h"
#include "ZZAL/src/AudioClock.h"
#include "ZZAL/src/AudioThread.h"
#include "ZZAL/src/ZZALMix.h"
#include <gtest/gtest.h>
#include <atomic>
#include <vector>

namespace {

// Shared by both threads: device is set before the thread starts and not changed afterwards, while
// blocks is atomic because both sides use it during the run.
struct DeviceLoop {
    AudioThread thread;
    ALCdevice_struct* device;
    std::atomic<int> blocks{0};
};

int MixUntilStopped(void* argument) {
    auto* loop = static_cast<DeviceLoop*>(argument);
    std::vector<float> block(2 * 256);
    while (!AudioThread_ShouldStop(loop->thread)) {
        // One round handles the same 256 frames three times: wait until they are due, mix them,
        // then move the sources past them.
        zzalDeviceResync(loop->device, 256);
        zzalMixDevice(loop->device, block.data(), 256);
        zzalAdvanceSources(loop->device, 256);
        ++loop->blocks;
        AudioThread_Sleep(1);
    }
    return 0;
}

TEST(MixingThread, TheEngineChangesSourcesWhileTheDeviceMixes) {
    AudioTestEngine engine;
    AudioClock_SetNowFunction(nullptr);  // resync waits for real time to pass
    std::vector<int16_t> pcm(4800, 1000);
    // 4800 mono frames of 2 bytes are 9600 bytes, or 0.1 s at 48 kHz.
    uint32_t buffer = engine.Buffer(ZZAL_FORMAT_MONO16, pcm.data(), 9600, 48000);
    std::vector<uint32_t> sources;
    for (int i = 0; i < 8; ++i) {
        sources.push_back(engine.Source());
        zzalSourcei(sources.back(), ZZAL_BUFFER, static_cast<int32_t>(buffer));
    }
    DeviceLoop loop;
    loop.device = &engine.Device();
    AudioThread_Start(loop.thread, MixUntilStopped, &loop);
    for (int round = 0; round < 200; ++round) {
        // 200 rounds over 8 sources restart each one 25 times, while the others may still be
        // playing.
        uint32_t source = sources[static_cast<size_t>(round) % sources.size()];
        zzalSourceStop(source);
        zzalSourcef(source, ZZAL_SAMPLE_OFFSET, 0);
        zzalSourcef(source, ZZAL_GAIN, 0.5f + 0.001f * static_cast<float>(round));
        zzalSource3f(source, ZZAL_POSITION, static_cast<float>(round % 7), 0, -2);
        zzalSetTickTime(AudioClock_Now());
        zzalSourcePlay(source);
        // Rounds 0, 50, 100 and 150 ask for a resync, which the device thread meets while it is
        // running.
        if (round % 50 == 0) engine.Device().resync = true;
        ZZALOutputBlock blocks[4];
        int32_t highWater = 0;
        EXPECT_LE(zzalCopyOutputBlocks(blocks, 4, &highWater), highWater);
        EXPECT_GE(zzalGetLastBlockTime(), 0);
        // Pauses of 0, 1 and 2 ms in turn shift where the changes fall within the device's block.
        AudioThread_Sleep(round % 3);
    }
    while (loop.blocks.load() < 10) AudioThread_Sleep(1);
    // The thread uses loop and the engine's device, so it must be joined before either goes out of
    // scope.
    AudioThread_Join(loop.thread);
    EXPECT_GE(loop.blocks.load(), 10);
}

}  // namespace
