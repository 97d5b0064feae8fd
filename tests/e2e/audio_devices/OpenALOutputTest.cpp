#include "DeviceTestSupport.h"
#include "EngineLogRecorder.h"
#include "ZZAL/src/ALCdevice.h"
#include "ZZAL/src/Audio_Main.h"
#include "ZZAL/src/ZZALCore.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace openal_output_test {

// Without a sound server the engine plays through the system OpenAL
// library, here its wave-file writer at 48 kHz float without HRTF, limiter
// or dither: the file holds the offline render, give or take the one 16-bit
// step the device's blocks are rounded to.
TEST(OpenALOutput, TheWaveFileHoldsTheOfflineRender) {
    std::string folder = TemporaryFolder();
    std::string written = folder + "/written.wav", wav = folder + "/tone.wav", conf = folder + "/alsoft.conf";
    FILE* file = fopen(conf.c_str(), "w");
    ASSERT_NE(file, nullptr);
    fprintf(file,
            "[general]\ndrivers = wave\nfrequency = 48000\nsample-type = float32\nchannels = stereo\n"
            "hrtf = false\noutput-limiter = false\ndither = false\n[wave]\nfile = %s\n",
            written.c_str());
    fclose(file);
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_LOGLEVEL", "0", 1);
    setenv("PULSE_SERVER", "unix:/nonexistent/quoxel-test-no-server", 1);
    ASSERT_TRUE(WriteMonoWav16(wav, TestTone(), 48000));

    EngineLogRecorder log;
    g_AudioConfig = AudioEngineConfig{};
    ASSERT_EQ(ZZAL_Init(), 0);
    ALCdevice_struct* device = zzalcGetContextsDevice(zzalcGetCurrentContext());
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->format, ZZAL_FORMAT_STEREO16);
    std::string text = log.Text();
    EXPECT_NE(text.find("Attempting to initialise fallback device"), std::string::npos) << text;
    EXPECT_NE(text.find("Warning: Automatic audio device switching is unavailable\n"), std::string::npos);
    EXPECT_EQ(text.find("dummy device"), std::string::npos) << text;

    PlayThroughEngine(TestTone(), 48000);
    ASSERT_TRUE(WaitUntil([&] {
        int32_t state = 0;
        zzalGetSourcei(g_AudioSourceNames[0], ZZAL_SOURCE_STATE, &state);
        return state == ZZAL_STOPPED;
    }, 10));
    WaitUntil([] { return false; }, 0.3);  // the queued blocks reach the file
    ZZAL_Shutdown();

    std::vector<float> heard = ReadWavAsFloat(written);
    std::vector<float> rendered = RenderOffline(wav, 1.0);
    ASSERT_GE(FirstSound(heard), 0);
    ASSERT_GE(FirstSound(rendered), 0);
    // A feed that falls behind on a loaded machine lets the library play
    // silence until the next block: the comparison finds the signal again
    // after each such gap.
    RecordingMatch match = CompareRecording(heard, rendered, 1.0f / 32768);
    EXPECT_GE(match.framesCompared, 23000u);
    EXPECT_EQ(match.beyondTolerance, 0u) << "after " << match.gaps << " gaps";
    std::system(("rm -rf '" + folder + "'").c_str());
}

}  // namespace openal_output_test
