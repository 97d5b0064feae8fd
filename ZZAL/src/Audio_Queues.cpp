// Buffer sounds and play queues.
#include "ZZAL/src/Audio_Queues.h"
#include "ZZAL/src/AudioAsset.h"
#include "ZZAL/src/AudioNoise.h"
#include "ZZAL/src/Audio_Voices.h"
#include "ZZAL/src/ZZALCore.h"
#include "ZZAL/src/ZZALHost.h"
#include "ZZAL/src/ZZALResult.h"
#include <cstring>

namespace {

// Turns raw sample bytes into buffer sounds and plays them back to back on a voice reserved for a
// play queue. Queueing makes a buffer sound, finds or reserves the queue's voice and hands the
// core buffer to that voice's source. The tick later unqueues what was played, frees the matching
// buffer sound and, when the queue wants events, adds one to this list. All queues share the list,
// which grows until ZZAL_QueueGetEvents copies it out or Audio_DropQueueEvents empties it. An
// index is a table slot plus a base, so the index of a freed sound or queue can come back for a
// later one.
std::vector<AudioQueueEvent> g_queueEvents;

int32_t QueueNullOut() { return ZZAL_SetError(ZZAL_NULL_PARAMETER, "A given parameter was nullptr\n"); }
int32_t NoQueue() { return ZZAL_SetError(ZZAL_NO_SUCH_OBJECT, "Index did not map to an existing audio queue\n"); }

// Null covers three cases alike: an index outside the queue range, a slot past the end of the
// table, and a slot whose queue was freed and now holds a null pointer.
AudioAsset* FindQueue(int32_t index) {
    if (!Audio_IsQueueIndex(index)) return nullptr;
    size_t slot = static_cast<size_t>(index - kAudioQueueBase);
    return slot < g_AudioAssets.queues.size() ? g_AudioAssets.queues[slot].get() : nullptr;
}

// The queue's voice while it still serves the queue: a voice given up can
// have been taken by another sound since.
AudioNoise* QueueVoice(const AudioAsset& queue, int32_t queueIndex) {
    AudioNoise* voice = queue.queueVoice;
    return voice && voice->assetIndex == queueIndex ? voice : nullptr;
}

// Only the value 1 is tested for, so there is no error path: format 0 with layout 1 gives 16-bit
// stereo, and two unknown values give 16-bit mono.
int32_t CoreFormatOf(int32_t format, int32_t layout) {
    bool eightBit = format == 1;
    if (layout == 1) return eightBit ? ZZAL_FORMAT_STEREO8 : ZZAL_FORMAT_STEREO16;
    return eightBit ? ZZAL_FORMAT_MONO8 : ZZAL_FORMAT_MONO16;
}

// A private copy of the script's bytes, so that resizing or freeing the
// script buffer can never pull the samples from under the mixer; null when
// the range is not there.
uint8_t* CopyOfRange(const uint8_t* data, int32_t byteOffset, int32_t byteLength) {
    // The signs are tested before the casts below, since a negative length cast to an unsigned
    // size would ask for an enormous block.
    if (!data || byteOffset < 0 || byteLength <= 0) return nullptr;
    auto* copy = static_cast<uint8_t*>(ZZAL_Alloc(static_cast<uint64_t>(byteLength)));
    if (copy) std::memcpy(copy, data + byteOffset, static_cast<size_t>(byteLength));
    return copy;
}

// Searches the table for the sound that holds this core buffer and frees it through the public
// call, which also writes the caller's id into bufferId. With no match the id stays -1, and the
// event still goes out with it.
void FreeBufferSoundOfCoreBuffer(uint32_t coreBuffer, int32_t& bufferId) {
    bufferId = -1;
    const auto& sounds = g_AudioAssets.bufferSounds;
    for (size_t slot = 0; slot < sounds.size(); ++slot) {
        if (sounds[slot] && sounds[slot]->buffer == static_cast<int32_t>(coreBuffer)) {
            ZZAL_BufferSoundFree(kAudioBufferSoundBase + static_cast<int32_t>(slot), &bufferId);
            return;
        }
    }
}

// Unqueues what the source has played, reporting each buffer under the
// queue's index when the events are wanted.
void UnqueueProcessed(AudioNoise* voice, int32_t queueIndex, bool shutdown, bool wantEvents) {
    uint32_t source = voice->SourceName();
    int32_t processed = 0;
    zzalGetSourcei(source, ZZAL_BUFFERS_PROCESSED, &processed);
    ZZAL_CHECK_CORE("Getting source buffers processed");
    for (int32_t i = 0; i < processed; ++i) {
        uint32_t coreBuffer = 0;
        // Buffers come off one at a time because each name has to be matched to its own buffer
        // sound.
        zzalSourceUnqueueBuffers(source, 1, &coreBuffer);
        ZZAL_CHECK_CORE("Unqueueing source buffers");
        int32_t bufferId = -1;
        FreeBufferSoundOfCoreBuffer(coreBuffer, bufferId);
        // Only the report depends on this test. The sound above is freed either way, also for a
        // voice that no longer carries a queue index.
        if (wantEvents && Audio_IsQueueIndex(voice->assetIndex))
            g_queueEvents.push_back({queueIndex, bufferId, static_cast<uint8_t>(shutdown ? 1 : 0)});
    }
}

}  // namespace

