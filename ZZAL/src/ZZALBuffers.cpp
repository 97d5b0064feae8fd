// The core's buffers: generation, deletion, their sample data and queries.
#include "ZZAL/src/ZZALCore.h"
#include "ZZAL/src/ZZALHost.h"
#include "ZZAL/src/ZZALSourceList.h"
#include <new>

namespace {

// Mono and stereo codes only, though zzalFormatChannels also knows layouts of 4 to 8 channels.
// zzalBufferData asks this before it divides by the frame size, which would be 0 for a code the
// format helpers don't know.
bool FormatAcceptedForBuffer(int32_t format) {
    switch (format) {
        case ZZAL_FORMAT_MONO8: case ZZAL_FORMAT_MONO16: case ZZAL_FORMAT_STEREO8: case ZZAL_FORMAT_STEREO16:
        case ZZAL_FORMAT_MONO_FLOAT32: case ZZAL_FORMAT_STEREO_FLOAT32:
        case ZZAL_FORMAT_MONO_DOUBLE: case ZZAL_FORMAT_STEREO_DOUBLE: return true;
        default: return false;
    }
}

// Takes the buffer out of the list but doesn't free it. A missing neighbour means the buffer was
// at that end, so the context's head or tail moves instead. The caller holds the lock.
void UnlinkBuffer(ALCcontext_struct* context, ZZALBuffer* buffer) {
    (buffer->prev ? buffer->prev->next : context->bufferHead) = buffer->next;
    (buffer->next ? buffer->next->prev : context->bufferTail) = buffer->prev;
}

}  // namespace

ZZALBuffer* zzalFindBuffer(ALCcontext_struct* context, uint32_t name) {
    // Name 0 stands for no buffer and never matches.
    if (!context || name == 0) return nullptr;
    for (ZZALBuffer* buffer = context->bufferHead; buffer; buffer = buffer->next)
        if (buffer->name == name) return buffer;
    return nullptr;
}

void zzalGenBuffers(int32_t count, uint32_t* names) {
    ALCcontext_struct* context = zzalcGetCurrentContext();
    if (!context) return;
    // A count of 0 is valid even with null names, and then does nothing.
    if (count < 0 || (count > 0 && !names)) {
        zzalSetError(ZZAL_INVALID_VALUE);
        return;
    }
    AudioMutexLock hold(context->lock);
    for (int32_t i = 0; i < count; ++i) {
        auto* buffer = new (std::nothrow) ZZALBuffer;
        if (!buffer) {
            zzalSetError(ZZAL_OUT_OF_MEMORY);
            // Buffers made before the failure stay in the list with their names written; the
            // remaining entries of names are left untouched.
            return;
        }
        // Names count upward and a deleted buffer's name isn't handed back for reuse here.
        buffer->name = context->nextBufferName++;
        buffer->prev = context->bufferTail;
        (context->bufferTail ? context->bufferTail->next : context->bufferHead) = buffer;
        context->bufferTail = buffer;
        names[i] = buffer->name;
    }
}

// Walks the buffer list and looks each buffer up in names, not the other way round. Unknown and
// repeated names therefore do no harm: {5, 5, 9} with only buffer 5 present deletes it once. A
// buffer still in use is passed over without an error.
void zzalDeleteBuffers(int32_t count, const uint32_t* names) {
    ALCcontext_struct* context = zzalcGetCurrentContext();
    if (!context || count <= 0 || !names) return;
    AudioMutexLock hold(context->lock);
    ZZALBuffer* buffer = context->bufferHead;
    while (buffer) {
        // Saved first, because the buffer may be deleted below.
        ZZALBuffer* next = buffer->next;
        bool named = false;
        for (int32_t i = 0; i < count && !named; ++i) named = names[i] == buffer->name;
        if (named && !zzalBufferInUse(context, buffer)) {
            UnlinkBuffer(context, buffer);
            // Sample data goes only if zzalBufferOwnData handed it over; otherwise it stays the
            // caller's.
            if (buffer->ownsData) ZZAL_Free(const_cast<uint8_t*>(buffer->data));
            delete buffer;
        }
        buffer = next;
    }
}

