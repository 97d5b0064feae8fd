// Buffer sounds, play queues, streams and recording on the runner's side:
// the checks and messages, the buffers' in-use counts, and the async events
// of played queue buffers (kind 74) and recorded data (kind 73).
#include "Files/Sound/Audio_BufferSounds.h"
#include "Files/Base/Console.h"
#include "Files/Base/ErrorHook.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Networking/Networking.h"
#include "Files/Sound/Audio_EngineReleases.h"
#include "Files/Sound/Audio_Interface.h"
#include "Files/Sound/Sound.h"
#include "Files/Support/Support_DSTables.h"
#include "ZZAL/src/Audio_Assets.h"
#include "ZZAL/src/Audio_Input.h"
#include "ZZAL/src/Audio_Queues.h"
#include "ZZAL/src/ZZALResult.h"
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kQueuePlayedEvent = 74;
constexpr int32_t kRecordingEvent = 73;
// The two sample formats as scripts number them. They are not the engine's codes: WidthOf
// translates them after IsFormat has let them through.
constexpr int32_t kScriptU8 = 1;
constexpr int32_t kScriptS16 = 4;
// Both limits are inclusive: 8000 and 48000 pass, 7999 and 48001 do not.
constexpr int32_t kLowestRate = 8000;
constexpr int32_t kHighestRate = 48000;
// One less than the 1024-byte path array in Audio_CreateStream, which leaves room for the
// terminator.
constexpr size_t kLongestStreamName = 1023;

bool IsFormat(int32_t format) { return format == kScriptU8 || format == kScriptS16; }
bool IsRate(int32_t rate) { return rate >= kLowestRate && rate <= kHighestRate; }
bool IsLayout(int32_t channels) { return channels >= 0 && channels <= 2; }
// The engine's sample width code: 1 for bytes, 2 for 16-bit samples.
int32_t WidthOf(int32_t format) { return format == kScriptU8 ? 1 : 2; }

// The checks a buffer, offset and length pass before audio reads from them,
// shared by buffer sounds and queued sounds up to their own messages.
struct RangeMessages {
    // invalidBuffer and empty are used as format strings and must hold exactly one %d, for the
    // buffer index. tooShort takes two, the offset and then the length. The other three are
    // printed through "%s" and take no arguments.
    const char* invalidBuffer;
    const char* growing;
    const char* empty;
    const char* negativeOffset;
    const char* tooShort;
    const char* noLength;
};

// Filled by position, so the texts must stay in the order of the struct's fields.
constexpr RangeMessages kBufferSoundMessages = {
    "audio_create_buffer_sound: invalid buffer id: %d\n",
    "audio_create_buffer_sound: unsupported buffer type (buffer_grow)\n",
    "audio_create_buffer_sound: buffer with index %d is empty\n",
    "audio_create_buffer_sound: offset cannot be a negative value\n",
    "audio_create_buffer_sound: not enough data in buffer to create sound with offset %d length %d",
    "audio_create_buffer_sound: length must be greater than zero",
};
constexpr RangeMessages kQueueMessages = {
    "audio_queue_sound: invalid buffer id: %d\n",
    "audio_queue_sound: unsupported buffer type (buffer_grow)\n",
    "audio_queue_sound: buffer with index %d is empty\n",
    "audio_queue_sound: offset cannot be a negative value\n",
    "audio_queue_sound: not enough data in buffer to queue sound with offset %d and length %d",
    "audio_queue_sound: length must be greater than zero",
};

// Returns the buffer only when all three checks pass; otherwise exactly one message is reported
// and the result is null. Callers hand the buffer's raw data pointer to the engine, so it must
// exist, be of a type other than buffer_grow and already hold data.
IBuffer* CheckedBuffer(int32_t index, const RangeMessages& m) {
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) ErrorHook_Report(m.invalidBuffer, index);
    else if (buffer->m_Type == BUFFER_GROW) ErrorHook_Report("%s", m.growing);
    else if (buffer->m_UsedSize == 0) ErrorHook_Report(m.empty, index);
    else return buffer;
    return nullptr;
}

