// The core's sources: generation and reuse, playing state, buffer queues,
// loop points and routing.
#include "ZZAL/src/ZZALCore.h"
#include "ZZAL/src/ZZALSourceList.h"
#include <algorithm>
#include <cmath>
#include <new>

namespace {

// A missing neighbour means the source is at that end of the list, so the context's head or tail
// is moved instead. The source must be in the list: for one that is not, both neighbours are null
// and the head and tail would be overwritten, losing the whole list.
void UnlinkSource(ALCcontext_struct* context, ZZALSource* source) {
    (source->prev ? source->prev->next : context->sourceHead) = source->next;
    (source->next ? source->next->prev : context->sourceTail) = source->prev;
    source->next = source->prev = nullptr;
}

// Overwrites both links without reading them, so a record taken from the free list must have its
// next pointer saved before this call.
void AppendSource(ALCcontext_struct* context, ZZALSource* source) {
    source->next = nullptr;
    source->prev = context->sourceTail;
    (context->sourceTail ? context->sourceTail->next : context->sourceHead) = source;
    context->sourceTail = source;
}

// A parked source keeps its values but lets go of its buffers, so that none
// of them stays in use by a source nobody can reach, and a buffer deleted
// meanwhile is never played when the record comes back.
void ReleaseBuffers(ZZALSource* source) {
    for (ZZALBuffer* buffer = source->queueHead; buffer;) {
        // The next link is read before it is cleared; otherwise the walk would stop after the
        // first buffer and leave the others linked.
        ZZALBuffer* next = buffer->queueNext;
        buffer->queueNext = buffer->queuePrev = nullptr;
        buffer = next;
    }
    source->queueHead = source->queueTail = nullptr;
    source->queued = source->processed = 0;
    source->currentBuffer = nullptr;
    source->offset = source->fraction = 0;
}

// A queue plays with one resampler: every buffer with samples in it has the
// format of the first one.
bool SameFormatAsQueue(const ZZALSource* source, const ZZALBuffer* buffer) {
    // An empty buffer has no samples to resample, so it may join any queue and is skipped when the
    // queue's format is looked for.
    if (buffer->frames == 0) return true;
    // Comparing with the first non-empty buffer is enough, since each later one passed this same
    // test on its way in. With an empty buffer and then a mono one queued, a stereo buffer is
    // refused.
    for (const ZZALBuffer* queued = source->queueHead; queued; queued = queued->queueNext)
        if (queued->frames > 0) return queued->format == buffer->format;
    return true;
}

// Runs `change` on the named source of the current context under its lock.
template <typename Change>
void WithSource(uint32_t name, Change change) {
    // Without a current context, or with an unknown name, `change` is not run and no error is set.
    // The source pointer it receives is valid only under the lock held here, so it must not be
    // kept.
    ALCcontext_struct* context = zzalcGetCurrentContext();
    if (!context) return;
    AudioMutexLock hold(context->lock);
    if (ZZALSource* source = zzalFindSource(context, name)) change(context, source);
}

int32_t SecondsToFrames(float seconds, int32_t frequency) {
    double frames = std::trunc(static_cast<double>(seconds) * frequency);
    if (!(frames > 0)) return 0;  // negative and NaN requests mean the first frame
    // The limit is tested on the double, before the cast, so huge or infinite requests become
    // INT32_MAX. The callers then cut that down to the buffer's own length.
    return frames >= INT32_MAX ? INT32_MAX : static_cast<int32_t>(frames);
}

}  // namespace

ZZALSource* zzalFindSource(ALCcontext_struct* context, uint32_t name) {
    // Names index the table directly. A deleted source leaves a null slot, so its name gives the
    // same result as one that was never handed out. The caller must hold the context's lock, as
    // the table can be resized.
    if (!context || name >= context->sourcesByName.size()) return nullptr;
    return context->sourcesByName[name];
}


bool zzalBufferQueued(const ALCcontext_struct* context, const ZZALBuffer* buffer) {
    for (const ZZALSource* source = context->sourceHead; source; source = source->next)
        for (const ZZALBuffer* queued = source->queueHead; queued; queued = queued->queueNext)
            if (queued == buffer) return true;
    return false;
}

