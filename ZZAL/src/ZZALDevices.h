#pragma once
// The core's device calls: the output device chain and the capture devices.
#include "ZZAL/src/ALCdevice.h"
#include <cstdint>

// PulseAudio, else the system OpenAL library, else the silent device that
// still keeps time; never null.
ALCdevice_struct* zzalcOpenDevice(const char* name);
// Stops playback, closes the device and deletes it; null is ignored. Returns 1.
int32_t zzalcCloseDevice(ALCdevice_struct* device);

// Opens the system capture device of that name (16000 Hz mono 16-bit, the
// caller's parameters are not used); null when it cannot be opened.
ALCdevice_struct* zzalcCaptureOpenDevice(const char* name, int32_t frequency, int32_t format, int32_t bufferSize);
void zzalcCaptureStart(ALCdevice_struct* device);
void zzalcCaptureStop(ALCdevice_struct* device);
// Reads count 16-bit samples from the device's ring.
void zzalcCaptureSamples(ALCdevice_struct* device, void* buffer, int32_t count);
// Stops and closes the capture side and deletes the device; returns 1.
int32_t zzalcCaptureCloseDevice(ALCdevice_struct* device);

constexpr int32_t ZZALC_DEVICE_SPECIFIER = 0x1005;
constexpr int32_t ZZALC_CAPTURE_DEVICE_SPECIFIER = 0x310;
constexpr int32_t ZZALC_CAPTURE_SAMPLES = 0x312;
// 0x312 gives the samples waiting in the device's ring.
void zzalcGetIntegerv(ALCdevice_struct* device, int32_t param, int32_t size, int32_t* out);
// 0x1005 with a device: "ZZOpenAL Device"; 0x310 without one: the system's
// capture device names, each ended by a zero byte, the list by an empty one.
const char* zzalcGetString(ALCdevice_struct* device, int32_t param);