// Writes outIndex on success only. After a failure the slot holds null again, so a later create
// can take it and the table does not grow with each failed try.
int32_t ZZAL_BufferSoundCreate(const uint8_t* data, int32_t bufferId, int32_t format, int32_t sampleRate,
                               int32_t byteOffset, int32_t byteLength, int32_t layout, int32_t* outIndex) {
    if (!outIndex) return QueueNullOut();
    auto& table = g_AudioAssets.bufferSounds;
    size_t slot = Audio_FreeSlot(table);
    if (slot == table.size()) table.emplace_back();
    table[slot] = std::make_unique<AudioAsset>();
    AudioAsset& sound = *table[slot];
    uint32_t coreBuffer = 0;
    // The result is dropped on purpose: the call clears an error left by earlier work, so that the
    // check after generating sees only its own.
    zzalGetError();
    zzalGenBuffers(1, &coreBuffer);
    if (ZZAL_CHECK_CORE("Generating buffer") || coreBuffer == 0) {
        table[slot].reset();
        return ZZAL_SetError(ZZAL_FAILED, "Failed to generate an audio buffer for a buffer sound\n");
    }
    sound.buffer = static_cast<int32_t>(coreBuffer);
    int32_t coreFormat = CoreFormatOf(format, layout);
    // A rate of 0 or less would give a voice that never moves and never ends.
    uint8_t* copy = sampleRate > 0 ? CopyOfRange(data, byteOffset, byteLength) : nullptr;
    // Runs even when the copy is null, for a bad range or rate; the test below then turns that
    // into a failure. The core check stands first there, so it is made in both cases.
    zzalBufferData(coreBuffer, coreFormat, copy, byteLength, sampleRate);
    if (ZZAL_CHECK_CORE("Buffering data") || !copy) {
        // Up to this point the copy belongs to this function, so the failure path has to free it.
        // Past zzalBufferOwnData it must not be freed here.
        ZZAL_Free(copy);
        table[slot].reset();
        return ZZAL_SetError(ZZAL_FAILED, "Failed to buffer the given data\n");
    }
    zzalBufferOwnData(coreBuffer);
    int32_t index = kAudioBufferSoundBase + static_cast<int32_t>(slot);
    sound.channels = layout == 1 ? 2 : 1;
    sound.sampleRate = sampleRate;
    int32_t bytesPerSample = format == 1 ? 1 : 2;
    // Bytes become whole frames, then seconds: 176400 bytes of 16-bit stereo are 176400 / (2 * 2)
    // = 44100 frames, which at 44100 Hz last 1.0 second. The integer division drops an incomplete
    // last frame.
    sound.duration = static_cast<float>(byteLength / (bytesPerSample * sound.channels)) / static_cast<float>(sampleRate);
    // Keeps the caller's id with the sound, so that freeing it, directly or after playback, can
    // tell the caller which buffer is done.
    sound.userValue = bufferId;
    sound.name = "buffer sound: " + std::to_string(index);
    *outIndex = index;
    return ZZAL_OK;
}

