#include "DeviceTestSupport.h"
#include "PulseDaemon.h"
#include "ZZAL/src/ALCdevice_capture_openal.h"
#include "ZZAL/src/Audio_Input.h"
#include "ZZAL/src/Audio_Main.h"
#include "ZZAL/src/ZZALDevices.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace capture_device_test {

// A daemon whose only source is a 440 Hz sine, heard through the system
// OpenAL library's PulseAudio back end.
class SineCapture : public ::testing::Test {
protected:
    void SetUp() override {
        folder = TemporaryFolder();
        std::string conf = folder + "/alsoft.conf";
        FILE* file = fopen(conf.c_str(), "w");
        ASSERT_NE(file, nullptr);
        fputs("[general]\ndrivers = pulse\n[pulse]\nallow-moves = false\n", file);
        fclose(file);
        setenv("ALSOFT_CONF", conf.c_str(), 1);
        setenv("ALSOFT_LOGLEVEL", "0", 1);
        ASSERT_TRUE(daemon.Running()) << "pulseaudio did not start";
        ASSERT_EQ(daemon.Run("pactl set-default-source sine"), 0);
    }
    void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }

    // The index of the sine source in the engine's device list.
    int32_t SineIndex() {
        int32_t count = 0;
        EXPECT_EQ(ZZAL_InputGetCount(&count), 0);
        for (int32_t i = 0; i < count; ++i) {
            const char* name = nullptr;
            ZZAL_InputGetInfo(i, &name);
            if (name && std::string(name).find("ine") != std::string::npos) return i;
        }
        return -1;
    }

    PulseDaemon daemon{{"module-sine-source source_name=sine rate=16000 frequency=440"}};
    std::string folder;
};

TEST_F(SineCapture, TheBytesReadHold440Hz) {
    int32_t index = SineIndex();
    ASSERT_GE(index, 0) << "the capture devices do not list the sine source";
    int32_t handle = -1;
    ASSERT_EQ(ZZAL_InputStart(index, &handle), 0);
    int32_t again = -1;
    EXPECT_EQ(ZZAL_InputStart(index, &again), 4);
    int32_t available = 0;
    ASSERT_TRUE(WaitUntil([&] { return ZZAL_InputGetAvailableBytes(handle, &available) == 0 && available >= 16384; }, 10));
    EXPECT_EQ(available % 2048, 0);
    std::vector<int16_t> samples(8192);
    EXPECT_EQ(ZZAL_InputRead(handle, reinterpret_cast<uint8_t*>(samples.data()), 16384), 0);
    std::vector<float> heard(samples.begin(), samples.end());
    double at440 = PowerAt(heard, 440, 16000);
    for (double other : {220.0, 330.0, 550.0, 880.0, 1000.0})
        EXPECT_GT(at440, 100 * PowerAt(heard, other, 16000)) << other << " Hz";
    EXPECT_EQ(ZZAL_InputStop(handle), 0);
    int32_t count = -1;
    EXPECT_EQ(ZZAL_InputGetActiveCount(&count), 0);
    EXPECT_EQ(count, 0);
}

// Stopped and restarted inputs capture again; between the two they are not
// active.
TEST_F(SineCapture, StopAllAndRestartAll) {
    int32_t handle = -1;
    ASSERT_EQ(ZZAL_InputStart(SineIndex(), &handle), 0);
    EXPECT_EQ(ZZAL_InputStopAll(), 0);
    int32_t available = 0;
    uint8_t bytes[2];
    EXPECT_EQ(ZZAL_InputGetAvailableBytes(handle, &available), 5);
    EXPECT_EQ(ZZAL_InputRead(handle, bytes, 2), 5);
    EXPECT_EQ(ZZAL_InputRestartAll(), 0);
    EXPECT_TRUE(WaitUntil([&] { return ZZAL_InputGetAvailableBytes(handle, &available) == 0 && available >= 2048; }, 10));
    EXPECT_EQ(ZZAL_InputRead(handle, bytes, 0), 0);
    ZZAL_Shutdown();
    EXPECT_EQ(ZZAL_InputGetActiveCount(&available), 0);
    EXPECT_EQ(available, 0);
}

// A poll round moves exactly one block of 1024 samples however many wait;
// the rest stay for the next round.
TEST_F(SineCapture, ARoundMovesOneBlock) {
    const char* names = zzalcGetString(nullptr, ZZALC_CAPTURE_DEVICE_SPECIFIER);
    ASSERT_NE(names, nullptr);
    auto* device = static_cast<ALCdevice_capture_openal*>(zzalcCaptureOpenDevice(nullptr, 0, 0, 0));
    ASSERT_NE(device, nullptr);
    // Captured by the system device alone: the device's own thread only
    // moves samples while the device says it is capturing.
    alcCaptureStart(device->system);
    ALCint waiting = 0;
    ASSERT_TRUE(WaitUntil([&] {
        alcGetIntegerv(device->system, ALC_CAPTURE_SAMPLES, 1, &waiting);
        return waiting >= 1500;
    }, 10));
    alcCaptureStop(device->system);
    alcGetIntegerv(device->system, ALC_CAPTURE_SAMPLES, 1, &waiting);
    AudioCapture_MoveBlock(*device);
    ALCint left = 0;
    alcGetIntegerv(device->system, ALC_CAPTURE_SAMPLES, 1, &left);
    EXPECT_EQ(left, waiting - 1024);
    EXPECT_EQ(device->AvailableSamples(), 1024);
    int32_t viaCore = 0;
    zzalcGetIntegerv(device, ZZALC_CAPTURE_SAMPLES, 1, &viaCore);
    EXPECT_EQ(viaCore, 1024);
    EXPECT_EQ(zzalcCaptureCloseDevice(device), 1);
}

}  // namespace capture_device_test
