#pragma once
// The calls of the engine's source and buffer core. Every call acts on the
// current context under its lock and reports failures through the
// get-and-clear error code, never through a result.
#include "ZZAL/src/ZZALTypes.h"

// Channels and bytes per sample of any format code (0 for an unknown one).
int32_t zzalFormatChannels(int32_t format);
int32_t zzalFormatBytesPerSample(int32_t format);

// Context.
ALCcontext_struct* zzalcCreateContext(ALCdevice_struct* device);
int32_t zzalcMakeContextCurrent(ALCcontext_struct* context);
ALCcontext_struct* zzalcGetCurrentContext();
void zzalcDestroyContext(ALCcontext_struct* context);
ALCdevice_struct* zzalcGetContextsDevice(ALCcontext_struct* context);
void zzalcSetContextsDevice(ALCcontext_struct* context, ALCdevice_struct* device);
void zzalcDevicePause();
void zzalcDeviceResume();
void zzalcSetListenerMask(int32_t mask);
void zzalDistanceModel(int32_t model);
int32_t zzalGetError();
const char* zzalGetErrorString(int32_t code);
// Records a core error in the current context and the process-wide error.
void zzalSetError(int32_t code);

// The steady-clock time of the engine's current tick: a source's play time.
void zzalSetTickTime(int64_t timeNs);
int64_t zzalGetTickTime();

// Listener.
void zzalListenerf(int32_t param, float value);
void zzalListener3f(int32_t param, float x, float y, float z);
void zzalListenerfv(int32_t param, const float* values);

// Buffers.
void zzalGenBuffers(int32_t count, uint32_t* names);
void zzalDeleteBuffers(int32_t count, const uint32_t* names);
int32_t zzalIsBuffer(uint32_t name);
void zzalBufferData(uint32_t name, int32_t format, const void* data, int32_t size, int32_t frequency);
void zzalBufferOwnData(uint32_t name);
void zzalBufferSetLabel(uint32_t name, const char* text);
void zzalGetBufferi(uint32_t name, int32_t param, int32_t* out);
// The buffer of that name in the current context, or null (the caller holds the lock).
ZZALBuffer* zzalFindBuffer(ALCcontext_struct* context, uint32_t name);

// Sources.
void zzalGenSources(int32_t count, uint32_t* names);
void zzalDeleteSources(int32_t count, const uint32_t* names);
int32_t zzalIsSource(uint32_t name);
void zzalSourcePlay(uint32_t name);
void zzalSourcePause(uint32_t name);
void zzalSourceStop(uint32_t name);
void zzalSourceSetListenerMask(uint32_t name, int32_t mask);
void zzalSourceSetBus(uint32_t name, MixerBus* bus);
void zzalSourceQueueBuffers(uint32_t name, int32_t count, const uint32_t* names);
void zzalSourceUnqueueBuffers(uint32_t name, int32_t count, uint32_t* names);
void zzalSourceLoopPointf(uint32_t name, int32_t param, float seconds);
void zzalSourcef(uint32_t name, int32_t param, float value);
void zzalSourcei(uint32_t name, int32_t param, int32_t value);
void zzalSource3f(uint32_t name, int32_t param, float x, float y, float z);
void zzalGetSourcei(uint32_t name, int32_t param, int32_t* out);
void zzalGetSourcef(uint32_t name, int32_t param, float* out);
// The context that every call acts on (zzalcMakeContextCurrent sets it).
extern std::atomic<ALCcontext_struct*> g_currentContext;
// ZZAL_SOURCE_STATE of a source without taking the context lock, for the
// thread that makes and deletes sources (the engine's main thread): an
// unknown name sets ZZAL_INVALID_NAME and gives 0, as zzalGetSourcei does.
// Inline, like the gain below: scripts ask it on every query of a voice.
inline int32_t zzalGetSourceStateUnlocked(uint32_t name) {
    ALCcontext_struct* context = g_currentContext.load(std::memory_order_relaxed);
    if (!context) return 0;
    if (name >= context->sourcesByName.size() || !context->sourcesByName[name]) {
        zzalSetError(ZZAL_INVALID_NAME);
        return 0;
    }
    return context->sourcesByName[name]->state.load(std::memory_order_relaxed);
}
// ZZAL_GAIN of a source without the lock, for the same thread: the mixer
// reads the gain once per block, as a whole word.
inline void zzalSourceGainUnlocked(uint32_t name, float gain) {
    ALCcontext_struct* context = g_currentContext.load(std::memory_order_relaxed);
    if (!context || name >= context->sourcesByName.size() || !context->sourcesByName[name]) return;
    if (!(gain >= 0)) return zzalSetError(ZZAL_INVALID_VALUE);
    context->sourcesByName[name]->gain.store(gain, std::memory_order_relaxed);
}
// The source of that name in the current context, or null (the caller holds the lock).
ZZALSource* zzalFindSource(ALCcontext_struct* context, uint32_t name);

// A buffer over the sample bytes inside a RIFF/WAVE image (8 or 16-bit PCM,
// mono or stereo); 0 when the image is not one. The image must outlive it.
uint32_t zzalCreateBufferFromWav(const void* image, int64_t length);