int32_t ZZAL_BufferSoundFree(int32_t index, int32_t* outBufferId) {
    if (!outBufferId) return QueueNullOut();
    auto& table = g_AudioAssets.bufferSounds;
    size_t slot = static_cast<size_t>(index - kAudioBufferSoundBase);
    // The range is tested before the slot is used: an index below the base would wrap to a huge
    // slot. The buffer sound range ends where the queue range begins.
    if (index < kAudioBufferSoundBase || index >= kAudioQueueBase || slot >= table.size() || !table[slot])
        return ZZAL_SetError(ZZAL_NO_SUCH_OBJECT, "Index did not map to an existing buffer sound\n");
    // Voices still on this sound are stopped before the asset is destroyed, as their index would
    // otherwise lead to an empty slot or, later, to another sound.
    for (const auto& voice : g_AudioVoices)
        if (voice->assetIndex == index) Audio_StopSoundNoise(voice.get(), true);
    *outBufferId = table[slot]->userValue;
    table[slot].reset();
    return ZZAL_OK;
}

// Reserves no voice; the first ZZAL_QueueBuffer does that. The format, rate and layout are stored
// unchecked and apply to each buffer queued later, so a rate of 0 shows up as a failure there.
int32_t ZZAL_QueueCreate(int32_t format, int32_t sampleRate, int32_t layout, bool events, int32_t* outIndex) {
    if (!outIndex) return QueueNullOut();
    auto& table = g_AudioAssets.queues;
    size_t slot = Audio_FreeSlot(table);
    if (slot == table.size()) table.emplace_back();
    table[slot] = std::make_unique<AudioAsset>();
    AudioAsset& queue = *table[slot];
    queue.isPlayQueue = true;
    queue.queueEvents = events;
    queue.sampleRate = sampleRate;
    queue.queueFormat = format;
    queue.queueLayout = layout;
    int32_t index = kAudioQueueBase + static_cast<int32_t>(slot);
    ZZAL_Log(ZZAL_LOG_DETAIL, "create queue %d\n", index);
    *outIndex = index;
    return ZZAL_OK;
}

int32_t ZZAL_QueueBuffer(int32_t queueIndex, const uint8_t* data, int32_t bufferId, int32_t byteOffset,
                         int32_t byteLength, int32_t* outInstanceId) {
    if (!outInstanceId) return QueueNullOut();
    AudioAsset* queue = FindQueue(queueIndex);
    if (!queue) return NoQueue();
    int32_t soundIndex = -1;
    // The result code is not needed: soundIndex is written on success only, so a value still at -1
    // means the creation failed.
    ZZAL_BufferSoundCreate(data, bufferId, queue->queueFormat, queue->sampleRate, byteOffset, byteLength,
                           queue->queueLayout, &soundIndex);
    AudioAsset* sound = soundIndex >= 0 ? Audio_FindAsset(soundIndex) : nullptr;
    if (!sound) return ZZAL_SetError(ZZAL_FAILED, "Failed to create a buffer sound from a given buffer\n");
    AudioNoise* voice = QueueVoice(*queue, queueIndex);
    // A voice in its deferred stop is on its way out and takes no more buffers. The queue gets a
    // new one and points to it from then on.
    if (!voice || voice->InDeferredStop()) {
        AudioPlayParams params;
        params.asset = queue;
        params.assetIndex = queueIndex;
        params.priority = 10.0f;
        params.offset = -1.0f;
        voice = Audio_GetSoundSourceToPlay(queueIndex, params.priority);
        if (!voice) return ZZAL_SetError(ZZAL_FAILED, "Failed to reserve a voice for an audio queue\n");
        Audio_SetUpNoise(voice, params);
        queue->queueVoice = voice;
    }
    uint32_t source = voice->SourceName();
    uint32_t coreBuffer = static_cast<uint32_t>(sound->buffer);
    zzalSourceQueueBuffers(source, 1, &coreBuffer);
    ZZAL_CHECK_CORE("Queueing source buffer");
    // A queue plays each buffer once and gives it back, which a looping source would not do, so
    // looping is switched off with each buffer added.
    zzalSourcei(source, ZZAL_LOOPING, 0);
    ZZAL_CHECK_CORE("Setting source loop state");
    *outInstanceId = voice->instanceId;
    return ZZAL_OK;
}

