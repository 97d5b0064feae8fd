// The core's context: creation, the current context, the distance model,
// the get-and-clear error and the listener.
#include "ZZAL/src/ALCdevice.h"
#include "ZZAL/src/ZZALCore.h"
#include "ZZAL/src/ZZALResult.h"
#include <atomic>
#include <cmath>
#include <new>

namespace {

std::atomic<int64_t> g_tickTimeNs{0};

}  // namespace

std::atomic<ALCcontext_struct*> g_currentContext{nullptr};

// Kept beside the context's own error so that a failure without a current context is still
// recorded. zzalGetError reads and clears this one only, not the context's field.
std::atomic<int32_t> g_zzalLastCoreError{0};

// Multiplied by zzalFormatBytesPerSample this gives the size of a frame: 0x120B has 6 channels of
// 2 bytes, so 12. Both switches list the same codes, and a new code must go into both, or the
// product becomes 0.
int32_t zzalFormatChannels(int32_t format) {
    switch (format) {
        case 0x1100: case 0x1101: case 0x10010: case 0x10012: return 1;
        case 0x1102: case 0x1103: case 0x10011: case 0x10013: return 2;
        case 0x10004: case 0x10005: case 0x1204: case 0x1205: case 0x1206: return 4;
        case 0x120A: case 0x120B: case 0x120C: return 6;
        case 0x120D: case 0x120E: case 0x120F: return 7;
        case 0x1210: case 0x1211: case 0x1212: return 8;
        default: return 0;
    }
}

int32_t zzalFormatBytesPerSample(int32_t format) {
    switch (format) {
        case 0x1100: case 0x1102: case 0x10004: case 0x1204: case 0x120A: case 0x120D: case 0x1210: return 1;
        case 0x1101: case 0x1103: case 0x10005: case 0x1205: case 0x120B: case 0x120E: case 0x1211: return 2;
        case 0x10010: case 0x10011: case 0x1206: case 0x120C: case 0x120F: case 0x1212: return 4;
        case 0x10012: case 0x10013: return 8;
        default: return 0;
    }
}

// The new context isn't made current, and the device is only referred to, not owned. Returns null
// when memory runs out, without setting a core error.
ALCcontext_struct* zzalcCreateContext(ALCdevice_struct* device) {
    auto* context = new (std::nothrow) ALCcontext_struct;
    if (!context) return nullptr;
    AudioMutex_Create(context->lock);
    context->device = device;
    return context;
}

int32_t zzalcMakeContextCurrent(ALCcontext_struct* context) {
    g_currentContext.store(context);
    return 1;
}

ALCcontext_struct* zzalcGetCurrentContext() { return g_currentContext.load(); }

// Nobody may hold or wait for the lock at this point. The device is left for the caller to close,
// and g_currentContext isn't changed, so another context (or null) has to be made current first.
void zzalcDestroyContext(ALCcontext_struct* context) {
    if (!context) return;
    AudioMutex_Destroy(context->lock);
    delete context;
}

ALCdevice_struct* zzalcGetContextsDevice(ALCcontext_struct* context) { return context ? context->device : nullptr; }

void zzalcSetContextsDevice(ALCcontext_struct* context, ALCdevice_struct* device) {
    if (context) context->device = device;
}

void zzalcDevicePause() {
    ALCcontext_struct* context = g_currentContext.load();
    if (context && context->device) context->device->Pause();
}

void zzalcDeviceResume() {
    ALCcontext_struct* context = g_currentContext.load();
    if (context && context->device) context->device->Resume();
}

void zzalcSetListenerMask(int32_t mask) {
    ALCcontext_struct* context = g_currentContext.load();
    if (context) context->playListenerMask = mask;
}

// Takes no lock itself, so it can be called with or without the context lock held. A newer error
// replaces one that hasn't been read yet.
void zzalSetError(int32_t code) {
    ALCcontext_struct* context = g_currentContext.load();
    if (context) context->error = code;
    g_zzalLastCoreError.store(code);
}

