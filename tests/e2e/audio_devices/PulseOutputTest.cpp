#include "DeviceTestSupport.h"
#include "EngineLogRecorder.h"
#include "PulseDaemon.h"
#include "ZZAL/src/ALCdevice.h"
#include "ZZAL/src/AudioClock.h"
#include "ZZAL/src/Audio_Main.h"
#include "ZZAL/src/ZZALCore.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace pulse_output_test {

long FileSize(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : 0;
}

// The engine started on a daemon of the test's own; the system OpenAL
// library finds no device, so a fallback ends on the silent device.
class PulseOutput : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ALSOFT_CONF", QX_SOURCE_DIR "/tests/unit/audio/alsoft-no-device.conf", 1);
        setenv("ALSOFT_LOGLEVEL", "0", 1);
        threadsBefore = ThreadCount();
        ASSERT_TRUE(daemon.Running()) << "pulseaudio did not start";
        ASSERT_EQ(ZZAL_Init(), 0);
    }
    void TearDown() override {
        ZZAL_Shutdown();
        AudioClock_SetNowFunction(nullptr);
    }
    ALCdevice_struct* Device() { return zzalcGetContextsDevice(zzalcGetCurrentContext()); }
    int Streams() { return std::atoi(daemon.Output("pactl list short sink-inputs | wc -l").c_str()); }

    EngineLogRecorder log;
    PulseDaemon daemon;
    int32_t threadsBefore = 0;
};

TEST_F(PulseOutput, PlaysAFloatStreamOnTheDefaultSink) {
    ASSERT_NE(Device(), nullptr);
    EXPECT_EQ(Device()->format, ZZAL_FORMAT_STEREO_FLOAT32);
    EXPECT_EQ(Device()->frequency, 48000);
    EXPECT_EQ(log.Text().find("Could not initialise"), std::string::npos) << log.Text();
    std::string streams = daemon.Output("pactl list sink-inputs");
    EXPECT_NE(streams.find("quoxel-runtime-output"), std::string::npos) << streams;
    EXPECT_NE(streams.find("float32le 2ch 48000Hz"), std::string::npos) << streams;
    EXPECT_NE(daemon.Output("pactl list clients").find("quoxel-runtime"), std::string::npos);
}

// What the sink hears is, sample for sample, what the offline renderer
// makes of the same sound.
TEST_F(PulseOutput, TheSinkHearsTheOfflineRender) {
    std::string folder = TemporaryFolder();
    std::string wav = folder + "/tone.wav", recorded = folder + "/recorded.wav";
    ASSERT_TRUE(WriteMonoWav16(wav, TestTone(), 48000));
    std::string record = "timeout 4 parecord --device=out.monitor --format=float32le --rate=48000 --channels=2 "
                         "--file-format=wav '" + recorded + "' >/dev/null 2>&1 &";
    daemon.Run(record);
    // The recorder is under way once a tenth of a second of silence is in
    // its file.
    ASSERT_TRUE(WaitUntil([&] { return FileSize(recorded) > 44 + 4800 * 8; }, 10));
    PlayThroughEngine(TestTone(), 48000);
    ASSERT_TRUE(WaitUntil([&] {
        int32_t state = 0;
        zzalGetSourcei(g_AudioSourceNames[0], ZZAL_SOURCE_STATE, &state);
        return state == ZZAL_STOPPED;
    }, 10));
    ASSERT_TRUE(WaitUntil([&] { return daemon.Output("pactl list short source-outputs").empty(); }, 10));

    std::vector<float> heard = ReadWavAsFloat(recorded);
    std::vector<float> rendered = RenderOffline(wav, 1.0);
    int64_t heardAt = FirstSound(heard), renderedAt = FirstSound(rendered);
    ASSERT_GE(heardAt, 0);
    ASSERT_GE(renderedAt, 0);
    ASSERT_EQ(heardAt % 2, renderedAt % 2);
    // On a loaded machine the server may play silence while it waits for
    // data, and the recorder may lose a stretch: at each break the heard
    // signal is found again in the render (8 frames alike), and every
    // sample heard must be exactly the render's.
    auto matchesAt = [&](size_t h, size_t r) {
        for (size_t k = 0; k < 16; ++k)
            if (h + k >= heard.size() || r + k >= rendered.size() || heard[h + k] != rendered[r + k]) return false;
        return true;
    };
    size_t compared = 0, unmatched = 0, breaks = 0;
    size_t h = static_cast<size_t>(heardAt), r = static_cast<size_t>(renderedAt);
    const size_t toneEnd = static_cast<size_t>(renderedAt) + 2 * 24000;
    while (h + 1 < heard.size() && r + 1 < toneEnd) {
        if (heard[h] == rendered[r] && heard[h + 1] == rendered[r + 1]) {
            h += 2;
            r += 2;
            compared += 2;
            continue;
        }
        if (heard[h] == 0.0f && heard[h + 1] == 0.0f) {
            h += 2;
            continue;
        }
        ++breaks;
        size_t found = r;
        while (found < toneEnd && !matchesAt(h, found)) found += 2;
        if (found >= toneEnd) {
            unmatched += 2;
            h += 2;
        } else {
            r = found;
        }
    }
    EXPECT_EQ(unmatched, 0u) << "after " << breaks << " breaks";
    EXPECT_GT(compared, 2u * 12000) << "too little of the tone was heard";
    std::system(("rm -rf '" + folder + "'").c_str());
}

