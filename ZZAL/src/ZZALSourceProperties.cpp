// Setting and reading a source's properties, with the core's value checks.
#include "ZZAL/src/ZZALCore.h"
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

bool InRange(float value, float low, float high) { return value >= low && value <= high; }  // NaN fails

// The frame an offset in frames (already scaled) lands on in the buffer.
uint32_t OffsetFrame(double frames, const ZZALBuffer& buffer) {
    // The caller has already refused negative and NaN offsets, but infinity passes and is held to
    // the buffer's length. For a buffer of 48000 frames, 100.9 gives frame 100 and 60000.5 gives
    // 48000, one past the last frame. The order of the arguments to std::min matters: should the
    // scaled value be NaN, as infinity times a frequency of 0 is, the comparison fails and the
    // buffer's length is returned, so the cast stays defined.
    double whole = std::trunc(frames);
    return static_cast<uint32_t>(std::min(static_cast<double>(buffer.frames), whole));
}

// A float field read as an integer, saturated at int32's ends.
int32_t TruncatedInt(float value) {
    // NaN fails both comparisons below and would reach the cast, where the result is undefined, so
    // it is taken out first.
    if (std::isnan(value)) return 0;
    // The constant rounds to 2147483648 as a float. The largest float below it is 2147483520,
    // which fits an int32, so this test catches exactly the values too big for the cast.
    if (value >= 2147483647.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// A paused source still has a place in its buffer, so it counts here. In the other states the
// offset getters report 0, whatever source->offset holds.
bool Playing(const ZZALSource& source) {
    return source.state == ZZAL_PLAYING || source.state == ZZAL_PAUSED;
}

// Takes no lock itself: the getters call it with the context's lock held and must keep that lock
// while they use the pointer. An unknown name sets an error here, whereas the setters below ignore
// it silently.
ZZALSource* LockedSource(ALCcontext_struct* context, uint32_t name) {
    ZZALSource* source = zzalFindSource(context, name);
    if (!source) zzalSetError(ZZAL_INVALID_NAME);
    return source;
}

}  // namespace

// The switch only picks the target field and judges the value; nothing is written until the check
// after it, so a refused value leaves the source as it was. The three offset cases leave field
// null, which sends them to the code at the end.
void zzalSourcef(uint32_t name, int32_t param, float value) {
    ALCcontext_struct* context = zzalcGetCurrentContext();
    if (!context) return;
    AudioMutexLock hold(context->lock);
    ZZALSource* source = zzalFindSource(context, name);
    if (!source) return;
    float* field = nullptr;
    bool accepted = false;
    switch (param) {
        case ZZAL_CONE_INNER_ANGLE: field = &source->coneInnerAngle; accepted = InRange(value, 0, 360); break;
        case ZZAL_CONE_OUTER_ANGLE: field = &source->coneOuterAngle; accepted = InRange(value, 0, 360); break;
        case ZZAL_PITCH:
            accepted = value >= 0;
            // A pitch of 0 is accepted but stored as 0.001, so the pitch set here is above zero.
            // The clamp runs only on an accepted value: a negative one must reach the error below
            // instead of being raised to the minimum.
            if (accepted) value = std::max(value, 0.001f);
            field = &source->pitch;
            break;
        case ZZAL_GAIN:
            // Written as a negation so that NaN is refused too. Gain has no upper limit here,
            // unlike the minimum and maximum gain. It is an atomic, which a plain float pointer
            // cannot address, so this case stores it and returns by itself.
            if (!(value >= 0)) return zzalSetError(ZZAL_INVALID_VALUE);
            source->parametersChanged = true;
            source->gain.store(value, std::memory_order_relaxed);
            return;
        case ZZAL_MIN_GAIN: field = &source->minGain; accepted = InRange(value, 0, 1); break;
        case ZZAL_MAX_GAIN: field = &source->maxGain; accepted = InRange(value, 0, 1); break;
        case ZZAL_REFERENCE_DISTANCE: field = &source->referenceDistance; accepted = value >= 0; break;
        case ZZAL_ROLLOFF_FACTOR: field = &source->rolloffFactor; accepted = value >= 0; break;
        case ZZAL_CONE_OUTER_GAIN: field = &source->coneOuterGain; accepted = InRange(value, 0, 1); break;
        case ZZAL_MAX_DISTANCE: field = &source->maxDistance; accepted = value >= 0; break;
        case ZZAL_DOPPLER_FACTOR: field = &source->dopplerFactor; accepted = InRange(value, 0, 1); break;
        case ZZAL_SEC_OFFSET:
        case ZZAL_SAMPLE_OFFSET:
        case ZZAL_BYTE_OFFSET:
            accepted = value >= 0;
            break;
        default: return zzalSetError(ZZAL_INVALID_ENUM);
    }
    if (!accepted) return zzalSetError(ZZAL_INVALID_VALUE);
    source->parametersChanged = true;
    if (field) {
        *field = value;
        return;
    }
    // An offset counts from the start of the current buffer, not of the queue. Without a current
    // buffer the request is dropped with no error, and it is not remembered for a buffer attached
    // later.
    const ZZALBuffer* buffer = source->currentBuffer;
    if (!buffer) return;
    // The product is taken in double, because a float cannot hold every whole frame number above
    // 16777216. At 44100 Hz, 1.5 seconds gives frame 66150, or 50000 if the buffer has only 50000
    // frames. A byte offset matches neither branch and leaves the position alone.
    if (param == ZZAL_SEC_OFFSET)
        source->offset = OffsetFrame(static_cast<double>(buffer->frequency) * value, *buffer);
    else if (param == ZZAL_SAMPLE_OFFSET)
        source->offset = OffsetFrame(value, *buffer);
    source->missedMixedBlock = context->blockMixed;
}

void zzalSourcei(uint32_t name, int32_t param, int32_t value) {
    ALCcontext_struct* context = zzalcGetCurrentContext();
    if (!context) return;
    AudioMutexLock hold(context->lock);
    ZZALSource* source = zzalFindSource(context, name);
    if (!source) return;
    switch (param) {
        case ZZAL_SOURCE_RELATIVE:
        case ZZAL_LOOPING:
            // These two flags take exactly 0 or 1, while ZZAL_NON_SPATIAL below reads any non-zero
            // value as true.
            if (value != 0 && value != 1) return zzalSetError(ZZAL_INVALID_VALUE);
            if (param == ZZAL_LOOPING) {
                source->looping = value == 1;
            } else {
                source->relative = value == 1;
                source->parametersChanged = true;
            }
            break;
        case ZZAL_BUFFER: {
            // The buffer can be exchanged only before the first play or after a stop; a playing or
            // paused source keeps its buffer and reports an error.
            if (source->state != ZZAL_INITIAL && source->state != ZZAL_STOPPED) return zzalSetError(ZZAL_INVALID_VALUE);
            // If the lookup gives null, the source is left with no current buffer, which is how a
            // buffer is detached. The position returns to the first frame in either case.
            source->currentBuffer = zzalFindBuffer(context, static_cast<uint32_t>(value));
            source->offset = 0;
            if (!source->currentBuffer) source->processed = 0;
            break;
        }
        case ZZAL_DISTANCE_MODEL: source->distanceModel = value; break;
        case ZZAL_NON_SPATIAL: source->nonSpatial = value != 0; break;
        default: zzalSetError(ZZAL_INVALID_ENUM); break;
    }
}

void zzalSource3f(uint32_t name, int32_t param, float x, float y, float z) {
    ALCcontext_struct* context = zzalcGetCurrentContext();
    if (!context) return;
    AudioMutexLock hold(context->lock);
    ZZALSource* source = zzalFindSource(context, name);
    if (!source) return;
    // The chosen pointer stands for a three-float array inside the source, and null marks an
    // unknown parameter. The check has to come before the three writes through it.
    float* target = param == ZZAL_POSITION    ? source->position
                    : param == ZZAL_DIRECTION ? source->direction
                    : param == ZZAL_VELOCITY  ? source->velocity
                                              : nullptr;
    if (!target) return zzalSetError(ZZAL_INVALID_ENUM);
    target[0] = x;
    target[1] = y;
    target[2] = z;
}

// On an error *out is not written, so the caller's old value remains. Properties handled only by
// the float getter, such as pitch and gain, end in the default case here.
void zzalGetSourcei(uint32_t name, int32_t param, int32_t* out) {
    ALCcontext_struct* context = zzalcGetCurrentContext();
    if (!context) return;
    if (!out) return zzalSetError(ZZAL_INVALID_VALUE);
    AudioMutexLock hold(context->lock);
    ZZALSource* source = LockedSource(context, name);
    if (!source) return;
    const ZZALBuffer* buffer = source->currentBuffer;
    switch (param) {
        case ZZAL_SOURCE_RELATIVE: *out = source->relative; break;
        case ZZAL_LOOPING: *out = source->looping; break;
        // Reports whether a buffer is attached, as 1 or 0, not the buffer's name.
        case ZZAL_BUFFER: *out = buffer ? 1 : 0; break;
        case ZZAL_SOURCE_STATE: *out = source->state; break;
        case ZZAL_BUFFERS_QUEUED: *out = source->queued; break;
        case ZZAL_BUFFERS_PROCESSED: *out = source->processed; break;
        case ZZAL_DISTANCE_MODEL: *out = source->distanceModel; break;
        case ZZAL_SOURCE_TYPE: *out = source->sourceType; break;
        // Float properties lose their fraction towards zero, so an angle of 359.9 reads as 359.
        // Values beyond int32, which a distance may hold, come back as the nearest int32 limit.
        case ZZAL_CONE_INNER_ANGLE: *out = TruncatedInt(source->coneInnerAngle); break;
        case ZZAL_CONE_OUTER_ANGLE: *out = TruncatedInt(source->coneOuterAngle); break;
        case ZZAL_REFERENCE_DISTANCE: *out = TruncatedInt(source->referenceDistance); break;
        case ZZAL_ROLLOFF_FACTOR: *out = TruncatedInt(source->rolloffFactor); break;
        case ZZAL_MAX_DISTANCE: *out = TruncatedInt(source->maxDistance); break;
        case ZZAL_DOPPLER_FACTOR: *out = TruncatedInt(source->dopplerFactor); break;
        // Integer division gives whole seconds: frame 100000 at 44100 Hz reads as 2. The frequency
        // test keeps a buffer with a rate of 0 from causing a division by zero.
        case ZZAL_SEC_OFFSET:
            *out = Playing(*source) && buffer && buffer->frequency > 0
                       ? static_cast<int32_t>(source->offset / static_cast<uint32_t>(buffer->frequency))
                       : 0;
            break;
        case ZZAL_SAMPLE_OFFSET: *out = Playing(*source) ? static_cast<int32_t>(source->offset) : 0; break;
        case ZZAL_BYTE_OFFSET: *out = 0; break;
        default: zzalSetError(ZZAL_INVALID_ENUM); break;
    }
}

void zzalGetSourcef(uint32_t name, int32_t param, float* out) {
    ALCcontext_struct* context = zzalcGetCurrentContext();
    if (!context) return;
    if (!out) return zzalSetError(ZZAL_INVALID_VALUE);
    AudioMutexLock hold(context->lock);
    ZZALSource* source = LockedSource(context, name);
    if (!source) return;
    const ZZALBuffer* buffer = source->currentBuffer;
    switch (param) {
        case ZZAL_CONE_INNER_ANGLE: *out = source->coneInnerAngle; break;
        case ZZAL_CONE_OUTER_ANGLE: *out = source->coneOuterAngle; break;
        case ZZAL_PITCH: *out = source->pitch; break;
        case ZZAL_MIN_GAIN: *out = source->minGain; break;
        case ZZAL_MAX_GAIN: *out = source->maxGain; break;
        case ZZAL_REFERENCE_DISTANCE: *out = source->referenceDistance; break;
        case ZZAL_ROLLOFF_FACTOR: *out = source->rolloffFactor; break;
        case ZZAL_CONE_OUTER_GAIN: *out = source->coneOuterGain; break;
        case ZZAL_MAX_DISTANCE: *out = source->maxDistance; break;
        case ZZAL_DOPPLER_FACTOR: *out = source->dopplerFactor; break;
        // This reads appliedGain, while zzalSourcef stores into gain, so reading straight after
        // setting need not return the value just set.
        case ZZAL_GAIN: *out = source->appliedGain; break;
        // The division is done on integers before the cast, so the result is a whole number of
        // seconds here as well: frame 66150 at 44100 Hz reads as 1.0.
        case ZZAL_SEC_OFFSET:
            *out = Playing(*source) && buffer && buffer->frequency > 0
                       ? static_cast<float>(source->offset / static_cast<uint32_t>(buffer->frequency))
                       : 0.0f;
            break;
        case ZZAL_SAMPLE_OFFSET: *out = Playing(*source) ? static_cast<float>(source->offset) : 0.0f; break;
        case ZZAL_BYTE_OFFSET: *out = 0.0f; break;
        default: zzalSetError(ZZAL_INVALID_ENUM); break;
    }
}