// The range is measured against the bytes written, not the allocated size. With 100 bytes used,
// offset 60 and length 40 just fit, while length 41 is refused. The sum is made in 64 bits, so two
// large values cannot wrap round and pass. A zero or negative length can still get through here,
// which is why callers also run CheckedLength before using the range.
bool CheckedOffset(const IBuffer& buffer, int32_t offset, int32_t length, const RangeMessages& m) {
    if (offset < 0) ErrorHook_Report("%s", m.negativeOffset);
    else if (static_cast<int64_t>(buffer.m_UsedSize) < static_cast<int64_t>(offset) + length)
        ErrorHook_Report(m.tooShort, offset, length);
    else return true;
    return false;
}

bool CheckedLength(int32_t length, const RangeMessages& m) {
    if (length > 0) return true;
    ErrorHook_Report("%s", m.noLength);
    return false;
}

// Gives back one hold taken by HoldBuffer. The buffer is looked up again by index, and one that no
// longer exists is passed over silently. A count that falls below zero is only logged.
void ReleaseBuffer(int32_t index) {
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) return;
    if (--buffer->m_InUse < 0) g_RunnerConsole->Output("Decrementing buffer ref count to less than zero\n");
}

// Call once for each sound or queue entry the engine accepted. Audio_FreeBufferSound gives back a
// sound's hold and Audio_ProcessQueueEvents a queue entry's.
void HoldBuffer(IBuffer* buffer) { ++buffer->m_InUse; }

// A stream name stays inside the save area or the bundle: no "..", no empty
// component, nothing absolute beyond the places the mapping takes in, and
// it fits the mapping's 1024 bytes.
bool IsStreamName(const char* path) {
    size_t length = std::strlen(path);
    if (length == 0 || length > kLongestStreamName) return false;
    // At most one leading root is stripped, the first that matches, and only what follows it is
    // judged below. An absolute path is therefore accepted only under one of these two
    // directories.
    for (const char* root : {LoadSave_GetWorkingDirectory(), GetSavePrePend()}) {
        size_t rootLength = root ? std::strlen(root) : 0;
        if (rootLength > 0 && std::strncmp(path, root, rootLength) == 0) {
            path += rootLength;
            break;
        }
    }
    if (*path == '/' || *path == '\\') return false;
    const char* start = path;
    // The terminator counts as a separator, so the last component is checked too. "music/a.ogg"
    // passes; "a//b" and "a/" fail on an empty component, and "a/../b" fails on "..". Backslashes
    // split components as well, so "a\..\b" is refused in the same way.
    for (const char* p = path;; ++p) {
        if (*p != '/' && *p != '\\' && *p != '\0') continue;
        size_t part = static_cast<size_t>(p - start);
        if (part == 0 || (part == 2 && start[0] == '.' && start[1] == '.')) return false;
        if (*p == '\0') return true;
        start = p + 1;
    }
}

}  // namespace

// The order of the checks decides which message a script sees when several arguments are wrong, so
// keep it when adding one.
int32_t Audio_CreateBufferSound(int32_t bufferIndex, int32_t format, int32_t rate, int32_t offset, int32_t length,
                                int32_t channels) {
    if (Audio_IsDisabled()) return -1;
    const RangeMessages& m = kBufferSoundMessages;
    IBuffer* buffer = CheckedBuffer(bufferIndex, m);
    if (!buffer) return -1;
    if (!IsFormat(format)) {
        ErrorHook_Report("audio_create_buffer_sound: unsupported format (use buffer_u8 or buffer_s16)\n");
        return -1;
    }
    if (!IsRate(rate)) {
        ErrorHook_Report("audio_create_buffer_sound: unsupported sample rate (use a value between 8kHz and 48kHz)\n");
        return -1;
    }
    if (!CheckedOffset(*buffer, offset, length, m)) return -1;
    if (!IsLayout(channels)) {
        ErrorHook_Report("audio_create_buffer_sound: channels should be audio_mono, audio_stereo, or audio_3d");
        return -1;
    }
    if (!CheckedLength(length, m)) return -1;
    int32_t index = -1;
    // The engine's success is read from index, which stays -1 unless a sound was made. The hold is
    // taken only after that, so a failed call leaves the buffer's count unchanged.
    Audio_ReportResult(ZZAL_BufferSoundCreate(buffer->m_pData, bufferIndex, WidthOf(format), rate, offset, length,
                                              channels, &index));
    if (index == -1) return -1;
    HoldBuffer(buffer);
    return index;
}