bool zzalBufferInUse(const ALCcontext_struct* context, const ZZALBuffer* buffer) {
    // The current buffer is checked apart from the queues because ZZAL_BUFFER attaches one without
    // queueing it. Only listed sources are visited; parked ones have already let go of their
    // buffers.
    for (const ZZALSource* source = context->sourceHead; source; source = source->next)
        if (source->currentBuffer == buffer) return true;
    return zzalBufferQueued(context, buffer);
}

void zzalGenSources(int32_t count, uint32_t* names) {
    ALCcontext_struct* context = zzalcGetCurrentContext();
    if (!context) return;
    if (count < 0 || (count > 0 && !names)) return zzalSetError(ZZAL_INVALID_VALUE);
    AudioMutexLock hold(context->lock);
    for (int32_t i = 0; i < count; ++i) {
        // A parked record returns with its old name and property values, the last one deleted
        // first: after deleting 3 and then 5, the next two sources are 5 and 3. Properties are not
        // reset, so a caller that needs defaults must set them.
        ZZALSource* source = context->freeSources;
        if (source) {
            context->freeSources = source->next;
        } else {
            source = new (std::nothrow) ZZALSource;
            // Sources made earlier in this call stay alive and their names are already in the
            // array; the remaining entries are not written.
            if (!source) return zzalSetError(ZZAL_OUT_OF_MEMORY);
            source->name = context->nextSourceName++;
        }
        AppendSource(context, source);
        // The table grows just enough to hold the name as an index: name 4 needs five slots. New
        // slots start out null, so names in between are not found.
        if (context->sourcesByName.size() <= source->name) context->sourcesByName.resize(source->name + 1, nullptr);
        context->sourcesByName[source->name] = source;
        names[i] = source->name;
    }
}

void zzalDeleteSources(int32_t count, const uint32_t* names) {
    ALCcontext_struct* context = zzalcGetCurrentContext();
    if (!context || count <= 0 || !names) return;
    AudioMutexLock hold(context->lock);
    for (int32_t i = 0; i < count; ++i) {
        ZZALSource* source = zzalFindSource(context, names[i]);
        // Unknown names are skipped and the rest are still deleted. A name given twice is
        // harmless, because its slot is already null the second time.
        if (!source) continue;
        UnlinkSource(context, source);
        context->sourcesByName[source->name] = nullptr;
        ReleaseBuffers(source);
        // The free list reuses the next link, so this must come after UnlinkSource, which needs
        // the old value and then clears it. The record is kept, not freed, together with its name.
        source->next = context->freeSources;
        context->freeSources = source;
    }
}

int32_t zzalIsSource(uint32_t name) {
    ALCcontext_struct* context = zzalcGetCurrentContext();
    if (!context) return 0;
    AudioMutexLock hold(context->lock);
    return zzalFindSource(context, name) ? 1 : 0;
}

void zzalSourcePlay(uint32_t name) {
    WithSource(name, [](ALCcontext_struct* context, ZZALSource* source) {
        // The offset is not touched, so a paused source goes on from where it was, and so does a
        // stopped one unless its offset was set again.
        source->state = ZZAL_PLAYING;
        // Each play takes the context's mask anew and replaces one set by
        // zzalSourceSetListenerMask, so a mask for a single source has to be set after the play
        // call.
        source->listenerMask = context->playListenerMask;
        source->playTimeNs = zzalGetTickTime();
        source->firstBlockPending = true;
        source->firstBlockFrames = 0;
        source->missedMixedBlock = context->blockMixed;
    });
}

void zzalSourcePause(uint32_t name) {
    WithSource(name, [](ALCcontext_struct*, ZZALSource* source) { source->state = ZZAL_PAUSED; });
}

void zzalSourceStop(uint32_t name) {
    WithSource(name, [](ALCcontext_struct*, ZZALSource* source) {
        source->state = ZZAL_STOPPED;
        // Counting the whole queue as processed lets zzalSourceUnqueueBuffers take back every
        // buffer, including those that were never played.
        source->processed = source->queued;
    });
}

void zzalSourceSetListenerMask(uint32_t name, int32_t mask) {
    WithSource(name, [mask](ALCcontext_struct*, ZZALSource* source) { source->listenerMask = mask; });
}

