/*
 * Records from a system OpenAL capture device by polling it on a separate thread. OpenCapture sets
 * up the ring and starts the thread, StartCapture lets the thread move blocks, and the two query
 * methods take the samples out again. The ring counts bytes while callers count samples, hence the
 * factor of 2 in both directions.
 */
#include "ZZAL/src/ALCdevice_capture_openal.h"
#include "ZZAL/src/ZZALHost.h"
#include <AL/al.h>

namespace {

constexpr ALCint kCaptureBlockSamples = 1024;
// A block of 1024 samples takes 64 ms to fill at 16000 Hz, so moving at most one block every 10 ms
// keeps up with the device.
constexpr int32_t kPollMs = 10;

int CaptureThread(void* argument) {
    auto* device = static_cast<ALCdevice_capture_openal*>(argument);
    while (!AudioDeviceThread_ShouldStop(device->poll)) {
        AudioThread_Sleep(kPollMs);
        if (device->capturing.load()) AudioCapture_MoveBlock(*device);
    }
    return 0;
}

}  // namespace

void AudioCapture_MoveBlock(ALCdevice_capture_openal& device) {
    ALCint waiting = 0;
    alcGetIntegerv(device.system, ALC_CAPTURE_SAMPLES, 1, &waiting);
    if (alcGetError(device.system) != ALC_NO_ERROR || waiting < kCaptureBlockSamples) return;
    int16_t block[kCaptureBlockSamples];
    alcCaptureSamples(device.system, block, kCaptureBlockSamples);
    if (alcGetError(device.system) != ALC_NO_ERROR) return;
    AudioCaptureRing_Write(device.ring, block, sizeof block);
}

ALCdevice_capture_openal::ALCdevice_capture_openal(ALCdevice* systemDevice) : system(systemDevice) {
    format = 0x1101;  // mono 16-bit
    frequency = 16000;
    channelCount = 1;
}

ALCdevice_capture_openal::~ALCdevice_capture_openal() {
    if (open) CloseCapture();
    if (system) alcCaptureCloseDevice(system);
}

void ALCdevice_capture_openal::OpenCapture(int32_t, int32_t size) {
    if (open) return;
    open = true;
    AudioCaptureRing_Init(ring, 2 * static_cast<uint64_t>(size));
    AudioDeviceThread_Start(poll, CaptureThread, this);
}

void ALCdevice_capture_openal::CloseCapture() {
    if (!open) return;
    // The thread writes to the ring, so it has to stop before the ring is freed.
    StopCapture();
    AudioDeviceThread_Stop(poll);
    AudioCaptureRing_Free(ring);
    open = false;
}

void ALCdevice_capture_openal::StartCapture() {
    alcCaptureStart(system);
    // Reading the error clears it, so AudioCapture_MoveBlock does not mistake it for a failure of
    // its own query.
    alcGetError(system);
    capturing = true;
}

void ALCdevice_capture_openal::StopCapture() {
    alcCaptureStop(system);
    alcGetError(system);
    capturing = false;
}

void ALCdevice_capture_openal::CaptureSamples(void* buffer, int32_t count) {
    if (count > 0) AudioCaptureRing_Read(ring, buffer, 2 * static_cast<uint64_t>(count));
}

int32_t ALCdevice_capture_openal::AvailableSamples() {
    return static_cast<int32_t>(AudioCaptureRing_Available(ring) / 2);
}