int32_t zzalIsBuffer(uint32_t name) {
    ALCcontext_struct* context = zzalcGetCurrentContext();
    if (!context) return 0;
    AudioMutexLock hold(context->lock);
    return zzalFindBuffer(context, name) ? 1 : 0;
}

// Keeps the caller's pointer and copies no samples, so the bytes must stay in place as long as the
// buffer refers to them. All checks come before the first write: a refused call leaves the buffer
// as it was.
void zzalBufferData(uint32_t name, int32_t format, const void* data, int32_t size, int32_t frequency) {
    ALCcontext_struct* context = zzalcGetCurrentContext();
    if (!context) return;
    AudioMutexLock hold(context->lock);
    ZZALBuffer* buffer = zzalFindBuffer(context, name);
    if (!buffer) return zzalSetError(ZZAL_INVALID_VALUE);
    if (!FormatAcceptedForBuffer(format)) return zzalSetError(ZZAL_INVALID_ENUM);
    int32_t frameSize = zzalFormatChannels(format) * zzalFormatBytesPerSample(format);
    // Only whole frames are accepted. Two channels of 2 bytes make a frame of 4, so 4096 bytes
    // give 1024 frames and 4098 are refused.
    if (!data || size < 1 || zzalBufferInUse(context, buffer) || size % frameSize != 0) return zzalSetError(ZZAL_INVALID_VALUE);
    buffer->data = static_cast<const uint8_t*>(data);
    buffer->size = buffer->originalSize = size;
    buffer->format = buffer->originalFormat = format;
    buffer->frames = size / frameSize;
    // New data drops earlier loop points: the loop spans the whole buffer again.
    buffer->loopStart = 0;
    buffer->loopEnd = buffer->frames;
    buffer->frequency = frequency;
    buffer->frameSize = frameSize;
}

// From here on zzalDeleteBuffers releases the data through ZZAL_Free, so the memory must come from
// the matching allocator. An unknown name is ignored without an error.
void zzalBufferOwnData(uint32_t name) {
    ALCcontext_struct* context = zzalcGetCurrentContext();
    if (!context) return;
    AudioMutexLock hold(context->lock);
    if (ZZALBuffer* buffer = zzalFindBuffer(context, name)) buffer->ownsData = true;
}

void zzalBufferSetLabel(uint32_t name, const char* text) {
    ALCcontext_struct* context = zzalcGetCurrentContext();
    if (!context) return;
    AudioMutexLock hold(context->lock);
    if (ZZALBuffer* buffer = zzalFindBuffer(context, name)) buffer->label = text ? text : "";
}

void zzalGetBufferi(uint32_t name, int32_t param, int32_t* out) {
    ALCcontext_struct* context = zzalcGetCurrentContext();
    if (!context) return;
    if (!out) return zzalSetError(ZZAL_INVALID_VALUE);
    AudioMutexLock hold(context->lock);
    ZZALBuffer* buffer = zzalFindBuffer(context, name);
    // An unknown name gives ZZAL_INVALID_NAME here but ZZAL_INVALID_VALUE in zzalBufferData. On
    // any error *out keeps its old value.
    if (!buffer) return zzalSetError(ZZAL_INVALID_NAME);
    switch (param) {
        case ZZAL_FREQUENCY: *out = buffer->frequency; break;
        case ZZAL_BITS: *out = 8 * zzalFormatBytesPerSample(buffer->format); break;
        case ZZAL_CHANNELS: *out = zzalFormatChannels(buffer->format); break;
        case ZZAL_SIZE: *out = buffer->size; break;
        default: zzalSetError(ZZAL_INVALID_ENUM); break;
    }
}