void zzalDistanceModel(int32_t model) {
    ALCcontext_struct* context = g_currentContext.load();
    if (!context) return;
    AudioMutexLock hold(context->lock);
    // 0 is accepted apart from the range; a refused value leaves the model in force.
    if (model == 0 || (model >= ZZAL_INVERSE_DISTANCE && model <= ZZAL_EXPONENT_DISTANCE_FADED))
        context->distanceModel = model;
    else
        zzalSetError(ZZAL_INVALID_VALUE);
}

// Most calls leave no error: a plain read spares them the exchange.
int32_t zzalGetError() {
    // The exchange reads and clears in one step, so an error stored by another thread in between
    // can't be wiped unread.
    return g_zzalLastCoreError.load(std::memory_order_relaxed) == 0 ? 0 : g_zzalLastCoreError.exchange(0);
}

const char* zzalGetErrorString(int32_t code) {
    switch (code) {
        case ZZAL_NO_ERROR: return "No error";
        case ZZAL_INVALID_NAME: return "Invalid name";
        case ZZAL_INVALID_ENUM: return "Invalid enum";
        case ZZAL_INVALID_VALUE: return "Invalid value";
        case ZZAL_INVALID_OPERATION: return "Invalid operation";
        case ZZAL_OUT_OF_MEMORY: return "Out of memory";
        default: return "Unknown error";
    }
}

// Atomic, so the time can be set and read on different threads without the context lock.
void zzalSetTickTime(int64_t timeNs) { g_tickTimeNs.store(timeNs); }
int64_t zzalGetTickTime() { return g_tickTimeNs.load(); }

void zzalListenerf(int32_t param, float value) {
    ALCcontext_struct* context = g_currentContext.load();
    if (!context) return;
    AudioMutexLock hold(context->lock);
    if (param != ZZAL_GAIN) {
        zzalSetError(ZZAL_INVALID_ENUM);
    } else if (!(value >= 0.0f)) {
        // The negated test also sends NaN here, which a plain value < 0 would let through.
        zzalSetError(ZZAL_INVALID_VALUE);
    } else {
        context->listenerGain = value;
    }
}

void zzalListener3f(int32_t param, float x, float y, float z) {
    ALCcontext_struct* context = g_currentContext.load();
    if (!context) return;
    AudioMutexLock hold(context->lock);
    // Any other parameter leaves this null and ends as an invalid enum. That includes the
    // orientation, whose six values only zzalListenerfv can take.
    float* target = param == ZZAL_POSITION ? context->listenerPosition
                    : param == ZZAL_VELOCITY ? context->listenerVelocity
                                             : nullptr;
    if (!target) {
        zzalSetError(ZZAL_INVALID_ENUM);
        return;
    }
    target[0] = x;
    target[1] = y;
    target[2] = z;
}

// How many floats are read depends on param: three for position and velocity, one for gain, six
// for orientation.
void zzalListenerfv(int32_t param, const float* values) {
    ALCcontext_struct* context = g_currentContext.load();
    if (!context) return;
    if (!values) {
        zzalSetError(ZZAL_INVALID_VALUE);
        return;
    }
    AudioMutexLock hold(context->lock);
    switch (param) {
        case ZZAL_POSITION:
        // zzalListener3f and zzalListenerf lock the context again while it is held here, which
        // works only because the mutexes are recursive.
        case ZZAL_VELOCITY: zzalListener3f(param, values[0], values[1], values[2]); break;
        case ZZAL_GAIN: zzalListenerf(param, values[0]); break;
        case ZZAL_ORIENTATION:
            // The first three values are the forward vector, the last three the up vector: {0, 0,
            // -1, 0, 1, 0} gives forward (0, 0, -1) and up (0, 1, 0).
            for (int i = 0; i < 3; ++i) {
                context->listenerForward[i] = values[i];
                context->listenerUp[i] = values[3 + i];
            }
            break;
        default: zzalSetError(ZZAL_INVALID_ENUM); break;
    }
}