void zzalSourceSetBus(uint32_t name, MixerBus* bus) {
    WithSource(name, [bus](ALCcontext_struct*, ZZALSource* source) { source->bus = bus; });
}

void zzalSourceQueueBuffers(uint32_t name, int32_t count, const uint32_t* names) {
    if (count > 0 && !names) return zzalSetError(ZZAL_INVALID_VALUE);
    WithSource(name, [count, names](ALCcontext_struct* context, ZZALSource* source) {
        for (int32_t i = 0; i < count; ++i) {
            ZZALBuffer* buffer = zzalFindBuffer(context, names[i]);
            if (!buffer) continue;
            // A buffer has one pair of queue links: a second queue would
            // tear the first one apart.
            if (zzalBufferQueued(context, buffer) || !SameFormatAsQueue(source, buffer)) {
                // Only this buffer is refused; the loop goes on with the rest. A name listed twice
                // in one call fails the second time, since its first entry is already linked.
                zzalSetError(ZZAL_INVALID_OPERATION);
                continue;
            }
            buffer->queuePrev = source->queueTail;
            buffer->queueNext = nullptr;
            (source->queueTail ? source->queueTail->queueNext : source->queueHead) = buffer;
            source->queueTail = buffer;
            ++source->queued;
        }
        // Playback starts at the head of the queue only if nothing is attached; a source that
        // already has a current buffer keeps it.
        if (!source->currentBuffer) source->currentBuffer = source->queueHead;
    });
}

void zzalSourceUnqueueBuffers(uint32_t name, int32_t count, uint32_t* names) {
    if (count > 0 && !names) return zzalSetError(ZZAL_INVALID_VALUE);
    WithSource(name, [count, names](ALCcontext_struct*, ZZALSource* source) {
        // All or nothing: asking for 2 buffers when 1 is processed removes none and writes no
        // names.
        if (count < 0 || source->processed < count) return zzalSetError(ZZAL_INVALID_VALUE);
        for (int32_t i = 0; i < count && source->queueHead; ++i) {
            // Buffers leave from the head, so the names come back in the order in which they were
            // queued.
            ZZALBuffer* buffer = source->queueHead;
            source->queueHead = buffer->queueNext;
            if (source->queueHead)
                source->queueHead->queuePrev = nullptr;
            else
                source->queueTail = nullptr;
            buffer->queueNext = buffer->queuePrev = nullptr;
            names[i] = buffer->name;
            --source->queued;
            --source->processed;
            // The source must not keep pointing at a buffer it has handed back, which the caller
            // may now delete or queue elsewhere. The next queueing call then picks the new head.
            if (source->currentBuffer == buffer) source->currentBuffer = nullptr;
        }
    });
}

void zzalSourceLoopPointf(uint32_t name, int32_t param, float seconds) {
    WithSource(name, [param, seconds](ALCcontext_struct*, ZZALSource* source) {
        if (param != ZZAL_LOOP_START && param != ZZAL_LOOP_END) return zzalSetError(ZZAL_INVALID_ENUM);
        // Loop points are stored in the buffer, not in the source, so they hold for every source
        // that plays this buffer.
        ZZALBuffer* buffer = source->currentBuffer;
        if (!buffer) return;
        int32_t requested = SecondsToFrames(seconds, buffer->frequency);
        if (param == ZZAL_LOOP_START) {
            // A loopEnd of 0 stands for the end of the buffer. The start is held at least one
            // frame below the limit, so the loop is never empty: with a limit of 10000, a request
            // for 12000 becomes 9999.
            int32_t limit = buffer->loopEnd != 0 ? buffer->loopEnd : buffer->frames;
            buffer->loopStart = std::min(limit < 2 ? 0 : limit - 1, requested);
        } else {
            int32_t frames = buffer->frames;
            // A request that comes to frame 0, negative and NaN ones included, selects the full
            // length.
            int32_t r = requested == 0 ? frames : requested;
            // The end is kept above the loop start and within the buffer. With 1000 frames and a
            // start of 400, a request for 200 becomes 401 and one for 1500 becomes 1000. The inner
            // minimum keeps the lower bound from passing the buffer's length.
            buffer->loopEnd = std::min(frames, std::max(std::min(frames, buffer->loopStart + 1), r));
        }
    });
}
