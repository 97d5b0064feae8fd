#pragma once
// The engine's life cycle and engine-wide entry points: start, the per-frame
// tick, suspend and resume, pausing the output, the voice count, shutdown,
// and the queries about the output device and the sources. Main thread only.
#include <cstdint>

struct AudioEngineConfig {
    int32_t defaultListenerMask = 1;   // given to new voices and emitters
    int32_t firstInstanceId = 400000;  // ids from here on are sound instances, below it assets
    float defaultMaxDistance = 100000.0f;
    int32_t sourceCount = 128;
    int32_t voiceLimit = 127;  // the start raises it to the source count
};

// The most sources (and so voices) a voice count may ask for. Every tick
// and every mixed block walk all of them, and once Ogg sounds play each has
// a 32 KiB decode buffer: 1024, eight times the default, keeps that near
// 34 MB, and keeps the count's rounding clear of the int range.
constexpr int32_t kAudioMaxSources = 1024;

// Static data: survives a shutdown.
extern AudioEngineConfig g_AudioConfig;

// The core source names; the voice's source slot indexes them. Null and 0
// while no sources exist.
extern uint32_t* g_AudioSourceNames;

int32_t ZZAL_Init();
int32_t ZZAL_Tick();
// Releases everything; safe to run again when parts (or all) are gone.
int32_t ZZAL_Shutdown();
int32_t ZZAL_EngineSuspend();
int32_t ZZAL_EngineResume();
bool ZZAL_EngineIsSuspended();
int32_t ZZAL_DevicePause();
int32_t ZZAL_DeviceResume();
int32_t ZZAL_EngineIsAvailable(bool* out);
// Rebuilds the sources for max(requested, 2) rounded up by its remainder
// mod 4, at most kAudioMaxSources (a larger request is warned about).
int32_t ZZAL_EngineSetNumVoices(int32_t requested);
int32_t ZZAL_EngineGetSampleRate(int32_t* out);
// Sample rate in the low 32 bits, channel count in the high 32 bits; 0
// without an output device.
uint64_t ZZAL_EngineGetDeviceFormat();
int32_t ZZAL_EngineGetOutputChannels();
const char* ZZAL_EngineGetOutputDeviceName();
int32_t ZZAL_LinearToDecibels(double* out, double linear);
int32_t ZZAL_DecibelsToLinear(double* out, double decibels);
int32_t ZZAL_PumpStreams();
int32_t ZZAL_EngineGetNumSources(int32_t* out);

// One source as the audio debug view shows it.
struct ZZALSourceInfo {
    int32_t name;
    int32_t bufferName;       // -1 without a buffer
    const char* bufferLabel;  // "none" without a buffer or with an empty label
    int32_t processed;
    int32_t queued;
    int32_t gain;  // gain x 65535, truncated toward zero
    int32_t cursorFrames;
    float fractionPlayed;  // cursor / the buffer's frames, 0 without a buffer
    int32_t state;         // 0 initial, 1 playing, 2 paused, 3 stopped
};
// Fills one record per source (as many as ZZAL_EngineGetNumSources counts).
int32_t ZZAL_EngineGetSourceInfo(ZZALSourceInfo* out);

// The source-name array for n sources (voice limit n afterwards), and its
// release.
void Audio_CreateSources(int32_t count);
void Audio_DeleteSources();