// Pausing closes the stream and resuming opens a new one; closing a closed
// stream is refused with a warning.
TEST_F(PulseOutput, PauseClosesTheStream) {
    ASSERT_EQ(Streams(), 1);
    EXPECT_EQ(ZZAL_DevicePause(), 0);
    EXPECT_EQ(Streams(), 0);
    log.Clear();
    EXPECT_EQ(ZZAL_DevicePause(), 0);
    EXPECT_EQ(log.LevelOf("Warning: Rejected attempt to close audio output stream: Stream has not been opened\n"), 3)
        << log.Text();
    EXPECT_EQ(ZZAL_DeviceResume(), 0);
    EXPECT_EQ(Streams(), 1);
    log.Clear();
    EXPECT_EQ(ZZAL_DeviceResume(), 0);
    EXPECT_EQ(log.LevelOf("Warning: Rejected attempt to open audio output stream: Stream is already open\n"), 3);
}

std::atomic<int64_t> g_frozenNs{0};
int64_t FrozenNow() { return g_frozenNs.load(); }

// The server moving the stream to another sink asks the device to catch up.
// With the clock held still the catch-up cannot finish, so the request can
// be seen; once the clock runs again it is done.
TEST_F(PulseOutput, MovingTheStreamAsksForACatchUp) {
    ALCdevice_struct* device = Device();
    ASSERT_NE(device, nullptr);
    ASSERT_FALSE(device->resync.load());
    g_frozenNs.store(AudioClock_Now());
    AudioClock_SetNowFunction(FrozenNow);
    std::string id = daemon.Output("pactl list short sink-inputs | cut -f1");
    ASSERT_FALSE(id.empty());
    ASSERT_EQ(daemon.Run("pactl move-sink-input " + id.substr(0, id.find('\n')) + " other"), 0);
    EXPECT_TRUE(WaitUntil([&] { return device->resync.load(); }, 10));
    AudioClock_SetNowFunction(nullptr);
    EXPECT_TRUE(WaitUntil([&] { return !device->resync.load(); }, 10));
}

// A daemon that dies under the stream: the engine opens its output again at
// the next tick and falls back, and no thread of the dead connection stays.
TEST_F(PulseOutput, ADaemonKilledMidPlayFallsBack) {
    PlayThroughEngine(TestTone(), 48000);
    daemon.Kill();
    EXPECT_TRUE(WaitUntil([&] {
        ZZAL_Tick();
        return Device() && Device()->format == ZZAL_FORMAT_STEREO16;
    }, 10));
    EXPECT_NE(log.Text().find("Note: No audio will be heard.\n"), std::string::npos) << log.Text();
    ZZAL_Shutdown();
    EXPECT_EQ(ThreadCount(), threadsBefore);
}

}  // namespace pulse_output_test
