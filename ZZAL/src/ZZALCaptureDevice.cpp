/*
 * Puts the system OpenAL library's capture behind the core's capture calls and answers the core's
 * device queries. Opening wraps the system device in an object that start, stop, read and the
 * sample count then go through, until closing deletes it.
 */
#include "ZZAL/src/ALCdevice_capture_openal.h"
#include "ZZAL/src/ZZALDevices.h"
#include "ZZAL/src/ZZALHost.h"
#include <AL/al.h>

namespace {
constexpr ALCuint kCaptureRate = 16000;
// At 16000 samples a second this holds about 4.1 seconds, and the ring below 2 seconds.
constexpr ALCsizei kSystemBufferSamples = 65536;
constexpr int32_t kRingSamples = 32000;
}  // namespace

ALCdevice_struct* zzalcCaptureOpenDevice(const char* name, int32_t, int32_t, int32_t) {
    ALCdevice* system = alcCaptureOpenDevice(name, kCaptureRate, AL_FORMAT_MONO16, kSystemBufferSamples);
    // Clears the error a failed open may leave in the system library, so a later check there
    // doesn't pick it up.
    alcGetError(nullptr);
    if (!system) return nullptr;
    auto* device = new ALCdevice_capture_openal(system);
    device->OpenCapture(kCaptureRate, kRingSamples);
    return device;
}

void zzalcCaptureStart(ALCdevice_struct* device) {
    if (device) device->StartCapture();
}

void zzalcCaptureStop(ALCdevice_struct* device) {
    if (device) device->StopCapture();
}

void zzalcCaptureSamples(ALCdevice_struct* device, void* buffer, int32_t count) {
    if (device) device->CaptureSamples(buffer, count);
}

// The pointer is dead after this call. Null is accepted and also gives 1.
int32_t zzalcCaptureCloseDevice(ALCdevice_struct* device) {
    if (device) {
        device->CloseCapture();
        delete device;
    }
    return 1;
}

void zzalcGetIntegerv(ALCdevice_struct* device, int32_t param, int32_t size, int32_t* out) {
    if (param != ZZALC_CAPTURE_SAMPLES) {
        ZZAL_Log(1, "ZZOpenAl zzalcGetIntegerv currently does not support parameter %d\n", param);
        return;
    }
    // A null device reads as 0 samples; without room in out nothing is written.
    if (size > 0 && out) out[0] = device ? device->AvailableSamples() : 0;
}

const char* zzalcGetString(ALCdevice_struct* device, int32_t param) {
    if (param == ZZALC_DEVICE_SPECIFIER) return device ? "ZZOpenAL Device" : nullptr;
    if (param == ZZALC_CAPTURE_DEVICE_SPECIFIER) {
        if (device) {
            ZZAL_Log(1, "ZZOpenAl zzalcGetString currently does not support getting the name of a device\n");
            return nullptr;
        }
        // The list belongs to the system library, so the caller must not free it.
        const char* names = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
        alcGetError(nullptr);
        return names;
    }
    ZZAL_Log(1, "ZZOpenAl zzalcGetString currently does not support parameter %d\n", param);
    return nullptr;
}