bool Audio_FreeBufferSound(int32_t index) {
    if (Audio_IsDisabled()) return false;
    int32_t bufferIndex = -1;
    // The engine names the buffer the sound was made from, so the right hold can be given back
    // without a table on this side. If it stays -1, no hold is released and the call fails.
    Audio_ReportResult(ZZAL_BufferSoundFree(index, &bufferIndex));
    if (bufferIndex == -1) return false;
    ReleaseBuffer(bufferIndex);
    return true;
}

// No buffer is involved yet; holds begin with each Audio_QueueSound. The queue stays -1 when the
// engine makes none.
int32_t Audio_CreatePlayQueue(int32_t format, int32_t rate, int32_t channels, bool events) {
    if (Audio_IsDisabled()) return -1;
    if (!IsLayout(channels)) {
        ErrorHook_Report("audio_create_play_queue: channels should be audio_mono, audio_stereo, or audio_3d");
        return -1;
    }
    if (!IsRate(rate)) {
        ErrorHook_Report("audio_create_play_queue: unsupported sample rate (use a value between 8kHz and 48kHz)\n");
        return -1;
    }
    if (!IsFormat(format)) {
        ErrorHook_Report("audio_create_play_queue: unsupported format (use buffer_u8 or buffer_s16)");
        return -1;
    }
    int32_t queue = -1;
    Audio_ReportResult(ZZAL_QueueCreate(WidthOf(format), rate, channels, events, &queue));
    return queue;
}

int32_t Audio_QueueSound(int32_t queue, int32_t bufferIndex, int32_t offset, int32_t length) {
    if (Audio_IsDisabled()) return -1;
    const RangeMessages& m = kQueueMessages;
    IBuffer* buffer = CheckedBuffer(bufferIndex, m);
    // Evaluated left to right: the buffer is dereferenced only once it is known to exist, and the
    // first failure stops the rest, so only one message appears.
    if (!buffer || !CheckedOffset(*buffer, offset, length, m) || !CheckedLength(length, m)) return -1;
    int32_t instance = -1;
    Audio_ReportResult(ZZAL_QueueBuffer(queue, buffer->m_pData, bufferIndex, offset, length, &instance));
    if (instance == -1) return -1;
    // This hold lasts until the queue's event for the buffer arrives. The same buffer queued twice
    // is held twice and needs two events.
    HoldBuffer(buffer);
    return instance;
}

bool Audio_FreePlayQueue(int32_t queue) {
    if (Audio_IsDisabled()) return false;
    if (Audio_ReportResult(ZZAL_QueueFree(queue)) != ZZAL_OK) return false;
    // Draining the events now gives back the holds of buffers the freed queue reports, instead of
    // leaving them for a later call.
    Audio_ProcessQueueEvents();
    return true;
}

int32_t Audio_QueueGetNumBuffers(int32_t queue) {
    if (Audio_IsDisabled()) return 0;
    int32_t count = 0;
    Audio_ReportResult(ZZAL_QueueGetNumBuffers(queue, &count));
    return count;
}

int32_t Audio_CreateStream(const char* path) {
    if (Audio_IsDisabled()) return -1;
    char mapped[1024] = "";
    const bool named = path && IsStreamName(path);
    // The save area wins over the bundle when both have the file. Each side needs the file to
    // exist and its path to map (result 0), so a failed save mapping still falls through to the
    // bundle.
    if (!named || !((LoadSave_SaveFileExists(path) && LoadSave_GetSavePath(mapped, path) == 0) ||
                    (LoadSave_BundleFileExists(path) && LoadSave_GetBundlePath(mapped, path) == 0))) {
        ErrorHook_Report("audio_create_stream: could not find file '%s'\n", path ? path : "");
        return -1;
    }
    int32_t index = -1;
    if (Audio_ReportResult(ZZAL_StreamCreate(mapped, &index)) != ZZAL_OK) return index;
    // Marked only after the engine accepted the stream; Audio_DestroyStream removes the mark,
    // again only on success.
    Audio_MarkStreamFound(index);
    return index;
}

int32_t Audio_DestroyStream(int32_t index) {
    if (Audio_IsDisabled()) return -1;
    if (Audio_ReportResult(ZZAL_StreamDestroy(index)) != ZZAL_OK) return -1;
    Audio_ForgetStreamFound(index);
    return 1;
}

int32_t Audio_StartRecording(int32_t recorder) {
    if (Audio_IsDisabled()) return -1;
    int32_t recording = -1;
    Audio_ReportResult(ZZAL_InputStart(recorder, &recording));
    return recording;
}

