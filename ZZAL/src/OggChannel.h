#pragma once
// One streamed playback: an Ogg Vorbis decoder feeding two core buffers that
// stay queued on a source, the loop region, and the position markers that
// let the playback position be worked out across loop jumps. Only the
// owning thread runs the stream operations; the fields marked (L) are also
// used by the main thread, always under the owner's lock.
#include "ZZAL/src/AudioMutex.h"
#include "ZZAL/src/OggSound.h"
#include <tremor/ivorbisfile.h>
#include <atomic>
#include <cstdint>
#include <deque>
#include <vector>

// The thread (or group) that holds channels: its lock guards their shared
// fields, and their errors collect in its text until the main thread
// prints them.
class OggChannelOwner {
public:
    static constexpr int ERROR_TEXT_SIZE = 2048;
    static constexpr int ERROR_LINE_SIZE = 256;

    AudioMutex lock;

    void AddError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Hands the collected text to `print` (under the lock) and empties it;
    // nothing when no error is pending.
    template <typename Print>
    void TakeErrors(Print print) {
        AudioMutexLock hold(lock);
        if (!errorPending_) return;
        print(static_cast<const char*>(errorText_));
        errorText_[0] = '\0';
        errorPending_ = false;
    }

private:
    char errorText_[ERROR_TEXT_SIZE] = {};
    bool errorPending_ = false;
};

// A frame offset inside a buffer and the stream position (frames) that
// plays there.
struct OggMarker {
    int64_t frame;
    int64_t position;
};
using OggMarkerList = std::vector<OggMarker>;

enum OggChannelState : int32_t {
    OGG_IDLE = 0,
    OGG_OPENING = 1,
    OGG_OPENED = 2,
    OGG_STREAMING = 3,
    OGG_STREAMING_LOOPED = 4,
};

enum OggReportedState : int32_t { OGG_REPORTED_STOPPED = 0, OGG_REPORTED_PLAYING = 1, OGG_REPORTED_PAUSED = 2 };

struct SOggChannel {
    static constexpr int32_t STAGING_BYTES = 32768;
    static constexpr int32_t BUFFER_BYTES = STAGING_BYTES / 2;

    OggChannelOwner* owner = nullptr;  // null for a temporary channel
    OggVorbis_File decoder{};
    bool decoderOpen = false;
    vorbis_info* info = nullptr;
    uint8_t* staging = nullptr;
    uint8_t* halves[2] = {nullptr, nullptr};
    int32_t nextBuffer = 0;
    uint32_t buffers[2] = {0, 0};
    int32_t source = -1;
    int32_t channelIndex = -1;
    OggSound* asset = nullptr;
    uint32_t readPosition = 0;
    std::atomic<int32_t> state{OGG_IDLE};  // (L) for the main thread's loop setter
    std::atomic<bool> loop{false};         // (L)
    int32_t startOffsetMs = 0;
    int64_t pcmPosition = 0;
    int64_t pcmTotal = 0;  // (L) once the stream is primed
    int32_t rate = 0;      // (L) the open stream's rate; 0 while none is open
    // The stream has ended or failed; the channel closes once what is queued
    // on the source has played.
    bool draining = false;
    // (L); read without the lock inside the fill loop, hence atomic.
    std::atomic<int64_t> loopStart{0};
    std::atomic<int64_t> loopEnd{0};
    // The loop region in seconds as the voice last asked for it (L); priming
    // applies it once the stream's rate is known.
    double requestedLoopStart = 0.0;
    double requestedLoopEnd = 0.0;
    std::deque<OggMarkerList> markers;  // (L) one list per queued buffer, oldest first
    bool made = false;
    bool active = false;          // (L)
    int32_t reportedState = OGG_REPORTED_STOPPED;  // (L)
    std::deque<uint8_t> commands;  // (L)
    int64_t pending = 0;
    OggSound* requestedAsset = nullptr;  // (L)
    std::atomic<int32_t> listenerMask{1};  // set by a play request, used at each start
    int32_t seekMs = 0;
    float seekSeconds = 0.0f;  // (L)

    SOggChannel() = default;
    ~SOggChannel();
    SOggChannel(const SOggChannel&) = delete;
    SOggChannel& operator=(const SOggChannel&) = delete;

    void Init(uint32_t sourceName);
    // Loop setters; the caller holds the owner's lock.
    void SetLoopState(bool flag);
    void SetLoopStart(double seconds);
    void SetLoopEnd(double seconds);
};

// The stream operations, run by the owning thread.
void ogg_open_stream(SOggChannel& channel);
void ogg_primed_channel(SOggChannel& channel);
int32_t ogg_decode_buffer(SOggChannel& channel, int32_t count);
void ogg_update_stream(SOggChannel& channel);
void ogg_seek_stream(SOggChannel& channel);
void ogg_close_stream(SOggChannel& channel);

// The decoder's text for one of its return codes.
const char* ogg_error_name(int code);