int32_t ZZAL_QueueFree(int32_t queueIndex) {
    AudioAsset* queue = FindQueue(queueIndex);
    if (!queue) return NoQueue();
    if (AudioNoise* voice = QueueVoice(*queue, queueIndex)) {
        uint32_t source = voice->SourceName();
        // Stopping a source that has not started leaves its buffers unprocessed. Playing first
        // makes the stop mark them all as processed, so the unqueue below gets back the unplayed
        // ones too.
        zzalSourcePlay(source);
        ZZAL_CHECK_CORE("Playing source");
        zzalSourceStop(source);
        ZZAL_CHECK_CORE("Stopping source");
        // Has to come before the voice is stopped and the queue is reset: it reads the voice's
        // asset index and the queue's event flag.
        UnqueueProcessed(voice, queueIndex, true, queue->queueEvents);
        Audio_StopSoundNoise(voice, true);
    }
    // The slot is emptied but not removed, so the indexes of the other queues stay valid.
    g_AudioAssets.queues[static_cast<size_t>(queueIndex - kAudioQueueBase)].reset();
    return ZZAL_OK;
}

// Looks for a live voice that carries the index, not for the queue itself. A queue that has had no
// buffer yet has no voice and is answered as no such object.
int32_t ZZAL_QueueGetNumBuffers(int32_t queueIndex, int32_t* out) {
    if (!out) return QueueNullOut();
    for (const auto& voice : g_AudioVoices) {
        if (voice->assetIndex != queueIndex || voice->InDeferredStop()) continue;
        zzalGetSourcei(voice->SourceName(), ZZAL_BUFFERS_QUEUED, out);
        ZZAL_CHECK_CORE("Getting source buffers queued");
        return ZZAL_OK;
    }
    return NoQueue();
}

int32_t ZZAL_QueueGetNumEvents(int32_t* out) {
    if (!out) return QueueNullOut();
    *out = static_cast<int32_t>(g_queueEvents.size());
    return ZZAL_OK;
}

// The count must be read with no tick or queue call in between, since those can add events and
// this copies the whole list without knowing the size of the array.
int32_t ZZAL_QueueGetEvents(AudioQueueEvent* out) {
    if (!out) return QueueNullOut();
    for (const AudioQueueEvent& event : g_queueEvents) *out++ = event;
    g_queueEvents.clear();
    return ZZAL_OK;
}

void Audio_DropQueueEvents() { g_queueEvents.clear(); }

// Without an asset behind the voice the played buffers are still freed, only without events.
void Audio_Unqueue_Processed_Buffers(AudioNoise* voice, int32_t queueIndex, bool shutdown) {
    if (!voice) return;
    const AudioAsset* asset = voice->Asset();
    UnqueueProcessed(voice, queueIndex, shutdown, asset && asset->queueEvents);
}

// Takes the first live voice of each queue and moves on. A voice in its deferred stop is passed
// over, and the events carry shutdown 0.
void Audio_UnqueuePlayedQueueBuffers() {
    const auto& queues = g_AudioAssets.queues;
    for (size_t slot = 0; slot < queues.size(); ++slot) {
        int32_t index = kAudioQueueBase + static_cast<int32_t>(slot);
        for (const auto& voice : g_AudioVoices) {
            if (voice->assetIndex != index || voice->InDeferredStop()) continue;
            Audio_Unqueue_Processed_Buffers(voice.get(), index, false);
            break;
        }
    }
}