int32_t Audio_StopRecording(int32_t recording) {
    if (Audio_IsDisabled()) return -1;
    return Audio_ReportResult(ZZAL_InputStop(recording)) == ZZAL_OK ? 0 : -1;
}

int32_t Audio_GetRecorderCount() {
    // A wallpaper reports no recorders, without asking the engine.
    if (Audio_IsDisabled() || Audio_IsWallpaper()) return 0;
    int32_t count = 0;
    Audio_ReportResult(ZZAL_InputGetCount(&count));
    return count;
}

int32_t Audio_GetRecorderInfo(int32_t recorder) {
    if (Audio_IsDisabled()) return -1;
    const char* name = nullptr;
    if (Audio_ReportResult(ZZAL_InputGetInfo(recorder, &name)) != ZZAL_OK) return -1;
    // Every recorder is captured as 16-bit mono at 16000 Hz, whatever the device.
    return DS_CreateMapWithPairs(5, "name", 0.0, name ? name : "", "index", static_cast<double>(recorder), nullptr,
                                 "data_format", static_cast<double>(kScriptS16), nullptr, "sample_rate", 16000.0,
                                 nullptr, "channels", 0.0, nullptr);
}

// Turns the engine's pending queue events into script events, giving back one buffer hold for
// each. Deferred releases run first, even when no events are waiting.
void Audio_ProcessQueueEvents() {
    if (Audio_IsDisabled()) return;
    Audio_RunDeferredReleases();
    int32_t count = 0;
    Audio_ReportResult(ZZAL_QueueGetNumEvents(&count));
    if (count <= 0) return;
    std::vector<AudioQueueEvent> events(static_cast<size_t>(count));
    Audio_ReportResult(ZZAL_QueueGetEvents(events.data()));
    for (const AudioQueueEvent& event : events) {
        ReleaseBuffer(event.bufferId);
        // Entries come in threes: key, number, text. A null text leaves the number as the value.
        const int32_t map = DS_CreateMapWithPairs(3, "queue_id", static_cast<double>(event.queueIndex), nullptr,
                                                  "buffer_id", static_cast<double>(event.bufferId), nullptr,
                                                  "queue_shutdown", event.shutdown ? 1.0 : 0.0, nullptr);
        Async_PostEvent(map, kQueuePlayedEvent);
    }
}

// Moves what each active recording has captured into a new script buffer of exactly that size and
// posts one event for it. Recordings with nothing available are skipped and post nothing.
void Audio_ProcessRecordedData() {
    if (Audio_IsDisabled()) return;
    int32_t count = 0;
    Audio_ReportResult(ZZAL_InputGetActiveCount(&count));
    if (count <= 0) return;
    // By handle: handles are reused from a queue of released ones, so they
    // need not be 0 to count - 1.
    std::vector<int32_t> handles(static_cast<size_t>(count), -1);
    if (Audio_ReportResult(ZZAL_InputGetActiveHandles(handles.data())) != ZZAL_OK) return;
    for (int32_t handle : handles) {
        int32_t bytes = 0;
        if (Audio_ReportResult(ZZAL_InputGetAvailableBytes(handle, &bytes)) != ZZAL_OK || bytes <= 0) continue;
        const int32_t bufferIndex = Buffer_Create(bytes, BUFFER_FAST, 0);
        IBuffer* buffer = Buffer_Get(bufferIndex);
        if (!buffer) return;
        if (Audio_ReportResult(ZZAL_InputRead(handle, buffer->m_pData, bytes)) != ZZAL_OK) {
            g_RunnerConsole->Output("Error: Failed to fetch data for audio input handle %d\n", handle);
            // No event will carry this buffer to the script, so it is freed here. The remaining
            // recordings are left for a later call.
            Buffer_Free(bufferIndex);
            return;
        }
        // The engine wrote straight into the data, past the buffer's own bookkeeping, so the used
        // size is set by hand, capped at the allocated size.
        buffer->m_UsedSize = bytes < buffer->m_Size ? bytes : buffer->m_Size;
        const int32_t map = DS_CreateMapWithPairs(3, "buffer_id", static_cast<double>(bufferIndex), nullptr,
                                                  "channel_index", static_cast<double>(handle), nullptr, "data_len",
                                                  static_cast<double>(bytes), nullptr);
        Async_PostEventWithBuffer(map, kRecordingEvent, bufferIndex);
    }
}
